// What a control answers as an embedded object (IOleObject) and to keyboard and ambient
// notices (IOleControl): sites, verbs, user types, extents and advise sinks.
#include <new>
#include <vector>
#include "ArrayEnumerator.h"
#include "ControlBase.h"
#include "TextConversion.h"

namespace kvole {
namespace {
// Answers the container's requests to an embedded control. SetClientSite stores the site and looks
// for its optional interfaces, and the other methods test those pointers to choose between the
// container's services and the control's own. DoVerb sends verbs on to activation, hiding,
// property pages or custom handling, while EnumVerbs builds its list from the flags and counts of
// the class's table row. Sizes are kept in pixels in width_ and height_ and converted to HIMETRIC
// at the interface.
constexpr UINT VerbNameProperties = 1000;
constexpr UINT VerbNameRun = 1001;

// A verb's name travels as its string resource number until the verb is handed out.
LPOLESTR NameResource(UINT id) { return reinterpret_cast<LPOLESTR>(static_cast<uintptr_t>(id)); }

const OLEVERB standardVerbs[] = {
    {OLEIVERB_SHOW, nullptr, 0, 0},
    {OLEIVERB_OPEN, nullptr, 0, 0},
    {OLEIVERB_HIDE, nullptr, 0, 0},
    {OLEIVERB_INPLACEACTIVATE, nullptr, 0, 0},
    {OLEIVERB_PRIMARY, NameResource(VerbNameRun), 0, OLEVERBATTRIB_ONCONTAINERMENU},
};
const OLEVERB uiActivateVerb = {OLEIVERB_UIACTIVATE, nullptr, 0, 0};
const OLEVERB propertiesVerb = {1, NameResource(VerbNameProperties), 0, OLEVERBATTRIB_ONCONTAINERMENU};

}

// The two derived interfaces are cleared with the old site, so neither can outlive it. A null site
// is how the container disconnects. A null controlSite_ is a normal state afterwards, for a
// container that does not offer IOleControlSite.
HRESULT ControlBase::SetClientSite(IOleClientSite* site) {
    if (clientSite_) clientSite_->Release();
    if (controlSite_) controlSite_->Release();
    if (simpleFrameSite_) simpleFrameSite_->Release();
    clientSite_ = site;
    controlSite_ = nullptr;
    simpleFrameSite_ = nullptr;
    if (!site) return S_OK;
    site->AddRef();
    if (FAILED(site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&controlSite_)))) controlSite_ = nullptr;
    const ControlInfo* row = Row();
    // The simple frame interface is asked for only if the class's row declares
    // OLEMISC_SIMPLEFRAME.
    if (row && (row->miscStatus & OLEMISC_SIMPLEFRAME) &&
        FAILED(site->QueryInterface(IID_ISimpleFrameSite, reinterpret_cast<void**>(&simpleFrameSite_))))
        simpleFrameSite_ = nullptr;
    return S_OK;
}

HRESULT ControlBase::GetClientSite(IOleClientSite** out) {
    if (!out) return E_POINTER;
    *out = clientSite_;
    if (clientSite_) clientSite_->AddRef();
    return S_OK;
}

// Deactivation comes first, and its failure stops the close before anything is saved. Saving needs
// a save option, a client site and the dirty flag together.
HRESULT ControlBase::Close(DWORD saveOption) {
    if (Has(StateInPlaceActive)) {
        HRESULT result = InPlaceDeactivate();
        if (FAILED(result)) return result;
    }
    if ((saveOption == OLECLOSE_SAVEIFDIRTY || saveOption == OLECLOSE_PROMPTSAVE) && clientSite_ && Has(StateDirty))
        return clientSite_->SaveObject();
    return S_OK;
}

HRESULT ControlBase::GetMoniker(DWORD assign, DWORD which, IMoniker** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return clientSite_ ? clientSite_->GetMoniker(assign, which, out) : E_FAIL;
}

HRESULT ControlBase::GetClipboardData(DWORD, IDataObject** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// Only the verb number is used; the message, site, window and rectangle passed along are ignored.
HRESULT ControlBase::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
    switch (verb) {
    case OLEIVERB_PROPERTIES:
    case 1:
        return ShowPropertyPages();
    case OLEIVERB_DISCARDUNDOSTATE:
        return Has(StateInPlaceActive) ? S_OK : OLE_E_NOT_INPLACEACTIVE;
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        // A control open in its own window cannot also be active in place, as it has a single
        // window_.
        return Has(StateOpen) ? OLE_E_NOT_INPLACEACTIVE : InPlaceActivate(verb);
    case OLEIVERB_HIDE:
        if (Has(StateOpen)) {
            if (window_) ShowWindow(window_, SW_HIDE);
            return clientSite_ ? clientSite_->OnShowWindow(FALSE) : S_OK;
        }
        // The user interface is withdrawn before the window is hidden, so the container's frame no
        // longer has a hidden control as its active object.
        UIDeactivate();
        if (Has(StateShownInPlace)) SetInPlaceVisible(false);
        return S_OK;
    case OLEIVERB_OPEN:
        return OpenInOwnWindow(false, verb);
    case OLEIVERB_SHOW:
        return OpenInOwnWindow(true, verb);
    case OLEIVERB_PRIMARY:
        // With a control site the primary verb opens the property pages; without one it activates
        // the control.
        return controlSite_ ? ShowPropertyPages() : InPlaceActivate(OLEIVERB_PRIMARY);
    default:
        break;
    }
    // The cases above cover -7 (OLEIVERB_PROPERTIES) to 1. So -8 is refused here, while 2 and
    // above reach RunCustomVerb.
    if (verb < OLEIVERB_PROPERTIES) return E_NOTIMPL;
    HRESULT result = RunCustomVerb(verb);
    if (result != OLEOBJ_S_INVALIDVERB) return result;
    result = InPlaceActivate(OLEIVERB_PRIMARY);
    // An unknown verb still activates the control as the primary verb would, but the caller is
    // told that the verb was not valid.
    return SUCCEEDED(result) ? OLEOBJ_S_INVALIDVERB : result;
}

// The container may show its own property dialog. Only E_NOTIMPL from it leads to the system's
// dialog below; another failure is returned as it is.
HRESULT ControlBase::ShowPropertyPages() {
    if (controlSite_) {
        HRESULT result = controlSite_->ShowPropertyFrame();
        if (result != E_NOTIMPL) return result;
    }
    const ControlInfo* row = Row();
    if (!row) return E_UNEXPECTED;
    // The container's frame is kept from showing modeless windows while the dialog is up. The call
    // with false further down must run on the way out, or the frame would stay disabled.
    EnableFrameModeless(true);
    HMODULE library = GetModuleHandleA("OLEPRO32.DLL");
    const bool loadedHere = !library;
    if (!library) library = LoadLibraryA("OLEPRO32.DLL");
    using FrameFunction = HRESULT(WINAPI*)(HWND, UINT, UINT, LPCOLESTR, ULONG, LPUNKNOWN*, ULONG, LPCLSID, LCID, DWORD,
                                            LPVOID);
    auto frame = library ? reinterpret_cast<FrameFunction>(reinterpret_cast<void*>(GetProcAddress(library, "OleCreatePropertyFrame")))
                         : nullptr;
    HRESULT result = E_NOTIMPL;
    if (frame) {
        std::vector<CLSID> pages;
        // The system function takes the page CLSIDs as one contiguous array, while the row holds
        // pointers to them, so they are copied.
        for (uint16_t i = 0; i < row->pageCount; ++i) pages.push_back(*row->pages[i]);
        IUnknown* objects[] = {static_cast<IOleObject*>(this)};
        WideText caption(row->automation.name);
        result = frame(GetActiveWindow(), GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                       caption.get(), 1, objects, row->pageCount, pages.data(), LibraryLocale, 0, nullptr);
    }
    EnableFrameModeless(false);
    // The library is released only if this call loaded it, and only after the dialog function has
    // returned from it.
    if (loadedHere && library) FreeLibrary(library);
    return result;
}

// The argument has the opposite sense to EnableModeless: true here disables.
void ControlBase::EnableFrameModeless(bool disable) {
    if (inPlaceFrame_) inPlaceFrame_->EnableModeless(!disable);
}

HRESULT ControlBase::EnumVerbs(IEnumOLEVERB** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const ControlInfo* row = Row();
    if (!row) return OLEOBJ_E_NOVERBS;
    std::vector<OLEVERB> verbs;
    try {
        // The standard verbs are left out only for a class that is invisible at run time and does
        // not activate when visible.
        if (!(row->miscStatus & OLEMISC_INVISIBLEATRUNTIME) || (row->miscStatus & OLEMISC_ACTIVATEWHENVISIBLE))
            verbs.insert(verbs.end(), std::begin(standardVerbs), std::end(standardVerbs));
        if (!(row->miscStatus & OLEMISC_NOUIACTIVATE)) verbs.push_back(uiActivateVerb);
        if (row->pageCount > 0) verbs.push_back(propertiesVerb);
        // A row without custom verbs has a null pointer and a count of 0, which makes an empty
        // range and adds nothing.
        verbs.insert(verbs.end(), row->customVerbs, row->customVerbs + row->customVerbCount);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (verbs.empty()) return OLEOBJ_E_NOVERBS;
    *out = ArrayEnumerator<IEnumOLEVERB, OLEVERB>::Make(IID_IEnumOLEVERB, std::move(verbs));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlBase::GetUserClassID(CLSID* out) { return GetClassID(out); }

// The text is built from the row's name: for "Component" the short form is "KV Component". The
// application form does not use the name, and without a row the name is empty.
HRESULT ControlBase::GetUserType(DWORD form, LPOLESTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const ControlInfo* row = Row();
    const std::string name = row ? row->automation.name : "";
    std::string text;
    switch (form) {
    case USERCLASSTYPE_FULL: text = "Elvane " + name; break;
    case USERCLASSTYPE_SHORT: text = "KV " + name; break;
    case USERCLASSTYPE_APPNAME: text = "Elvane"; break;
    default: return E_INVALIDARG;
    }
    *out = TaskText(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlBase::SetExtent(DWORD aspect, SIZEL* size) {
    if (!(aspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    SIZEL pixels;
    HimetricToPixels(*size, pixels);
    width_ = pixels.cx;
    height_ = pixels.cy;
    const int accepted = AcceptExtent(size);
    // For a refused size the caller's value is replaced by the extent in whole pixels, converted
    // back to HIMETRIC.
    if (!accepted) PixelsToHimetric(pixels, *size);
    if (Has(StateInPlaceActive)) {
        if (window_ && inPlaceSite_) {
            RECT place;
            GetWindowRect(window_, &place);
            // The site expects the rectangle in the parent's client coordinates, and the 2
            // converts both corners. With the parent's client area at screen (100, 50), a window
            // at (300, 200) becomes (200, 150); a width_ of 80 then puts the right edge at 280.
            MapWindowPoints(nullptr, GetParent(window_), reinterpret_cast<POINT*>(&place), 2);
            place.right = place.left + width_;
            place.bottom = place.top + height_;
            inPlaceSite_->OnPosRectChange(&place);
        }
        if (window_) SetWindowPos(window_, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (window_) {
        SetWindowPos(window_, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        // With no window to resize, the container has to be told to draw the control again.
        NotifyViewChange();
    }
    return accepted ? S_OK : E_FAIL;
}

HRESULT ControlBase::GetExtent(DWORD aspect, SIZEL* size) {
    if (!(aspect & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    if (!size) return E_POINTER;
    PixelsToHimetric({width_, height_}, *size);
    return S_OK;
}

// The holder that keeps the sinks is made at the first request. Until then Unadvise and EnumAdvise
// return E_FAIL.
HRESULT ControlBase::Advise(IAdviseSink* sink, DWORD* cookie) {
    if (!oleAdviseHolder_) {
        HRESULT made = CreateOleAdviseHolder(&oleAdviseHolder_);
        if (FAILED(made)) {
            oleAdviseHolder_ = nullptr;
            return made;
        }
    }
    return oleAdviseHolder_->Advise(sink, cookie);
}

HRESULT ControlBase::Unadvise(DWORD cookie) { return oleAdviseHolder_ ? oleAdviseHolder_->Unadvise(cookie) : E_FAIL; }

HRESULT ControlBase::EnumAdvise(IEnumSTATDATA** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return oleAdviseHolder_ ? oleAdviseHolder_->EnumAdvise(out) : E_FAIL;
}

// The aspect must be exactly DVASPECT_CONTENT here, whereas the extent methods accept a mask that
// contains it.
HRESULT ControlBase::GetMiscStatus(DWORD aspect, DWORD* out) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!out) return E_POINTER;
    const ControlInfo* row = Row();
    *out = row ? row->miscStatus : 0;
    return S_OK;
}

HRESULT ControlBase::GetControlInfo(CONTROLINFO* info) {
    if (!info) return E_POINTER;
    info->hAccel = accelerators_;
    info->cAccel = acceleratorCount_;
    return S_OK;
}

HRESULT ControlBase::OnAmbientPropertyChange(DISPID dispid) {
    OnAmbientChanged(dispid);
    return S_OK;
}

}
