// Element addressing of ARRAY_INDEX and its forms, inline so the dispatch loop runs it
// without a call: the descriptor address on top and one Integer subscript per dimension
// below it become the element's address; every subscript is checked against its bounds.
#pragma once
#include "Arrays.h"
#include "Machine.h"

// `*spp` is the stack top and becomes the top after the element's address. A dimension
// check of -1 accepts any count. 0, or the error to raise; the element's number and the
// array's element size are given back.
inline int16_t IndexArrayElement(zelThread* t, uint8_t** spp, int dimensionCheck, uint16_t* elementNumber,
                                 uint16_t* elementSize) {
    uint8_t* sp = *spp;
    if (sp - 4 < t->stackBase) return kErrBadAddress;
    sp -= 4;
    uint8_t* descriptor = CheckedPointer(t, Get<uint32_t>(sp), sizeof(ZEL_ARRAY_DESCR));
    if (!descriptor) return kErrBadAddress;
    ZEL_ARRAY_DESCR d = Get<ZEL_ARRAY_DESCR>(descriptor);
    // The bounds follow the header, a pair per dimension, and are checked with it: a
    // descriptor the code wrote may name a block whose header ends where readable memory does.
    ArrayBlock* block = d.block ? reinterpret_cast<ArrayBlock*>(CheckedPointer(t, d.block, kArrayHeader + 4)) : nullptr;
    if (!block || block->dimensions == 0) return kErrSubscriptRange;
    uint8_t dims = block->dimensions;
    if (dimensionCheck >= 0 && dimensionCheck != dims) return kErrSubscriptRange;
    if (dims > 1 && !CheckedPointer(t, d.block, kArrayHeader + 4u * dims)) return kErrBadAddress;
    if (sp - 4 * dims < t->stackBase) return kErrBadAddress;
    const int16_t* bounds = BoundsOf(block);
    uint32_t element = 0;
    for (int i = dims - 1; i >= 0; --i) {
        sp -= 4;
        int16_t index = Get<int16_t>(sp);
        int16_t lower = bounds[2 * i], upper = bounds[2 * i + 1];
        if (index < lower || index > upper) return kErrSubscriptRange;
        element = element * uint32_t(upper - lower + 1) + uint32_t(index - lower);
    }
    if (element >= d.count) return kErrSubscriptRange;
    uint8_t* address = ElementsOf(block) + size_t(element) * block->elementSize;
    Put<uint32_t>(sp, AddrOf(address));
    *spp = sp + 4;
    *elementNumber = static_cast<uint16_t>(element);
    *elementSize = block->elementSize;
    return 0;
}

// Checks that all `count` elements of the one-dimensional array block (in the thread's
// last heap chunk, which ends at `end`) lie clear of the heap's own records, and notes the
// array when they do; out of line, as it runs once per array while the heap stays as it is.
[[gnu::noinline]] inline bool CheckArrayElementsClear(zelThread* t, uint8_t* block, uint16_t count, uint16_t size,
                                                      uintptr_t end) {
    uint64_t layout = engine::HeapLayoutChanges();
    uintptr_t first = reinterpret_cast<uintptr_t>(block) + kArrayHeader + 4;
    uint64_t bytes = uint64_t(count) * size;
    if (first + bytes > end || !engine::ClearOfHeapRecords(t->chunkSeen, first, static_cast<size_t>(bytes))) return false;
    t->clearElements = {reinterpret_cast<uintptr_t>(block), count, size, 0, layout};
    return true;
}

// The quick way to element `index` of a one-dimensional array whose block lies in the
// thread's stack or in the heap chunk the thread found last: the block's header, its
// bounds and the element are checked against that one region, inline. The element's
// place, with its size; null when the general way must answer (no block, another
// region, other dimensions, a subscript out of range, an element past the region), which
// checks and reports as always. Forced inline with what it calls: as a call, the array
// loops saved and reloaded their registers around every element.
[[gnu::always_inline, gnu::flatten]] inline uint8_t* OneDimensionElement(zelThread* t, const ZEL_ARRAY_DESCR& d, int32_t index, uint16_t* elementSize) {
    constexpr uint32_t kHead = kArrayHeader + 4;   // the header and one pair of bounds
    uint8_t* block = PtrOf(d.block);
    // The heap array last found clear: while no heap block or chunk has been laid out anew
    // since, its header and its elements are where they were found, in the heap chunk and
    // clear of the heap's records, so no region is checked again. What code could have
    // written since is read and checked as always: the header's shape and bounds and the
    // descriptor's count.
    const zelThread::ClearElements& clear = t->clearElements;
    if (clear.block == reinterpret_cast<uintptr_t>(block) && block && clear.layout == engine::HeapLayoutChanges()) {
        auto* header = reinterpret_cast<ArrayBlock*>(block);
        const int16_t* bounds = BoundsOf(header);
        uint32_t element = uint32_t(index - bounds[0]);
        if (header->dimensions == 1 && header->elementSize == clear.size && index <= bounds[1] && element < d.count &&
            d.count <= clear.count) {
            *elementSize = clear.size;
            return block + kHead + size_t(element) * clear.size;
        }
    }
    uintptr_t end;
    bool inHeap = false;
    if (block >= t->stackBase && block + kHead <= t->stackLimit) end = reinterpret_cast<uintptr_t>(t->stackLimit);
    else if ((inHeap = engine::InHeapChunkRange(t->chunkSeen, d.block, kHead))) end = t->chunkSeen.end;
    else return nullptr;
    auto* header = reinterpret_cast<ArrayBlock*>(block);
    const int16_t* bounds = BoundsOf(header);
    uint32_t element = uint32_t(index - bounds[0]);
    if (header->dimensions != 1 || index > bounds[1] || element >= d.count) return nullptr;
    uint16_t size = header->elementSize;
    uint8_t* place = block + kHead + size_t(element) * size;
    if (reinterpret_cast<uintptr_t>(place) + size > end) return nullptr;
    // A descriptor the code forged may count elements past its block: the array's elements
    // are checked once while the heap's blocks stay as they are, else each element. Once
    // the heap changed, the array last proved has each element checked alone (a walk over
    // its own few bytes), and is proved whole again only after as many element checks as
    // it has elements: a program that allocates between element accesses (a String copied
    // into a record) never walks the whole array per access.
    if (inHeap) {
        bool same = clear.block == reinterpret_cast<uintptr_t>(block) && d.count <= clear.count && size == clear.size;
        bool known = same && clear.layout == engine::HeapLayoutChanges();
        if (!known) {
            bool alone = same && ++t->clearElements.checksSinceChange < clear.count;
            uintptr_t at = reinterpret_cast<uintptr_t>(place);
            if (alone ? !engine::ClearOfHeapRecords(t->chunkSeen, at, size)
                      : !CheckArrayElementsClear(t, block, d.count, size, end) &&
                            !engine::ClearOfHeapRecords(t->chunkSeen, at, size))
                return nullptr;
        }
    }
    *elementSize = size;
    return place;
}

// Whether [p, p + size) lies among the elements of the heap array last found clear while
// the heap is laid out as it was then: such bytes are in the heap chunk and clear of the
// heap's records, as CheckedPointer would find, without a walk. A record copy between
// elements of one array asks this of both places.
[[gnu::always_inline]] inline bool InClearElements(const zelThread* t, const uint8_t* p, uint32_t size) {
    const zelThread::ClearElements& clear = t->clearElements;
    uintptr_t first = clear.block + kArrayHeader + 4, at = reinterpret_cast<uintptr_t>(p);
    return clear.block && at >= first && at + size <= first + size_t(clear.count) * clear.size &&
           clear.layout == engine::HeapLayoutChanges();
}
