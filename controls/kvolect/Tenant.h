// The tenant: the per-control record that owns a KVOleCT control's OLE object, its
// storage and the site objects through which the object talks back to the container.
#pragma once
#include <ocidl.h>
#include <olectl.h>
#include "Module.h"

// Declares the record that ties a control handle and its data to one OLE object and to the sites
// that object calls. Callers create or load an object, act on it through verbs, sizing and
// drawing, and end with ReleaseObject. Calls from the object arrive at the sites, several of which
// are friends and so reach the private state directly. The object is held through several counted
// interface pointers at once, and a null pointer means that the interface is absent or already
// released. The tenant's own lifetime is separate, ruled by AddRef and Release.
class TenantClientSite;
class TenantInPlaceSite;
class TenantControlSite;
class TenantAdviseSink;
class TenantAmbientDispatch;
class TenantSimpleFrameSite;
class TenantPropertyNotifySink;
class EventSink;
struct DynamicProperty;

// What a tenant holds: none, a static picture, an embedded object or a linked one.
enum ObjectKind : uint32_t { kNoObject = 0, kStaticPicture = 2, kEmbedded = 3, kLinked = 6 };
// Where a new object comes from.
enum CreationKind { kNewOfClass = 3, kFromFile = 4, kFromData = 5, kLinkToFile = 7, kLinkFromData = 8 };

class Tenant final : public IUnknown {
public:
    explicit Tenant(HCTL control);
    Tenant(const Tenant&) = delete;
    Tenant& operator=(const Tenant&) = delete;

    // IUnknown: the identity every site object answers with.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // Creation and loading (Tenant.cpp).
    int CreateObject(CreationKind kind, const void* source, const FORMATETC* format, HGLOBAL iconPicture);
    // Returns 1 on success, where CreateObject returns 2; both return 0 on failure or when an
    // object has already been started.
    int LoadObject(const FORMATETC* format, const RECT* rectangle);
    IUnknown* GetObjectUnknown();
    void GetObjectFormat(FORMATETC* out, bool forcePicture) const;
    // Leaves oleObject_ and the object kind in place; ReleaseObject calls this first and then
    // clears both.
    void CloseObject();
    void ReleaseObject();
    void ActivateWhenVisible();
    HRESULT GetUserClassId(CLSID* out) const;
    IDispatch* ObjectDispatch();

    // Creation by class (ObjectCreation.cpp).
    HRESULT CreateObjectByClass(REFCLSID clsid, const FORMATETC* format, IUnknown** out);
    HRESULT LoadObjectByClass(IUnknown** out);
    HRESULT StartControl(REFCLSID clsid, DWORD aspect, bool isNew, IUnknown** out);
    void CheckIsControl(REFCLSID clsid);
    IDataObject* CreateDataObject();

    // Activation, drawing, sizing and saving (TenantActions.cpp).
    int DoVerb(LONG verb, MSG* message);
    void AddVerbsToMenu(HMENU menu);
    void SetSelected(bool select, bool act);
    void Deactivate(bool full);
    void OnShowWindow(bool show);
    void DrawObject(HDC dc, bool shading);
    void Repaint();
    void Invalidate(bool erase);
    void SetBorderStyle(uint16_t style);
    void SetSize(SIZE size, bool tell);
    void SetRect(const RECT& rectangle, bool tell);
    void UpdateInPlaceRects();
    SIZE GetNaturalSize();
    void SetHostNames();
    void SetContainerMoniker(IMoniker* moniker);
    void AmbientPropertyChanged(DISPID member);
    void ShowAboutBox();
    int SaveObject();
    void SetDesignMode(bool design);
    void TakeOverFrom(const Tenant& other);

    // Dynamic properties of OLE controls (DynamicProperties.cpp).
    void BuildPropertyList();
    const TRLISTENTRY* GetPropertyList() const { return propertyList_; }
    int GetDynamicProperty(UINT position, LPARAM* value);
    int SetDynamicProperty(UINT position, LPARAM value);
    LRESULT GetPropertyEditorWindow(UINT position);
    // Told by the editor window as it ends, by whatever hand.
    void ForgetPropertyEditorWindow(HWND window);
    void RunPropertyEditor(UINT position);
    int GetControlTypeRecord(void* record);
    int GetEventRecord(UINT index, void* record, bool withParameters);

    // Unit conversions with the tenant's screen resolution.
    SIZE PixelSizeToHimetric(SIZE pixels) const;
    SIZE HimetricSizeToPixels(SIZE himetric) const;

    HCTL control() const { return control_; }
    OleControlData* data() const { return data_; }
    HWND window() const { return window_; }
    bool designMode() const { return designMode_ != 0; }
    bool isControl() const { return isControl_ != 0; }
    ObjectKind objectKind() const { return kind_; }
    uint32_t clientState() const { return clientState_; }
    uint32_t borderStyle() const { return borderStyle_; }
    uint32_t disconnectAtRun() const { return disconnectAtRun_; }
    void setDisconnectAtRun(bool on) { disconnectAtRun_ = on ? 1 : 0; }
    void setFocus(bool on) { hasFocus_ = on ? 1 : 0; }
    // This and the interface getters below lend the pointer without AddRef; a caller that keeps
    // one must add its own reference.
    IOleObject* oleObject() const { return oleObject_; }
    IOleInPlaceObject* inPlaceObject() const { return inPlaceObject_; }
    IDispatch* controlDispatch() const { return controlDispatch_; }
    REFIID eventInterface() const { return eventInterface_; }
    EventSink* eventSink() const { return eventSink_; }
    void SetEventSinkTenant(Tenant* tenant);
    // May differ from the aspect first asked for, as InitialiseObject stores the result of a
    // switch to an icon.
    DWORD drawAspect() const { return format_.dwAspect; }

private:
    friend class TenantClientSite;
    friend class TenantInPlaceSite;
    friend class TenantControlSite;
    friend class TenantAdviseSink;
    friend class TenantAmbientDispatch;

    // Private, so a tenant cannot be put on the stack or deleted from outside; Release is the way
    // it ends.
    ~Tenant();
    bool OpenObjectStorage();
    bool CreateSites();
    void DeleteSites();
    void Initialise();
    int InitialiseObject(IUnknown* object, const FORMATETC* format, HGLOBAL iconPicture);
    int InitialiseControl();
    void FreePropertyList();

    HCTL control_;
    OleControlData* data_;
    uint32_t hasFocus_ = 0;
    TRLISTENTRY* propertyList_ = nullptr;
    DynamicProperty** dynamicProperties_ = nullptr;
    uint16_t dynamicCount_ = 0;
    HWND editorWindow_ = nullptr;
    HWND window_ = nullptr;
    IMoniker* containerMoniker_ = nullptr;
    // Starts at zero, so the creator must call AddRef. Until then, a passing AddRef and Release
    // pair would bring the count back to zero and delete the tenant.
    LONG references_ = 0;
    // Starts as design mode; Initialise checks it against the form.
    uint32_t designMode_ = 1;
    // Set at the start of a creation or load and cleared by CloseObject, so it can be 1 while
    // object_ is still null.
    uint32_t objectStarted_ = 0;
    uint32_t extentPending_ = 0;
    uint32_t isControl_ = 0;
    FORMATETC format_ = {};
    uint32_t clientState_ = 0;
    DWORD miscStatus_ = 0;
    ObjectKind kind_ = kNoObject;
    uint32_t borderStyle_ = 0;
    uint32_t disconnectAtRun_ = 0;
    uint32_t paintNesting_ = 0;
    uint32_t resizeNesting_ = 0;
    // The reference received from creation. The typed pointers below are queried from the same
    // object and hold references of their own.
    IUnknown* object_ = nullptr;
    // Allocated by the object through GetUserType, so it must be freed with CoTaskMemFree.
    LPOLESTR shortTypeName_ = nullptr;
    TenantClientSite* clientSite_ = nullptr;
    TenantSimpleFrameSite* simpleFrameSite_ = nullptr;
    TenantAdviseSink* adviseSink_ = nullptr;
    TenantInPlaceSite* inPlaceSite_ = nullptr;
    IOleObject* oleObject_ = nullptr;
    IViewObject2* viewObject_ = nullptr;
    IOleInPlaceObject* inPlaceObject_ = nullptr;
    // Tells the destructor whether hostContainer_ and hostItemContainer_ hold references to
    // release.
    uint32_t frameFromHost_ = 0;
    IOleInPlaceFrame* inPlaceFrame_ = nullptr;
    IOleInPlaceUIWindow* uiWindow_ = nullptr;
    IOleContainer* hostContainer_ = nullptr;
    IOleItemContainer* hostItemContainer_ = nullptr;
    TenantControlSite* controlSite_ = nullptr;
    TenantAmbientDispatch* ambientDispatch_ = nullptr;
    EventSink* eventSink_ = nullptr;
    // Zero means not connected, as it does for propertyNotifyCookie_ and adviseConnection_; each
    // is reset once its connection is cut.
    DWORD eventCookie_ = 0;
    IID eventInterface_ = IID_NULL;
    TenantPropertyNotifySink* propertyNotifySink_ = nullptr;
    DWORD propertyNotifyCookie_ = 0;
    IOleControl* oleControl_ = nullptr;
    IDispatch* controlDispatch_ = nullptr;
    DWORD adviseConnection_ = 0;
    uint32_t inPlaceLocks_ = 0;
    uint32_t deactivatePending_ = 0;
    // The value 1 makes CloseObject save a changed object, which is also the rule until Initialise
    // has run.
    uint16_t creationMode_ = 1;
    IDataObject* lastDataObject_ = nullptr;  // not counted
    // Never zero at the start, so a conversion made before Initialise reads the screen still has a
    // usable divisor.
    int pixelsPerInchX_ = 96;
    int pixelsPerInchY_ = 96;
};

// Releases what a pointer variable holds and clears it.
template <typename T>
void ReleaseAndClear(T*& pointer) {
    // Accepts null, so a second call on the same variable does nothing, and cleanup paths that
    // overlap, such as ReleaseObject after CloseObject, release each reference once.
    if (pointer) pointer->Release();
    pointer = nullptr;
}
