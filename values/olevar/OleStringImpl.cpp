// "OleString": a text value over the BSTR of a caller's VARIANT. It never owns the
// BSTR; it reads and writes the one the VARIANT holds or references.
#include <cstdlib>
#include "OleFactories.h"
#include "kv/OleConversion.h"
#include "kv/OleString.h"

namespace {
class OleStringImpl : public OleString {
public:
    ~OleStringImpl() override { free(text_); }

    KvStatus GetText(char** out) override;
    KvStatus SetText(const char* text) override;
    KvStatus GetLength(int16_t* out) override;
    KvStatus AttachVariant(VARIANT* variant) override;

private:
    bool IsByReference() const { return V_VT(variant_) == (VT_BYREF | VT_BSTR); }
    // The BSTR worked on: the VARIANT's own, or the one its reference points to.
    BSTR Current() const;

    VARIANT* variant_ = nullptr;
    char* text_ = nullptr;   // the copy last handed out
};

BSTR OleStringImpl::Current() const {
    if (!IsByReference()) return V_BSTR(variant_);
    return V_BSTRREF(variant_) ? *V_BSTRREF(variant_) : nullptr;
}

KvStatus OleStringImpl::AttachVariant(VARIANT* variant) {
    if (!variant || (V_VT(variant) != VT_BSTR && V_VT(variant) != (VT_BYREF | VT_BSTR))) return KvFail;
    variant_ = variant;
    return KvOk;
}

KvStatus OleStringImpl::GetText(char** out) {
    if (!out || !variant_) return KvFail;
    free(text_);
    text_ = nullptr;
    BSTR current = Current();
    NewAnsiFromBstr(&text_, &current);
    if (!text_) return KvFail;
    *out = text_;
    return KvOk;
}

// A by-value BSTR that already holds a string belongs to the caller and is not
// replaced; an empty slot or a reference is filled.
KvStatus OleStringImpl::SetText(const char* text) {
    if (!variant_) return KvOk;
    bool emptySlot = IsByReference() ? V_BSTRREF(variant_) == nullptr : V_BSTR(variant_) == nullptr;
    if (emptySlot) {
        BSTR made = BstrFromAnsi(text);
        if (!made) return KvFail;
        V_VT(variant_) = VT_BSTR;
        V_BSTR(variant_) = made;
        return KvOk;
    }
    if (IsByReference()) return ReallocBstrFromAnsi(V_BSTRREF(variant_), text) ? KvOk : KvFail;
    return KvFail;
}

// Lengths beyond the 16-bit range are refused rather than reported wrapped.
KvStatus OleStringImpl::GetLength(int16_t* out) {
    if (!out || !variant_) return KvFail;
    BSTR current = Current();
    int characters = current ? static_cast<int>(SysStringLen(current)) : 0;
    int bytes = characters ? WideCharToMultiByte(CP_ACP, 0, current, characters, nullptr, 0, nullptr, nullptr) : 0;
    if (bytes < 0 || bytes > INT16_MAX) return KvFail;
    *out = static_cast<int16_t>(bytes);
    return KvOk;
}

KvSimpleFactory<OleStringImpl> oleStringFactory("OleString");
olevar::FactoryRegistration registration(&oleStringFactory);
}
