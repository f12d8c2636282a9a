// The container's site objects: client site, in-place site, control site, the module's
// own in-place frame, the advise sink, the simple-frame site and the property-notify sink.
#include "Sites.h"

namespace {

// Answers the calls an embedded object makes on its container, mostly by passing them to the
// tenant and changing its state. In-place activation is the main path: OnInPlaceActivate takes the
// object's in-place pointer and hides the control's window, GetWindowContext supplies frame,
// document window and rectangles, and OnInPlaceDeactivate drops the pointer and restores the
// window. The tenant holds its own references to those interfaces. Deactivation can be held back
// by locks and is then completed by the last unlock.
enum : UINT { kVisibleProperty = 22, kHostInPlaceObject = 53 };

// The rectangle is cleared first, so a window without a parent gives an empty one.
void ParentClientRect(HWND window, RECT* out) {
    *out = {};
    if (HWND parent = GetParent(window)) GetClientRect(parent, out);
}

}  // namespace

// Client site.
STDMETHODIMP TenantClientSite::SaveObject() {
    tenant_->SaveObject();
    return S_OK;
}

// The container's moniker is the one kind offered. The added reference belongs to the caller.
STDMETHODIMP TenantClientSite::GetMoniker(DWORD, DWORD which, IMoniker** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (which != OLEWHICHMK_CONTAINER || !tenant_->containerMoniker_) return E_FAIL;
    *out = tenant_->containerMoniker_;
    (*out)->AddRef();
    return S_OK;
}

// The host container is optional; without one the caller gets null and E_NOTIMPL.
STDMETHODIMP TenantClientSite::GetContainer(IOleContainer** out) {
    if (!out) return E_POINTER;
    *out = tenant_->hostContainer_;
    if (!*out) return E_NOTIMPL;
    (*out)->AddRef();
    return S_OK;
}

STDMETHODIMP TenantClientSite::OnShowWindow(BOOL show) {
    tenant_->OnShowWindow(show != FALSE);
    return S_OK;
}

STDMETHODIMP TenantClientSite::RequestNewObjectLayout() {
    if (!tenant_->viewObject_) return E_NOTIMPL;
    SIZEL extent = {};
    HRESULT result = tenant_->viewObject_->GetExtent(tenant_->drawAspect(), -1, nullptr, &extent);
    // The extent is in HIMETRIC units and the size is set in pixels. If the object gives no
    // extent, the size stays and its error is returned.
    if (SUCCEEDED(result)) tenant_->SetSize(tenant_->HimetricSizeToPixels({extent.cx, extent.cy}), true);
    return result;
}

// In-place site.
STDMETHODIMP TenantInPlaceSite::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = GetParent(tenant_->window_);
    return S_OK;
}

// Objects shown as icons, linked objects and static pictures are refused with S_FALSE.
STDMETHODIMP TenantInPlaceSite::CanInPlaceActivate() {
    return tenant_->drawAspect() == DVASPECT_CONTENT && tenant_->kind_ == kEmbedded ? S_OK : S_FALSE;
}

STDMETHODIMP TenantInPlaceSite::OnInPlaceActivate() {
    // A new activation cancels a deactivation still waiting for its locks; otherwise the last
    // unlock would end it.
    tenant_->deactivatePending_ = 0;
    // The pointer is fetched once and its reference kept until OnInPlaceDeactivate, so a repeated
    // call does not leak one.
    if (!tenant_->inPlaceObject_ && tenant_->object_)
        tenant_->object_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&tenant_->inPlaceObject_));
    // The object now shows itself in the control's place, also when it is not UI active.
    if (tenant_->inPlaceObject_) ShowWindow(tenant_->window_, SW_HIDE);
    return S_OK;
}

STDMETHODIMP TenantInPlaceSite::OnUIActivate() {
    if (!tenant_->isControl()) ShowWindow(tenant_->window_, SW_HIDE);
    return S_OK;
}

STDMETHODIMP TenantInPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                 RECT* position, RECT* clip, OLEINPLACEFRAMEINFO* info) {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    OleControlData* data = ControlData(tenant_->control_);
    // Without control data there is no form to ask for a host, so the frame and document window of
    // an earlier activation are dropped as well.
    if (!data) {
        ReleaseAndClear(tenant_->inPlaceFrame_);
        ReleaseAndClear(tenant_->uiWindow_);
        return E_NOTIMPL;
    }
    // Starts at 0 so that a form without a host object leads to the module's own frame.
    LPARAM host = 0;
    TRFormAttrGet(data->instance, data->form, kHostInPlaceObject, &host);
    if (auto* hostObject = reinterpret_cast<IUnknown*>(host)) {
        tenant_->frameFromHost_ = 1;
        hostObject->QueryInterface(IID_IOleInPlaceUIWindow, reinterpret_cast<void**>(document));
        hostObject->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(frame));
    }
    // A host object that offers no frame gets the module's own: the frame information
    // below needs one.
    if (!*frame) *frame = new TenantFrame(tenant_);
    // The object may ask again on a later activation, so the earlier pair is released before the
    // new pointers are stored.
    ReleaseAndClear(tenant_->inPlaceFrame_);
    ReleaseAndClear(tenant_->uiWindow_);
    tenant_->inPlaceFrame_ = *frame;
    // The reference in *frame goes to the object; the tenant needs its own for OnUIDeactivate. The
    // same holds for the document window below.
    tenant_->inPlaceFrame_->AddRef();
    if (*document) {
        tenant_->uiWindow_ = *document;
        tenant_->uiWindow_->AddRef();
    }
    TRGetRectInContainer(tenant_->control_, position);
    // Clips the object to the client area of the window that contains the control.
    ParentClientRect(tenant_->window_, clip);
    info->cb = sizeof(OLEINPLACEFRAMEINFO);
    // A document window separate from the frame is what marks the host as an MDI application.
    info->fMDIApp = *document ? TRUE : FALSE;
    (*frame)->GetWindow(&info->hwndFrame);
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP TenantInPlaceSite::OnUIDeactivate(BOOL) {
    HRESULT result = S_OK;
    // Three null arguments take the object's menu off the frame. The frame's answer is this
    // method's result, or S_OK when there is no frame.
    if (tenant_->inPlaceFrame_) result = tenant_->inPlaceFrame_->SetMenu(nullptr, nullptr, nullptr);
    if (!tenant_->isControl()) ShowWindow(tenant_->window_, SW_SHOW);
    return result;
}

STDMETHODIMP TenantInPlaceSite::OnInPlaceDeactivate() {
    LPARAM visible = 0;
    TRGetControlProperty(tenant_->control_, kVisibleProperty, &visible);
    // The window returns only if the Visible property says so. Just the low 16 bits are tested,
    // the width of the property's value.
    ShowWindow(tenant_->window_, int16_t(visible) ? SW_SHOW : SW_HIDE);
    ReleaseAndClear(tenant_->inPlaceObject_);
    return S_OK;
}

STDMETHODIMP TenantInPlaceSite::DeactivateAndUndo() {
    // Ends the user interface alone; the in-place pointer stays until the object calls
    // OnInPlaceDeactivate.
    if (tenant_->inPlaceObject_) tenant_->inPlaceObject_->UIDeactivate();
    return S_OK;
}

// The rectangle the object proposes is not used; the tenant sets the rectangles from its own
// position.
STDMETHODIMP TenantInPlaceSite::OnPosRectChange(const RECT*) {
    tenant_->UpdateInPlaceRects();
    return S_OK;
}

// Control site.
STDMETHODIMP TenantControlSite::OnControlInfoChanged() {
    if (tenant_->oleControl_) tenant_->oleControl_->GetControlInfo(&info_);
    return S_OK;
}

// Locks nest. After two locks, a deactivation left pending runs at the second unlock. An unlock at
// count 0 is ignored, so the count never goes negative. The pending mark is cleared before
// Deactivate so that the request is not carried out twice.
STDMETHODIMP TenantControlSite::LockInPlaceActive(BOOL lock) {
    if (lock) {
        ++tenant_->inPlaceLocks_;
    } else if (tenant_->inPlaceLocks_ > 0 && --tenant_->inPlaceLocks_ == 0 && tenant_->deactivatePending_) {
        tenant_->deactivatePending_ = 0;
        tenant_->Deactivate(true);
    }
    return S_OK;
}

STDMETHODIMP TenantControlSite::GetExtendedControl(IDispatch** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TenantControlSite::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) {
    if (!himetric || !container) return E_POINTER;
    // Without this flag the conversion runs from container to HIMETRIC. Positions and sizes are
    // scaled alike, and pixel fractions are cut off there: 10.7 counts as 10.
    if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
        SIZE pixels = tenant_->HimetricSizeToPixels({himetric->x, himetric->y});
        container->x = float(pixels.cx);
        container->y = float(pixels.cy);
    } else {
        SIZE units = tenant_->PixelSizeToHimetric({LONG(container->x), LONG(container->y)});
        himetric->x = units.cx;
        himetric->y = units.cy;
    }
    return S_OK;
}

// The module's in-place frame.
STDMETHODIMP TenantFrame::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IOleWindow && iid != IID_IOleInPlaceFrame) return E_NOINTERFACE;
    *out = static_cast<IOleInPlaceFrame*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TenantFrame::Release() {
    // The count is kept in a local because the member is gone after the delete.
    LONG count = InterlockedDecrement(&count_);
    if (count == 0) delete this;
    return ULONG(count);
}

// The frame window is the third ancestor of the tenant's window.
STDMETHODIMP TenantFrame::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = GetParent(GetParent(GetParent(tenant_->window())));
    return S_OK;
}

STDMETHODIMP TenantFrame::GetBorder(RECT* out) {
    if (!out) return E_INVALIDARG;
    GetClientRect(tenant_->window(), out);
    return S_OK;
}

// Advise sink: redraws the control when the object's view or data change.
STDMETHODIMP_(ULONG) TenantAdviseSink::AddRef() {
    // Each reference to the sink also holds the tenant, so the tenant outlives any object that
    // still has the sink. The number returned is the tenant's count.
    ++count_;
    return tenant_->AddRef();
}

STDMETHODIMP_(ULONG) TenantAdviseSink::Release() {
    // Must come before the tenant's Release, which may give up the last reference.
    --count_;
    return tenant_->Release();
}

STDMETHODIMP_(void) TenantAdviseSink::OnDataChange(FORMATETC* format, STGMEDIUM*) {
    // Changes to an aspect that is not on display are ignored, as is a call without a format.
    if (format && format->dwAspect == tenant_->drawAspect()) tenant_->Invalidate(true);
}

STDMETHODIMP_(void) TenantAdviseSink::OnViewChange(DWORD aspect, LONG) {
    if (aspect == tenant_->drawAspect()) tenant_->Repaint();
}

// Simple-frame site: every message goes on to the control.
STDMETHODIMP TenantSimpleFrameSite::PreMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT* result, DWORD* cookie) {
    if (result) *result = 1;
    // The cookie carries no state; PostMessageFilter ignores it.
    if (cookie) *cookie = DWORD(-1);
    return S_OK;
}

STDMETHODIMP TenantSimpleFrameSite::PostMessageFilter(HWND, UINT, WPARAM, LPARAM, LRESULT* result, DWORD) {
    if (result) *result = 1;
    return S_OK;
}

// Property-notify sink: a changed property repaints the control at design time.
STDMETHODIMP TenantPropertyNotifySink::OnChanged(DISPID) {
    // Outside design mode, or without a tenant, the notice is accepted and nothing is redrawn.
    if (tenant_ && tenant_->designMode()) tenant_->Invalidate(false);
    return S_OK;
}
