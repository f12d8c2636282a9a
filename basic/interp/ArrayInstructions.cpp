// Array instructions: Redim and Erase (element addressing is ArrayElements.h).
#include <cstring>
#include "AdtHandlers.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "Machine.h"

namespace {

bool HoldsRecords(ArrayBlock* block) { return block && (block->elementType & kDtKindMask) == kDtRecord; }
// Records and values of an abstract data type: elements the module's type table describes.
bool HoldsTypedElements(ArrayBlock* block) {
    return HoldsRecords(block) || (block && (block->elementType & kDtKindMask) == kDtAdt);
}

// Frees what record elements (their Strings, Variants, objects and arrays) and values of
// an abstract data type (through the type's procedures) hold from element `from` on, and
// zeroes them: the array walk of the engine knows neither the module's record layouts nor
// its abstract data types.
int16_t FreeTypedElements(zelThread* t, const ZEL_ARRAY_DESCR* d, uint32_t from) {
    ArrayBlock* block = BlockOf(d);
    if (!HoldsTypedElements(block) || from >= d->count || !block->dimensions) return 0;
    uint8_t* first = ElementsOf(block) + size_t(from) * block->elementSize;
    uint32_t count = d->count - from;
    const image::ModuleImage* types = &t->moduleRecord->image;
    int16_t status = HoldsRecords(block)
                         ? WalkRecords(t, types, TypeIndexOf(block->elementType), first, count, kOpFree)
                         : WalkAdtValues(types, block->elementType, first, block->elementSize, count, kOpFree,
                                         adt::kScopeProcedure);
    memset(first, 0, size_t(count) * block->elementSize);
    return status;
}

// Records from element `from` on start as a fresh variable of their type does: their
// fixed-size arrays built from their templates with empty elements, their dynamic arrays
// without elements, their locks and objects' classes set (the layout walker's initialise).
int16_t InitialiseRecords(zelThread* t, const ZEL_ARRAY_DESCR* d, uint32_t from) {
    ArrayBlock* block = BlockOf(d);
    if (!HoldsRecords(block) || from >= d->count || !block->dimensions) return 0;
    return WalkRecords(t, &t->moduleRecord->image, TypeIndexOf(block->elementType),
                       ElementsOf(block) + size_t(from) * block->elementSize, d->count - from, kOpInitialise);
}

// Before a ReDim of records or abstract data values: the elements that do not survive it
// give up what they hold, once the new bounds are known to be good (a refused ReDim keeps
// every element).
int16_t FreeTypedElementsBeyond(zelThread* t, const ZEL_ARRAY_DESCR* d, const int16_t* bounds, uint16_t dimensions,
                                bool preserve) {
    ArrayBlock* block = BlockOf(d);
    if (!HoldsTypedElements(block) || !(d->flags & kArrayDynamic)) return 0;
    if (block->dimensions && dimensions != block->dimensions) return 0;
    uint32_t count = 1;
    for (uint16_t i = 0; i < dimensions; ++i) {
        if (bounds[2 * i] > bounds[2 * i + 1]) return 0;
        if (preserve && block->dimensions && (bounds[2 * i] != BoundsOf(block)[2 * i] ||
                                              (i != dimensions - 1 && bounds[2 * i + 1] != BoundsOf(block)[2 * i + 1])))
            return 0;
        count *= uint32_t(bounds[2 * i + 1] - bounds[2 * i] + 1);
        if (count >= 65535) return 0;
    }
    return FreeTypedElements(t, d, preserve ? count : 0);
}

}  // namespace

bool ArrayBlockSound(zelThread* t, const ZEL_ARRAY_DESCR* d) {
    if (!d->block) return true;
    auto* block = reinterpret_cast<const ArrayBlock*>(CheckedPointer(t, d->block, kArrayHeader));
    if (!block) return false;
    uint64_t bytes = kArrayHeader + 4u * block->dimensions + uint64_t(d->count) * block->elementSize;
    return bytes < (1u << 31) && CheckedPointer(t, d->block, static_cast<uint32_t>(bytes));
}

int16_t RedimArray(zelThread* t, uint8_t** spp, uint16_t dimensions, bool preserve) {
    uint16_t flags = (preserve ? kRedimPreserve : 0) | (dimensions & kRedimEmptyDimensionBit ? kRedimAllowEmpty : 0);
    dimensions &= static_cast<uint16_t>(~kRedimEmptyDimensionBit);
    uint8_t* sp = *spp;
    if (dimensions == 0 || dimensions > 60) return kErrSubscriptRange;
    if (sp - 4 - 8 * dimensions < t->stackBase) return kErrBadAddress;
    sp -= 4;
    auto* d = reinterpret_cast<ZEL_ARRAY_DESCR*>(CheckedPointer(t, Get<uint32_t>(sp), sizeof(ZEL_ARRAY_DESCR)));
    if (!d) return kErrBadAddress;
    int16_t bounds[120];
    for (int i = dimensions - 1; i >= 0; --i) {
        sp -= 4;
        bounds[2 * i + 1] = Get<int16_t>(sp);
        sp -= 4;
        bounds[2 * i] = Get<int16_t>(sp);
    }
    *spp = sp;
    if (!ArrayBlockSound(t, d)) return kErrBadAddress;
    RetireLentBlock(t, sp, d, &t->moduleRecord->image);
    if (int16_t status = FreeTypedElementsBeyond(t, d, bounds, dimensions, preserve)) return status;
    ArrayBlock* block = BlockOf(d);
    uint32_t kept = preserve && block && block->dimensions ? d->count : 0;
    int16_t status = ZelRedim(reinterpret_cast<ZEL_INSTANCE>(t->Inst()), d, bounds, dimensions, flags);
    // The records the ReDim made (all, or those past the kept ones) start as fresh ones.
    return status ? status : InitialiseRecords(t, d, kept);
}

int16_t EraseArray(zelThread* t, uint8_t** spp) {
    uint8_t* sp = *spp;
    if (sp - 4 < t->stackBase) return kErrBadAddress;
    sp -= 4;
    *spp = sp;
    auto* d = reinterpret_cast<ZEL_ARRAY_DESCR*>(CheckedPointer(t, Get<uint32_t>(sp), sizeof(ZEL_ARRAY_DESCR)));
    if (!d || !ArrayBlockSound(t, d)) return kErrBadAddress;
    RetireLentBlock(t, sp, d, &t->moduleRecord->image);
    ArrayBlock* block = BlockOf(d);
    if (!block) return 0;
    int16_t status = HoldsTypedElements(block) ? FreeTypedElements(t, d, 0)
                     : block->dimensions       ? WalkArrayElements(t, d, kOpFree) : 0;
    if (d->flags & kArrayDynamic) {
        if (block->dimensions) {
            auto* empty = static_cast<ArrayBlock*>(ZelAllocMem(t->GetHeap(), kArrayHeader + 4));
            if (!empty) return kErrOutOfMemory;
            *empty = {block->module, block->elementSize, 0, 0, block->elementType};
            ZelFreeMem(block);
            d->block = engine::AddressOf(empty);
            d->count = 0;
        }
    } else {
        // A fixed-size array keeps its shape: each element starts again as a fresh array's.
        memset(ElementsOf(block), 0, size_t(d->count) * block->elementSize);
        int16_t s = InitialiseFixedElements(t, &t->moduleRecord->image, block->elementType, ElementsOf(block),
                                            block->elementSize, d->count);
        if (s && !status) status = s;
    }
    return status;
}
