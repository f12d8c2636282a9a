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
bool InEngineRange(const void* p);

// Engine memory: page-granular, zero-filled regions from the reserved range.
void* AllocRegion(uint32_t bytes);
void FreeRegion(void* p);

// Address <-> pointer. A null pointer is address 0; a pointer outside the range gets a
// handle (the same live pointer always gets the same handle, counted per acquisition).
ZelAddr AddressOf(const void* p);
void* PointerAt(ZelAddr a);
void ReleaseHandle(ZelAddr handle);
bool IsHandle(ZelAddr a);

template <typename T> T* At(ZelAddr a) { return static_cast<T*>(PointerAt(a)); }

}
