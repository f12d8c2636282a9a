// Public interface of the Basic engine library kvvb: the records that cross its exported
// interface and the exported functions of its foundation (heaps, strings, error texts,
// object longs, help contexts, locks).
#ifndef KVVB_H
#define KVVB_H

#include <stdint.h>

#if defined(KVVB_BUILDING)
#define KVVB_API
#else
#define KVVB_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// A 32-bit engine address: every block the engine allocates lies below 4 GB, and a
// pointer to anything else that must sit in a 32-bit engine slot is a handle from the
// engine's handle table. ZelEngineAddressToPointer resolves both.
typedef uint32_t ZEL_ADDR;

typedef struct ZelHeapHeader* ZEL_HEAP;
typedef int16_t ZEL_STATUS;
typedef uint32_t ZEL_DT;

// Value of a Basic String variable: kind, length (0..32767) and the engine address of
// the text (length bytes and a NUL), 0 when the length is 0.
typedef struct ZEL_STRING_DESCR {
    uint16_t kind;
    uint16_t length;
    ZEL_ADDR text;
} ZEL_STRING_DESCR;

enum {
    ZEL_DESCR_OWNED = 0,
    ZEL_DESCR_OLE_GLOBAL = 0xBBBB,     // argument of a concurrent OLE Automation call
    ZEL_DESCR_DIALOG_RECORD = 0x2201,
    ZEL_DESCR_BORROWED_A = 0x4000,
    ZEL_DESCR_BORROWED_B = 0x0200,
};

// Counted string: the text, with its u32 length in the four bytes before it and a NUL
// after it, on the process-wide "BStr" heap. Null is the empty string.
typedef char* ZEL_BSTR;

// The engine's variant: 16-bit type (0x4000 by reference), reserved words (the third
// holds the class index of an object), 8-byte value.
typedef struct ZEL_VARIANT {
    uint16_t type;
    uint16_t reserved1;
    uint16_t classIndex;
    uint16_t reserved3;
    union {
        int16_t i2;
        int32_t i4;
        float r4;
        double r8;
        int64_t cy;
        ZEL_ADDR ref;
        ZEL_ADDR bstr;
    } value;
} ZEL_VARIANT;

// Array descriptor: flags (2 dynamic), element count, engine address of the array block.
typedef struct ZEL_ARRAY_DESCR {
    uint16_t flags;
    uint16_t count;
    ZEL_ADDR block;
} ZEL_ARRAY_DESCR;

typedef int16_t (*ZEL_ERRORTEXT_CALLBACK)(int16_t code, char* buffer, uint16_t size);

// Engine addresses and handles.
KVVB_API void* ZelEngineAddressToPointer(ZEL_ADDR address);
KVVB_API ZEL_ADDR ZelPointerToEngineAddress(const void* pointer);
KVVB_API void ZelReleaseEngineHandle(ZEL_ADDR handle);

// Heaps.
KVVB_API ZEL_HEAP ZelCreateHeapEx(uint16_t flags, uint32_t size, const char* name);
KVVB_API ZEL_HEAP ZelCreateHeap(uint16_t flags);
KVVB_API void ZelDestroyHeap(ZEL_HEAP heap);
KVVB_API void* ZelAllocMem(ZEL_HEAP heap, uint32_t size);
KVVB_API void ZelFreeMem(void* block);
KVVB_API uint32_t ZelMemSize(void* block);
KVVB_API void* ZelReallocMem(void* block, uint32_t size);
KVVB_API int16_t ZelQueryHeap(void* block, ZEL_HEAP* heap);
KVVB_API uint32_t ZelHeapSize(void);
KVVB_API void MMMalStat(uint32_t* allocations, uint32_t* cacheHits, uint32_t* frees, uint32_t* cachePuts);
KVVB_API void MMMalHeap(ZEL_HEAP* cursor, uint32_t* cachedBytes, uint32_t* chunkBytes,
                        uint32_t* bytesInUse, char* name);

// String descriptors and counted strings. A thread is a Basic thread handle.
KVVB_API ZEL_STRING_DESCR ZelCreateStringDescr(void* thread, const char* text, uint16_t length);
KVVB_API ZEL_STRING_DESCR ZelCreateSzDescr(void* thread, const char* text);
KVVB_API ZEL_STATUS ZelSetStringDescr(void* thread, ZEL_STRING_DESCR* descr, const char* text, uint16_t length);
KVVB_API ZEL_STATUS ZelFreeDescr(ZEL_STRING_DESCR* descr);
KVVB_API ZEL_BSTR ZelAllocStringLen(const char* text, uint16_t length);
KVVB_API ZEL_BSTR ZelAllocString(const char* text);
KVVB_API void ZelFreeString(ZEL_BSTR string);
KVVB_API uint32_t ZelStringLen(ZEL_BSTR string);
KVVB_API ZEL_HEAP ZelGetBstrHeap(void);

// Error texts, object longs and help contexts. An object is an instance or Basic thread.
KVVB_API uint16_t ZelGetPlainErrorText(int16_t code, char* buffer, uint16_t size);
KVVB_API int16_t ZelGetInstanceError(void* instance, int16_t* code, char* buffer, uint16_t size);
KVVB_API int16_t ZelGetErrorText(int16_t code, char* buffer, uint16_t size);
KVVB_API ZEL_STATUS ZelSetObjLong(void* object, int16_t index, uint32_t value);
KVVB_API ZEL_STATUS ZelGetObjLong(void* object, int16_t index, uint32_t* value);
KVVB_API ZEL_STATUS ZelSetObjLongCount(void* object, uint16_t count);
KVVB_API ZEL_STATUS ZelGetObjLongCount(void* object);
KVVB_API ZEL_STATUS ZelSetInstanceLong(void* object, int16_t index, uint32_t value);
KVVB_API ZEL_STATUS ZelGetInstanceLong(void* object, int16_t index, uint32_t* value);
KVVB_API uint32_t ZelHelpContext(const char* keyword);

// Locks of a running Basic thread (context = the context handed to host routines).
KVVB_API ZEL_STATUS ZelLockParam(void* context, int32_t cmd);
KVVB_API ZEL_STATUS ZelLockVariable(void* context, void* variable, int32_t cmd);

#ifdef __cplusplus
}

// The text of a descriptor as a pointer (null when it has none).
inline char* ZelDescrText(const ZEL_STRING_DESCR& d) {
    return static_cast<char*>(ZelEngineAddressToPointer(d.text));
}
#endif

#endif
