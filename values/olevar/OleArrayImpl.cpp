/*
 * Serves array calls from a SAFEARRAY reached through location_, which points into the component's
 * own VARIANT or an attached one. Before an array exists, the dimension count, bounds and element
 * type are only stored, and Allocate builds the array from them. Once it exists, RefreshShape
 * copies its real shape back into those members, because the array can change outside this class.
 * Numbers pass straight through the SAFEARRAY calls, while texts are converted between BSTR and
 * ANSI, and each text read is kept in a cache indexed by element number.
 */
#include "OleArrayImpl.h"
#include <cstdlib>
#include <cstring>
#include "OleFactories.h"
#include "kv/OleConversion.h"

namespace olevar {
namespace {
// Shared answer for null BSTR cells. It is not allocated, so it must stay out of the text cache,
// whose entries are freed.
char emptyText[1] = "";

LONG* AsLongs(int32_t* subscripts) { return reinterpret_cast<LONG*>(subscripts); }

// Computes in 64 bits so that extreme bounds cannot wrap. Bounds 1 to 0 give length 0, a valid
// empty dimension; 1 to -1 give -1 and are refused, as is any length above INT32_MAX.
bool MakeBound(int32_t lower, int32_t upper, SAFEARRAYBOUND* out) {
    int64_t length = static_cast<int64_t>(upper) - lower + 1;
    if (length < 0 || length > INT32_MAX) return false;
    *out = SAFEARRAYBOUND{static_cast<ULONG>(length), lower};
    return true;
}
}

// VariantInit gives own_ a defined type, so that the destructor may clear it even if nothing was
// ever allocated.
OleArrayImpl::OleArrayImpl(ProjectCache* environment) : environment_(environment), shape_(environment) {
    if (environment_) environment_->AddRef();
    VariantInit(&own_);
}

OleArrayImpl::~OleArrayImpl() {
    if (heldArray_) heldArray_->Release();
    if (environment_) environment_->Release();
    // Clearing own_ also destroys the SAFEARRAY that Allocate put there. An attached VARIANT stays
    // with its caller and is left alone.
    if (!attached_) VariantClear(&own_);
    DiscardTextCache();
}

// The result points at a member that the next call rewrites, so the caller must neither free it
// nor keep it beyond the component's life.
KvStatus OleArrayImpl::GetElementType(TypeDesc** out) {
    if (!out || VarTypeToTypeDesc(elementVt_, &elementType_) != KvOk) return KvFail;
    *out = &elementType_;
    return KvOk;
}

KvStatus OleArrayImpl::SetElementType(const TypeDesc* type) {
    int32_t code = static_cast<int32_t>(elementType_.value);
    VARTYPE vt = VT_EMPTY;
    // Both members change only after the conversion succeeds, so a refused type leaves the earlier
    // one in force. An array that already exists keeps its element type; the new one counts at the
    // next Allocate.
    if (TypeDescToVarType(type, &code, &vt, environment_) != KvOk) return KvFail;
    elementVt_ = vt;
    elementType_ = TypeDesc{KvKindScalar, code};
    return KvOk;
}

// A negative length describes no array and is refused rather than wrapped.
KvStatus OleArrayImpl::SetBounds(uint16_t dim, int32_t lBound, int32_t uBound) {
    SAFEARRAYBOUND bound{};
    // Dimensions are numbered from 1, and the count must be set first: with a count of 0 every
    // dimension is refused.
    if (dim < 1 || dim > dimensionCount_ || !MakeBound(lBound, uBound, &bound)) return KvFail;
    if (bounds_.size() != dimensionCount_) bounds_.assign(dimensionCount_, SAFEARRAYBOUND{});
    bounds_[dim - 1] = bound;
    return KvOk;
}

// Without an attached VARIANT the array is made in the component's own one, whose
// previous SAFEARRAY (the component's own) is destroyed rather than lost.
KvStatus OleArrayImpl::Allocate() {
    if (!attached_) {
        variant_ = &own_;
        location_ = &V_ARRAY(&own_);
    }
    if (!location_) return KvFail;
    // Zero dimensions succeed without making an array, so success here does not by itself mean
    // that IsAllocated answers 1.
    if (dimensionCount_ == 0) return KvOk;
    if (bounds_.size() != dimensionCount_) bounds_.assign(dimensionCount_, SAFEARRAYBOUND{});
    // The new array is made before the old one is destroyed, so a failed creation leaves the
    // component's present array usable.
    SAFEARRAY* made = SafeArrayCreate(elementVt_, dimensionCount_, bounds_.data());
    if (!made) return KvFail;
    if (!attached_) {
        if (*location_) SafeArrayDestroy(*location_);
        V_VT(&own_) = static_cast<VARTYPE>(elementVt_ | VT_ARRAY);
    }
    *location_ = made;
    DiscardTextCache();
    return KvOk;
}

KvStatus OleArrayImpl::LockData(void** out) {
    if (!out) return KvFail;
    *out = nullptr;
    // SafeArrayAccessData also locks the array, and while it is locked it can be neither resized
    // nor destroyed. Each successful call therefore needs its own UnlockData.
    return Array() && SUCCEEDED(SafeArrayAccessData(Array(), out)) ? KvOk : KvFail;
}

KvStatus OleArrayImpl::UnlockData() {
    return Array() && SUCCEEDED(SafeArrayUnaccessData(Array())) ? KvOk : KvFail;
}

KvStatus OleArrayImpl::SetArrayDesc(CompDesc* description) {
    KvStatus status = KvArrayBase::SetArrayDesc(description);
    // An existing array keeps its shape and element type; the description shapes only an array
    // still to be allocated.
    if (status != KvOk || IsAllocated()) return status;
    ArrayInfo reader(environment_);
    if (reader.ReadFromDesc(description) != KvOk) return KvFail;
    TypeDesc type{KvKindScalar, reader.elementType};
    if (SetElementType(&type) != KvOk) return KvFail;
    uint16_t dims = reader.constrained ? 1 : static_cast<uint16_t>(reader.dimensionCount);
    if (SetDimensionCount(dims) != KvOk) return KvFail;
    return status;
}

// Before a SAFEARRAY exists the count set for the coming allocation is the answer, so
// the shared load and copy can shape a new array through the contract.
int16_t OleArrayImpl::GetDimensionCount() {
    RefreshShape();
    return static_cast<int16_t>(dimensionCount_);
}

KvStatus OleArrayImpl::SetDimensionCount(uint16_t count) {
    // An unchanged count returns early to keep bounds already set; a new count resets them all to
    // empty.
    if (count == dimensionCount_) return KvOk;
    dimensionCount_ = count;
    bounds_.assign(count, SAFEARRAYBOUND{});
    return KvOk;
}

KvStatus OleArrayImpl::RedimLast(int32_t lBound, int32_t uBound) {
    DiscardTextCache();
    SAFEARRAY* array = Array();
    SAFEARRAYBOUND bound{};
    // RefreshShape must run before bounds_ is compared, since the array may have been resized
    // elsewhere and a stale bound could make a needed resize look unnecessary.
    if (!array || RefreshShape() != KvOk || dimensionCount_ == 0 || !MakeBound(lBound, uBound, &bound)) return KvFail;
    SAFEARRAYBOUND& last = bounds_.back();
    if (last.lLbound == bound.lLbound && last.cElements == bound.cElements) return KvOk;
    if (FAILED(SafeArrayRedim(array, &bound))) return KvFail;
    last = bound;
    return KvOk;
}

KvStatus OleArrayImpl::GetLBound(uint16_t dim, int32_t* out) {
    if (!out || !Array()) return KvFail;
    return SUCCEEDED(SafeArrayGetLBound(Array(), dim, reinterpret_cast<LONG*>(out))) ? KvOk : KvFail;
}

KvStatus OleArrayImpl::GetUBound(uint16_t dim, int32_t* out) {
    if (!out || !Array()) return KvFail;
    return SUCCEEDED(SafeArrayGetUBound(Array(), dim, reinterpret_cast<LONG*>(out))) ? KvOk : KvFail;
}

// The VARIANT names the element type; a SAFEARRAY whose own layout disagrees on texts
// is refused, since a number would otherwise be taken for a BSTR pointer.
OleArrayImpl::ElementKind OleArrayImpl::KindOf(SAFEARRAY* array) const {
    // VT_TYPEMASK strips the array and by-reference bits, so VT_ARRAY | VT_BYREF | VT_BSTR still
    // counts as text.
    bool textVariant = variant_ && (V_VT(variant_) & VT_TYPEMASK) == VT_BSTR;
    bool textArray = (array->fFeatures & FADF_BSTR) != 0;
    if (textVariant != textArray) return ElementKind::Inconsistent;
    return textVariant ? ElementKind::Text : ElementKind::Other;
}

SAFEARRAY* OleArrayImpl::ElementArray(uint16_t count, const int32_t* subscripts) const {
    SAFEARRAY* array = Array();
    // SafeArray calls read one subscript per dimension from the pointer without knowing its
    // length, so a wrong count must be stopped here.
    if (!array || !subscripts || count != SafeArrayGetDim(array)) return nullptr;
    return array;
}

KvStatus OleArrayImpl::RefreshShape() {
    SAFEARRAY* array = Array();
    // Without an array the stored count and bounds are the plan for Allocate and must not be
    // touched.
    if (!array) return KvOk;
    bool changed = false;
    UINT dims = SafeArrayGetDim(array);
    if (dims != dimensionCount_ || bounds_.size() != dims) {
        dimensionCount_ = static_cast<uint16_t>(dims);
        bounds_.assign(dims, SAFEARRAYBOUND{});
        changed = true;
    }
    for (UINT dim = 1; dim <= dims; ++dim) {
        LONG lower = 0, upper = 0;
        SAFEARRAYBOUND bound{};
        if (FAILED(SafeArrayGetLBound(array, dim, &lower)) || FAILED(SafeArrayGetUBound(array, dim, &upper))) return KvFail;
        if (!MakeBound(lower, upper, &bound)) return KvFail;
        if (bound.cElements == bounds_[dim - 1].cElements && bound.lLbound == bounds_[dim - 1].lLbound) continue;
        bounds_[dim - 1] = bound;
        changed = true;
    }
    // Element numbers depend on the bounds, so after a change the cached entries would belong to
    // other elements, and the cache might be too small.
    if (changed) DiscardTextCache();
    return KvOk;
}

void OleArrayImpl::DiscardTextCache() {
    for (size_t i = 0; i < textCacheCount_; ++i) free(textCache_[i]);
    free(textCache_);
    textCache_ = nullptr;
    textCacheCount_ = 0;
}

// Returns 0 without dimensions and -1 above INT32_MAX. Testing after each factor keeps the 64-bit
// product from overflowing.
int64_t OleArrayImpl::ElementTotal() const {
    int64_t total = bounds_.empty() ? 0 : 1;
    for (const SAFEARRAYBOUND& bound : bounds_) {
        total *= bound.cElements;
        if (total > INT32_MAX) return -1;
    }
    return total;
}

// First subscript fastest, each relative to its dimension's lower bound.
int64_t OleArrayImpl::LinearNumber(const int32_t* subscripts) const {
    int64_t number = 0, stride = 1;
    for (size_t d = 0; d < bounds_.size(); ++d) {
        int64_t offset = static_cast<int64_t>(subscripts[d]) - bounds_[d].lLbound;
        if (offset < 0 || offset >= bounds_[d].cElements) return -1;
        number += offset * stride;
        stride *= bounds_[d].cElements;
    }
    return number;
}

KvStatus OleArrayImpl::GetElement(uint16_t count, int32_t* subscripts, void* out) {
    SAFEARRAY* array = ElementArray(count, subscripts);
    if (!array || !out) return KvFail;
    switch (KindOf(array)) {
    // For texts, out receives a char pointer that still belongs to the component; for other
    // elements it receives a copy of the element itself.
    case ElementKind::Text: return ReadText(array, subscripts, out);
    case ElementKind::Other: return SUCCEEDED(SafeArrayGetElement(array, AsLongs(subscripts), out)) ? KvOk : KvFail;
    default: return KvFail;
    }
}

KvStatus OleArrayImpl::ReadText(SAFEARRAY* array, int32_t* subscripts, void* out) {
    // The lock keeps the cell's address valid until its text has been converted. Reading the cell
    // in place also avoids the BSTR copy that SafeArrayGetElement would hand over to be freed.
    if (FAILED(SafeArrayLock(array))) return KvFail;
    BSTR* cell = nullptr;
    KvStatus status = KvFail;
    if (SUCCEEDED(SafeArrayPtrOfIndex(array, AsLongs(subscripts), reinterpret_cast<void**>(&cell))) && cell) {
        if (!*cell) {
            *static_cast<char**>(out) = emptyText;
            status = KvOk;
        } else {
            status = CacheText(*cell, subscripts, out);
        }
    }
    SafeArrayUnlock(array);
    return status;
}

// Each element's text lives in its cache entry until the element is read again, the
// shape changes or the component goes; running out of memory fails the read.
KvStatus OleArrayImpl::CacheText(BSTR text, const int32_t* subscripts, void* out) {
    // This may discard the cache, so it comes before the total and number are worked out; all
    // three then describe the same shape.
    if (RefreshShape() != KvOk) return KvFail;
    int64_t total = ElementTotal();
    int64_t number = LinearNumber(subscripts);
    if (total <= 0 || number < 0 || number >= total) return KvFail;
    if (!textCache_) {
        textCache_ = static_cast<char**>(calloc(static_cast<size_t>(total), sizeof(char*)));
        if (!textCache_) return KvFail;
        textCacheCount_ = static_cast<size_t>(total);
    }
    char*& entry = textCache_[number];
    // The pointer given out by the previous read of this element dies here. Clearing the entry
    // keeps a failed conversion from leaving a freed pointer to be freed again.
    free(entry);
    entry = nullptr;
    NewAnsiFromBstr(&entry, &text);
    if (!entry) return KvFail;
    *static_cast<char**>(out) = entry;
    return KvOk;
}

KvStatus OleArrayImpl::PutElement(uint16_t count, int32_t* subscripts, const void* value) {
    SAFEARRAY* array = ElementArray(count, subscripts);
    if (!variant_ || !value || !array) return KvFail;
    ElementKind kind = KindOf(array);
    if (kind == ElementKind::Other)
        return SUCCEEDED(SafeArrayPutElement(array, AsLongs(subscripts), const_cast<void*>(value))) ? KvOk : KvFail;
    if (kind != ElementKind::Text) return KvFail;
    // For texts, value points to a char pointer, not to the characters, matching what GetElement
    // writes.
    BSTR text = BstrFromAnsi(*static_cast<const char* const*>(value));
    if (!text) return KvFail;
    // For BSTR elements the call takes the BSTR itself rather than its address, unlike the number
    // case above.
    HRESULT result = SafeArrayPutElement(array, AsLongs(subscripts), text);   // stores a copy
    SysFreeString(text);
    return SUCCEEDED(result) ? KvOk : KvFail;
}

// Gives a text's length in ANSI bytes without a terminator, which can exceed its character count
// in a multibyte code page. Elements other than texts are refused.
KvStatus OleArrayImpl::GetElementSize(uint16_t count, int32_t* subscripts, int16_t* out) {
    if (!out) return KvFail;
    *out = 0;
    SAFEARRAY* array = ElementArray(count, subscripts);
    if (!variant_ || !array || KindOf(array) != ElementKind::Text || FAILED(SafeArrayLock(array))) return KvFail;
    BSTR* cell = nullptr;
    KvStatus status = KvFail;
    if (SUCCEEDED(SafeArrayPtrOfIndex(array, AsLongs(subscripts), reinterpret_cast<void**>(&cell))) && cell) {
        int characters = *cell ? static_cast<int>(SysStringLen(*cell)) : 0;
        // WideCharToMultiByte rejects a length of zero, so an empty text is answered without
        // calling it.
        int bytes = characters ? WideCharToMultiByte(CP_ACP, 0, *cell, characters, nullptr, 0, nullptr, nullptr) : 0;
        // The result is 16 bits wide: 32767 bytes are reported, while 32768 fail and leave out at
        // 0.
        if (bytes >= 0 && bytes <= INT16_MAX) {
            *out = static_cast<int16_t>(bytes);
            status = KvOk;
        }
    }
    SafeArrayUnlock(array);
    return status;
}

KvStatus OleArrayImpl::SetFlags(int16_t value, int16_t flags) {
    flagValue_ = value;
    flags_ = flags;
    return KvOk;
}

KvStatus OleArrayImpl::GetFlags(int16_t* value, int16_t* flags) {
    if (value) *value = flagValue_;
    if (flags) *flags = flags_;
    return KvOk;
}

KvStatus OleArrayImpl::GetVariant(VARIANT** out) {
    if (!out || !variant_) return KvFail;
    *out = variant_;
    return KvOk;
}

KvStatus OleArrayImpl::GetSafeArray(SAFEARRAY** out) {
    if (!out || !location_) return KvFail;
    // With no array yet the call succeeds without writing out, so the caller should set it to null
    // beforehand.
    if (*location_) *out = *location_;
    return KvOk;
}
}
