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
    ArrayBlock* block = d.block ? reinterpret_cast<ArrayBlock*>(CheckedPointer(t, d.block, kArrayHeader)) : nullptr;
    if (!block || block->dimensions == 0) return kErrSubscriptRange;
    uint8_t dims = block->dimensions;
    if (dimensionCheck >= 0 && dimensionCheck != dims) return kErrSubscriptRange;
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
