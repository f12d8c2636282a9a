// The control object itself: construction and destruction, the interfaces it answers, its
// window and window procedure, the hatched border, the container's ambient properties and
// the HIMETRIC conversions.
#include "ControlBase.h"
#include "ObjectTable.h"
#include "Registration.h"
#include "kv/Instance.h"

namespace kvole {
namespace {
// Set only while CreateControlWindow runs: the first message of the new window finds its
// control here.
ControlBase* controlBeingCreated = nullptr;
// Shared by controls that have no parent; made on demand by GetParkingWindow and destroyed by
// ReleaseWindowClasses.
HWND parkingWindow = nullptr;
const char ParkingClass[] = "CtlFrameWork_Parking";
int screenDpiX = 0, screenDpiY = 0;

// Asks the screen once; later calls return at the first test. The fallback of 96 keeps
// PixelsToHimetric from dividing by zero.
void ReadScreenResolution() {
    if (screenDpiX) return;
    HDC screen = GetDC(nullptr);
    screenDpiX = GetDeviceCaps(screen, LOGPIXELSX);
    screenDpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (screenDpiX <= 0) screenDpiX = 96;
    if (screenDpiY <= 0) screenDpiY = 96;
}


// The user-data word of a control window: 0 before its first message, the control while
// both live, -1 once the control has let go of the window.
constexpr LONG_PTR WindowReleased = -1;
}

ControlBase::ControlBase(IUnknown* outer, int32_t row, void* objectInterface)
    : AutoObject(outer, objectInterface, row),
      eventsPoint_(this, ConnectionPointObject::KindEvents),
      propertyNotifyPoint_(this, ConnectionPointObject::KindPropertyNotify) {}

ControlBase::~ControlBase() {
    if (window_) {
        // The mark must go in before the window is destroyed: the messages DestroyWindow sends
        // then end in DefWindowProcA and do not reach a control that is being taken apart.
        SetWindowLongPtrA(window_, GWLP_USERDATA, WindowReleased);
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (hatchBrush_) DeleteObject(hatchBrush_);
    ReleaseAndClear(clientSite_);
    ReleaseAndClear(controlSite_);
    ReleaseAndClear(inPlaceSite_);
    ReleaseAndClear(inPlaceFrame_);
    ReleaseAndClear(inPlaceUIWindow_);
    ReleaseAndClear(simpleFrameSite_);
    ReleaseAndClear(oleAdviseHolder_);
    ReleaseAndClear(viewAdviseSink_);
    ReleaseAndClear(ambientDispatch_);
    // The points would release their sinks in their own destructors too; here they go while the
    // control's other members still exist.
    propertyNotifyPoint_.ReleaseSinks();
    eventsPoint_.ReleaseSinks();
}

// What info points to depends on the row's kind, so the kind is tested before the cast. Callers
// must be ready for null.
const ControlInfo* ControlBase::Row() const {
    const ObjectTableRow& row = ObjectTable[ObjectIndex()];
    return row.kind == KindControl ? static_cast<const ControlInfo*>(row.info) : nullptr;
}

HMODULE ControlBase::GetResourceModule() { return ModuleHandle(); }

// These go to the controlling unknown, so an aggregated control shares the identity and the count
// of its outer object.
HRESULT ControlBase::QueryInterface(REFIID riid, void** out) { return ControllingUnknown()->QueryInterface(riid, out); }
ULONG ControlBase::AddRef() { return ControllingUnknown()->AddRef(); }
ULONG ControlBase::Release() { return ControllingUnknown()->Release(); }

// Each cast picks the base whose method table the caller expects; the address can differ from one
// interface to the next. An IID of a base interface is answered by a derived one, as IID_IPersist
// is by IPersistStorage.
HRESULT ControlBase::InternalQueryInterface(REFIID riid, void** out) {
    IUnknown* answer = nullptr;
    if (IsEqualIID(riid, IID_IPersistStorage) || IsEqualIID(riid, IID_IPersist)) answer = static_cast<IPersistStorage*>(this);
    else if (IsEqualIID(riid, IID_IViewObject) || IsEqualIID(riid, IID_IViewObject2)) answer = static_cast<IViewObject2*>(this);
    else if (IsEqualIID(riid, IID_IOleObject)) answer = static_cast<IOleObject*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceObject)) answer = static_cast<IOleInPlaceObject*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceActiveObject))
        answer = static_cast<IOleInPlaceActiveObject*>(this);
    else if (IsEqualIID(riid, IID_IPersistStreamInit)) answer = static_cast<IPersistStreamInit*>(this);
    else if (IsEqualIID(riid, IID_IProvideClassInfo)) answer = static_cast<IProvideClassInfo*>(this);
    else if (IsEqualIID(riid, IID_IConnectionPointContainer)) answer = static_cast<IConnectionPointContainer*>(this);
    else if (IsEqualIID(riid, IID_IOleControl)) answer = static_cast<IOleControl*>(this);
    else if (IsEqualIID(riid, IID_ISpecifyPropertyPages)) answer = static_cast<ISpecifyPropertyPages*>(this);
    else if (IsEqualIID(riid, IID_ControlIdentity)) {
        // This IID answers with the ControlBase pointer itself and not with an interface, which
        // lets GetControlFromUnknown cast the void pointer straight back.
        AddRef();
        *out = this;
        return S_OK;
    }
    if (!answer) return AutoObject::InternalQueryInterface(riid, out);
    answer->AddRef();
    *out = answer;
    return S_OK;
}

// The control comes back with the reference the query added, which the caller must release; null
// means there was no unknown or it is not a control.
ControlBase* ControlBase::GetControlFromUnknown(IUnknown* unknown) {
    void* control = nullptr;
    if (!unknown || FAILED(unknown->QueryInterface(IID_ControlIdentity, &control))) return nullptr;
    return static_cast<ControlBase*>(control);
}

HWND ControlBase::GetParkingWindow() {
    if (parkingWindow) return parkingWindow;
    const char* className = ParkingClass;
    WNDCLASSA existing;
    // The class can be registered although parkingWindow is null, for instance when an earlier
    // call got no further than the window's creation. Registering it a second time would fail.
    if (!::GetClassInfoA(ModuleHandle(), className, &existing)) {
        WNDCLASSA parking = {};
        parking.lpfnWndProc = DefWindowProcA;
        parking.hInstance = ModuleHandle();
        parking.lpszClassName = className;
        if (!RegisterClassA(&parking)) return nullptr;
    }
    // Without WS_VISIBLE and with no size the window stays out of sight, so CreateControlWindow
    // finds a hidden parent when it uses this one.
    parkingWindow = CreateWindowExA(0, className, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, ModuleHandle(), nullptr);
    return parkingWindow;
}

// Windows refuses to unregister a class that still has windows, so the control windows must be
// gone before this call, and the parking window is destroyed ahead of its own class.
void ControlBase::ReleaseWindowClasses() {
    for (ObjectTableRow* row = ObjectTable; row->kind != KindEnd; ++row) {
        if (row->kind != KindControl) continue;
        auto* control = static_cast<ControlInfo*>(row->info);
        if (!control->classRegistered) continue;
        UnregisterClassA(control->windowClass, ModuleHandle());
        // Cleared so that a later CreateControlWindow registers the class again.
        control->classRegistered = 0;
    }
    if (!parkingWindow) return;
    DestroyWindow(parkingWindow);
    parkingWindow = nullptr;
    UnregisterClassA(ParkingClass, ModuleHandle());
}

void ControlBase::HimetricToPixels(const SIZEL& in, SIZEL& out) {
    ReadScreenResolution();
    // An inch has 2540 HIMETRIC units, and adding half the divisor rounds a positive size to the
    // nearest pixel. At 96 dpi, 1000 units give (96000 + 1270) / 2540 = 38.
    out.cx = (in.cx * screenDpiX + 1270) / 2540;
    out.cy = (in.cy * screenDpiY + 1270) / 2540;
}

void ControlBase::PixelsToHimetric(const SIZEL& in, SIZEL& out) {
    ReadScreenResolution();
    // The way back is not exact: at 96 dpi, 38 pixels give (96520 + 48) / 96 = 1005 units,
    // although 1000 units also make 38 pixels.
    out.cx = (in.cx * 2540 + screenDpiX / 2) / screenDpiX;
    out.cy = (in.cy * 2540 + screenDpiY / 2) / screenDpiY;
}

HWND ControlBase::CreateControlWindow(int x, int y) {
    if (window_) return window_;
    ControlInfo* row = const_cast<ControlInfo*>(Row());
    if (!row) return nullptr;
    if (!row->classRegistered) {
        if (!RegisterWindowClass()) return nullptr;
        row->classRegistered = 1;
    }
    // Runs before the style, title and size are read below, so a change it makes to them takes
    // effect.
    PrepareWindowCreation();
    // A control without a parent starts out in the parking window and can be moved later with
    // SetParentWindow.
    if (!parentWindow_) parentWindow_ = GetParkingWindow();
    const bool parentVisible = parentWindow_ && IsWindowVisible(parentWindow_);
    DWORD style = windowStyle_;
    // Under a hidden parent the window shows as soon as its parent does.
    if (!parentVisible) style |= WS_VISIBLE;
    controlBeingCreated = this;
    // While this bit is set, the window procedure does not report a WM_SIZE as a view change.
    state_ |= StateCreatingWindow;
    HWND made = CreateWindowExA(windowExStyle_, row->windowClass, windowTitle_, style, x, y, width_, height_,
                                parentWindow_, nullptr, ModuleHandle(), nullptr);
    // The window procedure has already set the field at the first message; this assignment also
    // leaves it null when the creation fails.
    window_ = made;
    state_ &= ~StateCreatingWindow;
    controlBeingCreated = nullptr;
    if (window_) {
        WindowCreated();
        // Under a visible parent the showing waits until WindowCreated has run.
        if (parentVisible) ShowWindow(window_, SW_SHOW);
    }
    return window_;
}

// Before the window exists the parent is only remembered, and CreateControlWindow uses it.
void ControlBase::SetParentWindow(HWND parent) {
    if (parent == parentWindow_) return;
    parentWindow_ = parent;
    if (window_) SetParent(window_, parent);
}

// The window covers just the part inside the clip rectangle, while the component is told its full
// rectangle in window coordinates. Without a hatch, position (10,10)-(110,60) and clip
// (20,0)-(200,200) give a window at (20,10) of 90 by 50, and the component gets (-10,0)-(90,50).
void ControlBase::PlaceWindow(bool withHatch) {
    RECT enlarged = positionRect_;
    if (withHatch) InflateRect(&enlarged, 4, 4);
    RECT visible;
    IntersectRect(&visible, &enlarged, &clipRect_);
    MoveWindow(window_, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top, TRUE);
    RECT own = positionRect_;
    OffsetRect(&own, -visible.left, -visible.top);
    if (instance) static_cast<Instance*>(instance)->SetRect(&own);
}

void ControlBase::SetInPlaceVisible(bool show) {
    // The state is recorded even when there is no window yet.
    if (show) state_ |= StateShownInPlace;
    else state_ &= ~StateShownInPlace;
    if (!window_) return;
    const bool visible = IsWindowVisible(window_) != FALSE;
    // SW_SHOWNA shows the window without activating it, so the active window stays as it was.
    if (show && !visible) ShowWindow(window_, SW_SHOWNA);
    else if (!show && visible) ShowWindow(window_, SW_HIDE);
}

// An in-place active control repaints its own window. Otherwise the container's advise sink is
// told that the view changed, and the rectangle plays no part.
void ControlBase::InvalidateControl(const RECT* rect) {
    if (Has(StateInPlaceActive) && window_) InvalidateRect(window_, rect, TRUE);
    else NotifyViewChange();
}

void ControlBase::NotifyViewChange() {
    if (!viewAdviseSink_) return;
    viewAdviseSink_->OnViewChange(DVASPECT_CONTENT, -1);
    // A sink that asked for a single notice is dropped after it; a null sink ends the advice.
    if (flags2_ & ViewOnlyOnce) SetAdvise(DVASPECT_CONTENT, 0, nullptr);
}

// Returns 1 with the value in out, or 0 with out untouched; out needs room for ValueSize(type)
// bytes. The site's dispatch interface is fetched on first need and kept for later calls.
int ControlBase::GetAmbientProperty(DISPID dispid, VARTYPE type, void* out) {
    if (!ambientDispatch_) {
        if (!clientSite_ || FAILED(clientSite_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambientDispatch_))))
            ambientDispatch_ = nullptr;
        if (!ambientDispatch_) return 0;
    }
    VARIANT value;
    VariantInit(&value);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (FAILED(ambientDispatch_->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)))
        return 0;
    int read = 0;
    const size_t size = ValueSize(type);
    // A size of 0 marks a type without data, and the upper limit turns away VT_VARIANT, for which
    // ValueSize gives 16.
    if (size > 0 && size <= 8 && SUCCEEDED(VariantChangeType(&value, &value, 0, type))) {
        // The members of the value union start at one address, so V_I4 serves as the source for
        // any type let through.
        memcpy(out, &V_I4(&value), size);
        // A text or interface handed out keeps its own reference for the caller.
        if (type == VT_BSTR) V_BSTR(&value) = nullptr;
        if (type == VT_DISPATCH || type == VT_UNKNOWN) V_UNKNOWN(&value) = nullptr;
        read = 1;
    }
    VariantClear(&value);
    return read;
}

void ControlBase::PaintHatch(HDC dc, const RECT& rect) {
    if (!hatchBrush_) return;
    HGDIOBJ previous = SelectObject(dc, hatchBrush_);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    constexpr int border = 4;
    PatBlt(dc, rect.left, rect.top, width, border, 0x000F0001);
    PatBlt(dc, rect.left, rect.bottom - border, width, border, 0x000F0001);
    // The side strips leave out the rows already covered above and below, so the strips do not
    // overlap: in a rectangle 50 high they are 42 high.
    PatBlt(dc, rect.left, rect.top + border, border, height - 2 * border, 0x000F0001);
    PatBlt(dc, rect.right - border, rect.top + border, border, height - 2 * border, 0x000F0001);
    // The previous brush goes back because a brush still selected into a device context cannot be
    // deleted, as the destructor later does with hatchBrush_.
    SelectObject(dc, previous);
}

LRESULT CALLBACK ControlBase::ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LONG_PTR word = GetWindowLongPtrA(window, GWLP_USERDATA);
    ControlBase* control = nullptr;
    if (word == 0) {
        control = controlBeingCreated;
        if (!control) return DefWindowProcA(window, message, wParam, lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        // CreateWindowExA has not returned yet, so handlers of the creation messages would
        // otherwise find no window handle in the control.
        control->window_ = window;
    } else if (word == WindowReleased) {
        return DefWindowProcA(window, message, wParam, lParam);
    } else {
        control = reinterpret_cast<ControlBase*>(word);
    }
    LRESULT result = 0;
    DWORD cookie = 0;
    // S_FALSE means the site has dealt with the message: its result is returned, and neither the
    // control nor PostMessageFilter gets to see it. The cookie filled in here is handed to
    // PostMessageFilter at the end.
    if (control->simpleFrameSite_ &&
        control->simpleFrameSite_->PreMessageFilter(window, message, wParam, lParam, &result, &cookie) == S_FALSE)
        return result;
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // A nonzero wParam is taken as a device context to draw into. BeginPaint is then left out,
        // and EndPaint with it, since paint was not filled.
        HDC dc = wParam ? reinterpret_cast<HDC>(wParam) : BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        if (control->Has(StateUIActive | StateHatched)) control->PaintHatch(dc, client);
        control->DrawContent(dc, &client, nullptr, nullptr);
        if (!wParam) EndPaint(window, &paint);
    } else {
        result = control->HandleMessage(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_SIZE:
        if (!control->Has(StateCreatingWindow)) control->NotifyViewChange();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (control->Has(StateInPlaceActive) && control->controlSite_)
            control->controlSite_->OnFocus(message == WM_SETFOCUS);
        break;
    case WM_NCDESTROY:
        // This is the last message a window gets, and it also comes when a parent takes its
        // children along. Clearing the handle keeps the destructor from using a window that is
        // gone.
        control->window_ = nullptr;
        break;
    }
    if (control->simpleFrameSite_) control->simpleFrameSite_->PostMessageFilter(window, message, wParam, lParam, &result, cookie);
    return result;
}

}
