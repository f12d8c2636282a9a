// Attaching a caller's VARIANT to an OleArray, with the shape a parameter declares
// checked and, where the declaration fixes it, enforced.
#include "OleArrayImpl.h"
#include "OleFactories.h"

namespace olevar {
KvStatus OleArrayImpl::Mismatch() {
    shapeMismatch_ = 1;
    return KvFail;
}

// A reference that does not name an array points at storage of another type: writing
// a SAFEARRAY pointer through it would overwrite the caller's memory, so it is refused
// before anything changes.
KvStatus OleArrayImpl::AttachVariant(VARIANT* variant, VARTYPE elementType, const TypeDesc* declared) {
    if (!variant || ((V_VT(variant) & VT_BYREF) && !(V_VT(variant) & VT_ARRAY))) return KvFail;
    attached_ = 1;
    shapeMismatch_ = 0;
    byReference_ = (V_VT(variant) & VT_BYREF) ? 1 : 0;
    elementVt_ = static_cast<VARTYPE>(elementType & 0x9FFF);
    variant_ = variant;
    fixedShape_ = 0;
    DiscardTextCache();
    if (declared) {
        KvStatus status = TakeDeclaredShape(declared);
        if (status != KvOk) return status;
    }
    if (!(V_VT(variant) & VT_ARRAY)) {
        VariantClear(variant);
        V_VT(variant) = static_cast<VARTYPE>(elementVt_ | VT_ARRAY);
        V_ARRAY(variant) = nullptr;   // what the cleared union held is no SAFEARRAY
    }
    location_ = byReference_ ? V_ARRAYREF(variant) : &V_ARRAY(variant);
    if (!fixedShape_) return KvOk;
    if (!location_) return KvFail;
    if (*location_) return CheckFixedShape(*location_);
    SAFEARRAY* made = SafeArrayCreate(elementVt_, dimensionCount_, bounds_.data());
    if (!made) return KvFail;
    *location_ = made;
    return KvOk;
}

KvStatus OleArrayImpl::TakeDeclaredShape(const TypeDesc* declared) {
    int16_t isArray = 0;
    KvStatus status = shape_.Attach(declared, &isArray);
    if (status != KvOk) return status;
    if (!isArray) return KvFail;
    if (declared->kind == KvKindLocalComponent && declared->value) {
        auto* array = reinterpret_cast<KvComponent*>(declared->value);
        array->AddRef();
        if (heldArray_) heldArray_->Release();
        heldArray_ = array;
    }
    dimensionCount_ = shape_.constrained ? 1 : static_cast<uint16_t>(shape_.dimensionCount);
    if (bounds_.size() != dimensionCount_ || shape_.bounded) bounds_.assign(dimensionCount_, SAFEARRAYBOUND{});
    if (!shape_.bounded || shape_.constrained) return KvOk;
    fixedShape_ = 1;
    for (uint16_t i = 0; i < dimensionCount_; ++i) {
        int32_t lower = shape_.lowerBounds[i], upper = shape_.upperBounds[i];
        bounds_[i] = SAFEARRAYBOUND{static_cast<ULONG>(upper - lower + 1 < 0 ? 0 : upper - lower + 1), lower};
    }
    return KvOk;
}

// Every dimension must start at its declared lower bound and all but the last must end
// at the declared upper bound; the last is resized to the declaration.
KvStatus OleArrayImpl::CheckFixedShape(SAFEARRAY* array) {
    if (SafeArrayGetDim(array) != dimensionCount_) return Mismatch();
    for (uint16_t dim = 1; dim <= dimensionCount_; ++dim) {
        LONG lower = 0, upper = 0;
        if (FAILED(SafeArrayGetLBound(array, dim, &lower)) || FAILED(SafeArrayGetUBound(array, dim, &upper))) return Mismatch();
        const SAFEARRAYBOUND& declared = bounds_[dim - 1];
        if (lower != declared.lLbound) return Mismatch();
        if (upper == UpperOfBound(declared)) continue;
        if (dim < dimensionCount_) return Mismatch();
        SAFEARRAYBOUND last = declared;
        if (FAILED(SafeArrayRedim(array, &last))) return Mismatch();
    }
    return KvOk;
}

namespace {
class OleArrayFactory : public KvDescribedFactory<OleArrayImpl> {
public:
    using KvDescribedFactory<OleArrayImpl>::KvDescribedFactory;
    KvStatus CreateInstance(KvObject*, KvObject** out) override {
        KvObject* environment = nullptr;
        GetService(ServiceCache, &environment);
        KvStatus status = Adopt(new (std::nothrow) OleArrayImpl(static_cast<ProjectCache*>(environment)), out);
        if (environment) environment->Release();
        return status;
    }
};

const StaticClassDesc oleArrayTable = {
    "Array", "Array", "", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};
OleArrayFactory oleArrayFactory("OleArray", &oleArrayTable);
FactoryRegistration registration(&oleArrayFactory);
}
}
