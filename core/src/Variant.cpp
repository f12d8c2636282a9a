// "Variant": one scalar value in a cell of its type code, converted through the scalar
// converter table on every store, read-as and change of type.
#include "kv/Variant.h"
#include "CoreLibrary.h"
#include "kv/CompDescBuilder.h"
#include "kv/ScalarConversion.h"

namespace {
class VariantImpl : public Variant {
public:
    ~VariantImpl() override;

    KvStatus SetValue(const TypeDesc* type, const void* value) override;
    KvStatus GetValue(TypeDesc** type, void** value) override;
    KvStatus GetValueAs(const TypeDesc* wanted, void** out) override;
    KvStatus ChangeType(const TypeDesc* type) override;

private:
    static bool IsScalarCode(intptr_t code) { return code >= 0 && code < KvTypeNone; }
    // Replaces the value cell; the old one is freed.
    void Hold(void* cell, intptr_t code);

    void* value_ = nullptr;       // the value's cell, null when empty
    void* converted_ = nullptr;   // the cell last handed out by GetValueAs
    TypeDesc type_{KvKindScalar, KvTypeNone};
};

VariantImpl::~VariantImpl() {
    FreeScalarCell(value_);
    FreeScalarCell(converted_);
}

void VariantImpl::Hold(void* cell, intptr_t code) {
    FreeScalarCell(value_);
    value_ = cell;
    type_ = TypeDesc{KvKindScalar, code};
}

// A refused value leaves the variant as it was: the new cell is made before the old
// one goes.
KvStatus VariantImpl::SetValue(const TypeDesc* type, const void* value) {
    if (!type || !value || type->kind != KvKindScalar || !IsScalarCode(type->value)) return KvFail;
    void* cell = nullptr;
    int32_t code = static_cast<int32_t>(type->value);
    if (ConvertScalar(&cell, code, value, code) != KvOk) return KvFail;
    Hold(cell, code);
    return KvOk;
}

KvStatus VariantImpl::GetValue(TypeDesc** type, void** value) {
    if (!type || !value) return KvFail;
    *type = &type_;
    *value = value_;
    return value_ && type_.value != KvTypeNone ? KvOk : KvFail;
}

// The converted cell stays valid until the next GetValueAs or the variant's end.
KvStatus VariantImpl::GetValueAs(const TypeDesc* wanted, void** out) {
    if (!out) return KvFail;
    *out = nullptr;
    if (!value_ || !wanted) return KvFail;
    FreeScalarCell(converted_);
    converted_ = nullptr;
    if (wanted->kind != KvKindScalar || !IsScalarCode(wanted->value)) return KvFail;
    if (ConvertScalar(&converted_, static_cast<int32_t>(wanted->value), value_, static_cast<int32_t>(type_.value)) != KvOk)
        return KvFail;
    *out = converted_;
    return KvOk;
}

KvStatus VariantImpl::ChangeType(const TypeDesc* type) {
    if (!value_ || !type || type->kind != KvKindScalar || !IsScalarCode(type->value)) return KvFail;
    void* cell = nullptr;
    int32_t code = static_cast<int32_t>(type->value);
    if (ConvertScalar(&cell, code, value_, static_cast<int32_t>(type_.value)) != KvOk) return KvFail;
    Hold(cell, code);
    return KvOk;
}

const StaticClassDesc variantTable = {
    "Variant", "Variant", "KVCORE", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};

KvDescribedFactory<VariantImpl> variantFactory("Variant", &variantTable);
core::FactoryRegistration registration(&variantFactory);
}
