// The site objects a tenant hands its OLE object. Each is part of the tenant: its
// QueryInterface, AddRef and Release go to the tenant, whose lifetime covers it.
#pragma once
#include "Tenant.h"

// Gives an OLE object the container side it talks to: client, in-place, control, ambient,
// notification and frame interfaces. Classes derived from this template hold a plain tenant
// pointer and forward QueryInterface to the tenant, so asking one site for another interface leads
// through Tenant::QueryInterface to the sibling that serves it. AddRef and Release are forwarded
// too, except where a derived class overrides them, so an object holding a site normally holds the
// tenant. The frame class stands apart, with an identity and a count of its own. Many callbacks
// are answered inline with S_OK or E_NOTIMPL; the others are only declared here.
template <typename Interface>
class TenantPart : public Interface {
public:
    explicit TenantPart(Tenant* tenant) : tenant_(tenant) {}
    virtual ~TenantPart() = default;
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return tenant_->QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return tenant_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return tenant_->Release(); }
    // From this call on, identity and counting go to the new tenant, so a reference taken earlier
    // is released on the new tenant and not on the old one.
    void setTenant(Tenant* tenant) { tenant_ = tenant; }

protected:
    Tenant* tenant_;
};

// Given to the OleCreate functions as the object's client site. Its references count on the
// tenant, so Tenant::ReleaseObject calls SetClientSite(nullptr) to make the object give them up.
class TenantClientSite : public TenantPart<IOleClientSite> {
public:
    using TenantPart::TenantPart;
    STDMETHODIMP SaveObject() override;
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** out) override;
    STDMETHODIMP GetContainer(IOleContainer** out) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL show) override;
    STDMETHODIMP RequestNewObjectLayout() override;
};

class TenantInPlaceSite : public TenantPart<IOleInPlaceSite> {
public:
    using TenantPart::TenantPart;
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP CanInPlaceActivate() override;
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override;
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                  RECT* clip, OLEINPLACEFRAMEINFO* info) override;
    STDMETHODIMP Scroll(SIZE) override { return S_OK; }
    STDMETHODIMP OnUIDeactivate(BOOL undoable) override;
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override;
    STDMETHODIMP OnPosRectChange(const RECT*) override;
};

class TenantControlSite : public TenantPart<IOleControlSite> {
public:
    using TenantPart::TenantPart;
    STDMETHODIMP OnControlInfoChanged() override;
    STDMETHODIMP LockInPlaceActive(BOOL lock) override;
    STDMETHODIMP GetExtendedControl(IDispatch** out) override;
    STDMETHODIMP TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) override;
    STDMETHODIMP TranslateAccelerator(MSG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP OnFocus(BOOL) override { return S_OK; }
    STDMETHODIMP ShowPropertyFrame() override { return E_NOTIMPL; }

private:
    // The first field must hold the structure's size before the structure is passed to
    // IOleControl::GetControlInfo; the table handle and count start out as no accelerators.
    CONTROLINFO info_ = {sizeof(CONTROLINFO), nullptr, 0, 0};
};

class TenantAdviseSink : public TenantPart<IAdviseSink2> {
public:
    using TenantPart::TenantPart;
    // Replaces the forwarding pair of the base, while QueryInterface still goes to the tenant; the
    // AddRef that Tenant::QueryInterface makes on its answer therefore lands here.
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP_(void) OnDataChange(FORMATETC* format, STGMEDIUM*) override;
    STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG) override;
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override {}
    STDMETHODIMP_(void) OnLinkSrcChange(IMoniker*) override {}

private:
    // Starts at zero because the tenant keeps the sink as a plain pointer, without AddRef, and
    // deletes it in DeleteSites.
    LONG count_ = 0;
};

// Built on the first request for ISimpleFrameSite, not in CreateSites, and deleted by the tenant's
// destructor.
class TenantSimpleFrameSite : public TenantPart<ISimpleFrameSite> {
public:
    using TenantPart::TenantPart;
    STDMETHODIMP PreMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT* result, DWORD* cookie) override;
    STDMETHODIMP PostMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT* result, DWORD) override;
};

class TenantPropertyNotifySink : public TenantPart<IPropertyNotifySink> {
public:
    using TenantPart::TenantPart;
    STDMETHODIMP OnChanged(DISPID) override;
    // S_OK lets the control go ahead with the change; S_FALSE would forbid it.
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

// Reached by asking a site for IDispatch, which is how a control finds its container's ambient
// properties.
class TenantAmbientDispatch : public TenantPart<IDispatch> {
public:
    TenantAmbientDispatch(Tenant* tenant);
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                        UINT*) override;

private:
    HCTL formObject_;
};

// The in-place frame the module hands out when the host offers none.
class TenantFrame final : public IOleInPlaceFrame {
public:
    explicit TenantFrame(Tenant* tenant) : tenant_(tenant) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&count_)); }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetWindow(HWND* out) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetBorder(RECT* out) override;
    // Border requests are accepted without setting aside space or keeping the widths.
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return E_NOTIMPL; }
    STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP EnableModeless(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*, WORD) override { return E_NOTIMPL; }

private:
    // Taken without AddRef, so the frame does not keep the tenant alive.
    Tenant* tenant_;
    // Starts at one, the creator's reference, whereas a tenant's own count starts at zero.
    LONG count_ = 1;
};
