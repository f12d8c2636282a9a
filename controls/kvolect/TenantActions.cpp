// What the tenant does with a held object: verbs, selection and activation, drawing,
// sizing, the container's names, ambient changes, the about box and saving.
#include <cstring>
#include "OleDialogs.h"
#include "Sites.h"

namespace {

// Carries out the container's side of a held OLE object: running its verbs, moving it between
// selected and active, painting it, sizing it and saving it. Calls can leave work for later: a
// size the object cannot take while it is not running waits in extentPending_ until the next verb,
// and a full deactivation under in-place locks waits in deactivatePending_. Sizes travel to the
// object in HIMETRIC and back in pixels, always for the aspect in format_. Bits 1 and 2 of
// clientState_ record selected and open, and the drawing code reads the second.
RECT RectInContainer(HCTL control) {
    RECT rectangle = {};
    TRGetRectInContainer(control, &rectangle);
    return rectangle;
}

// The run-mode 3-D frame; its inner line lies further in while the control has the focus.
void DrawControlFrame(HDC dc, const RECT& rectangle, bool focused) {
    HPEN pens[4] = {CreatePen(PS_SOLID, 1, GetSysColor(1)), CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE)),
                    CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW)), CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT))};
    // Both lines leave out the exclusive right and bottom edges. With a 100 by 100 rectangle and
    // the focus, the inset of 5 makes the inner line run from 5 to 94.
    auto path = [dc](RECT r, HPEN topLeft, HPEN bottomRight) {
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        SelectObject(dc, topLeft);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        SelectObject(dc, bottomRight);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
    };
    HGDIOBJ previous = SelectObject(dc, pens[0]);
    int inset = focused ? 5 : 1;
    path({rectangle.left + inset, rectangle.top + inset, rectangle.right - inset, rectangle.bottom - inset}, pens[0], pens[3]);
    path(rectangle, pens[2], pens[1]);
    // The old pen goes back first, because GDI must not delete a pen that is still selected into a
    // DC.
    SelectObject(dc, previous);
    for (HPEN pen : pens) DeleteObject(pen);
}

}  // namespace

// Returns 1 when the object accepted the verb, else 0; a static picture or an empty tenant only
// beeps.
int Tenant::DoVerb(LONG verb, MSG* message) {
    if (kind_ == kStaticPicture || !oleObject_) {
        MessageBeep(0);
        return 0;
    }
    RECT rectangle = RectInContainer(control_);
    OleRun(oleObject_);
    // SetSize leaves this flag when the object answered that it was not running. OleRun has been
    // called by now, so the control's present size is sent before the verb shows the object.
    if (extentPending_) {
        SIZE size = PixelSizeToHimetric({rectangle.right - rectangle.left, rectangle.bottom - rectangle.top});
        SIZEL extent = {size.cx, size.cy};
        oleObject_->SetExtent(format_.dwAspect, &extent);
        extentPending_ = 0;
    }
    // A fresh activation cancels a deactivation that Deactivate had put off, which would otherwise
    // still be marked as due.
    if (verb == OLEIVERB_UIACTIVATE || verb == OLEIVERB_INPLACEACTIVATE) deactivatePending_ = 0;
    HRESULT result = oleObject_->DoVerb(verb, message, clientSite_, 0, GetParent(window_), &rectangle);
    return SUCCEEDED(result) ? 1 : 0;
}

void Tenant::AddVerbsToMenu(HMENU menu) {
    if (!oleObject_ || kind_ == kStaticPicture) return;
    IEnumOLEVERB* verbs = nullptr;
    if (FAILED(oleObject_->EnumVerbs(&verbs)) || !verbs) return;
    verbs->Reset();
    OLEVERB verb = {};
    while (verbs->Next(1, &verb, nullptr) == S_OK) {
        // Negative verbs are OLE's predefined ones and stay off the menu. The command id is the
        // verb plus 100, so the primary verb 0 becomes command 100, and whoever handles the menu
        // must subtract 100 again.
        if (verb.lVerb >= 0 && (verb.grfAttribs & OLEVERBATTRIB_ONCONTAINERMENU)) {
            char name[256] = {};
            if (verb.lpszVerbName) WideCharToMultiByte(CP_ACP, 0, verb.lpszVerbName, -1, name, sizeof name - 1, nullptr, nullptr);
            InsertMenuA(menu, UINT(-1), verb.fuFlags | MF_BYPOSITION, UINT_PTR(verb.lVerb + 100), name);
        }
        // The enumerator hands over ownership of each name, so it is freed for skipped verbs too.
        CoTaskMemFree(verb.lpszVerbName);
    }
    verbs->Release();
}

// Does nothing when the state is already as asked. With act false only the bit changes, and the
// object is neither activated nor deactivated.
void Tenant::SetSelected(bool select, bool act) {
    if (((clientState_ & 1) != 0) == select) return;
    clientState_ = select ? (clientState_ | 1) : (clientState_ & ~1u);
    if (!act) return;
    // Deselecting ends in-place activity altogether in design mode, but in run mode takes away
    // only the object's user interface.
    if (!select) Deactivate(designMode_ != 0);
    else if ((miscStatus_ & OLEMISC_INSIDEOUT) && !(miscStatus_ & OLEMISC_NOUIACTIVATE)) DoVerb(OLEIVERB_UIACTIVATE, nullptr);
}

// A full deactivation must not happen while in-place locks are held, so it is only noted then; the
// UI-only form ignores the locks.
void Tenant::Deactivate(bool full) {
    if (!inPlaceObject_) return;
    if (!full) inPlaceObject_->UIDeactivate();
    else if (inPlaceLocks_ == 0) inPlaceObject_->InPlaceDeactivate();
    else deactivatePending_ = 1;
}

void Tenant::OnShowWindow(bool show) {
    bool wasOpen = (clientState_ & 2) != 0;
    clientState_ = show ? (clientState_ | 2) : (clientState_ & ~2u);
    if (!designMode_ && (miscStatus_ & OLEMISC_INVISIBLEATRUNTIME)) return;
    // Only a real change of state paints: opening lays the hatching over the window, closing
    // redraws the object without it.
    if (!wasOpen && show) {
        HDC dc = GetDC(window_);
        RECT client = {};
        GetClientRect(window_, &client);
        OleUIDrawShading(&client, dc, OLEUI_SHADE_FULLRECT, 0);
        ReleaseDC(window_, dc);
    } else if (wasOpen && !show) {
        Invalidate(true);
        Repaint();
    }
}

void Tenant::DrawObject(HDC dc, bool shading) {
    RECT client = {};
    GetClientRect(window_, &client);
    RECTL bounds = {client.left, client.top, client.right, client.bottom};
    HRESULT result = E_FAIL;
    if (viewObject_)
        result = viewObject_->Draw(format_.dwAspect, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    else if (object_)
        result = OleDraw(object_, format_.dwAspect, dc, &client);
    // A blank object has no content picture to draw, so its icon is drawn instead. The aspect
    // stays changed in format_, so later drawing and size calls use the icon as well.
    if (result == OLE_E_BLANK && object_) {
        format_.dwAspect = DVASPECT_ICON;
        OleDraw(object_, format_.dwAspect, dc, &client);
    }
    if (shading && designMode_ && (clientState_ & 2)) OleUIDrawShading(&client, dc, OLEUI_SHADE_FULLRECT, 0);
    if (borderStyle_ == 1) OleUIShowObject(&client, dc, FALSE);
    else if (borderStyle_ != 0) OleUIShowObject(&client, dc, kind_ == kLinked);
    if (!designMode_) DrawControlFrame(dc, client, hasFocus_ != 0);
}

void Tenant::Repaint() {
    // An object active in place is not painted from here. The counter stops a repaint that drawing
    // itself sets off from starting a second one.
    if (inPlaceObject_ || paintNesting_++ != 0) return;
    HDC dc = GetDC(window_);
    DrawObject(dc, true);
    ReleaseDC(window_, dc);
    paintNesting_ = 0;
}

void Tenant::Invalidate(bool erase) {
    if (window_) InvalidateRect(window_, nullptr, erase);
}

void Tenant::SetBorderStyle(uint16_t style) {
    uint32_t previous = borderStyle_;
    borderStyle_ = style;
    if (previous != style) Invalidate(true);
}

void Tenant::SetRect(const RECT& rectangle, bool tell) {
    if (resizeNesting_++ == 0) SetSize({rectangle.right - rectangle.left, rectangle.bottom - rectangle.top}, tell);
    resizeNesting_ = 0;
}

void Tenant::SetSize(SIZE size, bool tell) {
    if (!oleObject_ || !tell) return;
    bool started = false;
    // Such an object redraws its content for a new size and must run to do so. If it was started
    // only for this, it is updated and closed again below, saving what changed.
    if ((miscStatus_ & OLEMISC_RECOMPOSEONRESIZE) && !OleIsRunning(oleObject_)) {
        OleRun(oleObject_);
        started = true;
    }
    SIZE units = PixelSizeToHimetric(size);
    SIZEL extent = {units.cx, units.cy};
    HRESULT result = oleObject_->SetExtent(format_.dwAspect, &extent);
    if (result == OLE_E_NOTRUNNING) {
        // DoVerb sends the size once the object runs.
        extentPending_ = 1;
    } else if (SUCCEEDED(result)) {
        extentPending_ = 0;
        if (started) {
            oleObject_->Update();
            oleObject_->Close(OLECLOSE_SAVEIFDIRTY);
        }
    }
    UpdateInPlaceRects();
}

// Passes on the control's position with the parent's client area as clip; without a parent the
// clip rectangle is empty.
void Tenant::UpdateInPlaceRects() {
    if (!inPlaceObject_) return;
    RECT position = RectInContainer(control_), clip = {};
    if (HWND parent = GetParent(window_)) GetClientRect(parent, &clip);
    inPlaceObject_->SetObjectRects(&position, &clip);
}

// Asks the view object first and the object itself only when there is none; if the one asked
// fails, or neither exists, the answer is 70 by 70 pixels.
SIZE Tenant::GetNaturalSize() {
    SIZEL extent = {};
    HRESULT result = E_FAIL;
    if (viewObject_) result = viewObject_->GetExtent(format_.dwAspect, -1, nullptr, &extent);
    else if (oleObject_) result = oleObject_->GetExtent(format_.dwAspect, &extent);
    if (FAILED(result)) return {70, 70};
    return HimetricSizeToPixels({extent.cx, extent.cy});
}

void Tenant::SetHostNames() {
    if (!oleObject_) return;
    char name[256] = {};
    TRGetControlName(control_, name);
    wchar_t wide[41] = {};
    // At most 40 characters are converted into 41 places, so the last place is left for the
    // terminator.
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide, 40);
    wide[40] = 0;
    oleObject_->SetHostNames(L"Elvane", wide);
    AmbientPropertyChanged(DISPID_AMBIENT_DISPLAYNAME);
}

void Tenant::SetContainerMoniker(IMoniker* moniker) {
    SetHostNames();
    if (!moniker) return;
    // The new reference is taken before the old one is dropped, so passing the moniker already
    // held cannot destroy it. A null moniker refreshes the names and keeps the old one.
    moniker->AddRef();
    ReleaseAndClear(containerMoniker_);
    containerMoniker_ = moniker;
    if (oleObject_) oleObject_->SetMoniker(OLEWHICHMK_CONTAINER, moniker);
}

void Tenant::AmbientPropertyChanged(DISPID member) {
    if (oleControl_) oleControl_->OnAmbientPropertyChange(member);
}

void Tenant::ShowAboutBox() {
    if (!controlDispatch_) return;
    DISPPARAMS none = {};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception = {};
    UINT argumentError = 0;
    controlDispatch_->Invoke(DISPID_ABOUTBOX, IID_NULL, 0, DISPATCH_METHOD, &none, &result, &exception, &argumentError);
    VariantClear(&result);
    // The caller owns the strings an exception brings back; they are null when none was filled in,
    // which SysFreeString accepts.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

int Tenant::SaveObject() {
    IStorage* storage = data_->objectStorage;
    if (!storage || !object_) return 0;
    IPersistStorage* persist = nullptr;
    if (FAILED(object_->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) return 0;
    if (FAILED(OleSave(persist, storage, TRUE))) {
        persist->Release();
        return 0;
    }
    // After OleSave the object may not write to its storage until SaveCompleted; null tells it to
    // carry on with the storage it has.
    persist->SaveCompleted(nullptr);
    persist->Release();
    storage->Commit(STGC_ONLYIFCURRENT);
    return 1;
}
