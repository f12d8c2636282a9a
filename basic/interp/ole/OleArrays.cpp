/*
 * Copies arrays element by element between Basic's storage and SAFEARRAYs. BasicArrayToSafeArray
 * builds a new SAFEARRAY, SafeArrayToBasicArray fills an existing Basic array, and
 * SafeArrayToArrayValue allocates an array and lets the latter fill it. Numbers are copied as raw
 * bytes, while strings and variants are converted by ElementToOle and ElementToBasic. The copies
 * run in storage order without looking at indexes, so element type and shape are settled before
 * the first element is touched.
 */
#include "OleArrays.h"
#include <cstring>
#include <vector>
#include "ArrayValues.h"
#include "Arrays.h"
#include "BasicStrings.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "OleText.h"
#include "OleValues.h"
#include "Variant.h"

namespace ole {

namespace {

constexpr uint32_t kMaxElements = 65535;

// The bytes of a numeric element (the same on both sides), 0 for texts and variants.
size_t NumberBytes(VARTYPE vt) {
    switch (vt) {
    case VT_I2: return 2;
    case VT_I4: case VT_R4: return 4;
    case VT_R8: case VT_CY: case VT_DATE: return 8;
    default: return 0;
    }
}

bool ElementToOle(zelContext* context, VARTYPE vt, const uint8_t* element, void* out) {
    if (size_t bytes = NumberBytes(vt)) {
        memcpy(out, element, bytes);
        return true;
    }
    if (vt == VT_BSTR) {
        const auto* d = reinterpret_cast<const ZEL_STRING_DESCR*>(element);
        // An empty descriptor's text is not read. The new BSTR belongs to the SAFEARRAY, which
        // frees it when destroyed.
        BSTR text = BstrFromAnsi(std::string_view(d->length ? ZelDescrText(*d) : "", d->length));
        *static_cast<BSTR*>(out) = text;
        return text != nullptr;
    }
    return BasicToOle(context, *reinterpret_cast<const ZEL_VARIANT*>(element), static_cast<VARIANT*>(out));
}

bool ElementToBasic(zelContext* context, const OleState& state, VARTYPE vt, const void* source, uint8_t* element) {
    if (size_t bytes = NumberBytes(vt)) {
        memcpy(element, source, bytes);
        return true;
    }
    zelErrorSink* sink = SinkOf(context);
    if (vt == VT_BSTR) {
        std::string text = AnsiFromBstr(*static_cast<const BSTR*>(source));
        // Checked before the length is narrowed to 16 bits; on failure the element keeps its old
        // text.
        if (text.size() > kDescrMaxLength) return false;
        AssignStringDescr(HeapOf(context), sink, reinterpret_cast<ZEL_STRING_DESCR*>(element), text.data(),
                          static_cast<uint16_t>(text.size()));
        return true;
    }
    ZEL_VARIANT value;
    if (!OleToBasic(context, state, *static_cast<const VARIANT*>(source), &value)) return false;
    auto* variable = reinterpret_cast<ZEL_VARIANT*>(element);
    // The old value is released first. The plain copy then hands the new value over to the
    // element, so `value` itself is not cleared.
    ClearVariant(sink, variable);
    *variable = value;
    return true;
}

// The SAFEARRAY's bounds as Basic pairs {lower, upper}, first dimension first; false when
// Basic cannot hold them.
bool BoundsOfSafeArray(SAFEARRAY* array, std::vector<int16_t>* pairs, uint32_t* count) {
    UINT dimensions = SafeArrayGetDim(array);
    if (dimensions == 0 || dimensions > kMaxArrayDimensions) return false;
    pairs->clear();
    *count = 1;
    for (UINT i = 1; i <= dimensions; ++i) {
        LONG lower = 0, upper = 0;
        if (FAILED(SafeArrayGetLBound(array, i, &lower)) || FAILED(SafeArrayGetUBound(array, i, &upper))) return false;
        if (lower < INT16_MIN || upper > INT16_MAX || upper < lower) return false;
        *count *= uint32_t(upper - lower + 1);
        // Testing in each pass also keeps the product within 32 bits: at most 65534 so far times a
        // span of at most 65536 is 4294836224. Bounds 0 to 9 and 1 to 3 give a count of 30 and the
        // pairs 0, 9, 1, 3.
        if (*count >= kMaxElements) return false;
        pairs->push_back(static_cast<int16_t>(lower));
        pairs->push_back(static_cast<int16_t>(upper));
    }
    return true;
}

bool SameShape(ArrayBlock* block, const std::vector<int16_t>& pairs) {
    return block && block->dimensions * 2u == pairs.size() &&
           memcmp(BoundsOf(block), pairs.data(), pairs.size() * sizeof(int16_t)) == 0;
}

}  // namespace

VARTYPE ArrayElementType(uint16_t vt) {
    switch (vt) {
    case kVtInteger: return VT_I2;
    case kVtLong: return VT_I4;
    case kVtSingle: return VT_R4;
    case kVtDouble: return VT_R8;
    case kVtCurrency: return VT_CY;
    case kVtDate: return VT_DATE;
    case kVtString: return VT_BSTR;
    case kVtVariant: return VT_VARIANT;
    default: return VT_EMPTY;
    }
}

bool BasicArrayToSafeArray(zelContext* context, const ZEL_ARRAY_DESCR* array, VARTYPE vt, SAFEARRAY** out) {
    *out = nullptr;
    ArrayBlock* block = BlockOf(array);
    if (!block) return false;
    // An array without elements has no bounds to send: a dynamic one succeeds with a null result,
    // a fixed one fails.
    if (block->dimensions == 0 || array->count == 0) return (array->flags & kArrayDynamic) != 0;
    if (block->dimensions > kMaxArrayDimensions) return false;
    std::vector<SAFEARRAYBOUND> bounds(block->dimensions);
    const int16_t* pairs = BoundsOf(block);
    // Basic's inclusive pairs become a length and a lower bound: -5 to 5 gives 11 elements
    // starting at -5.
    for (uint8_t i = 0; i < block->dimensions; ++i)
        bounds[i] = {ULONG(int32_t(pairs[2 * i + 1]) - pairs[2 * i] + 1), pairs[2 * i]};
    SAFEARRAY* made = SafeArrayCreate(vt, block->dimensions, bounds.data());
    void* data = nullptr;
    if (!made || FAILED(SafeArrayAccessData(made, &data))) {
        if (made) SafeArrayDestroy(made);
        return false;
    }
    // The conversion stands to the left of `&&`, so it still runs for the remaining elements after
    // one has failed.
    bool converted = true;
    const uint8_t* elements = ElementsOf(block);
    auto* target = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < array->count; ++i)
        converted = ElementToOle(context, vt, elements + size_t(i) * block->elementSize, target + size_t(i) * made->cbElements) &&
                    converted;
    // SafeArrayDestroy refuses an array whose data is still being accessed, so the access ends
    // first.
    SafeArrayUnaccessData(made);
    if (!converted) {
        SafeArrayDestroy(made);
        return false;
    }
    *out = made;
    return true;
}

bool SafeArrayToBasicArray(zelContext* context, const OleState& state, SAFEARRAY* source, VARTYPE vt,
                           ZEL_ARRAY_DESCR* array) {
    ArrayBlock* block = BlockOf(array);
    bool dynamic = (array->flags & kArrayDynamic) != 0;
    if (!block) return false;
    // Null is what BasicArrayToSafeArray makes of a dynamic array without elements; the variable
    // is left as it is.
    if (!source) return dynamic;
    VARTYPE sourceType = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(source, &sourceType)) || sourceType != vt) return false;
    std::vector<int16_t> pairs;
    uint32_t count = 0;
    if (!BoundsOfSafeArray(source, &pairs, &count)) return false;
    if (!SameShape(block, pairs) || array->count != count) {
        // A dynamic array takes the shape the member gave back; a fixed one cannot.
        auto* instance = context ? context->GetInstance() : nullptr;
        if (!dynamic || !instance ||
            ZelRedim(reinterpret_cast<ZEL_INSTANCE>(instance), array, pairs.data(), static_cast<uint16_t>(pairs.size() / 2), 0) != 0)
            return false;
        // The redimensioning may have replaced the block, so the earlier pointer is not used
        // again.
        block = BlockOf(array);
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(source, &data))) return false;
    bool converted = true;
    uint8_t* elements = ElementsOf(block);
    const auto* from = static_cast<const uint8_t*>(data);
    // Element sizes can differ between the two sides, so each offset uses its own side's size.
    // After a failure the elements that did convert stay changed.
    for (uint32_t i = 0; i < count; ++i)
        converted = ElementToBasic(context, state, vt, from + size_t(i) * source->cbElements, elements + size_t(i) * block->elementSize) &&
                    converted;
    SafeArrayUnaccessData(source);
    return converted;
}

bool SafeArrayToArrayValue(zelContext* context, const OleState& state, SAFEARRAY* source, ZEL_VARIANT* out) {
    *out = ZEL_VARIANT{};
    VARTYPE vt = VT_EMPTY;
    if (!source || !context || FAILED(SafeArrayGetVartype(source, &vt))) return false;
    // Searches ArrayElementType in reverse, relying on the kVt constants it maps lying between
    // kVtInteger and kVtVariant. Types that do not cross are stepped over; a VT_BSTR source stops
    // at kVtString.
    uint16_t basic = kVtInteger;
    while (basic <= kVtVariant && (ArrayElementType(basic) == VT_EMPTY || ArrayElementType(basic) != vt)) ++basic;
    if (basic > kVtVariant) return false;
    ZEL_ARRAY_DESCR* array = nullptr;
    if (ZelAllocDynArrayParameter(context->GetInstance(), VariantTypeEntry(basic).dataType, &array) != 0) return false;
    ZEL_VARIANT made{};
    made.type = static_cast<uint16_t>(kVtArrayValue | basic);
    made.value.ref = engine::AddressOf(array);
    if (!SafeArrayToBasicArray(context, state, source, vt, array)) {
        // `made` refers to the new array, so a failed fill frees it through that value, and `out`
        // stays empty.
        FreeArrayValue(SinkOf(context), made);
        return false;
    }
    *out = made;
    return true;
}

}  // namespace ole
