// Drawing into a container's device context (IViewObject2), the class information and
// property pages a container asks for, and the control's connection points.
#include <new>
#include <vector>
#include "ArrayEnumerator.h"
#include "ControlBase.h"
#include "TextConversion.h"

namespace kvole {

// Draws in device pixels whatever mapping the container has set: the bounds are converted first,
// then the origins and the map mode are reset for the drawing and put back afterwards.
HRESULT ControlBase::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC targetDC, HDC drawDC, LPCRECTL bounds,
                          LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!drawDC || !bounds) return E_INVALIDARG;
    RECT converted = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    // Has to run while the container's mapping is still in force. In MM_TEXT with a viewport
    // origin of (100, 50), a left edge of 10 becomes 110, which is right once the origins are
    // zero. The RECT is read as two POINTs, its top-left and bottom-right corners.
    LPtoDP(drawDC, reinterpret_cast<POINT*>(&converted), 2);
    POINT viewportOrigin, windowOrigin;
    SetViewportOrgEx(drawDC, 0, 0, &viewportOrigin);
    SetWindowOrgEx(drawDC, 0, 0, &windowOrigin);
    int mapping = SetMapMode(drawDC, MM_TEXT);
    if (Has(StateUIActive | StateHatched)) PaintHatch(drawDC, converted);
    HRESULT result = DrawContent(drawDC, &converted, &converted, targetDC);
    // The container goes on using this device context, so its map mode and origins are restored
    // even when DrawContent failed.
    SetMapMode(drawDC, mapping);
    SetWindowOrgEx(drawDC, windowOrigin.x, windowOrigin.y, nullptr);
    SetViewportOrgEx(drawDC, viewportOrigin.x, viewportOrigin.y, nullptr);
    return result;
}

// S_FALSE with a null palette tells the container that there is no color set to consider.
HRESULT ControlBase::GetColorSet(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC targetDC, LOGPALETTE** out) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!out) return E_POINTER;
    *out = nullptr;
    return SupplyPalette(targetDC, out) ? S_OK : S_FALSE;
}

// There is one sink for the view: a new one replaces the old, and null ends the notifications.
// Both flag bits are rewritten by each accepted call, so nothing carries over from the previous
// sink.
HRESULT ControlBase::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    if (!(aspects & DVASPECT_CONTENT)) return DV_E_DVASPECT;
    flags2_ = (flags & ADVF_PRIMEFIRST) ? flags2_ | ViewPrimeFirst : flags2_ & ~ViewPrimeFirst;
    flags2_ = (flags & ADVF_ONLYONCE) ? flags2_ | ViewOnlyOnce : flags2_ & ~ViewOnlyOnce;
    // AddRef comes before Release because the container may pass the sink that is already held,
    // whose last reference could otherwise go.
    if (sink) sink->AddRef();
    if (viewAdviseSink_) viewAdviseSink_->Release();
    viewAdviseSink_ = sink;
    // Comes after the sink is stored, so that the first notification reaches the new one.
    if (flags & ADVF_PRIMEFIRST) NotifyViewChange();
    return S_OK;
}

// Each output is optional. A sink that is handed out carries a reference for the caller to
// release.
HRESULT ControlBase::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    if (aspects) *aspects = DVASPECT_CONTENT;
    if (flags) *flags = ((flags2_ & ViewOnlyOnce) ? ADVF_ONLYONCE : 0) | ((flags2_ & ViewPrimeFirst) ? ADVF_PRIMEFIRST : 0);
    if (sink) {
        *sink = viewAdviseSink_;
        if (viewAdviseSink_) viewAdviseSink_->AddRef();
    }
    return S_OK;
}

HRESULT ControlBase::GetClassInfo(ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    const ControlInfo* row = Row();
    if (!row) return E_FAIL;
    ITypeLib* library = nullptr;
    // The registered type library is tried first; if it cannot be loaded, the one in the control's
    // own module file is used, so class information does not depend on registration.
    if (FAILED(LoadRegTypeLib(LibId, static_cast<WORD>(row->automation.version), 0, LibraryLocale, &library))) {
        char path[MAX_PATH * 4];
        DWORD length = GetModuleFileNameA(GetResourceModule(), path, sizeof path);
        if (length == 0 || length >= sizeof path) return E_FAIL;
        HRESULT loaded = LoadTypeLib(WideText(path).get(), &library);
        if (FAILED(loaded)) return loaded;
    }
    HRESULT result = library->GetTypeInfoOfGuid(*row->automation.clsid, out);
    library->Release();
    return result;
}

// The container frees the array with CoTaskMemFree. A control without pages answers S_OK with an
// empty list.
HRESULT ControlBase::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    const ControlInfo* row = Row();
    pages->cElems = 0;
    pages->pElems = nullptr;
    if (!row || row->pageCount == 0) return S_OK;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * row->pageCount));
    if (!pages->pElems) return E_OUTOFMEMORY;
    for (uint16_t i = 0; i < row->pageCount; ++i) pages->pElems[i] = *row->pages[i];
    // The count is set only after the array is filled, so a failed allocation leaves an empty list
    // of 0 elements.
    pages->cElems = row->pageCount;
    return S_OK;
}

HRESULT ControlBase::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    std::vector<IConnectionPoint*> points;
    // Building the vector allocates and may throw; the exception must not cross the COM interface,
    // so it becomes an error code.
    try {
        points = {&eventsPoint_, &propertyNotifyPoint_};
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    // The references are taken before the vector is moved into the enumerator, as its contents
    // cannot be relied on afterwards.
    for (IConnectionPoint* point : points) point->AddRef();
    *out = ArrayEnumerator<IEnumConnectionPoints, IConnectionPoint*>::Make(IID_IEnumConnectionPoints, std::move(points));
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlBase::FindConnectionPoint(REFIID riid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    const ControlInfo* row = Row();
    // IDispatch leads to the events point as well, for clients that do not know the control's own
    // events interface. Without a table row it is the only way to that point.
    if ((row && IsEqualIID(riid, *row->eventsIID)) || IsEqualIID(riid, IID_IDispatch)) *out = &eventsPoint_;
    else if (IsEqualIID(riid, IID_IPropertyNotifySink)) *out = &propertyNotifyPoint_;
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    (*out)->AddRef();
    return S_OK;
}

}
