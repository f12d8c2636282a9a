/*
 * Keeps each dynamic array as a descriptor (flags, element count, engine address) that points to
 * one heap block of header, bounds and elements. ZelAllocDynArrayParameter makes a block with a
 * header alone and no dimensions; ZelRedim later gives it bounds and elements and may move it, so
 * a pointer from ZelGetArrayElement lasts until the next ZelRedim. Freeing, resizing and
 * initialising run through WalkElements, which knows what an element type owns.
 */
#include "Arrays.h"
#include <cstring>
#include "ArrayValues.h"
#include "BasicStrings.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineLocks.h"
#include "Instance.h"
#include "Sema4.h"
#include "Variant.h"

namespace {

constexpr int16_t kErrSubscript = 9;
constexpr int16_t kErrNotDynamic = 10;
constexpr int16_t kErrTypeMismatch = 13;
constexpr int16_t kErrBufferSize = -1076;
constexpr int16_t kErrDimensions = -2367;
constexpr uint32_t kMaxElements = 65535;

uint16_t ParameterElementSize(uint32_t type) {
    switch (type) {
    case kDtString: return 8;
    case kDtVariant: return 16;
    case kDtInteger: case kDtLong: case kDtSingle: return 4;
    case kDtDouble: case kDtCurrency: case kDtDate: return 8;
    default: return 0;
    }
}

// Leaves the descriptor zeroed on the ZelFreeString path, so a second pass over the same element
// finds no text and does nothing.
void FreeStringElement(ZEL_STRING_DESCR* d) {
    if (!d->text) return;
    bool borrowed = d->kind != ZEL_DESCR_DIALOG_RECORD && DescrIsBorrowed(d->kind);
    if (d->kind == 0 || borrowed) ZelFreeDescr(d);   // a borrowed text is never freed
    else {
        ZelFreeString(static_cast<ZEL_BSTR>(engine::PointerAt(d->text)));
        *d = {0, 0, 0};
    }
}

// The copy's element gets a text of its own; 7 when memory fails (the element is then
// empty, never sharing the original's text).
int16_t DuplicateStringElement(zelErrorSink* context, ZEL_STRING_DESCR* d) {
    if (!d->text) return 0;
    zelHeapHolder* holder = context ? static_cast<zelInstanceCore*>(context->GetInstance()) : nullptr;
    uint16_t length = d->length;
    *d = MakeStringDescr(holder, static_cast<const char*>(engine::PointerAt(d->text)), length);
    return d->length == length ? 0 : kErrOutOfMemory;
}

void LockElement(Sema4** slot, uint16_t operations, ZEL_HEAP heap) {
    if ((operations & kOpInitialise) && !*slot) *slot = MakeEngineLock(heap);
    if ((operations & kOpFree) && *slot) {
        FreeEngineLock(*slot);
        *slot = nullptr;
    }
}

// Works in 32 bits because a pair can span more than int16_t holds: {1, 10} gives 10, {0, -1}
// gives 0 and {-32768, 32767} gives 65536.
uint32_t Extent(const int16_t* pair) { return uint32_t(int32_t(pair[1]) - pair[0] + 1); }

}  // namespace

ArrayBlock* BlockOf(const ZEL_ARRAY_DESCR* d) { return d ? static_cast<ArrayBlock*>(engine::PointerAt(d->block)) : nullptr; }

// Goes on after a failing element, so the status returned is that of the last failure and the
// remaining elements are still handled.
int16_t WalkElements(zelErrorSink* context, uint32_t type, uint8_t* first, uint16_t size, uint32_t count, uint16_t operations) {
    uint32_t kind = type & kDtKindMask;
    int16_t status = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* element = first + size_t(i) * size;
        if (kind == kDtString) {
            auto* d = reinterpret_cast<ZEL_STRING_DESCR*>(element);
            if (operations & kOpDuplicate)
                if (int16_t s = DuplicateStringElement(context, d)) status = s;
            if (operations & kOpFree) FreeStringElement(d);
        } else if (kind == kDtVariant) {
            auto* v = reinterpret_cast<ZEL_VARIANT*>(element);
            if (operations & kOpDuplicate) {
                // The bits in the slot still belong to the array they were copied from, so the
                // slot is zeroed before CopyVariant builds a value of its own there.
                ZEL_VARIANT original = *v;
                memset(v, 0, sizeof *v);
                if (int16_t s = CopyVariant(context, v, &original)) status = s;
            }
            if (operations & kOpFree) ClearVariant(context, v);
        } else if (kind == kDtLock) {
            auto* instance = context ? static_cast<zelInstanceCore*>(context->GetInstance()) : nullptr;
            LockElement(reinterpret_cast<Sema4**>(element), operations, instance ? instance->RecordHeap() : nullptr);
        } else if (IsObjectGroup(type)) {
            // An object element is a 32-bit reference followed by a 16-bit class word. Freeing
            // clears the reference alone, so the class word survives.
            uint32_t object;
            memcpy(&object, element, sizeof object);
            uint16_t classWord = static_cast<uint16_t>(TypeIndexOf(type) | ((type & 0xFFFF) == kDtObject ? 0x8000 : 0));
            if (operations & (kOpInitialise | kOpInitObjects)) memcpy(element + 4, &classWord, sizeof classWord);
            if ((operations & kOpFree) && object) {
                ReleaseSlotObject(context, object, TypeIndexOf(type) & 0x7FFF);   // bit 15: elements made on first use
                memset(element, 0, 4);
            }
        }
    }
    return status;
}

int16_t WalkArrayElements(zelErrorSink* context, const ZEL_ARRAY_DESCR* d, uint16_t operations) {
    ArrayBlock* block = BlockOf(d);
    if (!block || d->count == 0) return 0;
    uint32_t type = block->elementType;
    if (type & 0x80) return 0;   // Integer to Date need nothing
    bool freeing = operations & kOpFree;
    // Unless elements are being freed, String, Variant and class arrays return here untouched;
    // ZelRedim therefore calls WalkElements directly to write class words into new elements.
    if (!freeing && ((type & kDtKindMask) == kDtString || (type & kDtKindMask) == kDtVariant || (type & 0xFFFF) == kDtClass))
        return 0;
    return WalkElements(context, type, ElementsOf(block), block->elementSize, d->count, operations);
}

extern "C" {

ZEL_STATUS ZelAllocDynArrayParameter(void* object, ZEL_DT elementType, ZEL_ARRAY_DESCR** out) {
    if (!out) return 5;
    uint16_t size = ParameterElementSize(elementType);
    if (size == 0) return kErrTypeMismatch;
    zelThreadCore* thread = engine::ThreadFromHandle(object);
    ZEL_HEAP heap = thread ? thread->GetHeap() : (object ? reinterpret_cast<zelInstanceCore*>(object)->GetHeap() : nullptr);
    if (!heap) return 5;
    auto* block = static_cast<ArrayBlock*>(ZelAllocMem(heap, kArrayHeader));
    auto* d = static_cast<ZEL_ARRAY_DESCR*>(ZelAllocMem(heap, sizeof(ZEL_ARRAY_DESCR)));
    if (!block || !d) {
        ZelFreeMem(block);
        ZelFreeMem(d);
        return kErrOutOfMemory;
    }
    *block = {0xFFFFFFFFu, size, 0, 0, elementType};
    *d = {static_cast<uint16_t>(kArrayDescrFlags | kArrayFreed | kArrayDynamic), 0, engine::AddressOf(block)};
    RecordArrayParameter(d);
    *out = d;
    return 0;
}

ZEL_STATUS ZelFreeDynArrayParameter(ZEL_INSTANCE instance, ZEL_ARRAY_DESCR* d) {
    if (!d || !(d->flags & kArrayDynamic)) return kErrNotDynamic;
    // Taken out of the record before the memory goes, so an address the heap hands out again is
    // not mistaken for a live descriptor.
    ForgetArrayParameter(d);
    ArrayBlock* block = BlockOf(d);
    if (block && block->dimensions) WalkArrayElements(instance ? CoreOf(instance) : nullptr, d, kOpFree);
    ZelFreeMem(block);
    ZelFreeMem(d);
    return 0;
}

// Checks the whole request before it touches an element, so a refused one leaves the array as it
// was. Then dropped elements are freed, the block is resized and new space is zeroed.
ZEL_STATUS ZelRedim(ZEL_INSTANCE instance, ZEL_ARRAY_DESCR* d, const int16_t* bounds, uint16_t dims, uint16_t flags) {
    ArrayBlock* block = BlockOf(d);
    if (!d || !block || !(d->flags & kArrayDynamic)) return kErrNotDynamic;
    if (dims == 0 || !bounds || (block->dimensions && dims != block->dimensions)) return kErrSubscript;
    bool preserve = (flags & kRedimPreserve) && block->dimensions;
    uint32_t count = 1;
    for (int i = dims - 1; i >= 0; --i) {
        const int16_t* pair = bounds + 2 * i;
        // With Preserve only the last upper bound may differ. The first index varies fastest, so a
        // longer last dimension adds elements at the end: in (1 To 3, 1 To 4) element (2, 3) has
        // offset 2 * 3 + 1 = 7, and still has it in (1 To 3, 1 To 9).
        if (preserve && (pair[0] != BoundsOf(block)[2 * i] || (i != dims - 1 && pair[1] != BoundsOf(block)[2 * i + 1])))
            return kErrSubscript;
        bool empty = (flags & kRedimAllowEmpty) && int32_t(pair[1]) == int32_t(pair[0]) - 1;
        if (pair[0] > pair[1] && !empty) return kErrSubscript;
        // Cannot wrap: count is below 65535 here and Extent is at most 65536, so the product fits
        // in 32 bits before the limit is checked.
        count *= Extent(pair);
        if (count >= kMaxElements) return kErrSubscript;
    }
    zelErrorSink* context = instance ? CoreOf(instance) : nullptr;
    uint16_t oldCount = d->count;
    int16_t freeStatus = 0;
    if (!preserve && block->dimensions) freeStatus = WalkArrayElements(context, d, kOpFree);
    if (preserve && count < oldCount) {
        ZEL_ARRAY_DESCR tail = *d;
        tail.count = static_cast<uint16_t>(oldCount - count);
        freeStatus = WalkElements(context, block->elementType, ElementsOf(block) + size_t(count) * block->elementSize,
                                  block->elementSize, tail.count, kOpFree);
    }
    uint32_t size = kArrayHeader + 4u * dims + uint32_t(block->elementSize) * count;
    uint32_t keptBytes = preserve ? uint32_t(block->elementSize) * (count < oldCount ? count : oldCount) : 0;
    // Elements keep their place: old and new bounds start at the same offset (equal dimension counts).
    auto* grown = static_cast<ArrayBlock*>(ZelReallocMem(block, size));
    if (!grown) return kErrOutOfMemory;
    grown->dimensions = static_cast<uint8_t>(dims);
    memcpy(BoundsOf(grown), bounds, 4u * dims);
    // Depends on the dimension count written above, since ElementsOf skips 4 bytes of bounds for
    // each dimension.
    uint8_t* elements = ElementsOf(grown);
    // New elements must read as empty, because a later free acts on whatever text or reference it
    // finds in them.
    memset(elements + keptBytes, 0, size_t(grown->elementSize) * count - keptBytes);
    d->block = engine::AddressOf(grown);
    d->count = static_cast<uint16_t>(count);
    uint32_t from = preserve ? oldCount : 0;
    int16_t initStatus = 0;
    if (count > from)
        initStatus = WalkElements(context, grown->elementType, elements + size_t(from) * grown->elementSize,
                                  grown->elementSize, count - from, kOpInitObjects);
    // An element's failure is reported although the new bounds are already in force.
    return freeStatus ? freeStatus : initStatus;
}

static_assert(sizeof(ZEL_ARRAY_INFO) == 10, "the record is exactly the size ZelGetArrayInfo checks");

ZEL_STATUS ZelGetArrayInfo(const ZEL_ARRAY_DESCR* d, ZEL_ARRAY_INFO* info, uint16_t size) {
    if (size != sizeof(ZEL_ARRAY_INFO)) return kErrBufferSize;
    ArrayBlock* block = BlockOf(d);
    if (!block || !info) return 5;
    info->dimensions = block->dimensions;
    info->count = d->count;
    info->elementSize = block->elementSize;
    info->first = engine::AddressOf(ElementsOf(block));
    return 0;
}

ZEL_STATUS ZelGetArrayBounds(const ZEL_ARRAY_DESCR* d, int16_t* bounds, int16_t capacity) {
    ArrayBlock* block = BlockOf(d);
    if (!block || !bounds) return 5;
    // capacity counts dimensions, not values: the buffer needs two int16_t for each.
    if (capacity < block->dimensions) return kErrDimensions;
    memcpy(bounds, BoundsOf(block), 4u * block->dimensions);
    return 0;
}

ZEL_STATUS ZelGetArrayElement(const ZEL_ARRAY_DESCR* d, const int16_t* indexes, int16_t count, void** out) {
    ArrayBlock* block = BlockOf(d);
    if (!block || !indexes || !out) return 5;
    if (count != block->dimensions) return kErrDimensions;
    const int16_t* bounds = BoundsOf(block);
    uint32_t offset = 0;
    for (int i = count - 1; i >= 0; --i) {
        const int16_t* pair = bounds + 2 * i;
        if (indexes[i] < pair[0] || indexes[i] > pair[1]) return kErrSubscript;
        // Runs from the last index to the first. With bounds (1 To 3, 0 To 3) and indexes (2, 3)
        // the offset goes 0 * 4 + 3 = 3, then 3 * 3 + 1 = 10.
        offset = offset * Extent(pair) + uint32_t(indexes[i] - pair[0]);
    }
    // Also refuses a call with count 0 on an array without dimensions, where the loop does not run
    // and offset and d->count are both 0.
    if (offset >= d->count) return kErrSubscript;
    *out = ElementsOf(block) + size_t(offset) * block->elementSize;
    return 0;
}

}  // extern "C"
