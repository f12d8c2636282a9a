// The engine's 32-bit address space. All engine memory comes from one range reserved
// below 4 GB at library start, so descriptors, slots and p-code can hold 32-bit
// addresses. Pointers outside that range that must sit in a 32-bit slot go through the
// handle table, whose handles are values of a window at the top of the range that is
// never committed, so a slot value is always either an engine address or a handle.
#pragma once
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

// The object an object reference names: a live handle's pointer (a host's object, an OLE
// interface, the clipboard object), or the data of a block in use of an engine heap that
// the reference starts (the forms engine makes its pictures and cursors in the engine's
// heaps). Null for 0, a dead handle and any other engine address (a frame slot, the inside
// of a block, a freed block), so that a class is never handed a number the code made up
// that lands anywhere else.
void* ObjectAt(ZelAddr a);

template <typename T> T* At(ZelAddr a) { return static_cast<T*>(PointerAt(a)); }

}
