// The engine's 32-bit address space. All engine memory comes from one range reserved
// below 4 GB at library start, so descriptors, slots and p-code can hold 32-bit
// addresses. Pointers outside that range that must sit in a 32-bit slot go through the
// handle table, whose handles are values of a window at the top of the range that is
// never committed, so a slot value is always either an engine address or a handle.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

using ZelAddr = uint32_t;

namespace engine {

// Reserves the range (once); false when no free range below 4 GB could be found.
bool StartAddressSpace();
void StopAddressSpace();

uintptr_t RangeBase();
uint32_t RangeSize();

// The range's bounds, read on every address conversion: [base, handles) is engine memory,
// [handles, end) the handle window. All three are 0 while no range is reserved, so
// nothing lies in either part. Written only when the range is reserved or given back.
struct RangeBounds {
    uintptr_t base = 0;
    uintptr_t handles = 0;
    uintptr_t end = 0;
};
extern RangeBounds g_bounds;

inline bool InEngineRange(const void* p) {
    uintptr_t v = reinterpret_cast<uintptr_t>(p);
    return v >= g_bounds.base && v < g_bounds.handles;
}

// Engine memory: page-granular, zero-filled regions from the reserved range.
void* AllocRegion(uint32_t bytes);
void FreeRegion(void* p);

// Address <-> pointer. A null pointer is address 0; a pointer outside the range gets a
// handle (the same live pointer always gets the same handle, counted per acquisition).
inline bool IsHandle(ZelAddr a) { return a >= g_bounds.handles && a < g_bounds.end; }
// The pointer behind a handle while that very handle is live; null otherwise.
void* PointerOfHandle(ZelAddr handle);
// Whether the handle is live, found without the handle table's lock.
bool IsLiveHandle(ZelAddr a);
ZelAddr AddressOfForeign(const void* p);

inline ZelAddr AddressOf(const void* p) {
    if (!p) return 0;
    if (InEngineRange(p)) return static_cast<ZelAddr>(reinterpret_cast<uintptr_t>(p));
    return AddressOfForeign(p);
}
inline void* PointerAt(ZelAddr a) {
    if (!IsHandle(a)) return reinterpret_cast<void*>(uintptr_t(a));
    return PointerOfHandle(a);
}
void ReleaseHandle(ZelAddr handle);
// The handle of an object outside the range that code may name and pass on but never
// read or write (counted as AddressOf counts it); 0 for a pointer inside the range.
ZelAddr OpaqueAddressOf(const void* p);
// The memory behind a live handle, for code that reads or writes through an address it
// holds: null for a handle of an opaque object or of an object recorded under a class,
// whose tables and native pointers no store of the code may reach.
void* MemoryAtHandle(ZelAddr handle);

// Objects and their classes. The engine learns which class an object belongs to where a
// class's own code hands it over (its creation or conversion member, a member's result, a
// host's Variant) and records it, with every class it derives from, against the live
// handle or the engine-heap block the reference names; class indexes are the instance's.
// A reference is an object of a class only while such a record holds: a handle's record
// goes when the handle is released, a block's when the block is freed, moved or its heap
// destroyed. Class 0 asks only that the reference be some recorded object.
void RecordObjectClass(ZelAddr object, uint16_t classIndex);
bool IsObjectOfClass(ZelAddr object, uint16_t classIndex);
// The heap drops the records of blocks it frees: cheap while no block is an object.
extern std::atomic<uint32_t> g_objectBlocks;
void ForgetObjectBlocks(uintptr_t start, uintptr_t end);
inline void ForgetObjectBlock(const void* p) {
    if (g_objectBlocks.load(std::memory_order_relaxed)) {
        uintptr_t at = reinterpret_cast<uintptr_t>(p);
        ForgetObjectBlocks(at, at + 1);
    }
}

// The object an object reference names when it is recorded as an object of the class:
// a live handle's pointer (a host's object, an OLE interface, the clipboard object), or
// the data of a block in use of an engine heap that the reference starts (the forms
// engine makes its pictures and cursors in the engine's heaps). Null for 0, a dead handle,
// a handle or block of no object or of another class, and any other engine address (a
// frame slot, the inside of a block, a freed block, a String's text), so that a class is
// never handed a number the code made up, nor another class's object.
void* ObjectAt(ZelAddr a, uint16_t classIndex);

template <typename T> T* At(ZelAddr a) { return static_cast<T*>(PointerAt(a)); }

}
