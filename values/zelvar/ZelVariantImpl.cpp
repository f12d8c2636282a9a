// "ZelVariant": a variant value over a variant of the Basic engine. Engine strings are
// made and freed by the engine's own exports; a by-reference variant's value lives in
// the script variable it points to, which keeps its own type.
#include <cstring>
#include <new>
#include "ScriptValueTypes.h"
#include "ZelFactories.h"
#include "kv/ScalarConversion.h"
#include "kv/ZelVariant.h"

using namespace zelvar;

namespace {
char emptyText[] = "";

// The text of a counted string at an engine address; the empty text for none.
char* TextAt(uint32_t address) {
    char* text = static_cast<char*>(ZelEngineAddressToPointer(address));
    return text ? text : emptyText;
}

class ZelVariantImpl : public ZelVariant {
public:
    ~ZelVariantImpl() override;

    KvStatus SetValue(const TypeDesc* type, const void* value) override;
    KvStatus GetValue(TypeDesc** type, void** value) override;
    KvStatus GetValueAs(const TypeDesc* wanted, void** value) override;
    KvStatus ChangeType(const TypeDesc*) override { return KvFail; }
    KvStatus AttachEngineVariant(ZEL_VARIANT* variant, zelContext* context) override;
    KvStatus ReservedSlot42() override { return KvFail; }
    KvStatus ReservedSlot43() override { return KvFail; }
    KvStatus ReservedSlot44() override { return KvFail; }
    KvStatus ReservedSlot45() override { return KvFail; }

private:
    void* ReferencedStorage() const { return ZelEngineAddressToPointer(variant_->value.ref); }
    KvStatus StoreByValue(int32_t code, const void* value);
    KvStatus StoreByReference(int32_t code, const void* value);
    KvStatus ReplaceReferencedText(void* storage, int32_t code, const void* value);
    KvStatus HeldValue(void** value) const;
    void DropOwnVariant();

    ZEL_VARIANT* variant_ = nullptr;
    TypeDesc* type_ = nullptr;
    zelContext* context_ = nullptr;   // kept for the caller
    int16_t owned_ = 1;
    int16_t byReference_ = 0;
    void* converted_ = nullptr;
};

ZelVariantImpl::~ZelVariantImpl() {
    DropOwnVariant();
    FreeTypedValue(type_);
    FreeScalarCell(converted_);
}

void ZelVariantImpl::DropOwnVariant() {
    if (!owned_ || !variant_) return;
    ZelVariantClear(variant_);
    delete variant_;
    variant_ = nullptr;
}

KvStatus ZelVariantImpl::SetValue(const TypeDesc* type, const void* value) {
    if (!type_) type_ = new (std::nothrow) TypeDesc{KvKindScalar, KvTypeNone};
    if (!type_ || !type || type->kind != KvKindScalar) return KvFail;
    if (type->value < 0 || type->value > KvTypeNone) return KvFail;
    int32_t code = static_cast<int32_t>(type->value);
    if (!value && code != KvTypeNone) return KvFail;
    return byReference_ ? StoreByReference(code, value) : StoreByValue(code, value);
}

// The new value is made before the old one is cleared, so a refused value (a number
// the engine type cannot hold, no memory) leaves the variant as it was.
KvStatus ZelVariantImpl::StoreByValue(int32_t code, const void* value) {
    TypeDesc wanted{KvKindScalar, code};
    ZEL_VARIANT fresh;
    ZelVariantInit(&fresh);
    if (TypeDescToScriptVariantType(&wanted, &fresh) != KvOk) return KvFail;
    int32_t cellCode = KvTypeNone;
    if (code == KvTypeString) {
        ZEL_BSTR text = ZelAllocString(static_cast<const char*>(value));
        if (!text) return KvFail;
        fresh.value.bstr = ZelPointerToEngineAddress(text);
    } else if (ScalarCodeOfVariantType(fresh.type, &cellCode) == KvOk) {
        if (!ScalarValueFits(cellCode, value, code) ||
            ConvertScalarInto(&fresh.value, ScalarCellWidth(cellCode), cellCode, value, code) != KvOk)
            return KvFail;
    }
    if (!variant_) {
        variant_ = new (std::nothrow) ZEL_VARIANT;
        if (!variant_) return ZelVariantClear(&fresh), KvFail;
        ZelVariantInit(variant_);
    }
    ZelVariantClear(variant_);
    *variant_ = fresh;
    type_->value = code;
    return KvOk;
}

// The script variable keeps its type and its storage's size: the value is converted to
// the variable's type, and a value it cannot hold is refused.
KvStatus ZelVariantImpl::StoreByReference(int32_t code, const void* value) {
    void* storage = ReferencedStorage();
    int32_t heldCode = KvTypeNone;
    if (!storage || ScalarCodeOfVariantType(variant_->type, &heldCode) != KvOk || code == KvTypeNone) return KvFail;
    if (!ScalarValueFits(heldCode, value, code)) return KvFail;
    KvStatus status = heldCode == KvTypeString ? ReplaceReferencedText(storage, code, value)
                                              : ConvertScalarInto(storage, ScalarCellWidth(heldCode), heldCode, value, code);
    if (status == KvOk) type_->value = heldCode;
    return status;
}

// The script's old string is freed by the engine once the new one is in place.
KvStatus ZelVariantImpl::ReplaceReferencedText(void* storage, int32_t code, const void* value) {
    void* converted = nullptr;
    if (code != KvTypeString && ConvertScalar(&converted, KvTypeString, value, code) != KvOk) return KvFail;
    ZEL_BSTR text = ZelAllocString(converted ? static_cast<const char*>(converted) : static_cast<const char*>(value));
    FreeScalarCell(converted);
    if (!text) return KvFail;
    uint32_t old = 0;
    memcpy(&old, storage, sizeof old);
    uint32_t fresh = ZelPointerToEngineAddress(text);
    memcpy(storage, &fresh, sizeof fresh);
    ZelFreeString(static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(old)));
    return KvOk;
}

// The address of the held value (for a text, the text itself). A script may have given
// its variable another type since it was attached; its value is then not read as the
// type the descriptor names.
KvStatus ZelVariantImpl::HeldValue(void** value) const {
    uint16_t expected = 0;
    uint16_t held = variant_->type & 0xFF;
    if (held == VtType11) held = VtInteger;   // held in the integer's 16 bits
    if (type_->kind == KvKindScalar && (ScriptVariantTypeOf(type_, &expected) != KvOk || expected != held))
        return KvFail;
    void* storage = byReference_ ? ReferencedStorage() : &variant_->value;
    if (!storage) return KvFail;
    if (type_->kind == KvKindScalar && type_->value == KvTypeString) {
        uint32_t address = 0;
        memcpy(&address, storage, sizeof address);
        *value = TextAt(address);
    } else {
        *value = storage;
    }
    return KvOk;
}

KvStatus ZelVariantImpl::GetValue(TypeDesc** type, void** value) {
    if (!type || !value || !variant_ || !type_) return KvFail;
    if (HeldValue(value) != KvOk) return KvFail;
    *type = type_;
    return KvOk;
}

// A value the wanted type cannot hold is refused rather than handed out wrapped.
KvStatus ZelVariantImpl::GetValueAs(const TypeDesc* wanted, void** value) {
    void* held = nullptr;
    if (!value || !wanted || wanted->kind != KvKindScalar || !variant_ || !type_) return KvFail;
    if (type_->kind != KvKindScalar || type_->value >= KvTypeNone || HeldValue(&held) != KvOk) return KvFail;
    if (wanted->value < 0 || wanted->value >= KvTypeNone) return KvFail;
    if (!ScalarValueFits(static_cast<int32_t>(wanted->value), held, static_cast<int32_t>(type_->value))) return KvFail;
    FreeScalarCell(converted_);
    converted_ = nullptr;
    KvStatus status = ConvertScalar(&converted_, static_cast<int32_t>(wanted->value), held,
                                    static_cast<int32_t>(type_->value));
    if (status == KvOk) *value = converted_;
    return status;
}

bool AcceptedForAttach(uint16_t type) {
    switch (type & 0xFF) {
    case VtEmpty: case VtNull: case VtInteger: case VtLong: case VtSingle: case VtDouble: case VtString: case VtType11:
        return true;
    default: return false;
    }
}

// A variant reference is followed once, to the script variable it names.
KvStatus ZelVariantImpl::AttachEngineVariant(ZEL_VARIANT* variant, zelContext* context) {
    if (!variant) return KvFail;
    ZEL_VARIANT* target = variant;
    if ((variant->type & 0xFF) == VtVariantRef)
        target = static_cast<ZEL_VARIANT*>(ZelEngineAddressToPointer(variant->value.ref));
    if (!target || !AcceptedForAttach(target->type)) return KvFail;
    TypeDesc* fresh = nullptr;
    if (ScriptVariantTypeToTypeDesc(&fresh, target->type) != KvOk) return KvFail;
    DropOwnVariant();
    FreeTypedValue(type_);
    type_ = fresh;
    variant_ = target;
    context_ = context;
    owned_ = 0;
    byReference_ = (target->type & VtByReference) ? 1 : 0;
    return KvOk;
}

const StaticClassDesc zelVariantTable = {
    "Variant", "Variant", "", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};
KvDescribedFactory<ZelVariantImpl> zelVariantFactory("ZelVariant", &zelVariantTable);
zelvar::FactoryRegistration registration(&zelVariantFactory);
}
