// Event delivery: each event of the OLE control becomes a call of the engine's event
// entry with engine-typed arguments, so that the form's procedure for it runs.
#include "EventSink.h"
#include <vector>

namespace {

enum : uint16_t { kEngineVariant = 8, kEngineArrayBit = 0x2000 };

// Takes the place of the result when the caller passes none, so Invoke has a variant to initialise
// either way. Nothing reads it back.
VARIANT g_sharedResult;

// Returns a referenced connection point that the caller must release, or null when the object is
// null, has no container or offers no such interface.
IConnectionPoint* FindConnectionPoint(IUnknown* object, REFIID iid) {
    IConnectionPointContainer* container = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return nullptr;
    IConnectionPoint* point = nullptr;
    container->FindConnectionPoint(iid, &point);
    container->Release();
    return point;
}

// The address of a value, or the value a by-reference argument points to.
LPARAM ValueAddress(VARIANT* argument) {
    // For a by-reference argument the entry is the caller's own pointer, so a change the event
    // procedure makes reaches the control directly.
    if (V_VT(argument) & VT_BYREF) return reinterpret_cast<LPARAM>(V_BYREF(argument));
    // The value members of a VARIANT share one union, so the address of the long is the address of
    // the value whatever its type.
    return reinterpret_cast<LPARAM>(&V_I4(argument));
}

// Converts through a fixed buffer whose byte 254 is forced to zero, so an event string carries at
// most 254 bytes. A null BSTR becomes an empty string.
HLSTR NewHlstr(BSTR text) {
    char buffer[256] = {};
    if (text) WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, 255, nullptr, nullptr);
    buffer[254] = 0;
    return TRCreateHlstr(buffer, UINT(lstrlenA(buffer)));
}

struct MadeString {
    HLSTR handle;
    BSTR* writeBack;  // the caller's string of a by-reference string argument, else null
};

// The engine's entry for one argument; strings become handles recorded in `strings`.
LPARAM ArgumentEntry(VARIANT* argument, uint16_t engineType, std::vector<MadeString>& strings) {
    // An engine parameter declared as a variant receives the whole VARIANT. This comes before the
    // type switch, so a string inside it is not turned into a handle.
    if (engineType == kEngineVariant) return reinterpret_cast<LPARAM>(argument);
    VARTYPE type = V_VT(argument) & ~VT_BYREF;
    bool byReference = (V_VT(argument) & VT_BYREF) != 0;
    switch (type) {
    case VT_BSTR: {
        // Remembering the caller's string here is what lets Invoke copy the engine's text back
        // after the event procedure has run.
        BSTR* reference = byReference ? V_BSTRREF(argument) : nullptr;
        HLSTR handle = NewHlstr(byReference ? (reference ? *reference : nullptr) : V_BSTR(argument));
        strings.push_back({handle, reference});
        return reinterpret_cast<LPARAM>(handle);
    }
    // A by-reference variant is looked through to the value inside it. A string found there gets a
    // handle but no write-back, so a change to it stays on the engine's side.
    case VT_VARIANT:
        if (!byReference || !V_VARIANTREF(argument)) return 0;
        {
            VARIANT* inner = V_VARIANTREF(argument);
            if ((V_VT(inner) & ~VT_BYREF) == VT_BSTR) {
                bool innerReference = (V_VT(inner) & VT_BYREF) != 0;
                HLSTR handle = NewHlstr(innerReference ? *V_BSTRREF(inner) : V_BSTR(inner));
                strings.push_back({handle, nullptr});
                return reinterpret_cast<LPARAM>(handle);
            }
            return ValueAddress(inner);
        }
    default: return ValueAddress(argument);
    }
}

}  // namespace

STDMETHODIMP EventSink::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The event interface's own identifier is accepted as well, because a connection point
    // commonly asks the sink for it during Advise.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != tenant_->eventInterface()) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    // The count belongs to the tenant: the sink's AddRef and Release forward to it, so a
    // connection holding the sink keeps the tenant referenced.
    AddRef();
    return S_OK;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    if (count) *count = 0;
    return E_NOTIMPL;
}

STDMETHODIMP EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) {
    if (ids) ids[0] = 0;
    return E_NOTIMPL;
}

STDMETHODIMP EventSink::Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                               EXCEPINFO*, UINT*) {
    // Events are refused in design mode before anything else is examined, so no form procedure
    // runs while the form is being edited.
    if (tenant_->designMode()) return DISP_E_MEMBERNOTFOUND;
    if (iid != IID_NULL) return E_INVALIDARG;
    VARIANT* answer = result ? result : &g_sharedResult;
    VariantInit(answer);
    if (member == DISPID_ERROREVENT) {
        MessageBoxA(nullptr, "ErrorEvent() called", "TRDispatchEvents::Invoke()", MB_ICONINFORMATION);
        return DISP_E_MEMBERNOTFOUND;
    }
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    OleControlData* data = tenant_->data();
    if (!data || !data->eventEntry) return DISP_E_MEMBERNOTFOUND;
    const uint16_t* types = nullptr;
    // Also turns away members the engine does not know as events of this control. The list
    // returned is in declaration order.
    if (TRGetControlEventArgTypes(tenant_->control(), UINT(member), &types) != 1) return DISP_E_MEMBERNOTFOUND;
    // The control is outside input: its argument count must be the event's, or the
    // engine's type list would be read past its end.
    UINT count = parameters ? parameters->cArgs : 0;
    IUnknown* object = tenant_->GetObjectUnknown();
    // Gives -1 when the source interface cannot be found or lacks the member; the comparison below
    // refuses that too.
    int expected = EventParameterCount(object, member);
    if (object) object->Release();
    if (expected < 0 || UINT(expected) != count || (count && !types)) return DISP_E_BADPARAMCOUNT;
    // Holds at least one element, so the engine's entry gets a valid address even for an event
    // without arguments.
    std::vector<LPARAM> entries(count ? count : 1, 0);
    std::vector<MadeString> strings;
    HRESULT status = S_OK;
    for (UINT i = 0; i < count; ++i) {
        VARIANT* argument = &parameters->rgvarg[i];
        // Automation passes arguments last first while the type list runs first to last. With
        // three arguments rgvarg[0] pairs with types[2] and rgvarg[2] with types[0]. The entries
        // keep the order of rgvarg.
        uint16_t engineType = types[count - 1 - i];
        if (V_VT(argument) & VT_ARRAY) {
            // An array goes over as its whole VARIANT, and just to a parameter declared as an
            // array. The break skips the event, but the handles made so far are still destroyed
            // below.
            if (!(engineType & kEngineArrayBit)) {
                status = DISP_E_TYPEMISMATCH;
                break;
            }
            entries[i] = reinterpret_cast<LPARAM>(argument);
            continue;
        }
        entries[i] = ArgumentEntry(argument, engineType, strings);
    }
    if (status == S_OK) data->eventEntry(tenant_->control(), member, entries.data());
    // Runs after failures too, since each handle was created here. The text must be copied back
    // before its handle is destroyed, and is copied back only if the event was delivered.
    for (const MadeString& made : strings) {
        if (status == S_OK && made.writeBack) {
            wchar_t wide[256] = {};
            if (const char* text = TRDerefHlstr(made.handle)) MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 255);
            // Frees the control's old string and stores the new one in its place, as a
            // by-reference BSTR requires.
            SysReAllocString(made.writeBack, wide);
        }
        TRDestroyHlstr(made.handle);
    }
    return status;
}

int AdviseConnection(IUnknown* object, REFIID iid, IUnknown* sink, DWORD* cookie) {
    if (!object || !sink || !cookie) return 0;
    IConnectionPoint* point = FindConnectionPoint(object, iid);
    if (!point) return 0;
    // The cookie written here identifies the connection; UnadviseConnection needs it, with the
    // same interface identifier, to end it.
    HRESULT result = point->Advise(sink, cookie);
    point->Release();
    return SUCCEEDED(result) ? 1 : 0;
}

int UnadviseConnection(IUnknown* object, REFIID iid, DWORD cookie) {
    IConnectionPoint* point = FindConnectionPoint(object, iid);
    if (!point) return 0;
    HRESULT result = point->Unadvise(cookie);
    point->Release();
    return SUCCEEDED(result) ? 1 : 0;
}

int GetClassTypeInfo(IUnknown* object, ITypeInfo** out) {
    *out = nullptr;
    IProvideClassInfo* provider = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&provider)))) return 0;
    HRESULT result = provider->GetClassInfo(out);
    provider->Release();
    // On failure the output is reset, so callers get either a referenced type description or null.
    if (FAILED(result)) *out = nullptr;
    return SUCCEEDED(result) && *out ? 1 : 0;
}

int GetDefaultSourceTypeInfo(IUnknown* object, ITypeInfo** out) {
    *out = nullptr;
    ITypeInfo* classInfo = nullptr;
    if (!GetClassTypeInfo(object, &classInfo)) return 0;
    TYPEATTR* attributes = nullptr;
    if (SUCCEEDED(classInfo->GetTypeAttr(&attributes))) {
        // Stops at the first match. If its type description cannot be fetched, `out` is still null
        // and the search goes on.
        for (UINT i = 0; i < attributes->cImplTypes && !*out; ++i) {
            INT implFlags = 0;
            if (FAILED(classInfo->GetImplTypeFlags(i, &implFlags))) continue;
            // Both bits must be present. The flags are 1 for default and 2 for source, so an
            // interface that is a source but not the default gives 2, not 3, and is passed over.
            if ((implFlags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
                continue;
            HREFTYPE reference = 0;
            if (SUCCEEDED(classInfo->GetRefTypeOfImplType(i, &reference))) classInfo->GetRefTypeInfo(reference, out);
        }
        classInfo->ReleaseTypeAttr(attributes);
    }
    classInfo->Release();
    return *out ? 1 : 0;
}

int GetEventInterfaceId(IUnknown* object, IID* out) {
    *out = IID_NULL;
    ITypeInfo* source = nullptr;
    if (!GetDefaultSourceTypeInfo(object, &source)) return 0;
    TYPEATTR* attributes = nullptr;
    bool ok = SUCCEEDED(source->GetTypeAttr(&attributes));
    if (ok) {
        *out = attributes->guid;
        source->ReleaseTypeAttr(attributes);
    }
    source->Release();
    return ok ? 1 : 0;
}

int EventParameterCount(IUnknown* object, DISPID member) {
    ITypeInfo* source = nullptr;
    if (!GetDefaultSourceTypeInfo(object, &source)) return -1;
    // Doubles as the loop's "not found yet" mark: the first function with this member sets a count
    // of zero or more, which ends the search.
    int count = -1;
    TYPEATTR* attributes = nullptr;
    if (SUCCEEDED(source->GetTypeAttr(&attributes))) {
        for (UINT i = 0; i < attributes->cFuncs && count < 0; ++i) {
            FUNCDESC* function = nullptr;
            if (FAILED(source->GetFuncDesc(i, &function))) continue;
            if (function->memid == member) count = function->cParams;
            source->ReleaseFuncDesc(function);
        }
        source->ReleaseTypeAttr(attributes);
    }
    source->Release();
    return count;
}
