// The form's container object: its interfaces, the active object and the in-place frame
// windows it owns for the form.
#include "FormContainerObject.h"
#include "FormImpl.h"
#include "InPlaceFrameWindow.h"

namespace formcomp {
namespace {

template <typename T>
void ReleaseAndClear(T*& pointer) {
    if (pointer) pointer->Release();
    pointer = nullptr;
}

}  // namespace

FormContainerObject::FormContainerObject(FormImpl* form)
    : form_(form), frameWindow_(new InPlaceFrameWindow(this)) {}

FormContainerObject::~FormContainerObject() { Clear(); }

// The helpers, made on first request, answer for themselves: the interface asked for is
// theirs. Once the form has gone no new helper is made.
STDMETHODIMP FormContainerObject::QueryInterface(REFIID iid, void** out) {
    IUnknown* helper = nullptr;
    if (iid == IID_IOleInPlaceFrame) {
        if (!inPlaceFrame_ && form_) inPlaceFrame_ = NewInPlaceFrameInterface(this);
        helper = inPlaceFrame_;
    } else if (iid == IID_IOleItemContainer || iid == IID_IOleContainer) {
        if (!itemContainer_ && form_) itemContainer_ = NewFormItemContainer(this);
        helper = itemContainer_;
    } else {
        return AnswerFor(iid, out, {});
    }
    if (!out) return E_POINTER;
    *out = nullptr;
    return helper ? helper->QueryInterface(iid, out) : E_NOINTERFACE;
}

HRESULT FormContainerObject::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) {
    // A call made from inside this one (the old object's release may call back) only counts.
    if (activeGuard_++ != 0) return S_OK;
    AddRef();   // a release below may drop the last outside reference
    if (object != activeObject_) {
        IOleInPlaceActiveObject* old = activeObject_;
        activeObject_ = object;
        if (object) object->AddRef();
        if (old) old->Release();
        if (frameWindow_) frameWindow_->Show(activeObject_ ? 1 : 0);
    }
    if (name && frameWindow_) {
        char title[256] = "";
        WideCharToMultiByte(CP_ACP, 0, name, -1, title, sizeof title - 1, nullptr, nullptr);
        frameWindow_->SetTitle(title);
    }
    activeGuard_ = 0;
    Release();
    return S_OK;
}

HWND FormContainerObject::FormFrame() const {
    HWND frame = nullptr;
    if (form_ && form_->GetFrameWindow(&frame) != KvOk) frame = nullptr;
    return frame;
}

void FormContainerObject::LeaveRun() {
    if (!frameWindow_) return;
    frameWindow_->SetShowAllowed(0);
    frameWindow_->Destroy();
}

void FormContainerObject::ForbidShow() {
    if (frameWindow_) frameWindow_->SetShowAllowed(0);
}

void FormContainerObject::HideWithForm(int16_t* wasVisible) {
    HWND window = frameWindow_ ? frameWindow_->Window() : nullptr;
    if (!window) return;
    *wasVisible = IsWindowVisible(window) ? 1 : 0;
    if (*wasVisible) ShowWindow(window, SW_HIDE);
}

void FormContainerObject::ShowWithForm(int16_t wasVisible) {
    HWND window = frameWindow_ ? frameWindow_->Window() : nullptr;
    if (window && wasVisible) ShowWindow(window, SW_SHOWNORMAL);
}

void FormContainerObject::Detach() {
    AddRef();   // the releases below may drop every other reference
    Clear();
    Release();
}

void FormContainerObject::Clear() {
    form_ = nullptr;
    InPlaceFrameWindow* frameWindow = frameWindow_;
    frameWindow_ = nullptr;
    delete frameWindow;
    ReleaseAndClear(activeObject_);
    ReleaseAndClear(itemContainer_);
    ReleaseAndClear(inPlaceFrame_);
}

}  // namespace formcomp
