/*
 * Reads elements and bounds of arrays held in variants, and frees such arrays. A variant holds
 * only an address, which DescriptorOf turns into a descriptor and BlockOf into the block with the
 * bounds and element type. Freeing depends on a process-wide set: RecordArrayParameter enters a
 * descriptor's address, and FreeArrayValue goes ahead only if it could take that address out
 * again, so a second call for the same array does nothing.
 */
#include "ArrayValues.h"
#include <cstring>
#include "AddressRecord.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "Variant.h"

namespace {

constexpr int16_t kErrSubscript = 9;
constexpr int16_t kErrTypeMismatch = 13;

ZEL_ARRAY_DESCR* DescriptorOf(const ZEL_VARIANT& v) {
    return IsArrayValue(v) ? static_cast<ZEL_ARRAY_DESCR*>(engine::PointerAt(v.value.ref)) : nullptr;
}

AddressRecord& Record() {
    static AddressRecord record;
    return record;
}

}  // namespace

void RecordArrayParameter(const ZEL_ARRAY_DESCR* d) {
    Record().Add(d);
}

bool ForgetArrayParameter(const ZEL_ARRAY_DESCR* d) {
    return Record().Remove(d);
}

void FreeArrayValue(zelErrorSink* context, const ZEL_VARIANT& v) {
    ZEL_ARRAY_DESCR* d = DescriptorOf(v);
    if (!d || !ForgetArrayParameter(d)) return;
    // The elements' contents go first, then the block, then the descriptor, because each is
    // reached through the one freed after it.
    if (ArrayBlock* block = BlockOf(d); block && block->dimensions) WalkArrayElements(context, d, kOpFree);
    ZelFreeMem(BlockOf(d));
    ZelFreeMem(d);
}

int16_t ArrayValueElement(zelErrorSink* context, const ZEL_VARIANT& array, const std::vector<const ZEL_VARIANT*>& indexes,
                          ZEL_VARIANT* element) {
    *element = ZEL_VARIANT{};
    ZEL_ARRAY_DESCR* d = DescriptorOf(array);
    ArrayBlock* block = d ? BlockOf(d) : nullptr;
    if (!block) return kErrTypeMismatch;
    if (indexes.size() != block->dimensions) return kErrSubscript;
    std::vector<int16_t> at(indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (!indexes[i]) return kErrSubscript;
        // Each index is converted to a 16-bit Integer; a failed conversion ends the call with its
        // own status.
        ZEL_VARIANT number{};
        int16_t status = ChangeVariantType(context, &number, indexes[i], 0, kVtInteger);
        if (status != 0) return status;
        at[i] = number.value.i2;
    }
    void* place = nullptr;
    int16_t status = ZelGetArrayElement(d, at.data(), static_cast<int16_t>(at.size()), &place);
    if (status != 0) return status == kErrSubscript ? status : kErrSubscript;
    uint32_t type = block->elementType & kDtKindMask;
    if (type == kDtVariant) return CopyVariant(context, element, static_cast<const ZEL_VARIANT*>(place));
    if (type == kDtString) {
        const auto* text = static_cast<const ZEL_STRING_DESCR*>(place);
        // The element gets a copy of the text, apart from the string in the array.
        ZEL_BSTR copy = ZelAllocStringLen(text->length ? ZelDescrText(*text) : "", text->length);
        if (!copy) return kErrOutOfMemory;
        element->type = kVtString;
        element->value.bstr = engine::AddressOf(copy);
        return 0;
    }
    uint16_t vt = DataTypeToVariantType(type);
    // The range from kVtDouble to kVtDate takes in the 8-byte types. A type that gets no size here
    // is refused as a mismatch instead of being copied.
    size_t bytes = vt == kVtInteger ? 2 : (vt == kVtLong || vt == kVtSingle) ? 4 : (vt >= kVtDouble && vt <= kVtDate) ? 8 : 0;
    if (bytes == 0) return kErrTypeMismatch;
    element->type = vt;
    memcpy(&element->value, place, bytes);
    return 0;
}

int16_t ArrayValueBound(const ZEL_VARIANT& array, int32_t dimension, bool upper, int16_t* bound) {
    ZEL_ARRAY_DESCR* d = DescriptorOf(array);
    ArrayBlock* block = d ? BlockOf(d) : nullptr;
    if (!block) return kErrTypeMismatch;
    // Dimensions count from 1 and the bounds lie in pairs, lower then upper: the upper bound of
    // dimension 2 is entry 2 * 1 + 1 = 3.
    if (dimension < 1 || dimension > block->dimensions) return kErrSubscript;
    *bound = BoundsOf(block)[2 * (dimension - 1) + (upper ? 1 : 0)];
    return 0;
}
