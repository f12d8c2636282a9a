// "OleVariant": a variant value over a VARIANT of its own or of its caller. Every value
// goes in and out through the OLE value conversions.
#include <cstdlib>
#include <cstring>
#include "OleFactories.h"
#include "kv/OleConversion.h"
#include "kv/OleVariant.h"

namespace {
// VT_BYREF is left out of the mask, so references pass while arrays and vectors are turned away.
constexpr VARTYPE RefusedVariantBits = VT_ARRAY | VT_VECTOR | 0x8000;

// Works through current_, which points to own_ until AttachVariant aims it at the caller's
// VARIANT. GetValue and GetValueAs both start with ResetOutput, so a value pointer from either
// lasts until the next read or the end of the object.
class OleVariantImpl : public OleVariant {
public:
    OleVariantImpl() { VariantInit(&own_); }
    ~OleVariantImpl() override;

    KvStatus SetValue(const TypeDesc* type, const void* value) override;
    KvStatus GetValue(TypeDesc** type, void** value) override;
    KvStatus GetValueAs(const TypeDesc* wanted, void** value) override;
    KvStatus ChangeType(const TypeDesc* type) override;
    KvStatus AttachVariant(VARIANT* variant) override;
    int16_t IsAttached() override { return attached_; }
    KvStatus SetFlags(int16_t value, int16_t flags) override;
    KvStatus GetFlags(int16_t* value, int16_t* flags) override;
    KvStatus GetVariant(VARIANT** out) override;

private:
    bool IsByReference() const { return (V_VT(current_) & VT_BYREF) != 0; }
    VARTYPE BaseType() const { return static_cast<VARTYPE>(V_VT(current_) & ~VT_BYREF); }
    void ResetOutput();
    KvStatus StoreConverted(int32_t code, VARTYPE vt, const void* value);
    KvStatus StoreThroughReference(VARIANT* converted);
    KvStatus HandOut(VARTYPE vt, const void* payload, void** value);

    VARIANT* current_ = &own_;
    VARIANT own_;
    int16_t attached_ = 0;
    // GetValue hands out this field's address, so its next call overwrites the description a
    // caller may still hold.
    TypeDesc type_{KvKindScalar, KvTypeNone};
    char* text_ = nullptr;          // the text last handed out
    int16_t flagValue_ = 0;
    int16_t flags_ = 0;
    union {
        int16_t shortValue;
        int32_t longValue;
        double doubleValue;
        char* text;
        unsigned char bytes[24];
    } buffer_{};                     // the value last handed out
};

OleVariantImpl::~OleVariantImpl() {
    if (!attached_) VariantClear(&own_);
    free(text_);
}

void OleVariantImpl::ResetOutput() {
    free(text_);
    text_ = nullptr;
    // VT_EMPTY copies nothing into the buffer, so this clearing is what makes an empty value read
    // as zero bytes.
    memset(&buffer_, 0, sizeof buffer_);
}

KvStatus OleVariantImpl::SetValue(const TypeDesc* type, const void* value) {
    VARTYPE vt = VT_EMPTY;
    if (!type || !value || type->kind != KvKindScalar) return KvFail;
    int32_t code = static_cast<int32_t>(type->value);
    // Comparing with the uncast value rejects one that does not fit 32 bits.
    if (type->value != code || TypeCodeToVarType(code, &vt) != KvOk) return KvFail;
    // Equal types need no conversion and are written straight to the caller's memory; a null
    // reference fails inside ValueToVariantData.
    if (IsByReference() && BaseType() == vt) return ValueToVariantData(code, value, V_BYREF(current_));
    if (IsByReference()) return StoreConverted(code, vt, value);
    if (FAILED(VariantClear(current_))) return KvFail;
    // VariantClear frees the old content but need not zero the payload. ValueToVariantData
    // reallocates any BSTR it finds in the slot, so a stale pointer left here would be used after
    // being freed.
    memset(current_, 0, sizeof *current_);
    V_VT(current_) = vt;
    return ValueToVariantData(code, value, VariantPayload(current_));
}

// The value goes through a temporary of its own VARTYPE, converted to the referenced
// type; nothing is stored unless both steps succeed.
KvStatus OleVariantImpl::StoreConverted(int32_t code, VARTYPE vt, const void* value) {
    VARIANT temporary;
    memset(&temporary, 0, sizeof temporary);
    V_VT(&temporary) = vt;
    KvStatus status = ValueToVariantData(code, value, VariantPayload(&temporary));
    // A short of 300 sent to a VT_UI1 reference overflows here, so the call returns KvFail and the
    // target byte keeps its value.
    if (status == KvOk && FAILED(VariantChangeType(&temporary, &temporary, 0, BaseType()))) status = KvFail;
    if (status == KvOk) status = StoreThroughReference(&temporary);
    // A string moved to the target has left a null behind, so this frees only what the temporary
    // still owns.
    VariantClear(&temporary);
    return status;
}

KvStatus OleVariantImpl::StoreThroughReference(VARIANT* converted) {
    void* target = V_BYREF(current_);
    if (!target) return KvFail;
    switch (BaseType()) {
    case VT_I2: case VT_BOOL: memcpy(target, VariantPayload(converted), 2); return KvOk;
    case VT_I4: case VT_R4: memcpy(target, VariantPayload(converted), 4); return KvOk;
    case VT_R8: memcpy(target, VariantPayload(converted), 8); return KvOk;
    case VT_UI1: memcpy(target, VariantPayload(converted), 1); return KvOk;
    case VT_BSTR:
        // The caller's old string stays the caller's: a wrapper never frees its values.
        *static_cast<BSTR*>(target) = V_BSTR(converted);
        V_BSTR(converted) = nullptr;
        return KvOk;
    case VT_EMPTY: return KvOk;
    default: return KvFail;
    }
}

// A text becomes the component's copy; any other value stays in the buffer.
KvStatus OleVariantImpl::HandOut(VARTYPE vt, const void* payload, void** value) {
    if (VariantDataToValue(vt, payload, &buffer_) != KvOk) return KvFail;
    if (vt == VT_BSTR) {
        // The old text_ is overwritten without being freed, which is why ResetOutput must have run
        // before.
        text_ = buffer_.text;
        buffer_.text = nullptr;
        *value = text_;
    } else {
        *value = &buffer_;
    }
    return KvOk;
}

// An array or vector has no scalar value: reading its descriptor as one would hand out
// the bytes of a pointer.
KvStatus OleVariantImpl::GetValue(TypeDesc** type, void** value) {
    if (!type || !value) return KvFail;
    ResetOutput();
    // A reference to a VARIANT passes this test but fails in HandOut, since VariantDataToValue has
    // no case for VT_VARIANT.
    if ((V_VT(current_) & RefusedVariantBits) || VarTypeToTypeDesc(V_VT(current_), &type_) != KvOk) return KvFail;
    const void* payload = IsByReference() ? V_BYREF(current_) : VariantPayload(current_);
    if (HandOut(BaseType(), payload, value) != KvOk) return KvFail;
    *type = &type_;
    return KvOk;
}

KvStatus OleVariantImpl::GetValueAs(const TypeDesc* wanted, void** value) {
    if (!value) return KvFail;
    ResetOutput();
    VARTYPE vt = VT_EMPTY;
    if (!wanted || wanted->kind != KvKindScalar || wanted->value != static_cast<int32_t>(wanted->value)) return KvFail;
    if (TypeCodeToVarType(static_cast<int32_t>(wanted->value), &vt) != KvOk) return KvFail;
    VARIANT temporary;
    memset(&temporary, 0, sizeof temporary);
    // Converting into a temporary leaves the VARIANT's own type and value alone, for example when
    // a long is read as text.
    if (FAILED(VariantChangeType(&temporary, current_, 0, vt))) return KvFail;
    KvStatus status = HandOut(vt, VariantPayload(&temporary), value);
    // HandOut has made its own copy by now, so the temporary's string can go.
    VariantClear(&temporary);
    return status;
}

KvStatus OleVariantImpl::ChangeType(const TypeDesc* type) {
    VARTYPE vt = VT_EMPTY;
    // References are refused because converting in place would replace the caller's reference with
    // a plain value.
    if (IsByReference() || !type || type->kind != KvKindScalar || type->value != static_cast<int32_t>(type->value)) return KvFail;
    if (TypeCodeToVarType(static_cast<int32_t>(type->value), &vt) != KvOk) return KvFail;
    return FAILED(VariantChangeType(current_, current_, 0, vt)) ? KvFail : KvOk;
}

// A reference to a VARIANT is followed once, so the component works on the VARIANT
// the caller's reference names.
KvStatus OleVariantImpl::AttachVariant(VARIANT* variant) {
    // Only the pointer is kept, so the VARIANT must stay alive as long as this object works on it.
    if (!variant || (V_VT(variant) & RefusedVariantBits)) return KvFail;
    VARIANT* target = variant;
    if (V_VT(variant) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(variant)) target = V_VARIANTREF(variant);
    // The first test saw only the reference's own bits; the VARIANT it leads to needs the same
    // test. A refusal leaves current_ unchanged.
    if (V_VT(target) & RefusedVariantBits) return KvFail;
    current_ = target;
    attached_ = 1;
    return KvOk;
}

// The pair is stored for GetFlags alone; no value conversion in this class reads it.
KvStatus OleVariantImpl::SetFlags(int16_t value, int16_t flags) {
    flagValue_ = value;
    flags_ = flags;
    return KvOk;
}

KvStatus OleVariantImpl::GetFlags(int16_t* value, int16_t* flags) {
    if (value) *value = flagValue_;
    if (flags) *flags = flags_;
    return KvOk;
}

// Hands out the live VARIANT without a copy, so changes made through it show up in later reads.
// The pointer gives the caller no ownership.
KvStatus OleVariantImpl::GetVariant(VARIANT** out) {
    if (!out) return KvFail;
    *out = current_;
    return KvOk;
}

const StaticClassDesc oleVariantTable = {
    "Variant", "Variant", "", 0, 0, 0, 0, 0x20, nullptr, nullptr, nullptr, nullptr, nullptr,
};
KvDescribedFactory<OleVariantImpl> oleVariantFactory("OleVariant", &oleVariantTable);
// Statics of one file are built in order, so the factory must stay above this line, which passes
// its address to the class table.
olevar::FactoryRegistration registration(&oleVariantFactory);
}
