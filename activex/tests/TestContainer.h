// A plain Win32 OLE container: a top-level window with a client site, an in-place site, a
// frame and a UI window, each recording the calls the control makes (in order), an
// ambient-property dispatch, an optional control site, a service provider that offers a
// recording hyperlink frame, and an event sink that records ControlEvent with its array.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>
#include <hlink.h>
#include <string>
#include <vector>

namespace kvoletest {

// Turns wide text into the ANSI code page for the logs. Null gives an empty string, and the length
// of -1 makes the conversion include the terminator.
inline std::string Narrow(const wchar_t* text) {
    char buffer[1024] = "";
    if (text) WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

// One counted object of the container: its references are counted, it is never deleted
// by them (the container owns it).
template <class... Interfaces>
struct Part : Interfaces... {
    // Starts at 0, so a part whose borrowers have all let go reads 0 again. The count is signed,
    // and one release too many shows as -1.
    LONG references = 0;
    // This pair overrides AddRef and Release of every interface in the list, so pointers to
    // different interfaces of one part share a single count.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

// Declared ahead because Frame keeps a pointer to its owner. The Frame methods that use the owner
// are defined after the container's class.
class TestContainer;

// The one frame of the container, also its UI window (two roles, two objects).
struct Frame : Part<IOleInPlaceFrame> {
    // The name becomes the prefix of each logged call, which tells the two roles apart in the
    // owner's one list: "frame.SetActiveObject control" against "ui.SetActiveObject control".
    Frame(TestContainer* owner, const char* name) : owner(owner), name(name) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // Both border requests report that no tool space is available, so a control gets no room for
    // toolbars here.
    HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
    HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS space) override;
    HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override;
    HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
    // S_FALSE tells the control that the frame did not use the keystroke.
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    TestContainer* owner;
    std::string name;
    // Holds a counted reference, which SetActiveObject exchanges; passing null there releases it.
    IOleInPlaceActiveObject* active = nullptr;
};

// The browser's hyperlink frame as the control reaches it through the site's services:
// it records the navigations it is asked for and goes nowhere.
struct HyperlinkFrame : Part<IHlinkFrame> {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IHlinkFrame)) {
            *out = static_cast<IHlinkFrame*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE SetBrowseContext(IHlinkBrowseContext*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBrowseContext(IHlinkBrowseContext**) override { return E_NOTIMPL; }
    // Records the flags and the display name of the link's moniker. A call with flags 1 and no
    // link is kept as "1 <no moniker>".
    HRESULT STDMETHODCALLTYPE Navigate(DWORD flags, LPBC, IBindStatusCallback*, IHlink* link) override {
        std::string target = "<no moniker>";
        IMoniker* moniker = nullptr;
        LPWSTR location = nullptr;
        if (link && SUCCEEDED(link->GetMonikerReference(HLINKGETREF_DEFAULT, &moniker, &location)) && moniker) {
            // Stays null when the moniker has no name to give, and CoTaskMemFree accepts null, so
            // the free below needs no test.
            LPOLESTR name = nullptr;
            if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &name))) target = Narrow(name);
            CoTaskMemFree(name);
            moniker->Release();
        }
        // The location string belongs to the caller even though it is not recorded, so it is freed
        // on each path.
        CoTaskMemFree(location);
        navigations.push_back(std::to_string(flags) + " " + target);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnNavigate(DWORD, IMoniker*, LPCWSTR, LPCWSTR, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE UpdateHlink(ULONG, IMoniker*, LPCWSTR, LPCWSTR) override { return S_OK; }
    std::vector<std::string> navigations;
};

// The container's sink of the control's events: ControlEvent with the names and each
// array element as "type:value".
struct EventSink : Part<IDispatch> {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, events)) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* out) override { *out = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                     UINT*) override {
        // Fallback text for a call that does not have the expected shape, so an unexpected event
        // still shows up in the record.
        std::string line = "dispid " + std::to_string(dispid) + " args " + std::to_string(params->cArgs);
        // Automation passes arguments in reverse, so rgvarg[2] is the first argument and rgvarg[0]
        // the last, here an array of variants by reference.
        if (dispid == 1 && params->cArgs == 3 && V_VT(&params->rgvarg[2]) == VT_BSTR && V_VT(&params->rgvarg[1]) == VT_BSTR &&
            V_VT(&params->rgvarg[0]) == (VT_BYREF | VT_ARRAY | VT_VARIANT)) {
            // The expected shape replaces the fallback. "Button", "Click" and a zero-based array
            // holding the long 7 and the string "x" give "Button Click [0] 3:7 8:x".
            line = Narrow(V_BSTR(&params->rgvarg[2])) + " " + Narrow(V_BSTR(&params->rgvarg[1]));
            SAFEARRAY* array = *V_ARRAYREF(&params->rgvarg[0]);
            // These starting bounds make the loop run zero times if the bounds cannot be read.
            LONG low = 0, high = -1;
            SafeArrayGetLBound(array, 1, &low);
            SafeArrayGetUBound(array, 1, &high);
            line += " [" + std::to_string(low) + "]";
            for (LONG i = low; i <= high; ++i) {
                VARIANT element, text;
                VariantInit(&element);
                VariantInit(&text);
                // SafeArrayGetElement hands out a copy, so the element has to be cleared on each
                // turn along with its text form.
                SafeArrayGetElement(array, &i, &element);
                line += " " + std::to_string(V_VT(&element)) + ":";
                // A value that has no string form, such as VT_NULL, leaves just its type number
                // and the colon.
                if (SUCCEEDED(VariantChangeType(&text, &element, 0, VT_BSTR))) line += Narrow(V_BSTR(&text));
                VariantClear(&text);
                VariantClear(&element);
            }
        }
        received.push_back(line);
        return S_OK;
    }
    // The id of the control's event interface, which a test sets before connecting the sink. A
    // source that asks for that id then gets the same IDispatch pointer.
    IID events = IID_NULL;
    std::vector<std::string> received;
};

// The site side of the container. The control reaches every other part through it: the frame and
// UI window from GetWindowContext, the hyperlink frame and bind host from QueryService.
class TestContainer : public Part<IOleClientSite, IOleInPlaceSite, IOleControlSite, IDispatch, IServiceProvider> {
public:
    TestContainer() : frame(this, "frame"), uiWindow(this, "ui") {
        static bool registered = false;
        // A window class can be registered only once per process under one name, so later
        // containers skip this and just create their window.
        if (!registered) {
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
            windowClass.lpszClassName = "KvOleTestContainer";
            RegisterClassA(&windowClass);
            registered = true;
        }
        window = CreateWindowExA(0, "KvOleTestContainer", "Test container", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                 640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(window, SW_SHOW);
    }
    // Destroying the window also destroys the child windows in it, so a control should be
    // deactivated before its container goes.
    ~TestContainer() { DestroyWindow(window); }

    // The site and both frames write to this one list, which is what keeps the order of calls
    // across them visible.
    void Log(const std::string& call) { calls.push_back(call); }
    // The calls recorded since the last look.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        // The swap leaves the member empty, so the next look starts with the calls made after this
        // one.
        taken.swap(calls);
        return taken;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        void* answer = nullptr;
        // IUnknown is reachable through five bases, so one of them has to stand for it each time;
        // COM compares these pointers to tell whether two interfaces belong to the same object.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite)) answer = static_cast<IOleClientSite*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceSite)) answer = static_cast<IOleInPlaceSite*>(this);
        else if (IsEqualIID(riid, IID_IOleControlSite) && withControlSite) answer = static_cast<IOleControlSite*>(this);
        else if (IsEqualIID(riid, IID_IDispatch)) answer = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IServiceProvider)) answer = static_cast<IServiceProvider*>(this);
        *out = answer;
        if (!answer) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { Log("site.SaveObject"); return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override { *out = nullptr; return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override { *out = nullptr; return E_NOINTERFACE; }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override { Log(std::string("site.OnShowWindow ") + (show ? "1" : "0")); return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow and IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override { Log("site.GetWindow"); *out = window; return S_OK; }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { Log("site.CanInPlaceActivate"); return canActivate; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { Log("site.OnInPlaceActivate"); return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { Log("site.OnUIActivate"); return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frameOut, IOleInPlaceUIWindow** uiOut, LPRECT position,
                                               LPRECT clip, LPOLEINPLACEFRAMEINFO info) override {
        // Logs the structure size the control filled in beforehand. The other fields of the frame
        // info are left as the control passed them.
        Log("site.GetWindowContext " + std::to_string(info->cb));
        *frameOut = &frame;
        // Pointers handed out carry a reference that the control must release. The parts start at
        // 0, so a missing release leaves the count above 0.
        frame.AddRef();
        *uiOut = &uiWindow;
        uiWindow.AddRef();
        *position = place;
        *clip = clipArea;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override { Log("site.OnUIDeactivate " + std::to_string(undoable)); return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { Log("site.OnInPlaceDeactivate"); return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    // Logs the size asked for beside the size the control's window has at that moment. A request
    // for 200x100 from a window still at 400x300 reads "site.OnPosRectChange 200x100 window
    // 400x300". The container only records the request and does not resize anything.
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT rect) override {
        RECT now = {};
        HWND control = FindWindowExA(window, nullptr, "KvOleWndClass", nullptr);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height.
        // Without a control window both stay 0.
        if (control) GetClientRect(control, &now);
        Log("site.OnPosRectChange " + std::to_string(rect->right - rect->left) + "x" + std::to_string(rect->bottom - rect->top) +
            " window " + std::to_string(now.right) + "x" + std::to_string(now.bottom));
        return S_OK;
    }

    // IOleControlSite (answered only when withControlSite is set)
    HRESULT STDMETHODCALLTYPE OnControlInfoChanged() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockInPlaceActive(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtendedControl(IDispatch** out) override { *out = nullptr; return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TransformCoords(POINTL*, POINTF*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*, DWORD modifiers) override {
        Log("site.TranslateAccelerator " + std::to_string(modifiers));
        // The container declines the key after logging it, which leaves it to the control.
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE OnFocus(BOOL focus) override { Log(std::string("site.OnFocus ") + (focus ? "1" : "0")); return S_OK; }
    HRESULT STDMETHODCALLTYPE ShowPropertyFrame() override { Log("site.ShowPropertyFrame"); return S_OK; }

    // IDispatch: the ambient properties; only ShowHatching (-712) is known.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* out) override { *out = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override {
        // Logged before the check, so ambient properties the container does not know are recorded
        // too.
        Log("ambient " + std::to_string(dispid));
        if (dispid != -712 || !result) return DISP_E_MEMBERNOTFOUND;
        V_VT(result) = VT_BOOL;
        // Automation's true is -1, not 1, hence the constants instead of the bool itself.
        V_BOOL(result) = showHatching ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // IServiceProvider: the hyperlink frame of a browser.
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID riid, void** out) override {
        *out = nullptr;
        // QueryInterface adds the reference the caller receives and refuses interfaces the part
        // does not have. With the flag off, the request ends in E_NOINTERFACE like an unknown
        // service.
        if (offerHyperlinkFrame && IsEqualGUID(service, SID_SHlinkFrame)) return hyperlinkFrame.QueryInterface(riid, out);
        if (bindHost && IsEqualGUID(service, SID_IBindHost)) return bindHost->QueryInterface(riid, out);
        return E_NOINTERFACE;
    }

    HWND window = nullptr;
    // Left, top, right, bottom: 20, 30, 420, 330, so the control is given 400 by 300.
    RECT place = {20, 30, 20 + 400, 30 + 300};
    RECT clipArea = {0, 0, 640, 480};
    // Read on each query, so it has to be set before the control asks for the control site.
    bool withControlSite = false;
    bool showHatching = false;
    bool offerHyperlinkFrame = false;
    // Borrowed: the container takes no reference of its own, so the test must keep the object
    // alive while it is set.
    IBindHost* bindHost = nullptr;   // offered as the container's bind host when set
    // Returned as it stands from CanInPlaceActivate; a test sets S_FALSE to refuse activation.
    HRESULT canActivate = S_OK;
    Frame frame;
    Frame uiWindow;
    HyperlinkFrame hyperlinkFrame;
    std::vector<std::string> calls;
};

// Both roles answer the full set of interfaces, since the UI window is a Frame object as well.
inline HRESULT Frame::QueryInterface(REFIID riid, void** out) {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceUIWindow) ||
        IsEqualIID(riid, IID_IOleInPlaceFrame)) {
        *out = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
// Both roles report the container's top-level window. Unlike the site's GetWindow, this call is
// not logged.
inline HRESULT Frame::GetWindow(HWND* out) {
    *out = owner->window;
    return S_OK;
}
inline HRESULT Frame::SetBorderSpace(LPCBORDERWIDTHS space) {
    owner->Log(name + ".SetBorderSpace " + (space ? "space" : "null"));
    return S_OK;
}
inline HRESULT Frame::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    owner->Log(name + ".SetActiveObject " + (object ? "control" : "null"));
    // The new object is counted before the old one is released, so setting the same object again
    // cannot drop its last reference in between.
    if (object) object->AddRef();
    if (active) active->Release();
    active = object;
    return S_OK;
}
inline HRESULT Frame::EnableModeless(BOOL enable) {
    owner->Log(name + ".EnableModeless " + std::to_string(enable));
    return S_OK;
}

}
