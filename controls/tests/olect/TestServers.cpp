// The test servers' objects and their registration.
#include "TestServers.h"
#include <ocidl.h>
#include "TypeLibrary.h"

namespace {

// One state serves all test objects and the tests themselves. Objects read from it how to answer
// and write into it what the container did. A control's caption, count, style and font live here
// and not in the object, so two live controls share them, and loading one changes what the other
// reports.
ServerState g_state;
// Index 0 belongs to the document's class, 1 to the control's. Zero means not registered, which
// RevokeTestServers relies on.
DWORD g_cookies[2] = {};

class TestObject;

// The control's one connection point, for its event interface.
class EventPoint : public IConnectionPoint {
public:
    // The point is a member of its owner, so it keeps a plain pointer. A counted one would be a
    // cycle that keeps the object alive for good.
    explicit EventPoint(IConnectionPointContainer* owner) : owner_(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return (*out = nullptr), E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    // The count is the owner's: a client that holds just the point keeps the whole object, and
    // with it this member, alive.
    STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }
    STDMETHODIMP GetConnectionInterface(IID* out) override { return (*out = kEventInterface), S_OK; }
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override {
        *out = owner_;
        owner_->AddRef();
        return S_OK;
    }
    // The QueryInterface both tests that the sink speaks the event interface and takes the
    // reference kept in sink_. The shared list gets the same pointer uncounted. A second Advise
    // without an Unadvise is refused, which is why the cookie can be the constant 1.
    STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override {
        if (sink_) return CONNECT_E_ADVISELIMIT;
        if (FAILED(sink->QueryInterface(kEventInterface, reinterpret_cast<void**>(&sink_)))) return CONNECT_E_CANNOTCONNECT;
        g_state.eventSinks.push_back(sink_);
        *cookie = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD cookie) override {
        if (cookie != 1 || !sink_) return CONNECT_E_NOCONNECTION;
        auto& sinks = g_state.eventSinks;
        // One entry goes for each Unadvise, so a sink connected to two controls keeps its other
        // entry. The loop must end after the erase, which invalidates the iterator. The entry
        // leaves the list before the reference is released, because the list would otherwise hold
        // a pointer that may have died.
        for (auto it = sinks.begin(); it != sinks.end(); ++it)
            if (*it == sink_) {
                sinks.erase(it);
                break;
            }
        sink_->Release();
        sink_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

private:
    IConnectionPointContainer* owner_;
    IDispatch* sink_ = nullptr;  // one connection per object
};

// One class plays both servers, and control_ decides which. The control is driven through
// IDispatch, its connection point and its class information. The document has the cache, the data
// object and the in-place interfaces. QueryInterface keeps the two apart, although the methods
// exist in both.
class TestObject : public IOleObject, public IPersistStorage, public IViewObject2, public IOleCache, public IDispatch,
                   public IConnectionPointContainer, public IProvideClassInfo, public IOleControl, public IDataObject,
                   public IOleInPlaceObject, public IOleInPlaceActiveObject {
public:
    // The count starts at 0, so the creator has to AddRef before anything can Release. point_
    // merely stores `this` here and calls nothing on the unfinished object.
    explicit TestObject(bool control) : control_(control), point_(this) { ++g_state.liveObjects; }
    // In-place state goes first, since taking down the menu still calls the frame through frame_.
    // liveObjects falls last, so a test that reads 0 knows the references above were given back.
    virtual ~TestObject() {
        ReleaseInPlaceSite();
        if (site_) site_->Release();
        if (advise_) advise_->Release();
        if (viewAdvise_) viewAdvise_->Release();
        --g_state.liveObjects;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // IUnknown is answered with the IOleObject base each time, because COM compares IUnknown
        // pointers to tell whether two interfaces belong to one object. The casts matter too: each
        // base has its own table of methods, so a bare `this` would hand out the wrong one.
        if (iid == IID_IUnknown || iid == IID_IOleObject) *out = static_cast<IOleObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist) *out = static_cast<IPersistStorage*>(this);
        else if (iid == IID_IViewObject2 || iid == IID_IViewObject) *out = static_cast<IViewObject2*>(this);
        else if (iid == IID_IOleCache && !control_) *out = static_cast<IOleCache*>(this);
        else if (iid == IID_IDataObject && !control_) *out = static_cast<IDataObject*>(this);
        else if (iid == IID_IDispatch && control_) *out = static_cast<IDispatch*>(this);
        else if (iid == IID_IConnectionPointContainer && control_) *out = static_cast<IConnectionPointContainer*>(this);
        else if (iid == IID_IProvideClassInfo && control_) *out = static_cast<IProvideClassInfo*>(this);
        else if (iid == IID_IOleControl && control_) *out = static_cast<IOleControl*>(this);
        else if (iid == IID_IOleInPlaceObject && !control_) *out = static_cast<IOleInPlaceObject*>(this);
        else if (iid == IID_IOleInPlaceActiveObject && !control_) *out = static_cast<IOleInPlaceActiveObject*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++count_); }
    STDMETHODIMP_(ULONG) Release() override {
        // The new count is copied first, as count_ is gone once the object has deleted itself.
        LONG count = --count_;
        if (count == 0) delete this;
        return ULONG(count);
    }

    // IOleObject.
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        // The new site is counted before the old one is released. Setting the same site again
        // could otherwise drop its last reference before it is stored. g_state.site is an
        // uncounted copy for the tests and names the site of whichever object was called last.
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        g_state.site = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** out) override {
        *out = site_;
        if (site_) site_->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR object) override {
        g_state.hostObjectName = object ? object : L"";
        return S_OK;
    }
    // A document leaves in-place activity first and then reports its open window as closed, but
    // just when one was open, so the container's OnShowWindow calls stay paired. The save option
    // is ignored: nothing is saved from here.
    STDMETHODIMP Close(DWORD) override {
        if (control_) return S_OK;
        InPlaceDeactivate();
        if (g_state.windowOpen && site_) site_->OnShowWindow(FALSE);
        g_state.windowOpen = false;
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override {
        // Noted before the early return below, so a verb run on a control is seen by the tests
        // even though the control does nothing else with it.
        g_state.lastVerb = verb;
        if (control_ || !site_) return S_OK;
        // The primary verb activates with the user interface, as UIACTIVATE does. INPLACEACTIVATE
        // stops one stage earlier, with no menu and no object window.
        if (verb == OLEIVERB_PRIMARY || verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_INPLACEACTIVATE)
            return ActivateInPlace(verb != OLEIVERB_INPLACEACTIVATE);
        // windowOpen makes the notices follow changes, not calls: OPEN, OPEN, HIDE gives the site
        // one TRUE and one FALSE. Verbs not named here succeed without effect.
        if (verb == OLEIVERB_OPEN && !g_state.windowOpen) {
            g_state.windowOpen = true;
            site_->OnShowWindow(TRUE);
        } else if (verb == OLEIVERB_HIDE && g_state.windowOpen) {
            g_state.windowOpen = false;
            site_->OnShowWindow(FALSE);
        }
        return S_OK;
    }
    // The document's verbs are those of its registry entry, as the platform enumerates them.
    STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override {
        return control_ ? OLEOBJ_E_NOVERBS : OleRegEnumVerbs(kDocumentClass, out);
    }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* out) override { return (*out = Class()), S_OK; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR* out) override {
        // The text is allocated with the COM task allocator because the caller frees it. The extra
        // character is the terminating null: "Test Control" has 12 characters and needs 13.
        const wchar_t* name = control_ ? L"Test Control" : L"Test Document";
        *out = static_cast<LPOLESTR>(CoTaskMemAlloc((lstrlenW(name) + 1) * sizeof(wchar_t)));
        lstrcpyW(*out, name);
        return S_OK;
    }
    // A test can preset a failure in extentAnswer. A refused size is neither recorded nor kept, so
    // both GetExtent methods go on giving the earlier one.
    STDMETHODIMP SetExtent(DWORD, SIZEL* size) override {
        if (FAILED(g_state.extentAnswer)) return g_state.extentAnswer;
        g_state.extentsTaken.push_back(*size);
        return (extent_ = *size), S_OK;
    }
    STDMETHODIMP GetExtent(DWORD, SIZEL* size) override { return (*size = extent_), S_OK; }
    // There is one slot, so a second sink replaces the first, and Unadvise clears the slot
    // whatever number it is given. Counting the new sink before releasing the old keeps a repeated
    // Advise of the same sink valid.
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override {
        if (sink) sink->AddRef();
        if (advise_) advise_->Release();
        advise_ = sink;
        *connection = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override {
        if (advise_) advise_->Release();
        advise_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // The control's flag asks the container to hand over the client site before it initialises or
    // loads the object.
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
        *status = control_ ? OLEMISC_SETCLIENTSITEFIRST : 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleInPlaceObject of the document: it has no window of its own; it follows what
    // the site allows and tells.
    STDMETHODIMP GetWindow(HWND* out) override {
        *out = g_state.objectWindow;
        // There is a window just between EnterFrame and LeaveFrame, so an object active in place
        // without its user interface answers E_FAIL.
        return *out ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    // The steps undo ActivateInPlace from the inside out. The flag falls before the site is told,
    // so a call that comes back from the site ends at the first line. The site is released last
    // because the notice still needs it. The flags are shared, so they describe one active
    // document at a time.
    STDMETHODIMP InPlaceDeactivate() override {
        if (!g_state.inPlaceActive) return S_OK;
        UIDeactivate();
        g_state.inPlaceActive = false;
        if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
        ReleaseInPlaceSite();
        return S_OK;
    }
    // The frame forgets the active object and the site is told before LeaveFrame destroys the menu
    // and window. frame_ itself stays held, so a later verb can activate the user interface again
    // without leaving in-place activity.
    STDMETHODIMP UIDeactivate() override {
        if (!g_state.uiActive) return S_OK;
        g_state.uiActive = false;
        if (frame_) frame_->SetActiveObject(nullptr, nullptr);
        if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
        LeaveFrame();
        return S_OK;
    }

    // IOleInPlaceActiveObject of the document.
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override {
        ++g_state.resizeBorderCalls;
        return S_OK;
    }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // The place is recorded but the object's window is not moved. The next EnterFrame creates its
    // window from this rectangle.
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override { return (g_state.placedAt = *position), S_OK; }
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IPersistStorage: the colour (document) or the properties (control) in one stream.
    STDMETHODIMP GetClassID(CLSID* out) override {
        *out = !control_ && g_state.breakNextSave == ServerState::kUnknownClass ? kUnknownClass : Class();
        return S_OK;
    }
    // S_OK means changed, so the container is told on each question that there is something to
    // save.
    STDMETHODIMP IsDirty() override { return S_OK; }
    // A control keeps the colour that was set when it was made, so later changes of controlColour
    // leave it alone. A document draws and saves the shared documentColour instead.
    STDMETHODIMP InitNew(IStorage*) override {
        colour_ = control_ ? g_state.controlColour : g_state.documentColour;
        return S_OK;
    }
    // The stream holds the colour, and for a control also the count, the caption's length in
    // characters, the caption and the style, in Save's order. With the caption "Saved caption"
    // that is 4 + 4 + 4 + 26 + 4 = 42 bytes. Both methods must change together.
    STDMETHODIMP Load(IStorage* storage) override {
        IStream* stream = nullptr;
        HRESULT result = storage->OpenStream(L"TestData", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (FAILED(result)) return result;
        ULONG read = 0;
        LONG count = 0;
        result = stream->Read(&colour_, sizeof colour_, &read);
        if (SUCCEEDED(result) && control_) {
            ULONG length = 0;
            stream->Read(&count, sizeof count, &read);
            stream->Read(&length, sizeof length, &read);
            // The length comes from the file, so it is checked before memory is taken for it: 999
            // characters are read, while 1000 gives an empty caption.
            std::wstring caption(length < 1000 ? length : 0, L'\0');
            if (!caption.empty()) stream->Read(caption.data(), ULONG(caption.size() * sizeof(wchar_t)), &read);
            g_state.count = count;
            g_state.caption = caption;
            LONG style = 0;
            // A stream that ends after the caption leaves the style as it was. Read can succeed
            // with fewer bytes than asked, hence the check of `read`.
            if (SUCCEEDED(stream->Read(&style, sizeof style, &read)) && read == sizeof style) g_state.style = style;
        }
        stream->Release();
        // Draw and Save take a document's colour from the shared state, so the loaded colour has
        // to be put there to show. A test can therefore blacken documentColour, load, and see the
        // saved colour return.
        if (!control_) g_state.documentColour = colour_;
        return result;
    }
    STDMETHODIMP Save(IStorage* storage, BOOL) override {
        // The planned fault concerns documents, but a control's save clears it too, so a test
        // should set it right before the document is saved. kNoStream reports success and writes
        // nothing, and a later Load then fails at OpenStream.
        int broken = control_ ? 0 : g_state.breakNextSave;
        g_state.breakNextSave = 0;
        if (broken == ServerState::kNoStream) return S_OK;
        IStream* stream = nullptr;
        // STGM_CREATE replaces the stream of an earlier save, so the same storage can be saved
        // into repeatedly.
        HRESULT result = storage->CreateStream(L"TestData", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
        if (FAILED(result)) return result;
        ULONG written = 0;
        COLORREF colour = control_ ? colour_ : g_state.documentColour;
        stream->Write(&colour, sizeof colour, &written);
        if (control_) {
            ULONG length = ULONG(g_state.caption.size());
            stream->Write(&g_state.count, sizeof g_state.count, &written);
            stream->Write(&length, sizeof length, &written);
            stream->Write(g_state.caption.data(), ULONG(length * sizeof(wchar_t)), &written);
            stream->Write(&g_state.style, sizeof g_state.style, &written);
        }
        stream->Release();
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage*) override { return S_OK; }
    STDMETHODIMP HandsOffStorage() override { return S_OK; }

    // IViewObject2: the object is one colour.
    STDMETHODIMP Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        if (!bounds) return E_INVALIDARG;
        // The aspect is noted before a preset failure is returned, so tests also see attempts that
        // were refused. contentDrawAnswer affects the content aspect alone; an icon, for example,
        // is still drawn.
        g_state.drawnAspects.push_back(aspect);
        if (aspect == DVASPECT_CONTENT && FAILED(g_state.contentDrawAnswer)) return g_state.contentDrawAnswer;
        RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        // The document's colour is read at drawing time, so a change of documentColour shows at
        // the next Draw without a call to the object.
        HBRUSH brush = CreateSolidBrush(control_ ? colour_ : g_state.documentColour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    // This slot is separate from the one Advise fills: a container may register one sink for the
    // object's life and another for its view.
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink* sink) override {
        if (sink) sink->AddRef();
        if (viewAdvise_) viewAdvise_->Release();
        viewAdvise_ = sink;
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL size) override { return (*size = extent_), S_OK; }

    // IOleCache: what creation asks of a document; nothing is kept.
    STDMETHODIMP Cache(FORMATETC*, DWORD, DWORD* connection) override { return (*connection = 1), S_OK; }
    STDMETHODIMP Uncache(DWORD) override { return S_OK; }
    STDMETHODIMP EnumCache(IEnumSTATDATA** out) override { return (*out = nullptr), S_FALSE; }
    STDMETHODIMP InitCache(IDataObject*) override { return S_OK; }
    // IOleCache and IDataObject declare SetData with the same signature, so this one override
    // serves both. Only a metafile given for the icon aspect leaves a trace, its bits, for the
    // tests to compare. Other data is accepted and dropped.
    STDMETHODIMP SetData(FORMATETC* format, STGMEDIUM* medium, BOOL) override {
        if (format && medium && format->cfFormat == CF_METAFILEPICT && format->dwAspect == DVASPECT_ICON)
            Servers().iconBits = MetafileBits(medium->hMetaFilePict);
        return S_OK;
    }

    // IDataObject of the document: it offers no data of its own (SetData is IOleCache's).
    STDMETHODIMP GetData(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return DV_E_FORMATETC; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override { return (out->ptd = nullptr), E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // IDispatch of the control.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return (*count = 1), S_OK; }
    // The library is picked by g_state.types at each call, so a test must choose the kind before
    // the container reads the control's types, as the property window tests do before they insert
    // it.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
        *out = TestControlTypes(g_state.types).dispatch;
        (*out)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return TestControlTypes(g_state.types).dispatch->GetIDsOfNames(names, count, ids);
    }
    // A put is checked and converted first, and the switch then stores a value of the right type.
    // A Count given as the string "42" arrives there as the number 42, while "x" ends in
    // DISP_E_TYPEMISMATCH with the state untouched.
    STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result, EXCEPINFO*,
                        UINT*) override {
        bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
        VARIANT value;
        VariantInit(&value);
        if (put) {
            if (!parameters || parameters->cArgs != 1) return DISP_E_BADPARAMCOUNT;
            // Locked refuses each put, and Style does so when a test asks for it. This is how a
            // control turns down a value that the container's own checks let through.
            if (member == kLockedId || (member == kStyleId && g_state.styleRefused)) return DISP_E_EXCEPTION;
            // A font is an object and cannot be converted to the plain types below, so it leaves
            // here. The kFontId case in the switch is thus reached by reads alone.
            if (member == kFontId) return PutFont(parameters->rgvarg[0]);
            VARTYPE wanted = member == kCaptionId ? VT_BSTR : member == kEnabledId ? VT_BOOL : VT_I4;
            if (FAILED(VariantChangeType(&value, &parameters->rgvarg[0], 0, wanted))) return DISP_E_TYPEMISMATCH;
        }
        switch (member) {
        case kCaptionId:
            // In these cases the comma keeps both assignments under the `if`, so a caller that
            // passes no result is not written to. The string is a fresh copy that the caller
            // frees.
            if (put) g_state.caption = V_BSTR(&value);
            else if (result) V_VT(result) = VT_BSTR, V_BSTR(result) = SysAllocString(g_state.caption.c_str());
            break;
        case kCountId:
            if (put) g_state.count = V_I4(&value);
            else if (result) V_VT(result) = VT_I4, V_I4(result) = g_state.count;
            break;
        case kEnabledId:
            if (put) g_state.enabled = V_BOOL(&value);
            else if (result) V_VT(result) = VT_BOOL, V_BOOL(result) = g_state.enabled;
            break;
        case kStyleId:
            if (put) g_state.style = V_I4(&value);
            else if (result) V_VT(result) = VT_I4, V_I4(result) = g_state.style;
            break;
        case kSecretId: case kLockedId:
            if (result) V_VT(result) = VT_I4, V_I4(result) = 7;
            break;
        case kWhenId:
            if (result) V_VT(result) = VT_DATE, V_DATE(result) = 40000.0;
            break;
        case kFontId:
            if (result) return GetFont(result);
            break;
        case kPictureId:   // listed only by the library of standard types; it holds no picture
            if (put || g_state.types != ControlTypeKind::StandardTypes) return DISP_E_MEMBERNOTFOUND;
            if (result) V_VT(result) = VT_DISPATCH, V_DISPATCH(result) = nullptr;
            break;
        case DISPID_ABOUTBOX:
            // The about box is a method, so a plain property read of it is refused. Flags that
            // combine method and read pass.
            if (put || !(flags & DISPATCH_METHOD)) return VariantClear(&value), DISP_E_MEMBERNOTFOUND;
            ++g_state.aboutBoxes;
            // The hook runs just before the box appears, when the container should already have
            // disabled its windows. The box has no owner and disables none itself, so what the
            // hook sees is the container's doing. MessageBoxW then blocks until someone answers.
            if (g_state.duringAboutBox) g_state.duringAboutBox();
            MessageBoxW(nullptr, kAboutText, L"About", MB_OK);
            break;
        default: VariantClear(&value); return DISP_E_MEMBERNOTFOUND;
        }
        VariantClear(&value);
        return S_OK;
    }

    // IConnectionPointContainer.
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        *out = nullptr;
        if (iid != kEventInterface) return CONNECT_E_NOCONNECTION;
        *out = &point_;
        // This counts the whole object, as the point has no count of its own.
        point_.AddRef();
        return S_OK;
    }

    // IProvideClassInfo.
    STDMETHODIMP GetClassInfo(ITypeInfo** out) override {
        *out = TestControlTypes(g_state.types).coclass;
        (*out)->AddRef();
        return S_OK;
    }

    // IOleControl.
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override {
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    STDMETHODIMP OnMnemonic(MSG*) override { return E_NOTIMPL; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID member) override {
        g_state.ambientChanges.push_back(member);
        return S_OK;
    }
    STDMETHODIMP FreezeEvents(BOOL) override { return S_OK; }

private:
    const CLSID& Class() const { return control_ ? kControlClass : kDocumentClass; }

    // The Font property: a new font object of the kept description on each read; a font
    // object put is read into that description.
    static HRESULT GetFont(VARIANT* result) {
        // The description borrows the name from the shared state for the length of the call. The
        // size is a currency value, points times 10000, so 12 points is 120000. The weight is
        // fixed, since PutFont keeps the name, size and underline and nothing else.
        FONTDESC description = {};
        description.cbSizeofstruct = sizeof(FONTDESC);
        description.lpstrName = const_cast<LPOLESTR>(g_state.fontName.c_str());
        description.cySize.int64 = g_state.fontSize;
        description.sWeight = FW_NORMAL;
        description.fUnderline = g_state.fontUnderline;
        IDispatch* font = nullptr;
        HRESULT made = OleCreateFontIndirect(&description, IID_IFontDisp, reinterpret_cast<void**>(&font));
        if (FAILED(made)) return made;
        // The reference made by the creation passes to the result, and the caller ends it by
        // clearing the variant.
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = font;
        return S_OK;
    }
    static HRESULT PutFont(const VARIANT& value) {
        IFont* font = nullptr;
        // Anything but a font object is turned away before the kept description changes.
        if (V_VT(&value) != VT_DISPATCH || !V_DISPATCH(&value) ||
            FAILED(V_DISPATCH(&value)->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font))))
            return DISP_E_TYPEMISMATCH;
        BSTR name = nullptr;
        CY size = {};
        BOOL underline = FALSE;
        // Each value is kept on its own, so a getter that fails leaves the earlier one in place.
        // The name may be null, which SysFreeString accepts.
        if (SUCCEEDED(font->get_Name(&name))) g_state.fontName = name ? name : L"";
        if (SUCCEEDED(font->get_Size(&size))) g_state.fontSize = size.int64;
        if (SUCCEEDED(font->get_Underline(&underline))) g_state.fontUnderline = underline != 0;
        SysFreeString(name);
        font->Release();
        return S_OK;
    }

    // Activation has two stages, each guarded by its flag. INPLACEACTIVATE followed by the primary
    // verb runs the first stage once and then just the second. DoVerb has already made sure that
    // site_ is set.
    HRESULT ActivateInPlace(bool uiActivate) {
        if (!g_state.inPlaceActive) {
            if (FAILED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_)))) return E_FAIL;
            // A site says no with S_FALSE, which FAILED would let through, so the answer is
            // compared with S_OK. The code returned for it is a success code too: the verb was
            // understood but cannot run now.
            if (inPlaceSite_->CanInPlaceActivate() != S_OK) {
                ReleaseInPlaceSite();
                return OLEOBJ_S_CANNOT_DOVERB_NOW;
            }
            inPlaceSite_->OnInPlaceActivate();
            g_state.inPlaceActive = true;
            IOleInPlaceFrame* frame = nullptr;
            IOleInPlaceUIWindow* document = nullptr;
            RECT clip = {};
            OLEINPLACEFRAMEINFO info = {sizeof info};
            inPlaceSite_->GetWindowContext(&frame, &document, &g_state.placedAt, &clip, &info);
            g_state.hadFrame = frame != nullptr;
            // The frame's reference is either kept in frame_ or released here. With frameProtocol
            // off frame_ stays null, so the object still becomes active for the user but adds no
            // menu, window or status text.
            if (frame && g_state.frameProtocol) frame_ = frame;
            else if (frame) frame->Release();
            if (document) document->Release();
        }
        if (uiActivate && !g_state.uiActive) {
            g_state.uiActive = true;
            inPlaceSite_->OnUIActivate();
            if (frame_) EnterFrame();
        }
        return S_OK;
    }

    // The frame side of UI activation, as an in-place server does it.
    void EnterFrame() {
        HWND parent = nullptr;
        inPlaceSite_->GetWindow(&parent);
        // The rectangle is in the parent window's coordinates, and CreateWindowExA wants a size:
        // 100, 10, 160, 50 becomes a window of 60 by 40 at 100, 10.
        const RECT& r = g_state.placedAt;
        g_state.objectWindow = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                               r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        frame_->GetWindow(&g_state.frameWindow);
        frame_->SetActiveObject(this, L"Test Document");
        sharedMenu_ = CreateMenu();
        // The container adds its menus and fills in its group widths first. The object then
        // appends its own popup and sets entry 1, the Edit group, to one menu. The descriptor is
        // built from these widths and decides which side gets a menu's commands, so it must come
        // after both.
        frame_->InsertMenus(sharedMenu_, &g_state.groupWidths);
        HMENU edit = CreatePopupMenu();
        AppendMenuA(edit, MF_STRING, 1, "&Colour");
        AppendMenuA(sharedMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
        g_state.groupWidths.width[1] = 1;
        g_state.mergedMenu = MenuTexts(sharedMenu_);
        menuDescriptor_ = OleCreateMenuDescriptor(sharedMenu_, &g_state.groupWidths);
        g_state.setMenuResult = frame_->SetMenu(sharedMenu_, menuDescriptor_, g_state.objectWindow);
        // All-zero widths ask the frame for no room for toolbars.
        BORDERWIDTHS none = {};
        frame_->RequestBorderSpace(&none);
        frame_->SetBorderSpace(&none);
        frame_->GetBorder(&g_state.border);
        frame_->SetStatusText(L"Test document ready");
    }
    void LeaveFrame() {
        // Without a frame EnterFrame never ran, so there is nothing to undo. The handles below are
        // set to null as they go, which lets UIDeactivate and ReleaseInPlaceSite both call this.
        if (!frame_) return;
        if (sharedMenu_) {
            // The container takes its popups out before the menu is destroyed, because DestroyMenu
            // also destroys the submenus still attached. What menuAfterRemove records should be
            // the object's own "&Edit" alone.
            frame_->RemoveMenus(sharedMenu_);
            g_state.menuAfterRemove = MenuTexts(sharedMenu_);
            DestroyMenu(sharedMenu_);
            sharedMenu_ = nullptr;
        }
        if (menuDescriptor_) OleDestroyMenuDescriptor(menuDescriptor_);
        menuDescriptor_ = nullptr;
        if (g_state.objectWindow) DestroyWindow(g_state.objectWindow);
        g_state.objectWindow = nullptr;
    }
    // LeaveFrame needs frame_, so it comes before the releases. The pointers are cleared, so the
    // refused activation, the deactivation and the destructor can all end here, in any order.
    void ReleaseInPlaceSite() {
        LeaveFrame();
        if (frame_) frame_->Release();
        frame_ = nullptr;
        if (inPlaceSite_) inPlaceSite_->Release();
        inPlaceSite_ = nullptr;
    }

    LONG count_ = 0;
    bool control_;
    EventPoint point_;
    IOleClientSite* site_ = nullptr;
    IOleInPlaceSite* inPlaceSite_ = nullptr;  // while active in place
    IOleInPlaceFrame* frame_ = nullptr;       // while active in place, with the frame protocol
    HMENU sharedMenu_ = nullptr;
    HOLEMENU menuDescriptor_ = nullptr;
    IAdviseSink* advise_ = nullptr;
    IAdviseSink* viewAdvise_ = nullptr;
    // The size until SetExtent changes it, in the hundredths of a millimetre that OLE extents use:
    // 26.46 by 13.23 mm.
    SIZEL extent_ = {2646, 1323};
    COLORREF colour_ = 0;
};

// The two factories are globals that are never deleted, so AddRef and Release return constants and
// QueryInterface need not count.
class Factory : public IClassFactory {
public:
    explicit Factory(bool control) : control_(control) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) return (*out = nullptr), E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new TestObject(control_);
        // This reference holds the object during the query. On success the count goes 1, 2, 1 and
        // the caller owns what is left. When the interface is refused, Release brings it to 0 and
        // the object deletes itself, with `out` still null.
        object->AddRef();
        HRESULT result = object->QueryInterface(iid, out);
        object->Release();
        return result;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    bool control_;
};

Factory g_documentFactory(false), g_controlFactory(true);

}  // namespace

ServerState& Servers() { return g_state; }

std::string ClassText(const CLSID& clsid) {
    wchar_t wide[64];
    StringFromGUID2(clsid, wide, 64);
    char narrow[64];
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, 64, nullptr, nullptr);
    return narrow;
}

// Under the machine's classes, which the classes root shows.
std::vector<std::string> MenuTexts(HMENU menu) {
    // A null menu gives an empty list. Items are read by position because popups have no command
    // number to ask by. A separator gives an empty text, so the positions in the list match those
    // in the menu.
    std::vector<std::string> texts;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        char text[64] = "";
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        texts.push_back(text);
    }
    return texts;
}

bool SetClassesKey(const std::string& key, const char* value) {
    HKEY handle = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str(), &handle) != ERROR_SUCCESS) return false;
    // A null value creates the key alone, which is enough for markers such as "Insertable", whose
    // presence is what counts. Parent keys that are missing are created on the way.
    if (value) RegSetValueA(handle, nullptr, REG_SZ, value, DWORD(lstrlenA(value)));
    RegCloseKey(handle);
    return true;
}

void DeleteClassesKey(const std::string& key) {
    // RegDeleteKeyA does not remove a key that has subkeys, so the tree below is emptied first. A
    // key that is already gone is no error here.
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, ("Software\\Classes\\" + key).c_str());
}

// A class named by its ProgID, which describes it with `name`.
static bool RegisterServerClass(const CLSID& clsid, const char* progId, const char* name, const char* marker) {
    // The entries link both ways, from class to ProgID and back, so either can be looked up from
    // the other. The marker key tells a dialog whether the class is an insertable document or a
    // control.
    std::string key = "CLSID\\" + ClassText(clsid);
    return SetClassesKey(key, name) && SetClassesKey(key + "\\" + marker, nullptr) &&
           SetClassesKey(key + "\\ProgID", progId) && SetClassesKey(progId, name) &&
           SetClassesKey(std::string(progId) + "\\CLSID", ClassText(clsid).c_str());
}

bool RegisterTestServers() {
    bool ok = RegisterServerClass(kDocumentClass, kDocumentProgId, kDocumentName, "Insertable") &&
              RegisterServerClass(kControlClass, kControlProgId, kControlName, "Control");
    std::string icon = std::string(kDocumentIconFile) + "," + std::to_string(kDocumentIconIndex);
    ok = ok && SetClassesKey("CLSID\\" + ClassText(kDocumentClass) + "\\DefaultIcon", icon.c_str());
    for (const auto& [number, verb] : kDocumentVerbs)
        ok = ok && SetClassesKey("CLSID\\" + ClassText(kDocumentClass) + "\\Verb\\" + number, verb);
    // The class objects are registered for this process, so the objects are created here through
    // the factories, without a server file in the registry. The first step that fails skips the
    // later ones, and a cookie never filled stays 0.
    ok = ok && SUCCEEDED(CoRegisterClassObject(kDocumentClass, &g_documentFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_cookies[0]));
    ok = ok && SUCCEEDED(CoRegisterClassObject(kControlClass, &g_controlFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &g_cookies[1]));
    return ok && TestControlTypes().coclass != nullptr;
}

bool StartTestServers() {
    // OLE must be initialised on this thread before class objects can be registered, and
    // StopTestServers belongs on the same thread.
    OleInitialize(nullptr);
    return RegisterTestServers();
}

void StopTestServers() {
    // The classes are revoked while OLE is still running.
    RevokeTestServers();
    OleUninitialize();
}

void RevokeTestServers() {
    for (DWORD& cookie : g_cookies) {
        if (cookie) CoRevokeClassObject(cookie);
        // Clearing the cookie makes a second call harmless and lets the servers be registered
        // again.
        cookie = 0;
    }
}

// The event goes to the connection made last, not to all of them, so with several running controls
// the newest one's form answers. With no connection the result is E_UNEXPECTED and the text is
// untouched.
HRESULT FireClicked(LONG x, std::wstring* text) {
    if (g_state.eventSinks.empty()) return E_UNEXPECTED;
    BSTR string = SysAllocString(text->c_str());
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    V_VT(&arguments[0]) = VT_BSTR | VT_BYREF;  // the last parameter comes first
    // The handler gets the address of the string and may free it and put another in its place.
    // `string` is therefore read again after the call, and freeing it once releases whichever text
    // it then holds.
    V_BSTRREF(&arguments[0]) = &string;
    V_VT(&arguments[1]) = VT_I4;
    V_I4(&arguments[1]) = x;
    DISPPARAMS parameters = {arguments, nullptr, 2, 0};
    HRESULT result = g_state.eventSinks.back()->Invoke(kClickedId, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, nullptr);
    *text = string ? string : L"";
    SysFreeString(string);
    return result;
}
