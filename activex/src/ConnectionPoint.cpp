/*
 * Keeps the sinks advised on a control, delivers events to them, and supplies the copy step for
 * enumerated verbs. Advise stores the interface pointer a sink answers with and derives the cookie
 * from it; Unadvise and EnumConnections compute the same value again from the stored pointer.
 * FireEvent packs its variable arguments into one DISPPARAMS and hands that to the sinks of the
 * events point in turn.
 */
#include "ConnectionPoint.h"
#include <cstdarg>
#include <algorithm>
#include "ArrayEnumerator.h"
#include "ControlBase.h"
#include "Registration.h"

namespace kvole {

size_t ValueSize(VARTYPE type) {
    static const uint8_t sizes[24] = {0, 0, 2, 4, 4, 8, 8, 8, 4, 4, 4, 2, 16, 4, 0, 0, 0, 0, 4, 4, 8, 8, 8, 8};
    if (type & VT_BYREF) return sizeof(void*);
    // Pointer types are answered before the table is read, because its 4 bytes for them would fit
    // only a 32-bit process.
    if (type == VT_BSTR || type == VT_DISPATCH || type == VT_UNKNOWN) return sizeof(void*);
    return type < 24 ? sizes[type] : 0;
}

ConnectionPointObject::~ConnectionPointObject() { ReleaseSinks(); }

void ConnectionPointObject::ReleaseSinks() {
    std::vector<IUnknown*> sinks;
    // The list is emptied before the first Release, so a sink that calls back into this point
    // finds no entry that is about to go, and a second call does nothing.
    sinks.swap(sinks_);
    for (IUnknown* sink : sinks) sink->Release();
}

HRESULT ConnectionPointObject::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(riid, IID_IConnectionPoint) || IsEqualIID(riid, IID_IUnknown)) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG ConnectionPointObject::AddRef() { return owner_->AddRef(); }
ULONG ConnectionPointObject::Release() { return owner_->Release(); }

HRESULT ConnectionPointObject::GetConnectionInterface(IID* out) {
    if (!out) return E_POINTER;
    const ControlInfo* row = owner_->Row();
    if (kind_ == KindPropertyNotify) *out = IID_IPropertyNotifySink;
    else if (row) *out = *row->eventsIID;
    else return E_UNEXPECTED;
    return S_OK;
}

HRESULT ConnectionPointObject::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    return owner_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

HRESULT ConnectionPointObject::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    void* answered = nullptr;
    HRESULT result;
    if (kind_ == KindPropertyNotify) {
        result = sink->QueryInterface(IID_IPropertyNotifySink, &answered);
    } else {
        const ControlInfo* row = owner_->Row();
        result = row ? sink->QueryInterface(*row->eventsIID, &answered) : E_NOINTERFACE;
        // A sink that does not know the event interface by its IID may still be a plain dispatch
        // object, and FireEvent calls it through IDispatch in both cases.
        if (FAILED(result)) result = sink->QueryInterface(IID_IDispatch, &answered);
    }
    if (FAILED(result)) return result;
    try {
        // The list takes over the reference QueryInterface added; if the list cannot grow, the
        // reference is given back at once.
        sinks_.push_back(static_cast<IUnknown*>(answered));
    } catch (const std::bad_alloc&) {
        static_cast<IUnknown*>(answered)->Release();
        return E_OUTOFMEMORY;
    }
    // The cookie is the sink's pointer value; a DWORD holds its low half in a 64-bit
    // process, which Unadvise compares the same way.
    *cookie = static_cast<DWORD>(reinterpret_cast<uintptr_t>(answered));
    return S_OK;
}

HRESULT ConnectionPointObject::Unadvise(DWORD cookie) {
    // Zero is what Advise leaves behind when it fails after its pointer check, so there is nothing
    // to undo.
    if (cookie == 0) return S_OK;
    auto found = std::find_if(sinks_.begin(), sinks_.end(), [cookie](IUnknown* sink) {
        return static_cast<DWORD>(reinterpret_cast<uintptr_t>(sink)) == cookie;
    });
    if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
    IUnknown* sink = *found;
    // The sink leaves the list before its release, since that call may run code that comes back
    // here.
    sinks_.erase(found);
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPointObject::EnumConnections(IEnumConnections** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::vector<CONNECTDATA> records;
    try {
        for (IUnknown* sink : sinks_) records.push_back({sink, static_cast<DWORD>(reinterpret_cast<uintptr_t>(sink))});
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // References are added only when all records are in place, so running out of memory during the
    // copying leaves none to give back.
    for (CONNECTDATA& record : records) record.pUnk->AddRef();
    *out = ArrayEnumerator<IEnumConnections, CONNECTDATA>::Make(IID_IEnumConnections, std::move(records));
    return *out ? S_OK : E_OUTOFMEMORY;
}

void FireEvent(ControlBase* control, const EventDescription& description, ...) {
    constexpr UINT MaxArguments = 32;
    const UINT count = std::min(description.argumentCount, MaxArguments);
    VARIANTARG slots[MaxArguments];
    va_list arguments;
    va_start(arguments, description);
    for (UINT i = 0; i < count; ++i) {
        // IDispatch takes its arguments last to first: of three, the first goes to slots[2] and
        // the third to slots[0].
        VARIANTARG& slot = slots[count - 1 - i];
        VariantInit(&slot);
        const VARTYPE type = description.argumentTypes[i];
        if (type == VT_VARIANT) {
            // Copied bit for bit, without a text or reference of its own, so the slots must not be
            // cleared after the calls.
            slot = *va_arg(arguments, VARIANT*);
            continue;
        }
        V_VT(&slot) = type;
        if (type & VT_BYREF || type == VT_BSTR || type == VT_DISPATCH || type == VT_UNKNOWN) {
            // The pointer members of the VARIANT union share one address, so this one assignment
            // serves texts, interfaces and by-reference values.
            V_BYREF(&slot) = va_arg(arguments, void*);
        } else if (type == VT_R4) {
            V_R4(&slot) = static_cast<float>(va_arg(arguments, double));
        } else if (type == VT_R8 || type == VT_DATE) {
            V_R8(&slot) = va_arg(arguments, double);
        } else if (ValueSize(type) == 2) {
            V_I2(&slot) = static_cast<SHORT>(va_arg(arguments, int));
        } else if (ValueSize(type) == 4) {
            V_I4(&slot) = va_arg(arguments, LONG);
        } else {
            V_I8(&slot) = va_arg(arguments, LONGLONG);
        }
    }
    va_end(arguments);
    DISPPARAMS params = {slots, nullptr, count, 0};
    // A sink that unadvises during the call does not disturb the walk.
    std::vector<IUnknown*> sinks = control->EventsPoint().Sinks();
    // The copied list holds bare pointers. The added reference keeps a sink alive until its own
    // turn, even if an earlier sink's call makes the point drop it.
    for (IUnknown* sink : sinks) sink->AddRef();
    for (IUnknown* sink : sinks) {
        // The result is ignored, so a sink that fails does not keep the event from the next one.
        static_cast<IDispatch*>(sink)->Invoke(description.dispid, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                                               nullptr, nullptr);
        sink->Release();
    }
}

// In the source verb, lpszVerbName carries a string resource number instead of a pointer; the copy
// gets the loaded text in task memory. A number of 0 or a string that cannot be loaded leaves the
// name null and still succeeds.
HRESULT ElementTraits<OLEVERB>::Copy(OLEVERB* to, const OLEVERB* from) {
    *to = *from;
    to->lpszVerbName = nullptr;
    const UINT resource = static_cast<UINT>(reinterpret_cast<uintptr_t>(from->lpszVerbName));
    if (!resource) return S_OK;
    wchar_t name[512];
    int length = LoadStringW(ModuleHandle(), resource, name, 511);
    if (length <= 0) return S_OK;
    name[length] = 0;
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
    if (!copy) return E_OUTOFMEMORY;
    memcpy(copy, name, (length + 1) * sizeof(wchar_t));
    to->lpszVerbName = copy;
    return S_OK;
}

}
