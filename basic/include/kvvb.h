// Public interface of the Basic engine library kvvb: the records that cross its exported
// interface and the exported functions of its foundation (heaps, strings, error texts,
// object longs, help contexts, locks).
#ifndef KVVB_H
#define KVVB_H

#include <stdint.h>
#include <windows.h>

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

// The engine's variant: 16-bit type (0x4000 by reference), two reserved words, the type
// index of an object's class (variant type 9), 8-byte value.
typedef struct ZEL_VARIANT {
    uint16_t type;
    uint16_t reserved1;
    uint16_t reserved2;
    uint16_t classIndex;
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

// ---- Data types, variants and arrays ----------------------------------------------
typedef uint16_t ZEL_VT;
typedef struct zelInstance* ZEL_INSTANCE;   // an engine instance (InstanceHandle)
typedef struct zelContext* ZEL_CONTEXT;     // the context handed to host routines

#define ZEL_DATATYPE_VOID 5u
#define ZEL_DT_NOT_A_CLASS 0xFFFE2008u
#define ZEL_TYPE_FAILED(code) ((((uint32_t)(uint16_t)(int16_t)(code)) << 16) | 15u)

// Array block information: dimension count, element count, element size, and the engine
// address of the first element; 10 bytes, the size ZelGetArrayInfo checks and writes.
#pragma pack(push, 2)
typedef struct ZEL_ARRAY_INFO {
    uint16_t dimensions;
    uint16_t count;
    uint16_t elementSize;
    ZEL_ADDR first;
} ZEL_ARRAY_INFO;
#pragma pack(pop)

KVVB_API ZEL_VARIANT* ZelVariantInit(ZEL_VARIANT* v);
KVVB_API ZEL_STATUS ZelVariantClear(ZEL_VARIANT* v);
KVVB_API ZEL_STATUS ZelVariantClearEx(ZEL_INSTANCE instance, ZEL_VARIANT* v);
KVVB_API ZEL_STATUS ZelVariantCopy(ZEL_VARIANT* dest, const ZEL_VARIANT* src);
KVVB_API ZEL_STATUS ZelVariantCopyEx(ZEL_INSTANCE instance, ZEL_VARIANT* dest, const ZEL_VARIANT* src);
KVVB_API ZEL_STATUS ZelVariantChangeType(ZEL_VARIANT* dest, const ZEL_VARIANT* src, uint16_t flags, ZEL_VT vt);
KVVB_API ZEL_STATUS ZelVariantChangeTypeEx(ZEL_INSTANCE instance, ZEL_VARIANT* dest, const ZEL_VARIANT* src,
                                           uint16_t flags, ZEL_VT vt);

KVVB_API ZEL_STATUS ZelAllocDynArrayParameter(void* object, ZEL_DT elementType, ZEL_ARRAY_DESCR** out);
KVVB_API ZEL_STATUS ZelFreeDynArrayParameter(ZEL_INSTANCE instance, ZEL_ARRAY_DESCR* d);
KVVB_API ZEL_STATUS ZelRedim(ZEL_INSTANCE instance, ZEL_ARRAY_DESCR* d, const int16_t* bounds, uint16_t dims,
                             uint16_t flags);
KVVB_API ZEL_STATUS ZelGetArrayInfo(const ZEL_ARRAY_DESCR* d, ZEL_ARRAY_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelGetArrayBounds(const ZEL_ARRAY_DESCR* d, int16_t* bounds, int16_t capacity);
KVVB_API ZEL_STATUS ZelGetArrayElement(const ZEL_ARRAY_DESCR* d, const int16_t* indexes, int16_t count, void** out);

// ---- Instances, callbacks and contexts ---------------------------------------------
// The statement callback gets the reason it is called (0 a statement check, -1083 STOP,
// -1100 a breakpoint, else the error about to stop the thread) and the thread's context;
// 0 lets the run go on.
typedef int16_t (*ZEL_STATEMENT_CALLBACK)(int16_t code, ZEL_CONTEXT context);
typedef int16_t (*ZEL_SECURITY_CALLBACK)(ZEL_CONTEXT context, int32_t code);
typedef int16_t (*ZEL_USERIO_CALLBACK)(ZEL_STRING_DESCR* text, ZEL_STRING_DESCR* reply, ZEL_CONTEXT context);
typedef int16_t (*ZEL_EMIT_CALLBACK)(ZEL_STRING_DESCR* text, uint16_t flags);
typedef void* (*ZEL_DLL_LOAD)(ZEL_CONTEXT context, const char* name);
typedef void* (*ZEL_DLL_GETPROC)(ZEL_CONTEXT context, void* module, const char* name);
typedef void (*ZEL_DLL_FREE)(ZEL_CONTEXT context, void* module);
// A host callback of one of the eight kinds (kind 0: name resolver).
typedef int16_t (*ZEL_HOST_CALLBACK)(void* first, int32_t second, ZEL_CONTEXT context);
typedef struct ZEL_CALLBACK_PAIR {
    uint32_t kind;
    ZEL_HOST_CALLBACK function;
} ZEL_CALLBACK_PAIR;
typedef struct ZEL_CONVENTION_PAIR {
    uint32_t from;
    uint32_t to;
} ZEL_CONVENTION_PAIR;
// A stored error with priority, as request 12 of ZelContext takes it.
typedef struct ZEL_CONTEXT_ERROR {
    uint16_t code;
    const char* text;
    int16_t priority;
    uint32_t flags;
} ZEL_CONTEXT_ERROR;

KVVB_API uint16_t ZelVersion(void);
KVVB_API ZEL_STATUS ZelInitiateEx(ZEL_INSTANCE* out, HWND owner, uint32_t flags);
KVVB_API ZEL_STATUS ZelInitiate(ZEL_INSTANCE* out, HWND owner);
KVVB_API ZEL_STATUS ZelTerminate(ZEL_INSTANCE instance);
KVVB_API ZEL_STATUS ZelReset(ZEL_INSTANCE instance);
KVVB_API HWND ZelGetOwnerWnd(ZEL_INSTANCE instance);
// Copies min(size, 4) bytes: a u32 that is 1 when the host replaced a file-system routine.
KVVB_API ZEL_STATUS ZelGetInstanceInfo(ZEL_INSTANCE instance, void* buffer, uint16_t size);
// The heap of the instance an engine object belongs to: an instance handle, a Basic thread
// handle, or the context of either, of any live instance; null for anything else.
KVVB_API ZEL_HEAP ZelGetInstanceHeap(void* object);
KVVB_API ZEL_STATUS ZelGetCurrentInstance(ZEL_INSTANCE* out);
KVVB_API uint32_t ZelGetInstanceFlags(ZEL_INSTANCE instance);
KVVB_API ZEL_STATUS ZelSetInstanceFlags(ZEL_INSTANCE instance, uint32_t flags);
KVVB_API ZEL_STATUS ZelGetClientInstanceData(ZEL_INSTANCE instance, uint32_t* out);
KVVB_API ZEL_STATUS ZelSetClientInstanceData(ZEL_INSTANCE instance, uint32_t value);
KVVB_API ZEL_STATUS ZelSetSourcePath(ZEL_INSTANCE instance, const char* path);
KVVB_API ZEL_STATUS ZelSetBinaryPath(ZEL_INSTANCE instance, const char* path);
KVVB_API ZEL_STATUS ZelGetSourcePath(ZEL_INSTANCE instance, char* buffer, int16_t size);
KVVB_API ZEL_STATUS ZelGetBinaryPath(ZEL_INSTANCE instance, char* buffer, int16_t size);
KVVB_API ZEL_STATUS ZelSetCallBackEx(ZEL_INSTANCE instance, ZEL_STATEMENT_CALLBACK fn, int16_t count, uint16_t flags);
KVVB_API ZEL_STATUS ZelSetCallBack(ZEL_INSTANCE instance, ZEL_STATEMENT_CALLBACK fn, int16_t count);
KVVB_API ZEL_STATUS ZelGetCallBackEx(ZEL_INSTANCE instance, ZEL_STATEMENT_CALLBACK* fn, int16_t* count, uint16_t* flags);
KVVB_API ZEL_STATUS ZelGetCallBack(ZEL_INSTANCE instance, ZEL_STATEMENT_CALLBACK* fn, int16_t* count);
KVVB_API ZEL_STATUS ZelSetSecurityCallBack(ZEL_INSTANCE instance, ZEL_SECURITY_CALLBACK fn);
KVVB_API ZEL_STATUS ZelGetSecurityCallBack(ZEL_INSTANCE instance, ZEL_SECURITY_CALLBACK* out);
KVVB_API int16_t ZelDoSecurityCallBack(ZEL_CONTEXT context, int32_t code);
KVVB_API ZEL_STATUS ZelSetErrorTextCallBack(ZEL_INSTANCE instance, ZEL_ERRORTEXT_CALLBACK fn);
KVVB_API ZEL_STATUS ZelGetErrorTextCallBack(ZEL_INSTANCE instance, ZEL_ERRORTEXT_CALLBACK* out);
KVVB_API ZEL_STATUS ZelSetUserIOCallBackEx(ZEL_INSTANCE instance, ZEL_USERIO_CALLBACK fn, uint16_t flags);
KVVB_API ZEL_STATUS ZelSetUserIOCallBack(ZEL_INSTANCE instance, ZEL_USERIO_CALLBACK fn);
KVVB_API ZEL_STATUS ZelGetUserIOCallBackEx(ZEL_INSTANCE instance, ZEL_USERIO_CALLBACK* out, uint16_t* flags);
KVVB_API ZEL_STATUS ZelGetUserIOCallBack(ZEL_INSTANCE instance, ZEL_USERIO_CALLBACK* out);
KVVB_API ZEL_STATUS ZelSetEmitCallBack(ZEL_INSTANCE instance, ZEL_EMIT_CALLBACK fn);
KVVB_API ZEL_STATUS ZelGetEmitCallBack(ZEL_INSTANCE instance, ZEL_EMIT_CALLBACK* out);
KVVB_API void ZelSetDLLFuncs(ZEL_INSTANCE instance, ZEL_DLL_LOAD load, ZEL_DLL_GETPROC getProc, ZEL_DLL_FREE free);
KVVB_API void ZelGetDLLFuncs(ZEL_INSTANCE instance, ZEL_DLL_LOAD* load, ZEL_DLL_GETPROC* getProc, ZEL_DLL_FREE* free);
KVVB_API ZEL_STATUS ZelCallingConventionMap(ZEL_INSTANCE instance, int32_t count, const ZEL_CONVENTION_PAIR* pairs,
                                            uint32_t* badIndex);
KVVB_API ZEL_STATUS ZelContext(ZEL_CONTEXT context, int32_t request, void* data);
KVVB_API ZEL_CONTEXT ZelGetInstanceContext(ZEL_INSTANCE instance);

// ---- Registration of classes, methods, procedures, constants, variables, types ------
typedef struct ZEL_PARAM_DESC {
    const char* name;
    ZEL_DT type;
    uint8_t unused[16];
} ZEL_PARAM_DESC;

typedef struct ZEL_DLL_INFO {
    const char* library;
    const char* entry;     // null: the ordinal names the entry
    uint16_t ordinal;
} ZEL_DLL_INFO;

// Method descriptor; the address fields hold native pointers.
typedef struct ZEL_METHOD_DESC {
    const char* name;
    const ZEL_PARAM_DESC* params;
    uint16_t slot;
    uint32_t convention;
    uint16_t paramCount;
    uint16_t optionalCount;
    uint32_t invokeKind;
    uint16_t flags;
    ZEL_DT resultType;
    uint32_t binding;
    const ZEL_DLL_INFO* dll;
    void* address;
    void* function;
} ZEL_METHOD_DESC;

typedef int16_t (*ZEL_MEMBER_RESOLVER)(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context);
typedef int16_t (*ZEL_LOAD_CHECK)(uint32_t classType, uint32_t version, ZEL_CONTEXT context);
typedef void (*ZEL_UNREGISTER_CALLBACK)(ZEL_INSTANCE instance, int isType, const char* name, const char* member);

enum {
    ZELINVOKE_FUNC = 1,
    ZELINVOKE_PROPERTYPUT = 4,
    ZELINVOKE_PROPERTYPUTREF = 8,
    ZELFUNC_VIRTUAL = 0,
    ZEL_CLASS_NOSUBCLASSES = 0x20,
    ZEL_OLE2_CLASS = 0x40,
    ZEL_DATATYPE_RHS = 0x800,
    ZEL_DATATYPE_RETVAL = 0x1000,
};

KVVB_API uint32_t ZelRegisterClass(ZEL_INSTANCE instance, const char* name, uint32_t version, uint32_t applData,
                                   uint16_t parentCount, const uint32_t* parentType, uint16_t methodCount,
                                   const ZEL_METHOD_DESC* methods, ZEL_MEMBER_RESOLVER resolver,
                                   ZEL_LOAD_CHECK loadCheck, uint16_t flags, uint16_t* failedIndex,
                                   int16_t* methodStatus);
KVVB_API int16_t ZelRegisterMethod(ZEL_INSTANCE instance, uint32_t classType, uint16_t count,
                                   const ZEL_METHOD_DESC* methods, uint16_t* failedIndex);
KVVB_API uint32_t ZelGetClass(ZEL_INSTANCE instance, const char* name);
KVVB_API uint32_t ZelGetClassEx(ZEL_INSTANCE instance, const char* name, uint8_t flags);
KVVB_API int16_t ZelGetClassAppl(ZEL_INSTANCE instance, uint32_t classType, uint32_t* applData);
KVVB_API int16_t ZelLocateType(ZEL_INSTANCE instance, const char* name, uint32_t* type);

KVVB_API int16_t ZelRegisterDLLProc(ZEL_INSTANCE instance, const char* name, uint16_t count, const uint32_t* types,
                                    const char* library, uintptr_t entry);
KVVB_API int16_t ZelRegisterDLLProcEx(ZEL_INSTANCE instance, uint16_t flags, const char* name, uint16_t count,
                                      const uint32_t* types, const char* library, uintptr_t entry);
KVVB_API int16_t ZelRegisterDLLProcEx2(ZEL_INSTANCE instance, uint16_t flags, const char* name, uint16_t count,
                                       const uint32_t* types, const char* library, uintptr_t entry,
                                       const char* alias);
KVVB_API int16_t ZelRegisterConst(ZEL_INSTANCE instance, const char* name, ZEL_DT type, uint16_t scope,
                                  const void* value);
KVVB_API int16_t ZelRegisterVar(ZEL_INSTANCE instance, const char* name, ZEL_DT type, uint16_t scope);
KVVB_API int16_t ZelSetDefaultVariable(ZEL_INSTANCE instance, const char* name);
KVVB_API int16_t ZelUnregisterVarFunc(ZEL_INSTANCE instance, const char* name);
KVVB_API int16_t ZelUnregisterType(ZEL_INSTANCE instance, const char* name);
KVVB_API int16_t ZelUnregisterMethod(ZEL_INSTANCE instance, uint32_t classType, const char* name);
KVVB_API int16_t ZelUnregisterClean(ZEL_INSTANCE instance, ZEL_UNREGISTER_CALLBACK callback);
KVVB_API int16_t ZelRegisterCallbacks(ZEL_INSTANCE instance, uint16_t count, const ZEL_CALLBACK_PAIR* pairs);

// Abstract data types: record types whose values a library manages. A value of the type
// is one 32-bit word owned by the library (a handle of its own). The four procedures of
// a type, in this order:
// - lifetime(operation, slot, version) -> 0 or a refusal: 0x100 | (high word of a
//   version) with a null slot asks whether a module compiled against that version may be
//   loaded (non-zero refuses it, 909); 0x200 | scope creates a value into *slot; 0x400 |
//   scope releases the value in *slot (never called for 0). The scope is 1 for the
//   variables of a procedure, 2 for module-level variables.
// - readMember(value, member, data) copies member number `member` of the value at `value`
//   into data; writeMember(value, member, data) stores it from data.
// - copy(target, source) gives *target a value of its own equal to *source.
// A procedure that fails stores a Basic error through ZelContext (request 12) on the
// context of the current Basic thread.
typedef int16_t (*ZEL_ADT_LIFETIME)(int16_t operation, uint32_t* slot, uint32_t version);
typedef void (*ZEL_ADT_ACCESS)(uint32_t* value, int16_t member, void* data);
typedef void (*ZEL_ADT_COPY)(uint32_t* target, const uint32_t* source);
enum {
    ZEL_ADT_CHECK_VERSION = 0x100,
    ZEL_ADT_CREATE = 0x200,
    ZEL_ADT_RELEASE = 0x400,
};
// A member of an abstract data type; type 0x2004 with index 0xFFFF names the type itself.
typedef struct ZEL_ADT_MEMBER_DESC {
    const char* name;
    uint16_t reserved;
    ZEL_DT type;
    uint16_t offset;
} ZEL_ADT_MEMBER_DESC;
// A member function: name (parameter names may follow, each after a line feed), the
// flags of ZelRegisterDLLProcEx, and types[0] the result, types[1..count] the parameters.
typedef struct ZEL_ADT_FUNCTION_DESC {
    const char* name;
    uint16_t flags;
    int16_t count;
    const ZEL_DT* types;
    uint16_t reserved;
} ZEL_ADT_FUNCTION_DESC;
// handlers[0] names the library; handlers[1..4] the four procedures, each an entry name
// or an ordinal below 65536 given as a pointer value. The answer is the type code
// (index << 16 | 0x2004) or ZEL_TYPE_FAILED(code).
KVVB_API uint32_t ZelRegisterADT(ZEL_INSTANCE instance, const char* name, uint32_t version, int16_t memberCount,
                                 const ZEL_ADT_MEMBER_DESC* members, int16_t functionCount,
                                 const ZEL_ADT_FUNCTION_DESC* functions, uint32_t reserved,
                                 const char* const* handlers);
// A field of an application dialog: its name and its data type (Integer, Long, Single,
// Double, Currency, Date, String or Variant).
typedef struct ZEL_APPDLG_FIELD {
    const char* name;
    ZEL_DT type;
} ZEL_APPDLG_FIELD;
KVVB_API int16_t ZelRegisterAppDialogBox(ZEL_INSTANCE instance, const char* name, int16_t count,
                                         const ZEL_APPDLG_FIELD* fields, uint16_t flags);

// Record types declared like a Basic Type statement. A member: its name, its data type
// (a simple type, a fixed-length String, a Variant or an earlier registered record type;
// objects, abstract data types and arrays are refused with -2286) and, with flag
// ZEL_TYPE_MEMBER_OPTIONS, its option word.
#pragma pack(push, 1)
typedef struct ZEL_TYPE_MEMBER {
    char name[41];
    ZEL_DT type;
    uint16_t option;
} ZEL_TYPE_MEMBER;
#pragma pack(pop)
enum { ZEL_TYPE_MEMBER_OPTIONS = 1, ZEL_TYPE_PACKED = 2 };
// The answer is the type code (index << 16 | 0x2000) or ZEL_TYPE_FAILED(code).
KVVB_API uint32_t ZelRegisterTypeEx(ZEL_INSTANCE instance, const char* name, int16_t count,
                                    const ZEL_TYPE_MEMBER* members, uint16_t pack, uint32_t flags);
KVVB_API uint32_t ZelRegisterType(ZEL_INSTANCE instance, const char* name, int16_t count,
                                  const ZEL_TYPE_MEMBER* members);

// Modules: loading, lookup and enumeration. A module handle is (slot << 16) | serial.
#pragma pack(push, 1)
typedef struct ZEL_PROC_INFO {
    uint32_t module;
    uint16_t number;
    uint16_t kind;
    char name[41];
    uint16_t firstLine;
    uint16_t lineWord;
} ZEL_PROC_INFO;

typedef struct ZEL_MODULE_INFO {
    uint32_t module;
    uint16_t dataFlag;   // 1: module-level data declared but no block held
    char name[41];
} ZEL_MODULE_INFO;
#pragma pack(pop)

// Compiles a Basic source file into a module image (output null: kept in memory).
// Callbacks: message (kind, code, line, source, text) -> 0 go on; unknown procedure
// (name) -> 10 accept, 20 accept with a warning, else an error; pre-compile (). With
// flags bit 0 each callback takes the compile context first. 0, the number of errors,
// or the code that ended the compile.
KVVB_API ZEL_STATUS ZelCompile(ZEL_INSTANCE instance, const char* source, const char* output, void* messageCallback,
                               void* unknownProcCallback, const char* options, void* preCompileCallback);
KVVB_API ZEL_STATUS ZelCompileEx(ZEL_INSTANCE instance, const char* source, const char* output, void* messageCallback,
                                 void* unknownProcCallback, const char* options, void* preCompileCallback,
                                 uint16_t flags);
KVVB_API ZEL_STATUS ZelCompileClass(ZEL_INSTANCE instance, const char* source, const char* output,
                                    void* messageCallback, void* unknownProcCallback, const char* options,
                                    void* preCompileCallback, uint32_t classKind);
KVVB_API ZEL_STATUS ZelCompileClassEx(ZEL_INSTANCE instance, const char* source, const char* output,
                                      void* messageCallback, void* unknownProcCallback, const char* options,
                                      void* preCompileCallback, uint32_t classKind, uint16_t flags);
KVVB_API ZEL_STATUS ZelLoad(ZEL_INSTANCE instance, const char* path, uint32_t* out);
KVVB_API ZEL_STATUS ZelUnload(ZEL_INSTANCE instance, uint32_t module);
KVVB_API ZEL_STATUS ZelUnloadByName(ZEL_INSTANCE instance, const char* name);
KVVB_API ZEL_STATUS ZelFindModule(ZEL_INSTANCE instance, const char* name, uint32_t* out);
KVVB_API ZEL_STATUS ZelGetModuleName(ZEL_INSTANCE instance, uint32_t module, char* out);
KVVB_API ZEL_STATUS ZelFindProc(ZEL_INSTANCE instance, uint32_t module, const char* name, uint16_t* out);
KVVB_API ZEL_STATUS ZelGetProcName(ZEL_INSTANCE instance, uint32_t module, uint16_t number, char* out);
KVVB_API ZEL_STATUS ZelGetProcLine(ZEL_INSTANCE instance, uint32_t module, uint16_t number, uint16_t* out);
KVVB_API ZEL_STATUS ZelGetParameterNames(ZEL_INSTANCE instance, uint32_t module, uint16_t number, char* buffer,
                                         uint16_t size);
KVVB_API int16_t ZelGetProcPrototype(ZEL_INSTANCE instance, uint32_t module, uint16_t number, uint32_t* types,
                                     int16_t capacity);
KVVB_API ZEL_STATUS ZelBeginEnumProc(ZEL_INSTANCE instance, uint32_t module, void** out);
KVVB_API ZEL_STATUS ZelGetNextProc(void* handle, ZEL_PROC_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelEndEnumProc(void* handle);
KVVB_API ZEL_STATUS ZelBeginEnumModule(ZEL_INSTANCE instance, void** out);
KVVB_API ZEL_STATUS ZelGetNextModule(void* handle, ZEL_MODULE_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelEndEnumModule(void* handle);
KVVB_API ZEL_STATUS ZelRun(void* thread, const char* path, const char* command);
KVVB_API ZEL_STATUS ZelRunObject(void* thread, const char* path, const char* command, void* object);

// ---- Basic threads and calls from the host ------------------------------------------
#pragma pack(push, 1)
// What a Basic thread is doing (28 bytes).
typedef struct ZEL_THREAD_INFO {
    uint32_t module;
    uint16_t procedure;
    uint16_t line;            // absolute source line; 0 at a procedure's start
    uint16_t runState;        // 0 idle, 1 running, 2 stopped on an error, 3 suspended
    uint16_t depth;
    uint32_t dialogOwnerThread;
    uint32_t dialogFunctionThread;
    uint32_t dialogWindow;
    uint32_t functionDialogWindow;
} ZEL_THREAD_INFO;

// Where and why a Basic thread stopped; the text pointer is native (18 bytes).
typedef struct ZEL_ERROR_INFO {
    uint32_t module;
    uint16_t procedure;
    uint16_t line;
    uint16_t code;
    const char* text;
} ZEL_ERROR_INFO;
#pragma pack(pop)

typedef int16_t (*ZEL_THREADSTATE_CALLBACK)(uint16_t state, ZEL_CONTEXT context, uint32_t data);
typedef int16_t (*ZEL_SUSPEND_CLEANUP)(ZEL_CONTEXT context, uint32_t data);

KVVB_API ZEL_STATUS ZelCreateThreadEx(ZEL_INSTANCE instance, void** out, uint32_t flags);
KVVB_API ZEL_STATUS ZelCreateThread(ZEL_INSTANCE instance, void** out);
KVVB_API ZEL_STATUS ZelKillThread(void* thread);
KVVB_API ZEL_STATUS ZelThreadHalt(void* thread);
KVVB_API ZEL_STATUS ZelThreadSuspend(void* thread);
KVVB_API ZEL_STATUS ZelGetSuspend(ZEL_CONTEXT context, uint16_t* flags);
KVVB_API ZEL_STATUS ZelClrResuming(ZEL_CONTEXT context);
KVVB_API ZEL_STATUS ZelPushSuspendData(ZEL_CONTEXT context, uint32_t data, ZEL_SUSPEND_CLEANUP cleanup);
KVVB_API ZEL_STATUS ZelPopSuspendData(ZEL_CONTEXT context, uint32_t* data);
KVVB_API ZEL_STATUS ZelSetThreadStateCallBack(void* thread, ZEL_THREADSTATE_CALLBACK callback, uint32_t data,
                                              uint16_t* code);
KVVB_API ZEL_STATUS ZelGetThreadStateCallBack(void* thread, ZEL_THREADSTATE_CALLBACK* callback, uint32_t* data);
KVVB_API ZEL_STATUS ZelGetClientThreadData(void* thread, uint32_t* out);
KVVB_API ZEL_STATUS ZelSetClientThreadData(void* thread, uint32_t value);
KVVB_API ZEL_STATUS ZelGetThreadLong(void* thread, int16_t n, uint32_t* out);
KVVB_API ZEL_STATUS ZelSetThreadLong(void* thread, int16_t n, uint32_t value);
KVVB_API ZEL_STATUS ZelSetHwndParent(void* thread, HWND parent);
KVVB_API ZEL_STATUS ZelGetHwndParent(void* thread, HWND* out);
KVVB_API ZEL_STATUS ZelThreadError(void* thread, int16_t code);
KVVB_API void* ZelThreadAllocMem(void* thread, uint16_t size);
KVVB_API ZEL_STATUS ZelGetThreadContext(void* thread, ZEL_CONTEXT* out);
// args[0]: address of the result storage; args[1..n]: by-value Integer, Long and Single
// arguments as the value, every other argument as the address of the host's variable.
KVVB_API ZEL_STATUS ZelCallProcObject(void* thread, uint32_t module, uint16_t proc, uintptr_t* args, void* object);
KVVB_API ZEL_STATUS ZelCallProc(void* thread, uint32_t module, uint16_t proc, uintptr_t* args);
KVVB_API ZEL_STATUS ZelResumeThread(void* thread, int16_t mode);
KVVB_API ZEL_STATUS ZelGetThreadInfo(void* thread, ZEL_THREAD_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelGetErrorInfo(void* thread, ZEL_ERROR_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelGetCurrentThread(void** out);
KVVB_API ZEL_STATUS ZelSetCommandLine(void* thread, const char* text);
KVVB_API ZEL_STATUS ZelGetCommandLine(void* thread, char* buffer, uint16_t size);

// ---- Globals shared between the modules of an instance -------------------------------
KVVB_API ZEL_STATUS ZelCreateGlobalEx(ZEL_INSTANCE instance, const char* name, uint32_t type, void* value,
                                      uint16_t flags);
KVVB_API ZEL_STATUS ZelCreateGlobal(ZEL_INSTANCE instance, const char* name, uint32_t type, void* value,
                                    uint16_t byValue);
KVVB_API ZEL_STATUS ZelFreeGlobal(ZEL_INSTANCE instance, const char* name);
// A variable's description (146 bytes, the size the engine checks). `address` is the
// 32-bit engine address of the variable's data (`ZelEngineAddressToPointer` turns it
// into a pointer); scope 8 is an instance global.
#pragma pack(push, 1)
typedef struct ZEL_VAR_INFO {
    char moduleName[42];
    char procedureName[42];
    char variableName[42];
    uint32_t module;
    uint16_t procedure;
    uint32_t dataType;
    uint16_t scope;
    uint16_t lockProtected;
    uint16_t frameLevel;
    uint32_t address;
} ZEL_VAR_INFO;
#pragma pack(pop)
KVVB_API ZEL_STATUS ZelGetGlobal(ZEL_INSTANCE instance, const char* name, ZEL_VAR_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelFreeAllGlobals(ZEL_INSTANCE instance);
KVVB_API ZEL_STATUS ZelDumpModule(const char* name, ZEL_INSTANCE instance);

// The Format built-in on a host's values: result becomes a String variant (the
// instance's, cleared first); 0 or the Basic error Format raises.
KVVB_API ZEL_STATUS ZelFormat(ZEL_INSTANCE instance, const ZEL_VARIANT* value, const ZEL_VARIANT* format,
                              ZEL_VARIANT* result);

// ---- Debugging: breakpoints, call frames, variables and types ---------------------------
#pragma pack(push, 1)
// Where a breakpoint stops: a module and a source line (6 bytes).
typedef struct ZEL_BP_LOCATION {
    uint32_t module;
    uint16_t line;
} ZEL_BP_LOCATION;
// One call frame of a Basic thread (98 bytes). Level 1 is the outermost frame.
typedef struct ZEL_CALLFRAME_INFO {
    char moduleName[42];
    char procedureName[42];
    uint32_t module;
    uint16_t procedure;
    uint16_t line;            // absolute source line of the frame's current statement
    uint16_t frameLevel;
    uint32_t callRecord;      // first word of the frame's call record
} ZEL_CALLFRAME_INFO;
// A record type of a module or of the instance (53 bytes).
typedef struct ZEL_TYPE_INFO {
    char typeName[41];
    uint32_t module;
    uint16_t typeIndex;
    uint16_t memberCount;
    uint16_t source;          // 4 module, 8 instance
    uint16_t flags;
} ZEL_TYPE_INFO;
// A member of a record type (47 bytes).
typedef struct ZEL_MEMBER_INFO {
    char memberName[41];
    uint32_t dataType;
    uint16_t offset;
} ZEL_MEMBER_INFO;
#pragma pack(pop)

// Breakpoints: slots 0 to 99 per instance. Flags: 1 clears the slot, 2 takes the first
// statement after the line when the line has none of its own. A thread reaching a
// breakpoint calls the statement callback; without one its run ends with -1100.
KVVB_API ZEL_STATUS ZelSetBreakPoint(ZEL_INSTANCE instance, int16_t slot, const ZEL_BP_LOCATION* location,
                                     uint32_t reserved, int32_t flags);
KVVB_API ZEL_STATUS ZelGetBreakPoint(ZEL_INSTANCE instance, int16_t slot, ZEL_BP_LOCATION* location);

// Scopes of the variable calls (a mask).
enum {
    ZEL_SCOPE_LOCALS = 1,
    ZEL_SCOPE_CALLER_LOCALS = 2,
    ZEL_SCOPE_MODULE = 4,
    ZEL_SCOPE_INSTANCE_GLOBALS = 8,
    ZEL_SCOPE_PARAMETERS = 16,
    ZEL_SCOPE_CALLER_PARAMETERS = 32,
    ZEL_SCOPE_STATICS = 0x100,
    ZEL_SCOPE_MODULE_GLOBALS = 0x200,
};
// Module-level variables of a class module per object (for classes that keep them with
// `_getInstanceData` / `_putInstanceData`): releases the object's block and tells the
// class it has none (-2455 ordinary module, -2457/-2458 a member is missing).
KVVB_API int16_t ZelFreeObjectVars(ZEL_INSTANCE instance, uint32_t module, void* object);
// Variables of a thread's frame (level 0: the innermost, 1: the outermost), of a module
// or of the instance; names beginning with "_" are not listed. `address` of each
// ZEL_VAR_INFO is the engine address of the variable's data (for a parameter, of the
// argument it refers to): read and write it through ZelEngineAddressToPointer.
KVVB_API ZEL_STATUS ZelBeginEnumVarObject(void* thread, uint32_t module, uint32_t scopes, int16_t level, void** out,
                                          void* object);
KVVB_API ZEL_STATUS ZelBeginEnumVar(void* thread, uint32_t module, uint32_t scopes, int16_t level, void** out);
KVVB_API ZEL_STATUS ZelGetNextVar(void* handle, ZEL_VAR_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelEndEnumVar(void* handle);
KVVB_API ZEL_STATUS ZelGetVarInfoObject(void* thread, uint32_t module, const char* name, uint32_t scopes, int16_t level,
                                        ZEL_VAR_INFO* info, uint16_t size, void* object);
KVVB_API ZEL_STATUS ZelGetVarInfo(void* thread, uint32_t module, const char* name, uint32_t scopes, int16_t level,
                                  ZEL_VAR_INFO* info, uint16_t size);
// Call frames of a thread, from the innermost outward.
KVVB_API ZEL_STATUS ZelBeginEnumCallFrame(void* thread, void** out);
KVVB_API ZEL_STATUS ZelGetNextCallFrame(void* handle, ZEL_CALLFRAME_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelEndEnumCallFrame(void* handle);
// Record types of a module (source 4) and of the instance (source 8).
KVVB_API ZEL_STATUS ZelBeginEnumType(ZEL_INSTANCE instance, uint32_t module, uint16_t sources, void** out);
KVVB_API ZEL_STATUS ZelGetNextType(void* handle, ZEL_TYPE_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelEndEnumType(void* handle);
KVVB_API ZEL_STATUS ZelFindType(ZEL_INSTANCE instance, uint32_t module, uint16_t source, const char* name,
                                uint16_t* index);
KVVB_API ZEL_STATUS ZelGetTypeInfo(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index,
                                   ZEL_TYPE_INFO* info, uint16_t size);
KVVB_API ZEL_STATUS ZelGetTypeMembers(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index,
                                      ZEL_MEMBER_INFO* buffer, int16_t size);
// Reads (Get) or writes (Set) a member of an abstract-data-type value through the type's
// own procedures: the type is `index` of the module's types (source 1, 4 or 16) or the
// instance's type index (source 8); value, member and data go to the procedure as they
// are. Needs a Basic thread current on the calling OS thread (-1020); an error the
// procedure stores is the answer.
KVVB_API ZEL_STATUS ZelGetAdtMember(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index,
                                    uint32_t* value, uint16_t member, void* data);
KVVB_API ZEL_STATUS ZelSetAdtMember(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index,
                                    uint32_t* value, uint16_t member, void* data);
// The number of a member of a record or abstract data type: 0 and *member, or 1 when the
// type has no member of that name.
KVVB_API ZEL_STATUS ZelFindMember(ZEL_INSTANCE instance, uint32_t module, uint16_t source, int16_t index,
                                  const char* name, uint16_t* member);

// The host file-system table: the eight routines through which the engine reads and
// writes its own source and module files. Handles are 16-bit; 0xFFFF is a failure. The
// Ex form takes the instance as an extra first argument.
typedef int16_t (*ZEL_FS_SEARCH)(uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
                                 const char** extList, char* out, uint16_t outSize);
typedef uint16_t (*ZEL_FS_OPEN)(const char* name, int16_t mode);
typedef uint16_t (*ZEL_FS_CREATE)(const char* name, int16_t attributes, uint32_t unused);
typedef uint16_t (*ZEL_FS_CLOSE)(uint16_t handle);
typedef int32_t (*ZEL_FS_SEEK)(uint16_t handle, int32_t offset, int16_t origin);
typedef uint16_t (*ZEL_FS_READ)(uint16_t handle, void* buffer, uint16_t count);
typedef uint16_t (*ZEL_FS_WRITE)(uint16_t handle, const void* buffer, uint16_t count);
typedef uint32_t (*ZEL_FS_DATETIME)(const char* name);
typedef struct ZEL_FILE_SYSTEM {
    ZEL_FS_SEARCH search;
    ZEL_FS_OPEN open;
    ZEL_FS_CREATE create;
    ZEL_FS_CLOSE close;
    ZEL_FS_SEEK seek;
    ZEL_FS_READ read;
    ZEL_FS_WRITE write;
    ZEL_FS_DATETIME dateTime;   // may be left out: a table of the first seven is accepted
} ZEL_FILE_SYSTEM;
typedef int16_t (*ZEL_FS_SEARCH_EX)(ZEL_INSTANCE, uint16_t mode, const char* pathList, const char* fileName,
                                    uint16_t extCount, const char** extList, char* out, uint16_t outSize);
typedef uint16_t (*ZEL_FS_OPEN_EX)(ZEL_INSTANCE, const char* name, int16_t mode);
typedef uint16_t (*ZEL_FS_CREATE_EX)(ZEL_INSTANCE, const char* name, int16_t attributes, uint32_t unused);
typedef uint16_t (*ZEL_FS_CLOSE_EX)(ZEL_INSTANCE, uint16_t handle);
typedef int32_t (*ZEL_FS_SEEK_EX)(ZEL_INSTANCE, uint16_t handle, int32_t offset, int16_t origin);
typedef uint16_t (*ZEL_FS_READ_EX)(ZEL_INSTANCE, uint16_t handle, void* buffer, uint16_t count);
typedef uint16_t (*ZEL_FS_WRITE_EX)(ZEL_INSTANCE, uint16_t handle, const void* buffer, uint16_t count);
typedef uint32_t (*ZEL_FS_DATETIME_EX)(ZEL_INSTANCE, const char* name);
typedef struct ZEL_FILE_SYSTEM_EX {
    ZEL_FS_SEARCH_EX search;
    ZEL_FS_OPEN_EX open;
    ZEL_FS_CREATE_EX create;
    ZEL_FS_CLOSE_EX close;
    ZEL_FS_SEEK_EX seek;
    ZEL_FS_READ_EX read;
    ZEL_FS_WRITE_EX write;
    ZEL_FS_DATETIME_EX dateTime;
} ZEL_FILE_SYSTEM_EX;
// The accepted table sizes: all eight routines, or the seven without the date/time one.
#define ZEL_FILE_SYSTEM_SIZE ((uint16_t)sizeof(ZEL_FILE_SYSTEM))
#define ZEL_FILE_SYSTEM_SIZE_NO_DATE ((uint16_t)(sizeof(ZEL_FILE_SYSTEM) - sizeof(void*)))
typedef struct ZelBufferedFile* ZEL_FS_FILE;

KVVB_API ZEL_STATUS ZelSetFileSystem(ZEL_INSTANCE instance, const ZEL_FILE_SYSTEM* table, uint16_t size);
KVVB_API ZEL_STATUS ZelSetFileSystemEx(ZEL_INSTANCE instance, const ZEL_FILE_SYSTEM_EX* table, uint16_t size);
KVVB_API ZEL_STATUS ZelGetFileSystem(ZEL_INSTANCE instance, ZEL_FILE_SYSTEM* out, uint16_t size);
KVVB_API ZEL_STATUS ZelGetFileSystemEx(ZEL_INSTANCE instance, ZEL_FILE_SYSTEM_EX* out, uint16_t size);
KVVB_API int16_t ZelSearchPath(uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
                               const char** extList, char* out, uint16_t outSize);
KVVB_API uint32_t ZelFileDateTime(const char* name);
KVVB_API int16_t ZelFSSearchPath(ZEL_INSTANCE instance, uint16_t mode, const char* pathList, const char* fileName,
                                 uint16_t extCount, const char** extList, char* out, uint16_t outSize);
KVVB_API ZEL_FS_FILE ZelFSOpenFile(ZEL_INSTANCE instance, const char* name, int16_t mode);
KVVB_API ZEL_FS_FILE ZelFSCreatFile(ZEL_INSTANCE instance, const char* name, int16_t attributes, uint32_t extra);
KVVB_API uint16_t ZelFSCloseFile(ZEL_FS_FILE file);
KVVB_API int32_t ZelFSLseekFile(ZEL_FS_FILE file, int32_t offset, int16_t origin);
KVVB_API uint16_t ZelFSReadFile(ZEL_FS_FILE file, void* buffer, uint16_t count);
KVVB_API uint16_t ZelFSWriteFile(ZEL_FS_FILE file, const void* buffer, uint16_t count);
KVVB_API uint32_t ZelFSFileDateTime(ZEL_INSTANCE instance, const char* name);

// Serial dates (days from 1899-12-30, the fraction the time of day): 0 and the serial
// (out may be null), 1 when a part is out of range; the parts of a serial (any out null).
KVVB_API int16_t ZelBuildDate(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute, int16_t second,
                              double* out);
KVVB_API void ZelDissectDate(double serial, int16_t* year, int16_t* month, int16_t* day, int16_t* weekday,
                             int16_t* dayOfYear, int16_t* week, int16_t* hour, int16_t* minute, int16_t* second);

// The engine's dialogs: the dialog font (the size is always stored; -1090 when the name
// does not fit the buffer); the input box on a temporary thread of the instance (an empty
// descriptor after Cancel or when no thread can be made), the text on the instance heap.
KVVB_API int16_t ZelGetDialogFont(ZEL_INSTANCE instance, uint16_t* points, char* buffer, int16_t size);
KVVB_API ZEL_STRING_DESCR ZelInputBox(ZEL_INSTANCE instance, const ZEL_STRING_DESCR* prompt, const ZEL_STRING_DESCR* title,
                                      const ZEL_STRING_DESCR* defaultText, const int16_t* x, const int16_t* y,
                                      uint16_t flags);
KVVB_API ZEL_STRING_DESCR ZelInputBoxB(ZEL_INSTANCE instance, ZEL_STRING_DESCR* out, const ZEL_STRING_DESCR* prompt,
                                       const ZEL_STRING_DESCR* title, const ZEL_STRING_DESCR* defaultText,
                                       const int16_t* x, const int16_t* y, uint16_t flags);
// Open user dialogs by their window: the dialog's context (0, or 1 when the window is no
// open dialog), its DWL_USER word (the engine does not use it), and the window id of a
// control named as the Dlg built-ins name it (0, or -1 when there is no such control;
// an option group gives its first button).
KVVB_API int16_t ZelGetDlgContext(HWND window, ZEL_CONTEXT* out);
KVVB_API int16_t ZelGetDialogLong(HWND window, uint32_t* out);
KVVB_API int16_t ZelSetDialogLong(HWND window, uint32_t value);
KVVB_API int16_t ZelDlgGetControlId(ZEL_INSTANCE instance, HWND window, const char* identifier, int32_t* out);
// OLE automation: 1 when the instance offers it; a new object of a ProgID, or the object
// of a file or a running object (an IDispatch holding one reference, or null with the
// error stored in the context).
KVVB_API int16_t ZelOleIsEnabled(ZEL_INSTANCE instance);
KVVB_API struct IDispatch* ZelOleCreateObject(const char* progId, ZEL_CONTEXT context);
KVVB_API struct IDispatch* ZelOleGetObject2p(const char* path, const char* progId, ZEL_CONTEXT context);
// Application handles: a host class whose application data is such a handle receives OLE
// objects converted to it (Set x = object) through the routine, called with the object,
// the handle's data word and the calling context; it answers the pointer for the class
// with a reference of its own, or null when the object cannot be converted.
typedef void* (*ZEL_OLE_APPL_ROUTINE)(void* object, uint32_t data, ZEL_CONTEXT context);
KVVB_API int16_t ZelCreateOleApplHandle(ZEL_INSTANCE instance, ZEL_OLE_APPL_ROUTINE routine, uint32_t data,
                                        uint32_t* handle);
KVVB_API int16_t ZelDestroyOleApplHandle(uint32_t handle);
KVVB_API int16_t ZelConvertHandleFromApplHandle(uint32_t handle, uint32_t* data);

// A host that serves dialog functions itself installs this callback: every dialog built
// while it is installed hands each call of its dialog function to it, with the context of
// the thread running the Dialog call, the control's identifier, the action and the value,
// the dialog's module and procedure number and the object the calling procedure runs on
// (0 for none). The callback stores the function's answer in *result (0 before the call)
// and answers 0, DlgEnd's -2534, or the error that ended the function.
typedef int16_t (*ZEL_DLGFUNC_CALLBACK)(ZEL_CONTEXT context, const char* identifier, int16_t action, int32_t value,
                                        int16_t* result, uint32_t module, uint16_t procedure, uint32_t object);
// Creates a user dialog's window in place of CreateDialogIndirectParamA, with its arguments;
// it must create the dialog with the given procedure and parameter.
typedef HWND (*ZEL_DLGCREATE_CALLBACK)(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                       DLGPROC procedure, LPARAM parameter);
KVVB_API int16_t ZelSetDlgFuncCallBack(ZEL_INSTANCE instance, ZEL_DLGFUNC_CALLBACK callback);
KVVB_API int16_t ZelGetDlgFuncCallBack(ZEL_INSTANCE instance, ZEL_DLGFUNC_CALLBACK* out);
KVVB_API int16_t ZelSetDlgIndirectCallBack(ZEL_INSTANCE instance, ZEL_DLGCREATE_CALLBACK callback);
KVVB_API int16_t ZelGetDlgIndirectCallBack(ZEL_INSTANCE instance, ZEL_DLGCREATE_CALLBACK* out);
// From a served dialog function: lets a thread of the host serve the dialog whose Dialog
// call the context's thread is executing, so the Dlg built-ins work on it (-2463 when that
// thread starts no dialog), and ends that service (-1020 when the thread serves none).
KVVB_API int16_t ZelIniDlgFuncThread(ZEL_CONTEXT context, void* thread);
KVVB_API int16_t ZelFinDlgFuncThread(void* thread);

#ifdef __cplusplus
}

// The text of a descriptor as a pointer (null when it has none).
inline char* ZelDescrText(const ZEL_STRING_DESCR& d) {
    return static_cast<char*>(ZelEngineAddressToPointer(d.text));
}
#endif

#endif
