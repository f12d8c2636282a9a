// The base of every ActiveX control of this library: the interfaces an OLE container
// talks to (embedding, in-place activation, drawing, persistence, connection points,
// class information and property pages), the container's sites, the control window and
// its window procedure, the container's ambient properties, and the virtual operations
// through which the base reaches the derived control.
#pragma once
#include <ole2.h>
#include <ocidl.h>
#include <olectl.h>
#include "AutoObject.h"
#include "ConnectionPoint.h"
#include "ObjectTable.h"

namespace kvole {

// {E2B6B807-F89E-44C9-BC4D-832CA6AA177B}: asked of any interface of a control, it hands out
// the control object itself (not an interface).
inline constexpr GUID IID_ControlIdentity = {0xE2B6B807, 0xF89E, 0x44C9, {0xBC, 0x4D, 0x83, 0x2C, 0xA6, 0xAA, 0x17, 0x7B}};

// The medium of LoadState and SaveState: {4, IStream} or {8, IStorage}.
struct StateMedium {
    // The values equal TYMED_ISTREAM and TYMED_ISTORAGE. An implementation has to look at kind
    // before it casts object, since the IUnknown pointer alone does not tell which interface is
    // behind it.
    enum Kind : int32_t { KindStream = 4, KindStorage = 8 };
    int32_t kind;
    // A plain pointer: copying or destroying a StateMedium neither adds nor drops a reference.
    IUnknown* object;
};

// IOleInPlaceObject and IOleInPlaceActiveObject each bring an IOleWindow, and the two persistence
// interfaces each bring an IPersist, so a cast of the control to IUnknown, IOleWindow or IPersist
// is ambiguous and has to go through one of the listed bases. One override, such as GetWindow or
// GetClassID, still serves both bases that declare it.
class ControlBase : public AutoObject,
                    public IOleObject,
                    public IOleControl,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IViewObject2,
                    public IPersistStreamInit,
                    public IPersistStorage,
                    public IConnectionPointContainer,
                    public ISpecifyPropertyPages,
                    public IProvideClassInfo {
public:
    // Separate bits, so several can hold at once: in-place active and UI active together are 0x2 |
    // 0x8 = 0xA. Flags2 reuses some of these values for a different word, so a bit must be tested
    // against the member it belongs to.
    enum State : uint32_t {
        StateDirty = 0x1,
        StateInPlaceActive = 0x2,
        StateShownInPlace = 0x4,
        StateUIActive = 0x8,
        StateCreatingWindow = 0x10,
        StateHatched = 0x20,
        StateOpen = 0x40,
    };
    // The two view bits are not the ADVF values: ADVF_PRIMEFIRST is 2 and ADVF_ONLYONCE is 4,
    // while these are 0x10 and 0x20. Flags that come in through SetAdvise or go out through
    // GetAdvise have to be translated, not copied.
    enum Flags2 : uint32_t { SavedAwaitingCompletion = 0x8, ViewPrimeFirst = 0x10, ViewOnlyOnce = 0x20 };

    ControlBase(IUnknown* outer, int32_t row, void* objectInterface);
    ~ControlBase() override;

    // Kept apart from QueryInterface, which goes to the controlling unknown. When a control is
    // aggregated, an interface part that answered for itself would show the client a second COM
    // identity.
    HRESULT InternalQueryInterface(REFIID riid, void** out) override;
    HMODULE GetResourceModule() override;

    // The operations through which the base reaches the derived control.
    virtual void NotifyViewChange();
    virtual HRESULT LoadState(StateMedium* medium) = 0;
    virtual HRESULT SaveState(StateMedium* medium) = 0;
    virtual HRESULT DrawContent(HDC dc, const RECT* bounds, const RECT* windowBounds, HDC targetDevice) = 0;
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual ATOM RegisterWindowClass() = 0;
    virtual void OnAmbientChanged(DISPID) {}
    virtual void PrepareWindowCreation() {}
    virtual void PrepareWindowDestruction() {}
    // OLEOBJ_S_INVALIDVERB is a success code, so FAILED does not catch the default answer; a
    // caller has to compare for it to learn that the verb was not handled.
    virtual HRESULT RunCustomVerb(LONG) { return OLEOBJ_S_INVALIDVERB; }
    // The size comes by a writable pointer, so an override can alter it as well as judge it; the
    // default leaves it as it came.
    virtual int AcceptExtent(SIZEL*) { return 1; }
    virtual int FilterKeyMessage(MSG*) { return 0; }
    // The default does not write the palette pointer, so a caller must not read it after a 0
    // unless it set the pointer beforehand.
    virtual int SupplyPalette(HDC, LOGPALETTE**) { return 0; }
    // InitNew turns a nonzero answer into S_OK and 0 into E_FAIL.
    virtual int InitNewState() { return 1; }
    virtual void WindowCreated() {}

    // The control behind any interface of a control of this library (with a reference held
    // through its controlling unknown), or null.
    static ControlBase* GetControlFromUnknown(IUnknown* unknown);
    // The window procedure the derived control names when it registers its window class.
    static LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static HWND GetParkingWindow();
    // At unload: the control rows' window classes and the parking window with its class
    // go, so no class is left naming code that is no longer there.
    static void ReleaseWindowClasses();
    // HIMETRIC counts hundredths of a millimetre, 2540 to the inch, and is the unit in which OLE
    // passes extents; at 96 dots per inch, 2540 corresponds to 96 pixels.
    static void HimetricToPixels(const SIZEL& in, SIZEL& out);
    static void PixelsToHimetric(const SIZEL& in, SIZEL& out);

    HWND CreateControlWindow(int x, int y);
    void SetParentWindow(HWND parent);
    void PlaceWindow(bool withHatch);
    void SetInPlaceVisible(bool show);
    void InvalidateControl(const RECT* rect);
    // 1 when the ambient property was read and converted into out, else 0.
    int GetAmbientProperty(DISPID dispid, VARTYPE type, void* out);

    HRESULT InPlaceActivate(LONG verb);
    HRESULT OpenInOwnWindow(bool showVerb, LONG verb);
    void EnableFrameModeless(bool disable);

    const ControlInfo* Row() const;
    HWND Window() const { return window_; }
    uint32_t StateBits() const { return state_; }
    // True only when all the bits asked for are set. With state_ at 0x2, Has(StateInPlaceActive |
    // StateUIActive) compares 0x2 with 0xA and answers false.
    bool Has(uint32_t bits) const { return (state_ & bits) == bits; }
    void SetDirty() { state_ |= StateDirty; }
    // Borrowed: no reference is added, so a caller that keeps the site must AddRef it itself.
    // Through GetClientSite, by the COM rules, the caller receives a reference it has to release.
    IOleClientSite* ClientSite() const { return clientSite_; }
    ConnectionPointObject& EventsPoint() { return eventsPoint_; }
    LONG Width() const { return width_; }
    LONG Height() const { return height_; }
    // Stores the numbers and nothing more: the window is not moved, the dirty bit is not set and
    // the container is not told, so the caller sees to these where they are needed.
    void SetSize(LONG width, LONG height) { width_ = width; height_ = height; }

    // IUnknown of every interface part: the controlling unknown's.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** out) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** out) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** out) override;
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* out) override;
    // By the COM rules the caller frees the string with CoTaskMemFree, so it must come from the
    // COM task allocator.
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* out) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** out) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* out) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return S_OK; }

    // IOleControl
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override;
    // Which key was pressed makes no difference: the message is ignored, and the container gets
    // the result of the activation.
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return InPlaceActivate(OLEIVERB_UIACTIVATE); }
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispid) override;
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL) override { return S_OK; }

    // IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG msg) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

    // IViewObject2
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC targetDC, HDC drawDC,
                                   LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override;
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC targetDC,
                                          LOGPALETTE** out) override;
    // No freeze cookie is handed out, so Unfreeze has nothing it could undo.
    HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    // Index and target device are ignored, so a container gets the same extent here as through
    // IOleObject.
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
        return GetExtent(aspect, size);
    }

    // IPersist, IPersistStreamInit, IPersistStorage
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) override;
    // S_FALSE is a success code too; compare with S_OK instead of using SUCCEEDED.
    HRESULT STDMETHODCALLTYPE IsDirty() override { return Has(StateDirty) ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitNew() override { return InitNewState() ? S_OK : E_FAIL; }
    // The storage is neither used nor kept, so a new control starts the same way through either
    // persistence interface.
    HRESULT STDMETHODCALLTYPE InitNew(IStorage*) override { return InitNew(); }
    HRESULT STDMETHODCALLTYPE Load(IStorage* storage) override;
    HRESULT STDMETHODCALLTYPE Save(IStorage* storage, BOOL sameAsLoad) override;
    HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage*) override;
    // Doing nothing is right only while no storage pointer is kept between calls; code that starts
    // to keep one must release it here.
    HRESULT STDMETHODCALLTYPE HandsOffStorage() override { return S_OK; }

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

    // ISpecifyPropertyPages, IProvideClassInfo
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override;

protected:
    LONG width_ = 320;
    LONG height_ = 200;
    // Null while there is no window; Window() hands it out unchecked, so its callers must expect
    // null.
    HWND window_ = nullptr;
    HWND parentWindow_ = nullptr;
    uint32_t state_ = 0;
    uint16_t acceleratorCount_ = 0;
    HACCEL accelerators_ = nullptr;
    DWORD windowStyle_ = 0;
    DWORD windowExStyle_ = 0;
    // A bare pointer, so the text it names must stay valid for as long as it is set.
    const char* windowTitle_ = nullptr;

private:
    HRESULT ShowPropertyPages();
    void PaintHatch(HDC dc, const RECT& rect);
    void ReleaseSites();

    // These interface pointers are raw: overwriting or destroying the member releases nothing, so
    // a reference held in one must be dropped explicitly first.
    IOleClientSite* clientSite_ = nullptr;
    IOleControlSite* controlSite_ = nullptr;
    IOleInPlaceSite* inPlaceSite_ = nullptr;
    IOleInPlaceFrame* inPlaceFrame_ = nullptr;
    IOleInPlaceUIWindow* inPlaceUIWindow_ = nullptr;
    ISimpleFrameSite* simpleFrameSite_ = nullptr;
    IDispatch* ambientDispatch_ = nullptr;
    HBRUSH hatchBrush_ = nullptr;
    RECT positionRect_ = {};
    RECT clipRect_ = {};
    IOleAdviseHolder* oleAdviseHolder_ = nullptr;
    // A single sink, as IViewObject allows one view advise at a time, whereas the OLE advise
    // holder can keep several connections.
    IAdviseSink* viewAdviseSink_ = nullptr;
    uint32_t flags2_ = 0;
    // Held by value, so it ends with the control; the reference EventsPoint returns must not be
    // kept longer than that.
    ConnectionPointObject eventsPoint_;
    ConnectionPointObject propertyNotifyPoint_;
};

}
