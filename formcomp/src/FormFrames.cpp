// The Form's frame windows: making the frame and the engine form inside it, replacing
// the frame, moving it, and tearing engine form and frame down when the form closes.
#include "FormImpl.h"
#include "FormFlags.h"
#include <cstring>
#include "DescriptionValues.h"
#include "FormCallbacks.h"
#include "FormLibrary.h"
#include "FormStrings.h"
#include "RunMenuBar.h"
#include "Workbench.h"

namespace formcomp {
namespace {
constexpr DWORD kPlainStyle = 0x80800000;     // pop-up with a border
constexpr DWORD kPopupBit = 0x80000000;
constexpr DWORD kChildStyle = 0x44000000;     // child with sibling clipping
}  // namespace

HWND FormImpl::SurfaceWindow() const {
    LPARAM surface = 0;
    if (!engineForm_ || TRFormAttrGet(engineInstance_, engineForm_, 45, &surface) != 0) return nullptr;
    return reinterpret_cast<HWND>(surface);
}

// Another open form of the engine instance that carries the same name.
bool FormImpl::IsNameOpen() {
    const char* name = nullptr;
    if (!description_ || description_->GetName(&name, 0) != KvOk || !name) return false;
    for (UINT handle = TRGetFirstForm(engineInstance_); handle; handle = TRGetNextForm(engineInstance_, handle)) {
        FormImpl* other = FormOfEngineForm(engineInstance_, handle);
        if (!other || other == this) continue;
        const char* otherName = nullptr;
        if (other->description_ && other->description_->GetName(&otherName, 0) == KvOk && otherName &&
            lstrcmpiA(otherName, name) == 0)
            return true;
    }
    return false;
}

KvStatus FormImpl::CreateFrameAndForm(HWND parent) {
    if (engineForm_) return KvOk;
    if (IsNameOpen()) {
        if (!embedded_) {
            const char* name = nullptr;
            description_->GetName(&name, 0);
            ShowFormMessage(IdsFormAlreadyOpen, IdsFormError, MB_OK, name);
        }
        return KvStatus(0xF001);
    }
    bool framed = openMode_ == HostWorkbench || openMode_ == HostAutomation;
    uint32_t kind = framed ? FrameSizable : FrameNone;
    DWORD style = framed ? kDesignStyle : kPlainStyle;
    if (!framed && !embedded_ && parent) style &= ~kPopupBit;
    if (CreateFrame(parent, kind, style) != KvOk) return KvFail;
    frameWindow_ = frame_->GetWindow();
    parentWindow_ = parent ? parent : ::GetWindow(frameWindow_, GW_OWNER);
    if (!parentWindow_) parentWindow_ = DesktopWindow();
    TRFormAttrSet(engineInstance_, engineForm_, 1, 1);
    if (openMode_ == HostWorkbench && formManager_) {
        Connect(EventFormShown, formManager_, EventFormShown);
        Connect(EventFormHidden, formManager_, EventFormHidden);
    }
    formControl_ = TRGetFormControl(engineInstance_, engineForm_);
    if (TRClass* cls = formControl_ ? TRGetControlModel32(formControl_) : nullptr) {
        TRSetPropertyCallback(cls, FormPropertyCallback);
        TRSetEventCallback(cls, FormEventCallback);
    }
    // The menu's events (MenuInit, MenuSelect) reach the form's connections as its controls' do.
    HCTL menuObject = nullptr;
    if (TRBrowseMenuControl(engineInstance_, engineForm_, &menuObject) == 0 && menuObject)
        if (TRClass* cls = TRGetControlModel32(menuObject)) TRSetEventCallback(cls, FormEventCallback);
    return KvOk;
}

KvStatus FormImpl::CreateFrame(HWND parent, uint32_t kind, DWORD style) {
    if (runState_ != RunStateNone) return KvFail;
    frame_ = new FormFrameWindow();
    if (frame_->Create(this, parent, 0, kind, 1, style, 1) && engineForm_) return KvOk;
    // A frame whose engine form could not be made is no frame of this form.
    frame_->Destroy();
    delete frame_;
    frame_ = nullptr;
    frameWindow_ = nullptr;
    runState_ = RunStateNone;
    return KvFail;
}

// Called from the new frame's creation message.
KvStatus FormImpl::CreateEngineForm(DWORD style, HWND frameWindow) {
    frameWindow_ = frameWindow;
    runState_ = RunStateDesign;
    const char* name = nullptr;
    if (description_) description_->GetName(&name, 0);
    UINT form = 0;
    if (TRCreateForm(engineInstance_, &form, name ? name : "", style, frameWindow, reinterpret_cast<LPARAM>(this)) != 0 ||
        !form)
        return KvFail;
    engineForm_ = form;
    compiledFor_ = 0;
    if (TRFormAttrSet(engineInstance_, engineForm_, 1, 0) != 0 ||
        TRFormAttrSet(engineInstance_, engineForm_, 39, reinterpret_cast<LPARAM>(this)) != 0)
        return KvFail;
    formControl_ = TRGetFormControl(engineInstance_, engineForm_);
    RegisterSurfaceDrop();
    return KvOk;
}

// The form fills the frame's client area below the frame's menu bar window, if any.
void FormImpl::OnFrameSized(int x, int y, int width, int height) {
    int bar = PlaceRunMenuBar(frameWindow_, width);
    if (engineForm_) TRMoveForm(engineInstance_, engineForm_, x, y + bar, width, height > bar ? height - bar : 0);
    RememberFrameRect();
}

// The engine built, changed or let go of the form's run-time menu (host message 17), or
// the form has a new frame: the frame shows the menu the engine reports now.
void FormImpl::OnRunMenuChanged() {
    LPARAM menu = 0;
    if (!engineForm_ || TRFormAttrGet(engineInstance_, engineForm_, 29, &menu) != 0) menu = 0;
    if (!ShowRunMenu(this, frameWindow_, reinterpret_cast<HMENU>(menu))) return;
    RECT client;
    GetClientRect(frameWindow_, &client);
    OnFrameSized(0, 0, client.right, client.bottom);
}

KvStatus FormImpl::Reframe(uint32_t borderStyle, DWORD windowStyle, int16_t, HWND parent) {
    frameBorderStyle_ = borderStyle;
    frameWindowStyle_ = windowStyle;
    bool framed = openMode_ == HostWorkbench || openMode_ == HostAutomation;
    if (!framed && !embedded_) {
        if (borderStyle != 0) return KvFail;
        windowStyle = frameWindowStyle_ = kChildStyle;
    }
    if (runState_ == RunStateNone || modal_) return KvFail;
    uint32_t kind = borderStyle;
    if (borderStyle == 0 && !parent) windowStyle = kPopupBit;
    // A framed or embedded form keeps where its frame was.
    RECT rect = {};
    bool keepRect = (framed || embedded_) && frame_;
    if (keepRect) frame_->GetWindowRect(&rect);
    // Every change of run state and parent asks for a frame: the one there is takes the
    // new style and parent where it can, which saves making and tearing down a window
    // (and moving the engine form) each time.
    if (frame_ && frame_->CanRestyle(kind)) {
        ShowRunMenu(this, frameWindow_, nullptr);   // as a new frame, it starts without the menu
        frame_->Restyle(parent, kind, windowStyle);
    } else {
        auto* next = new FormFrameWindow();
        if (!next->Create(this, parent, 0, kind, runState_, windowStyle, 0)) {
            delete next;
            return KvFail;
        }
        frameWindow_ = next->GetWindow();
        TRFormAttrSet(engineInstance_, engineForm_, 36, reinterpret_cast<LPARAM>(frameWindow_));
        if (frame_) {
            frame_->GetText(frameCaption_, sizeof frameCaption_);
            frame_->Destroy();
            delete frame_;
        }
        frame_ = next;
        frame_->SetText(frameCaption_);
    }
    if (!keepRect) GetClientRect(frameWindow_, &rect);
    MoveFrame(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    OnRunMenuChanged();
    return KvOk;
}

// The design frame after a run: always the sizable pop-up of the development host.
void FormImpl::BackToDesignFrame() {
    if (modal_ && frameWindow_) SendMessageA(frameWindow_, WM_CLOSE, 0, 0);
    runState_ = RunStateRunning;
    Reframe(FrameDesign, kDesignStyle, 1, designParent_);
    runState_ = RunStateDesign;
    frameBorderStyle_ = FrameSizable;
    frameWindowStyle_ = kDesignStyle;
    if (openMode_ == HostWorkbench)
        MoveFrame(frameRect_.left, frameRect_.top, frameRect_.right - frameRect_.left, frameRect_.bottom - frameRect_.top);
    if (frame_) {
        frame_->Enable(TRUE);
        Attribute* caption = FindAttribute(description_, Vocabulary(Word::Caption));
        if (const char* text = AttributeText(caption)) frame_->SetText(text);
        if (caption) caption->Release();
    }
}

void FormImpl::RestoreDesignFrameAfterFailure() {
    Reframe(FrameDesign, kDesignStyle, 1, designParent_);
    frameBorderStyle_ = FrameSizable;
    frameWindowStyle_ = kDesignStyle;
    runState_ = RunStateDesign;
}

KvStatus FormImpl::MoveFrame(int x, int y, int width, int height) {
    if (frame_) frame_->Move(x, y, width, height, TRUE);
    if (openMode_ == HostWorkbench) {
        WriteNumber(description_, Vocabulary(Word::Left), x);
        WriteNumber(description_, Vocabulary(Word::Top), y);
        WriteNumber(description_, Vocabulary(Word::Width), width);
        WriteNumber(description_, Vocabulary(Word::Height), height);
    }
    RememberFrameRect();
    return KvOk;
}

// One edge or size of the frame changes, the others stay.
KvStatus FormImpl::SetFrameEdge(int which, int value) {
    if (!frame_) return KvOk;
    RECT rect = {};
    frame_->GetWindowRect(&rect);
    int x = rect.left, y = rect.top, width = rect.right - rect.left, height = rect.bottom - rect.top;
    switch (which) {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: width = value; break;
    default: height = value; break;
    }
    frame_->Move(x, y, width, height, TRUE);
    return KvOk;
}

KvStatus FormImpl::RememberFrameRect() {
    HWND window = frame_ ? frame_->GetWindow() : nullptr;
    if (window && (IsIconic(window) || IsZoomed(window))) return KvFail;
    if (openMode_ == HostWorkbench && runState_ == RunStateDesign && frame_) frame_->GetWindowRect(&frameRect_);
    return KvOk;
}

KvStatus FormImpl::GetFrameRect(RECT* out) {
    if (!frame_) return KvFail;
    frame_->GetWindowRect(out);
    return KvOk;
}

void FormImpl::GetSavedFrameRect(RECT* out) {
    if (savedFrame_) savedFrame_->GetWindowRect(out);
}

KvStatus FormImpl::SetFrameText(const char* text) {
    if (!frame_) return KvFail;
    frame_->SetText(text);
    return KvOk;
}

// Marks the end first, so that neither is destroyed twice and the destructor does not save.
void FormImpl::DeleteEngineFormAndFrame() {
    if (engineFormDeleted_) {
        delete frame_;
        frame_ = nullptr;
        return;
    }
    engineFormDeleted_ = 1;
    RevokeSurfaceDrop();
    if (engineForm_) TRDeleteForm(engineInstance_, engineForm_);
    engineForm_ = 0;
    if (frame_) {
        frame_->Destroy();
        delete frame_;
        frame_ = nullptr;
    }
    frameWindow_ = nullptr;
}

int FormImpl::CloseEngineForm(int16_t force) {
    if (!engineForm_) {
        unloadFired_ = 0;
        return 0;
    }
    AddRef();   // an Unload procedure or a closing sink may let go of the last reference
    int result = CloseEngineFormSteps(force);
    unloadFired_ = 0;
    Release();
    return result;
}

int FormImpl::CloseEngineFormSteps(int16_t force) {
    bool wasModal = modal_ != 0;
    if (wasModal) EndModalDialog(1);
    if (!::GetFocus() && hostWindowService_)
        if (HWND window = WorkbenchWindow(hostWindowService_)) SetFocus(window);
    if (openMode_ != HostWorkbench) {
        bool ownsRun = embedded_ || openMode_ == HostAutomation;
        // A run's root form of another host closes only by force (the host's close); it
        // hears its Unload as any form does, while it still runs.
        if (!ownsRun && !force) return 2;
        if (!wasModal) FireUnload();
        bool stopped = true;
        if (ownsRun) {
            SetShowState(0);
            stopped = StopRun(0) == KvOk;
        }
        if (!stopped) return embedded_ ? 1 : 2;
        if (!frame_) return 1;
        DeleteEngineFormAndFrame();
        return 0;
    }
    if (runState_ == RunStateDesign) {
        if (wasModal) return 1;
        Save(FormSaveSource);
        modified_ = 0;
        DeleteEngineFormAndFrame();
        return 0;
    }
    if (runState_ == RunStateDebug || runState_ == RunStateRunning) {
        KvPtrList params;
        params.Add(this);
        params.Add(reinterpret_cast<void*>(intptr_t(1)));
        if (!wasModal) FireUnload();
        if (FireEvent(EventFormHidden, &params) != 0) return 1;
        SetShowState(0);
        StopRun(0);
    }
    return 0;
}

}  // namespace formcomp
