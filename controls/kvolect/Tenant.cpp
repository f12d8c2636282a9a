// The tenant's identity, construction and destruction, and its creation, loading,
// initialisation and closing of the object.
#include "Tenant.h"
#include <cwchar>
#include "DynamicProperties.h"
#include "EventSink.h"
#include "OleDialogs.h"
#include "Sites.h"
#include "TempStorage.h"

namespace {

// Takes a control's OLE object through its whole life: finding storage, building sites, creating
// or loading, wiring up and taking apart. CreateObject and LoadObject both run OpenObjectStorage,
// CreateSites and Initialise before asking OLE for the object, then pass it to InitialiseObject,
// which goes on to InitialiseControl for an OLE control. objectStarted_ admits one such run until
// CloseObject clears it. CloseObject cuts the notification connections but keeps oleObject_;
// ReleaseObject then detaches that from the client site and lets it go. The tenant itself lives by
// its reference count.
enum : UINT { kFormModeAttribute = 3, kHostInPlaceObject = 53, kVisibleProperty = 22 };
// Compound files require a storage element to be opened for exclusive sharing.
const DWORD kElementMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

}  // namespace

Tenant::Tenant(HCTL control) : control_(control), data_(ControlData(control)) {}

Tenant::~Tenant() {
    // The editor window reports its end to the tenant, so it is destroyed while the members are
    // still intact and before the property list is freed.
    if (editorWindow_) DestroyWindow(editorWindow_);
    FreePropertyList();
    DeleteSites();
    delete simpleFrameSite_;
    delete propertyNotifySink_;
    delete eventSink_;
    ReleaseAndClear(containerMoniker_);
    // The two container pointers carry a reference only when InitialiseObject queried them from
    // the host's object, which is what frameFromHost_ records; otherwise they are just cleared.
    if (frameFromHost_) {
        ReleaseAndClear(hostContainer_);
        ReleaseAndClear(hostItemContainer_);
    } else {
        hostContainer_ = nullptr;
        hostItemContainer_ = nullptr;
    }
    ReleaseAndClear(inPlaceFrame_);
    ReleaseAndClear(uiWindow_);
}

// Hands out the members that exist at the moment: before CreateSites the site interfaces yield
// E_NOINTERFACE. The closing AddRef is made on the answer itself, so a forwarding site counts on
// the tenant while a host container or frame counts on its own.
STDMETHODIMP Tenant::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    IUnknown* answer = nullptr;
    if (iid == IID_IDataObject) {
        // Built anew for each request; it comes with the reference it was made with.
        *out = CreateDataObject();
        return *out ? S_OK : E_NOINTERFACE;
    }
    if (iid == IID_IUnknown) answer = this;
    if (iid == IID_IOleClientSite) answer = clientSite_;
    if (iid == IID_ISimpleFrameSite) {
        if (!simpleFrameSite_) simpleFrameSite_ = new TenantSimpleFrameSite(this);
        answer = simpleFrameSite_;
    }
    if (iid == IID_IAdviseSink || iid == IID_IAdviseSink2) answer = adviseSink_;
    if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) answer = inPlaceSite_;
    if (iid == IID_IOleControlSite) answer = controlSite_;
    if (iid == IID_IPropertyNotifySink && propertyNotifySink_) answer = propertyNotifySink_;
    if (iid == IID_IDispatch) answer = ambientDispatch_;
    if (iid == IID_IOleContainer && hostContainer_) answer = hostContainer_;
    if (iid == IID_IOleItemContainer && hostItemContainer_) answer = hostItemContainer_;
    if (iid == IID_IOleInPlaceFrame) answer = inPlaceFrame_;
    if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleWindow) answer = uiWindow_;
    *out = answer;
    if (!answer) return E_NOINTERFACE;
    answer->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) Tenant::AddRef() { return ULONG(++references_); }

STDMETHODIMP_(ULONG) Tenant::Release() {
    // The count is copied to a local because the members are gone after the delete. A Release on a
    // tenant still at zero gives -1, which deletes nothing and is reported as 0.
    LONG count = --references_;
    if (count == 0) delete this;
    return ULONG(count < 0 ? 0 : count);
}

bool Tenant::CreateSites() {
    // clientSite_ stands for all five sites, which are made and deleted together, so a repeated
    // call keeps the existing set.
    if (clientSite_) return true;
    clientSite_ = new TenantClientSite(this);
    adviseSink_ = new TenantAdviseSink(this);
    inPlaceSite_ = new TenantInPlaceSite(this);
    controlSite_ = new TenantControlSite(this);
    ambientDispatch_ = new TenantAmbientDispatch(this);
    return true;
}

void Tenant::DeleteSites() {
    delete clientSite_;
    delete adviseSink_;
    delete inPlaceSite_;
    delete controlSite_;
    delete ambientDispatch_;
    // Clearing matters beyond tidiness: CreateSites tests clientSite_, and QueryInterface would
    // otherwise hand out deleted sites.
    clientSite_ = nullptr;
    adviseSink_ = nullptr;
    inPlaceSite_ = nullptr;
    controlSite_ = nullptr;
    ambientDispatch_ = nullptr;
}

// The object's storage: the control's own when it holds one (from a form file or a
// copy), else an element of the temporary file named after the tenant.
bool Tenant::OpenObjectStorage() {
    if (data_->objectStorage) {
        // An empty name marks the storage as not being an element of the temporary file.
        data_->storageName[0] = 0;
        return true;
    }
    IStorage* parent = TempStorageUser::File();
    if (!parent) return false;
    wchar_t name[32];
    // Built from the low 32 bits of both addresses: control 0x1234 and tenant 0xABCDEF give
    // TmpObj00001234_00abcdef, 23 characters, which fits the 32 of the buffer.
    swprintf(name, 32, L"TmpObj%8.8lx_%8.8lx", (unsigned long)UINT_PTR(control_), (unsigned long)UINT_PTR(this));
    IStorage* storage = nullptr;
    // Opening is tried first, so an element already present under this name keeps its contents;
    // only when that fails is an empty one created.
    if (FAILED(parent->OpenStorage(name, nullptr, kElementMode, nullptr, 0, &storage)))
        parent->CreateStorage(name, kElementMode | STGM_CREATE, 0, 0, &storage);
    data_->objectStorage = storage;
    if (storage) wcscpy(data_->storageName, name);
    return storage != nullptr;
}

void Tenant::Initialise() {
    window_ = TRGetControlHwnd(control_);
    data_->siteWindow = window_;
    HDC screen = GetDC(nullptr);
    pixelsPerInchX_ = GetDeviceCaps(screen, LOGPIXELSX);
    pixelsPerInchY_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // The tenant assumes design mode until told otherwise, and the form's attribute can only
    // confirm or end that. After SetDesignMode(false) the form is not asked.
    if (designMode_) {
        LPARAM mode = 0;
        TRFormAttrGet(data_->instance, data_->form, kFormModeAttribute, &mode);
        designMode_ = mode == 2 ? 1 : 0;
    }
    // Kept for CloseObject, where the mode found now decides whether a changed object is saved.
    creationMode_ = uint16_t(TRGetMode());
}

// Returns 2 on success and 0 on failure. What source points to depends on kind: a CLSID for a new
// object, an ANSI path for the two file kinds, an IDataObject for the two data kinds.
int Tenant::CreateObject(CreationKind kind, const void* source, const FORMATETC* format, HGLOBAL iconPicture) {
    if (!source || objectStarted_) return 0;
    // Set before any OLE call, so a nested call made from a callback returns 0 instead of starting
    // a second object.
    objectStarted_ = 1;
    if (!OpenObjectStorage() || !CreateSites()) return 0;
    Initialise();
    IStorage* storage = data_->objectStorage;
    auto* site = static_cast<IOleClientSite*>(clientSite_);
    IUnknown* object = nullptr;
    HRESULT result = E_FAIL;
    wchar_t path[256] = {};
    // At most 255 characters are written into the zeroed 256, so the last element remains as the
    // terminator.
    if (kind == kFromFile || kind == kLinkToFile) MultiByteToWideChar(CP_ACP, 0, static_cast<const char*>(source), -1, path, 255);
    auto* data = static_cast<IDataObject*>(const_cast<void*>(source));
    void** out = reinterpret_cast<void**>(&object);
    switch (kind) {
    case kNewOfClass: result = CreateObjectByClass(*static_cast<const CLSID*>(source), format, &object); break;
    case kFromFile: result = OleCreateFromFile(CLSID_NULL, path, IID_IUnknown, OLERENDER_DRAW, nullptr, site, storage, out); break;
    case kFromData: result = OleCreateFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, site, storage, out); break;
    case kLinkToFile: result = OleCreateLinkToFile(path, IID_IUnknown, OLERENDER_DRAW, nullptr, site, storage, out); break;
    case kLinkFromData: result = OleCreateLinkFromData(data, IID_IUnknown, OLERENDER_DRAW, nullptr, site, storage, out); break;
    }
    // object_ is not set yet, so the local reference is released here. ReleaseObject then still
    // runs CloseObject, because objectStarted_ is 1, and that clears the flag for another attempt.
    if (FAILED(result) || !object) {
        if (object) object->Release();
        ReleaseObject();
        return 0;
    }
    InitialiseObject(object, format, iconPicture);
    return 2;
}

int Tenant::LoadObject(const FORMATETC* format, const RECT* rectangle) {
    if (!format || !rectangle || objectStarted_) return 0;
    objectStarted_ = 1;
    if (!OpenObjectStorage() || !CreateSites()) return 0;
    Initialise();
    IUnknown* object = nullptr;
    if (FAILED(LoadObjectByClass(&object)) || !object) {
        if (object) object->Release();
        ReleaseObject();
        return 0;
    }
    InitialiseObject(object, format, nullptr);
    SetRect(*rectangle, false);
    // Activation comes last because it relies on window_ from Initialise and miscStatus_ from
    // InitialiseObject.
    if (data_->storageAnnounced) ActivateWhenVisible();
    return 1;
}

int Tenant::InitialiseObject(IUnknown* object, const FORMATETC* format, HGLOBAL iconPicture) {
    if (!object || !format) return 0;
    // Takes over the caller's reference without AddRef; CloseObject releases it.
    object_ = object;
    // The target device is dropped on purpose of lifetime: the copy keeps no pointer into the
    // caller's memory.
    format_ = {format->cfFormat, nullptr, format->dwAspect, format->lindex, format->tymed};
    clientState_ = 0;
    // Embedded is the starting guess. The two static classes make it a static picture, and a link
    // object makes it linked, or a static picture when it no longer has a source moniker.
    kind_ = kEmbedded;
    IPersist* persist = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IPersist, reinterpret_cast<void**>(&persist)))) {
        CLSID clsid = {};
        if (SUCCEEDED(persist->GetClassID(&clsid)) && (clsid == CLSID_StaticMetafile || clsid == CLSID_StaticDib))
            kind_ = kStaticPicture;
        persist->Release();
    }
    IOleLink* link = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link)))) {
        IMoniker* moniker = nullptr;
        if (FAILED(link->GetSourceMoniker(&moniker)) || !moniker) {
            kind_ = kStaticPicture;
        } else {
            kind_ = kLinked;
            moniker->Release();
            // Connects to the link source only if it is already running; it does not start it.
            link->BindIfRunning();
        }
        link->Release();
    }
    // An oleObject_ that is already set is kept, since querying again would overwrite a counted
    // pointer.
    if (!oleObject_ && FAILED(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&oleObject_)))) return 0;
    // ADVF_PRIMEFIRST asks for a first notification right away, without waiting for a change.
    if (!viewObject_ && SUCCEEDED(object->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&viewObject_))))
        viewObject_->SetAdvise(format_.dwAspect, ADVF_PRIMEFIRST, adviseSink_);
    oleObject_->GetUserType(USERCLASSTYPE_SHORT, &shortTypeName_);
    LPARAM host = 0;
    TRFormAttrGet(data_->instance, data_->form, kHostInPlaceObject, &host);
    if (auto* hostObject = reinterpret_cast<IUnknown*>(host)) {
        // Set as soon as the host supplies an object, even if it offers neither interface, since
        // releasing a null pointer does nothing.
        frameFromHost_ = 1;
        hostObject->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(&hostContainer_));
        hostObject->QueryInterface(IID_IOleItemContainer, reinterpret_cast<void**>(&hostItemContainer_));
    }
    // The status bits belong to the aspect in format_ and must be read before the test below and
    // before ActivateWhenVisible.
    oleObject_->GetMiscStatus(format_.dwAspect, &miscStatus_);
    if (miscStatus_ & OLEMISC_ALWAYSRUN) OleRun(object);
    oleObject_->Advise(adviseSink_, &adviseConnection_);
    OleSetContainedObject(object, TRUE);
    SetHostNames();
    // The switch works on a local aspect, and format_ takes it over only on success.
    if ((format_.dwAspect & DVASPECT_ICON) && iconPicture) {
        DWORD aspect = DVASPECT_CONTENT;
        BOOL mustUpdate = FALSE;
        if (SUCCEEDED(OleStdSwitchDisplayAspect(oleObject_, &aspect, DVASPECT_ICON, iconPicture, TRUE, FALSE, nullptr,
                                                &mustUpdate)))
            format_.dwAspect = aspect;
    }
    return isControl_ ? InitialiseControl() : 1;
}

int Tenant::InitialiseControl() {
    if (!object_) return 0;
    if (SUCCEEDED(object_->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&oleControl_))) && controlSite_)
        controlSite_->OnControlInfoChanged();
    object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&controlDispatch_));
    // The interface id must be known before the connection is made, and it stays in
    // eventInterface_ because CloseObject needs the same id to disconnect.
    GetEventInterfaceId(object_, &eventInterface_);
    // The sink outlives CloseObject, which only disconnects it, so a later object reuses it.
    if (!eventSink_) eventSink_ = new EventSink(this);
    AdviseConnection(object_, eventInterface_, eventSink_, &eventCookie_);
    // The member must be set before connecting: a connection point queries the sink for its
    // interface, and Tenant::QueryInterface answers that one only from this member.
    if (!propertyNotifySink_) propertyNotifySink_ = new TenantPropertyNotifySink(this);
    AdviseConnection(object_, IID_IPropertyNotifySink, propertyNotifySink_, &propertyNotifyCookie_);
    return 1;
}

void Tenant::ActivateWhenVisible() {
    if (designMode_) return;
    LPARAM visible = 0;
    TRGetControlProperty(control_, kVisibleProperty, &visible);
    // Only the low 16 bits of the property count, so a value of 0x10000 reads as hidden.
    if (!(miscStatus_ & OLEMISC_ACTIVATEWHENVISIBLE) || !int16_t(visible)) return;
    // A control meant to be invisible at run time gets its window hidden instead of being
    // activated.
    if (miscStatus_ & OLEMISC_INVISIBLEATRUNTIME) ShowWindow(window_, SW_HIDE);
    else DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr);
}

// The caller owns the added reference; without an object the result is null and nothing is
// counted.
IUnknown* Tenant::GetObjectUnknown() {
    if (object_) object_->AddRef();
    return object_;
}

void Tenant::GetObjectFormat(FORMATETC* out, bool forcePicture) const {
    *out = format_;
    // Format 0 means none was chosen, so a metafile picture stands in; aspect and index remain
    // those of the object.
    if (forcePicture || out->cfFormat == 0) {
        out->cfFormat = CF_METAFILEPICT;
        out->tymed = TYMED_MFPICT;
    }
}

// Disconnects the sinks from the object, so that it holds no reference on the tenant.
void Tenant::CloseObject() {
    objectStarted_ = 0;
    Deactivate(true);
    ReleaseAndClear(inPlaceObject_);
    // Disconnecting needs object_, the interface id and the cookie together, so it comes before
    // object_ is released; a zero cookie means there is no connection.
    if (object_ && eventSink_ && eventCookie_) UnadviseConnection(object_, eventInterface_, eventCookie_);
    if (object_ && propertyNotifySink_ && propertyNotifyCookie_)
        UnadviseConnection(object_, IID_IPropertyNotifySink, propertyNotifyCookie_);
    eventCookie_ = propertyNotifyCookie_ = 0;
    ReleaseAndClear(controlDispatch_);
    ReleaseAndClear(oleControl_);
    if (viewObject_) {
        // A null sink withdraws the view notifications, which must happen while the view pointer
        // is still held.
        viewObject_->SetAdvise(format_.dwAspect, 0, nullptr);
        ReleaseAndClear(viewObject_);
    }
    if (oleObject_) {
        // Mode 1 saves a changed object, and any other mode discards its changes. oleObject_ is
        // kept afterwards for ReleaseObject.
        oleObject_->Close(creationMode_ == 1 ? OLECLOSE_SAVEIFDIRTY : OLECLOSE_NOSAVE);
        if (adviseConnection_) oleObject_->Unadvise(adviseConnection_);
        adviseConnection_ = 0;
    }
    CoTaskMemFree(shortTypeName_);
    shortTypeName_ = nullptr;
    ReleaseAndClear(object_);
}

void Tenant::ReleaseObject() {
    // objectStarted_ is tested as well, because after a failed creation there is a run to end but
    // no object_.
    if (objectStarted_ || object_) CloseObject();
    if (oleObject_) {
        oleObject_->Close(OLECLOSE_NOSAVE);
        // Makes the object drop its references on the client site, which count on the tenant. The
        // caller must hold a reference of its own, or the tenant could be deleted in the middle of
        // this method.
        oleObject_->SetClientSite(nullptr);
        ReleaseAndClear(oleObject_);
    }
    CoTaskMemFree(shortTypeName_);
    shortTypeName_ = nullptr;
    kind_ = kNoObject;
}

HRESULT Tenant::GetUserClassId(CLSID* out) const {
    if (!oleObject_) return E_FAIL;
    return oleObject_->GetUserClassID(out);
}

// Tries in rising order of effect: the object as it is, then running, then opened by a verb. The
// last two steps are taken only when autoActivate is 2. The caller releases the result.
IDispatch* Tenant::ObjectDispatch() {
    if (!oleObject_) return nullptr;
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(oleObject_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return dispatch;
    if (data_->autoActivate != 2) return nullptr;
    OleRun(oleObject_);
    if (SUCCEEDED(oleObject_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return dispatch;
    DoVerb(OLEIVERB_OPEN, nullptr);
    if (SUCCEEDED(oleObject_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return dispatch;
    return nullptr;
}

// The form's mode switch: an OLE control hears that user mode, grab handles and hatching
// changed; an object open in its own window is hidden when the form starts running, and
// an object active in place is deactivated when the form goes back to design.
void Tenant::SetDesignMode(bool design) {
    if ((designMode_ != 0) == design) return;
    // Stored before the notifications, so code that reads the mode while handling them sees the
    // new one.
    designMode_ = design ? 1 : 0;
    AmbientPropertyChanged(DISPID_AMBIENT_USERMODE);
    AmbientPropertyChanged(DISPID_AMBIENT_SHOWGRABHANDLES);
    AmbientPropertyChanged(DISPID_AMBIENT_SHOWHATCHING);
    if (!design) {
        if (clientState_ & 2) DoVerb(OLEIVERB_HIDE, nullptr);
        return;
    }
    Deactivate(true);
    Invalidate(true);
}

void Tenant::TakeOverFrom(const Tenant& other) {
    // The reference is added before the old moniker is released, so a moniker shared by both
    // tenants survives the exchange.
    if (other.containerMoniker_) other.containerMoniker_->AddRef();
    ReleaseAndClear(containerMoniker_);
    containerMoniker_ = other.containerMoniker_;
    borderStyle_ = other.borderStyle_;
    disconnectAtRun_ = other.disconnectAtRun_;
}

void Tenant::SetEventSinkTenant(Tenant* tenant) {
    if (eventSink_) eventSink_->setTenant(tenant);
}

SIZE Tenant::PixelSizeToHimetric(SIZE pixels) const {
    // An inch is 2540 HIMETRIC units, and MulDiv rounds to the nearest: at 96 pixels per inch, 100
    // pixels become 2646, and HimetricSizeToPixels turns 2646 back into 100.
    return {MulDiv(2540, pixels.cx, pixelsPerInchX_), MulDiv(2540, pixels.cy, pixelsPerInchY_)};
}

SIZE Tenant::HimetricSizeToPixels(SIZE himetric) const {
    return {MulDiv(pixelsPerInchX_, himetric.cx, 2540), MulDiv(pixelsPerInchY_, himetric.cy, 2540)};
}
