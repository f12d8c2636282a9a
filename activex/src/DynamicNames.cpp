// Names of the hosted component's members and of a method's parameters, resolved from
// its dispatch description.
#include "AutoObject.h"
#include "TextConversion.h"
#include "kv/Method.h"

namespace kvole {

// Resolves names through the component itself when dii_ is set, otherwise through the type
// description. There a single name may be any member; with several, the first must be a method and
// the others name its parameters.
HRESULT AutoObject::DynamicGetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* out) {
    if (!names || !out || count == 0) return E_INVALIDARG;
    if (dii_ && instance && environment) return ResolveNamesByComponent(names, count, lcid, out);
    ITypeInfo* described = typeInfo_ ? typeInfo_->TypeInfo() : nullptr;
    if (!described) return DISP_E_UNKNOWNNAME;
    if (count < 2) {
        HRESULT answer = DispGetIDsOfNames(described, names, count, out);
        described->Release();
        return answer;
    }
    HRESULT first = DispGetIDsOfNames(described, names, 1, out);
    described->Release();
    if (FAILED(first)) return DISP_E_UNKNOWNNAME;
    const DispidMapEntry* entry = typeInfo_->Entry(out[0]);
    if (!entry || entry->kind != DispidMapEntry::Method) return E_FAIL;
    KvComponent* member = nullptr;
    if (typeInfo_->Description()->GetMethod(static_cast<int16_t>(entry->memberIndex), &member, 0) != KvOk || !member)
        return E_FAIL;
    auto* method = static_cast<Method*>(member);
    int16_t parameters = 0;
    method->GetParameterCount(&parameters);
    // The first name is the method, so four names against two parameters gives 3 > 2 and is
    // refused. A negative count is treated as 0, since the cast would turn it into a huge limit.
    if (count - 1 > static_cast<UINT>(parameters < 0 ? 0 : parameters)) {
        method->Release();
        return E_INVALIDARG;
    }
    // An unknown name does not end the loop, so every entry of `out` is filled before the failure
    // is reported.
    bool unknown = false;
    for (UINT i = 1; i < count; ++i) {
        int16_t index = -1;
        std::string name = AnsiFromWide(names[i]);
        if (method->IndexOfParameter(name.c_str(), &index) != KvOk || index < 0) {
            out[i] = DISPID_UNKNOWN;
            unknown = true;
        } else {
            // The parameter's index serves as its DISPID; DynamicInvoke uses it directly as the
            // position in the argument list.
            out[i] = index;
        }
    }
    method->Release();
    return unknown ? DISP_E_UNKNOWNNAME : S_OK;
}

}
