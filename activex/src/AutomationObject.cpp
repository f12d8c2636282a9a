/*
 * Provides the creatable automation object, which hosts a component chosen by writing a path to
 * its Link property. Clients hold one of two small member objects, for IKvOle and
 * ISupportErrorInfo, and these pass every call but AboutBox to the owning object or its AutoObject
 * base. Writing the link creates the named component, binds it for calls by name and only then
 * closes the one it replaces. A failure is left as error information on the thread. The engine
 * must be attached before the object is handed out.
 */
#include "AutomationObject.h"
#include <new>
#include "EngineStart.h"
#include "Identifiers.h"
#include "TextConversion.h"
#include "kv/Instance.h"
#include "kv/KvString.h"
#include "kv/ProjectCache.h"

namespace kvole {
namespace {
// Every object keeps the row of the type library's coclass, whichever row made it.
constexpr int32_t ControlRow = 1;

class AutomationObject final : public AutoObject {
public:
    // dispatch_ is not constructed yet when its address is passed on; the base may keep the
    // address but must not call through it.
    explicit AutomationObject(IUnknown* outer) : AutoObject(outer, &dispatch_, ControlRow) {}

    // The base answers IDispatch with the address of dispatch_ as well, so IKvOle and IDispatch
    // are the same pointer, which is also the key that FromUnknown looks up.
    HRESULT InternalQueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IKvOle)) {
            *out = &dispatch_;
            dispatch_.AddRef();
            return S_OK;
        }
        if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
            *out = &errorSupport_;
            errorSupport_.AddRef();
            return S_OK;
        }
        return AutoObject::InternalQueryInterface(riid, out);
    }

    HRESULT GetLink(BSTR* out) {
        if (!out) return E_POINTER;
        *out = SysAllocString(WideText(linked_ ? linkPath_.c_str() : "Not Linked").get());
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    // The component named by path replaces the hosted one, which is closed; calls by name
    // reach the new component at once.
    HRESULT PutLink(BSTR path) {
        std::string text = AnsiFromWide(path);
        // Writing the path that is already linked changes nothing and keeps the running component
        // with its state. Until a first link is made, linked_ is false and even an empty path goes
        // on to the creation.
        if (linked_ && KvString(text.c_str()) == KvString(linkPath_.c_str())) return S_OK;
        KvComponent* made = nullptr;
        if (!environment ||
            static_cast<ProjectCache*>(environment)->CreateInstanceByName(text.c_str(), &made, nullptr) != KvOk || !made)
            return FailWithEnvironmentText(text.c_str());
        static_cast<Instance*>(made)->Activate(HostActiveX, 0);
        KvObject* previous = instance;
        // SetComponent releases whatever instance holds. Emptying it first keeps the old component
        // alive, so that it can be hidden and deactivated before its last reference here is
        // dropped.
        instance = nullptr;
        KvStatus bound = SetComponent(made);
        // SetComponent took a reference of its own, so the one that came with the creation is
        // given back.
        made->Release();
        if (previous) {
            static_cast<Instance*>(previous)->Hide();
            static_cast<Instance*>(previous)->Deactivate();
            previous->Release();
        }
        linkPath_ = text;
        linked_ = true;
        return bound == KvOk ? S_OK : FailWithEnvironmentText(text.c_str());
    }

private:
    // The environment's text of the failure, or the library's own when it gave none.
    HRESULT FailWithEnvironmentText(const char* path) {
        // FillExceptionInfo answers 0 when the environment recorded no error; the library's own
        // text naming the path is used then.
        if (!FillExceptionInfo(1)) RecordOwnFailure(NotFoundText, path);
        // A property call has no EXCEPINFO to fill, so the text travels only through the thread's
        // error object.
        ReportFailure(E_FAIL, nullptr);
        return E_FAIL;
    }

    // The interface that clients call. A late-bound write of Link enters at Invoke, goes through
    // the owner and the type info, and comes back into this same object at put_Link.
    struct Dispatch final : public IKvOle {
        explicit Dispatch(AutomationObject* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* out) override { return owner->GetTypeInfoCount(out); }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override {
            return owner->GetTypeInfo(index, lcid, out);
        }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                                DISPID* out) override {
            return owner->GetIDsOfNames(riid, names, count, lcid, out);
        }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                         VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
            return owner->Invoke(dispid, riid, lcid, flags, params, result, exception, argError);
        }
        HRESULT STDMETHODCALLTYPE get_Link(BSTR* out) override { return owner->GetLink(out); }
        HRESULT STDMETHODCALLTYPE put_Link(BSTR path) override { return owner->PutLink(path); }
        // The about box belongs to the control's window.
        HRESULT STDMETHODCALLTYPE AboutBox() override { return E_NOTIMPL; }
        AutomationObject* owner;
    };

    struct ErrorSupport final : public ISupportErrorInfo {
        explicit ErrorSupport(AutomationObject* owner) : owner(owner) {}
        KVOLE_DELEGATE_IUNKNOWN(owner)
        HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
            return owner->InterfaceSupportsErrorInfo(riid);
        }
        AutomationObject* owner;
    };

    // Both are members and not separate allocations, so they live exactly as long as the owner
    // they point to.
    Dispatch dispatch_{this};
    ErrorSupport errorSupport_{this};
    std::string linkPath_;
    bool linked_ = false;
};
}

IUnknown* CreateAutomationObject(IUnknown* outer) {
    auto* object = new (std::nothrow) AutomationObject(outer);
    if (!object) return nullptr;
    if (AttachEngine(*object) != KvOk) {
        // No reference has been handed out yet, so the object is deleted directly and not
        // released.
        delete object;
        return nullptr;
    }
    return object->InnerUnknown();
}

}
