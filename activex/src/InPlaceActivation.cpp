// In-place activation and deactivation, opening in a window of its own, and the keys the
// control sees while it is active (IOleInPlaceObject, IOleInPlaceActiveObject).
#include "ControlBase.h"

namespace kvole {
namespace {
// Takes the control through its activation states at its container's request. InPlaceActivate
// climbs from inactive to in-place active, then shown, then UI active, and can stop on the way.
// UIDeactivate and InPlaceDeactivate climb back down, and OpenInOwnWindow leaves the in-place
// state before it makes a separate window. The bits in state_ record the level reached, so a
// repeated call skips the steps already done. The site, frame and UI window pointers hold
// references that are valid while their members are not null.
constexpr DISPID AmbientShowHatching = -712;

// The pattern is a diagonal line: the set bit moves one pixel per row and comes round again after
// four. CreatePatternBrush keeps its own copy of the bitmap, so the bitmap can be deleted at once.
// The result is null if GDI cannot make either object.
HBRUSH MakeHatchBrush() {
    static const WORD rows[8] = {0x1111, 0x2222, 0x4444, 0x8888, 0x1111, 0x2222, 0x4444, 0x8888};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    if (!pattern) return nullptr;
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}
}

HRESULT ControlBase::InPlaceActivate(LONG verb) {
    if (!clientSite_) return S_OK;
    if (!inPlaceSite_) {
        HRESULT asked = clientSite_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_));
        if (FAILED(asked)) {
            inPlaceSite_ = nullptr;
            return asked;
        }
    }
    if (!Has(StateInPlaceActive)) {
        HRESULT can = inPlaceSite_->CanInPlaceActivate();
        if (can == S_FALSE) return S_FALSE;
        if (FAILED(can)) return E_FAIL;
        // StateInPlaceActive is set only after the site accepts this notice, so after a refusal
        // the next call starts again from CanInPlaceActivate.
        HRESULT told = inPlaceSite_->OnInPlaceActivate();
        if (FAILED(told)) return told;
        VARIANT_BOOL hatching = VARIANT_TRUE;
        // Hatching is on unless the container answers the ambient property with false; a container
        // that does not know the property gets hatching.
        if (!GetAmbientProperty(AmbientShowHatching, VT_BOOL, &hatching) || hatching) state_ |= StateHatched;
        else state_ &= ~StateHatched;
        if (Has(StateHatched) && !hatchBrush_) hatchBrush_ = MakeHatchBrush();
        state_ |= StateInPlaceActive;
    }
    if (!Has(StateShownInPlace)) {
        HWND parent = nullptr;
        RECT position = {}, clip = {};
        OLEINPLACEFRAMEINFO frameInfo = {};
        frameInfo.cb = 20;
        HRESULT result = inPlaceSite_->GetWindow(&parent);
        if (SUCCEEDED(result)) {
            // GetWindowContext overwrites both pointers, so references from an earlier activation
            // must be given up first.
            if (inPlaceFrame_) inPlaceFrame_->Release();
            if (inPlaceUIWindow_) inPlaceUIWindow_->Release();
            inPlaceFrame_ = nullptr;
            inPlaceUIWindow_ = nullptr;
            result = inPlaceSite_->GetWindowContext(&inPlaceFrame_, &inPlaceUIWindow_, &position, &clip, &frameInfo);
        }
        if (FAILED(result)) {
            // The site has already been told of the activation. Deactivating here clears the flag
            // and sends the matching OnInPlaceDeactivate.
            InPlaceDeactivate();
            return result;
        }
        SetParentWindow(parent);
        // The rectangles go in before the window exists, so the size is already stored when
        // CreateControlWindow receives just the corner.
        SetObjectRects(&position, &clip);
        CreateControlWindow(position.left, position.top);
        SetInPlaceVisible(true);
    }
    // OLEIVERB_INPLACEACTIVATE ends here, shown but without the user interface. Other verbs go on,
    // unless the control is UI active already, so OnUIActivate is not sent twice.
    if (verb == OLEIVERB_INPLACEACTIVATE || Has(StateUIActive)) return S_OK;
    state_ |= StateUIActive;
    inPlaceSite_->OnUIActivate();
    if (window_) SetFocus(window_);
    if (Has(StateHatched) && window_) PlaceWindow(true);
    IOleInPlaceActiveObject* active = static_cast<IOleInPlaceActiveObject*>(this);
    if (inPlaceFrame_) inPlaceFrame_->SetActiveObject(active, nullptr);
    if (inPlaceUIWindow_) inPlaceUIWindow_->SetActiveObject(active, nullptr);
    if (inPlaceFrame_) inPlaceFrame_->SetBorderSpace(nullptr);
    if (inPlaceUIWindow_) inPlaceUIWindow_->SetBorderSpace(nullptr);
    return S_OK;
}

HRESULT ControlBase::UIDeactivate() {
    if (!Has(StateUIActive)) return S_OK;
    // The flag falls before the notices go out, so a container that calls back into this method
    // from one of them returns at the first test.
    state_ &= ~StateUIActive;
    if (Has(StateHatched) && window_) PlaceWindow(false);
    if (inPlaceUIWindow_) inPlaceUIWindow_->SetActiveObject(nullptr, nullptr);
    if (inPlaceFrame_) inPlaceFrame_->SetActiveObject(nullptr, nullptr);
    if (inPlaceSite_) inPlaceSite_->OnUIDeactivate(FALSE);
    return S_OK;
}

HRESULT ControlBase::InPlaceDeactivate() {
    if (!Has(StateInPlaceActive)) return S_OK;
    if (Has(StateUIActive)) UIDeactivate();
    state_ &= ~(StateInPlaceActive | StateShownInPlace | StateHatched);
    if (window_) {
        PrepareWindowDestruction();
        HWND going = window_;
        // The window is detached before it is destroyed: messages sent during DestroyWindow find
        // window_ null and -1 in the window's user data.
        SetWindowLongPtrA(going, GWLP_USERDATA, -1);
        window_ = nullptr;
        DestroyWindow(going);
    }
    if (inPlaceFrame_) inPlaceFrame_->Release();
    if (inPlaceUIWindow_) inPlaceUIWindow_->Release();
    inPlaceFrame_ = nullptr;
    inPlaceUIWindow_ = nullptr;
    if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
    return S_OK;
}

HRESULT ControlBase::OpenInOwnWindow(bool showVerb, LONG verb) {
    if (!Has(StateOpen)) {
        // A show verb activates in place unless the control is already open; an open control just
        // has its window brought up again.
        if (showVerb) return InPlaceActivate(verb);
        if (Has(StateInPlaceActive)) InPlaceDeactivate();
        state_ |= StateOpen;
        SetParentWindow(nullptr);
        CreateControlWindow(CW_USEDEFAULT, CW_USEDEFAULT);
    }
    if (window_) {
        ShowWindow(window_, SW_SHOW);
        SetActiveWindow(window_);
    }
    return clientSite_ ? clientSite_->OnShowWindow(TRUE) : S_OK;
}

HRESULT ControlBase::GetWindow(HWND* out) {
    if (!out) return E_POINTER;
    *out = window_;
    return window_ ? S_OK : E_UNEXPECTED;
}

// The size comes from the position rectangle, not the clip: left 10 and right 110 give a width_ of
// 100. Without a clip rectangle the whole position counts as visible.
HRESULT ControlBase::SetObjectRects(LPCRECT position, LPCRECT clip) {
    if (!position) return E_POINTER;
    width_ = position->right - position->left;
    height_ = position->bottom - position->top;
    positionRect_ = *position;
    clipRect_ = clip ? *clip : *position;
    if (window_) PlaceWindow(Has(StateHatched | StateUIActive));
    return S_OK;
}

// The control's own key filter goes first, then the control site. The modifiers add up, so
// Ctrl+Shift is sent as 2 + 1 = 3. S_FALSE tells the caller that the key was not used.
HRESULT ControlBase::TranslateAccelerator(LPMSG msg) {
    if (FilterKeyMessage(msg)) return S_OK;
    if (!controlSite_) return S_FALSE;
    DWORD modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= 1;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= 2;
    if (GetKeyState(VK_MENU) < 0) modifiers |= 4;
    return controlSite_->TranslateAccelerator(msg, modifiers);
}

}
