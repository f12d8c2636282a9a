// Values between OLE and the Basic engine: scalars keep their layout, strings become
// counted strings or BSTRs, and an object passed to a script holds a reference of its
// own for as long as the script's variant holds it.
#include <cstring>
#include "ScriptBridge.h"

namespace {

constexpr uint16_t kVtString = 8, kVtObject = 9;

IDispatch* DispatchOf(const ZEL_VARIANT* variant) {
    return static_cast<IDispatch*>(ZelEngineAddressToPointer(variant->value.ref));
}

}  // namespace

void APIBstrToZelString(BSTR text, ZEL_BSTR* slot) {
    ZelFreeString(*slot);
    *slot = nullptr;
    int wide = text ? int(SysStringLen(text)) : 0;
    int length = wide ? WideCharToMultiByte(CP_ACP, 0, text, wide, nullptr, 0, nullptr, nullptr) : 0;
    if (length <= 0 || length > 65000) return;
    ZEL_BSTR made = ZelAllocStringLen(nullptr, uint16_t(length));
    if (!made) return;
    WideCharToMultiByte(CP_ACP, 0, text, wide, made, length, nullptr, nullptr);
    *slot = made;
}

BSTR APIZelStringToBstr(ZEL_BSTR text) {
    int length = int(ZelStringLen(text));
    int wide = length ? MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
    BSTR made = SysAllocStringLen(nullptr, UINT(wide));
    if (made && wide) MultiByteToWideChar(CP_ACP, 0, text, length, made, wide);
    return made;
}

void APIOleToZelVariant(ZEL_INSTANCE instance, const VARIANT* source, ZEL_VARIANT* target) {
    APIReleaseZelVariant(instance, target);
    VARTYPE type = V_VT(source);
    if (type <= VT_DATE) {
        memcpy(target, source, sizeof *target);   // the same 16-byte layout for scalars
        target->reserved1 = target->reserved2 = target->classIndex = 0;
    } else if (type == VT_BSTR) {
        ZEL_BSTR text = nullptr;
        APIBstrToZelString(V_BSTR(source), &text);
        target->type = kVtString;
        target->value.bstr = text ? ZelPointerToEngineAddress(text) : 0;
    } else if (type == VT_DISPATCH) {
        IDispatch* object = V_DISPATCH(source);
        if (object) object->AddRef();   // the script's variant holds its own reference
        target->type = kVtObject;
        target->classIndex = uint16_t(ZelGetClass(instance, "object") >> 16);
        target->value.ref = object ? ZelPointerToEngineAddress(object) : 0;
    } else {
        target->type = 1;   // Null
    }
}

int APIZelToOleVariant(ZEL_VARIANT* variant, VARIANT* target) {
    VariantInit(target);
    switch (variant->type) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
        memcpy(target, variant, sizeof *target);
        target->wReserved1 = target->wReserved2 = target->wReserved3 = 0;
        return 1;
    case kVtString:
        V_VT(target) = VT_BSTR;
        V_BSTR(target) = APIZelStringToBstr(static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(variant->value.bstr)));
        return 1;
    case kVtObject: {
        IDispatch* object = variant->value.ref ? DispatchOf(variant) : nullptr;
        if (object) object->AddRef();   // the OLE copy holds a reference of its own
        V_VT(target) = VT_DISPATCH;
        V_DISPATCH(target) = object;
        return 1;
    }
    default: V_VT(target) = VT_NULL; return 0;
    }
}

// Gives back what a variant made by APIOleToZelVariant holds: the counted string, or the
// reference taken on the object.
void APIReleaseZelVariant(ZEL_INSTANCE, ZEL_VARIANT* variant) {
    if (variant->type == kVtString) {
        ZelFreeString(static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(variant->value.bstr)));
    } else if (variant->type == kVtObject && variant->value.ref) {
        DispatchOf(variant)->Release();
        ZelReleaseEngineHandle(variant->value.ref);
    }
    memset(variant, 0, sizeof *variant);
}
