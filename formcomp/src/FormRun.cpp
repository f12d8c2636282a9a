// The Form's run states: finding its FormManager, running, debugging and stopping the
// engine form, compiling its script, showing and hiding it, and showing it modally.
#include "FormImpl.h"
#include <string>
#include "kvmacro.h"
#include "FormFlags.h"
#include "FormContainerObject.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/ProjectCache.h"
#include "kv/Instance.h"
#include "ComponentName.h"
#include "FormFactories.h"
#include "FormLibrary.h"
#include "FormManagerImpl.h"
#include "FormStrings.h"
#include "ScriptHaltRequest.h"
#include "Workbench.h"

namespace formcomp {
namespace {

// Outside the workbench no script editor shows a compile error: the report, for the
// open's caller, names the procedure, the line in it and the compiler's message.
void ReportCompileError(KvFactory* factory, UINT engine, UINT form, const std::string& name) {
    char message[300] = "", procedure[128] = "";
    uint16_t number = 0;
    int line = 0;
    if (!factory || TRFormGetMacroErrorInfo(engine, form, 0, &number, message, sizeof message) != 0) return;
    const int place = TRFormGetMacroErrorPlace(engine, form, 0, procedure, sizeof procedure, &line);
    const std::string where = place == 0 ? std::string(procedure) + ", line " + std::to_string(line) : "the declarations";
    factory->ReportError(0, MsgScriptDoesNotCompile, name.c_str(), where.c_str(), message);
}

// Cleared when a design form is shown, set again when the last design form closes.
int16_t toolWindowsPending = 1;

struct ButtonState {
    int32_t button, state;
};
// The workbench's Run, Design and Debug buttons for each run state.
constexpr ButtonState kDesignButtons[] = {{1, 2}, {0, 1}, {2, 1}};
constexpr ButtonState kDebugButtons[] = {{0, 0}, {2, 2}, {1, 1}};
constexpr ButtonState kRunningButtons[] = {{0, 2}, {2, 0}, {1, 1}};
}  // namespace

void FormImpl::SetWorkbenchButton(int32_t button, int32_t state) {
    formcomp::SetWorkbenchButton(hostWindowService_, button, state);
}

void FormImpl::SetWorkbenchButtons(uint32_t state) {
    const ButtonState* pattern = state == RunStateDebug     ? kDebugButtons
                                 : state == RunStateRunning ? kRunningButtons : kDesignButtons;
    for (int i = 0; i < 3; ++i) SetWorkbenchButton(pattern[i].button, pattern[i].state);
}

KvStatus FormImpl::AttachFormManager(HWND parent) {
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return KvFail;
    UINT* engine = nullptr;
    if (openMode_ == HostWorkbench) {
        RefreshHostWindowService();
        KvObject* shared = nullptr;
        if (cache->GetSharedObject(ServiceFormManager, &shared) == KvOk && shared) {
            if (formManager_) formManager_->Release();
            formManager_ = static_cast<FormManager*>(shared);
            formManager_->GetEngineInstance(&engine);
            engineInstance_ = engine ? *engine : 0;
            return KvOk;
        }
    }
    KvFactory* factory = nullptr;
    KvObject* made = nullptr;
    if (cache->GetFactory("FormManager", &factory) != KvOk || !factory ||
        factory->CreateInstance(nullptr, &made) != KvOk || !made)
        return KvFail;
    if (formManager_) formManager_->Release();
    formManager_ = static_cast<FormManager*>(made);
    if (openMode_ == HostWorkbench) {
        cache->SetSharedObject(ServiceFormManager, formManager_);
        if (auto* formFactory = static_cast<FormFactory*>(GetFactory())) formFactory->SetSharedFormManager(formManager_);
    }
    formManager_->Init(parent, openMode_);
    formManager_->GetEngineInstance(&engine);
    engineInstance_ = engine ? *engine : 0;
    return engineInstance_ ? KvOk : KvFail;
}

KvStatus FormImpl::GetFormManager(FormManager** out) {
    *out = formManager_;
    if (!formManager_) return KvFail;
    formManager_->AddRef();
    return KvOk;
}

// The engine form's mode after a switch tells whether the switch took place: an engine
// that cannot run the form leaves it in design and says so only through host messages.
KvStatus FormImpl::SwitchEngineMode(uint32_t kind) {
    SelectHelp(-1);
    LPARAM mode = kind == RunStateRunning ? (openMode_ == HostWorkbench ? 3 : 43) : 4;
    if (TRFormAttrSet(engineInstance_, engineForm_, 3, mode) != 0) return KvFail;
    LPARAM current = 0;
    if (TRFormAttrGet(engineInstance_, engineForm_, 3, &current) != 0 || current == 2) return KvFail;
    // The form's procedures are its methods while it runs.
    EnumerateScriptProcs();
    unloadFired_ = 0;
    return KvOk;
}

// Form attribute 57 answers the number of compile errors. An engine without a script
// compiler does not know the attribute: there is nothing to compile then, and the
// engine refuses by itself to run a form that has scripts.
KvStatus FormImpl::Compile(int32_t flags) {
    // The stored module matches the scripts (the description's flag), or outside the
    // workbench this engine form's module was compiled since the form last changed.
    int16_t matches = 0;
    description_->TestFlag(FlagCompiledMatches, &matches);
    if (openMode_ != HostWorkbench && compiledFor_ != 0 && compiledFor_ == engineForm_) matches = 1;
    if (openMode_ == HostWorkbench && !matches) {
        while (description_->RemoveRelationAt(0) == KvOk) {}
        formManager_->SetCompDesc(description_);
    }
    LPARAM value = (matches ? 0 : 0x10000) | (flags & 0xFFFF);
    int errors = TRFormAttrSet(engineInstance_, engineForm_, 57, value);
    if (openMode_ == HostWorkbench) formManager_->SetCompDesc(nullptr);
    if (errors == TRE_BADATTRIBUTE) return KvOk;
    if (errors != 0) {
        ForgetCompiledModule();
        if (openMode_ != HostWorkbench) ReportCompileError(GetFactory(), engineInstance_, engineForm_, NameOf(description_));
        return KvFail;
    }
    if (openMode_ == HostWorkbench) description_->SetFlag(FlagCompiledMatches, 1);
    else compiledFor_ = engineForm_;
    return KvOk;
}

void FormImpl::ForgetCompiledModule() {
    compiledFor_ = 0;
    if (description_) description_->SetFlag(FlagCompiledMatches, 0);
}

KvStatus FormImpl::RecompileAndRun() {
    if (Compile(1) != KvOk) return KvFail;
    return SwitchEngineMode(RunStateRunning);
}

KvStatus FormImpl::Run(int16_t show, HWND parent) {
    if (runState_ == RunStateRunning) return KvStatus(0xF000);
    if (!engineForm_) return KvFail;
    TRFormAttrSet(engineInstance_, engineForm_, 54, 0);
    runState_ = RunStateRunning;
    hostWindow_ = parent;
    RememberFrameRect();
    WriteFrameRectAttributes();
    SetWorkbenchButton(0, 2);
    SetWorkbenchButton(1, 1);
    SetWorkbenchButton(2, 0);
    Reframe(borderStyle_, frameStyle_, 1, parent);
    frameBorderStyle_ = borderStyle_;
    frameWindowStyle_ = frameStyle_;
    if (Compile(1) != KvOk || SwitchEngineMode(RunStateRunning) != KvOk) {
        RestoreDesignFrameAfterFailure();
        TRFormAttrSet(engineInstance_, engineForm_, 3, 2);
        SetWorkbenchButton(0, 1);
        SetWorkbenchButton(1, 2);
        SetWorkbenchButton(2, 1);
        return KvFail;
    }
    if (frame_) frame_->Enable(enabled_ != 0);
    if (show && frame_) {
        if (embedded_) return FireLoadAndPostActivate();
        PostMessageA(frameWindow_, FrameFireLoad, 0, reinterpret_cast<LPARAM>(Vocabulary(Word::Load)));
    }
    return KvOk;
}

KvStatus FormImpl::Debug(HWND parent) {
    if (!engineForm_) return KvFail;
    if (frameWindow_) BringWindowToTop(frameWindow_);
    TRFormAttrSet(engineInstance_, engineForm_, 54, 0);
    RememberFrameRect();
    hostWindow_ = parent;
    WriteFrameRectAttributes();
    if (runState_ == RunStateDebug || runState_ == RunStateRunning) {
        TRFormAttrSet(engineInstance_, engineForm_, 19, 16);
        return KvOk;
    }
    SetWorkbenchButton(6, 1);
    SetWorkbenchButton(0, 0);
    SetWorkbenchButton(1, 1);
    SetWorkbenchButton(2, 2);
    runState_ = RunStateDebug;
    Reframe(borderStyle_, frameStyle_, 1, parent);
    frameBorderStyle_ = borderStyle_;
    frameWindowStyle_ = frameStyle_;
    if (Compile(1) == KvOk && SwitchEngineMode(RunStateDebug) == KvOk) {
        if (!frame_) return KvOk;
        frame_->Enable(enabled_ != 0);
        return FireLoadAndPostActivate();
    }
    // A debug run that did not start is a failure, as a failed run is.
    SetWorkbenchButtons(RunStateDesign);
    RestoreDesignFrameAfterFailure();
    TRFormAttrSet(engineInstance_, engineForm_, 3, 2);
    return KvFail;
}

KvStatus FormImpl::StopRun(int16_t) {
    if (!engineForm_) return KvOk;
    // A modal loop ends even when the stop itself must wait: whoever asked for the stop
    // is waiting for that loop to return.
    EndModalDialog(0);
    // Its module cannot go while one of its procedures runs: the stop is refused, and
    // whoever asked tries again when the procedure has returned.
    if (scriptCalls_ > 0) return KvFail;
    TRFormAttrSet(engineInstance_, engineForm_, 54, 0);
    if (runState_ == RunStateDesign) return KvOk;
    AddRef();   // the switch may release the last outside reference to this form
    KvStatus result = SwitchBackToDesign();
    if (result == KvOk && containerObject_) containerObject_->LeaveRun();
    Release();
    return result;
}

KvStatus FormImpl::SwitchBackToDesign() {
    uint32_t previous = runState_;
    runState_ = RunStateDesign;
    ++switchingToDesign_;
    int switched = TRFormAttrSet(engineInstance_, engineForm_, 3, 2);
    --switchingToDesign_;
    if (closeAfterSwitch_ && !switchingToDesign_) {
        closeAfterSwitch_ = 0;
        Close();
        return switched != 0 ? KvFail : KvOk;
    }
    if (switched != 0) {
        runState_ = previous;
        return KvFail;
    }
    formControl_ = TRGetFormControl(engineInstance_, engineForm_);
    if (openMode_ == HostWorkbench || embedded_)
        MoveFrame(frameRect_.left, frameRect_.top, frameRect_.right - frameRect_.left, frameRect_.bottom - frameRect_.top);
    BackToDesignFrame();
    return KvOk;
}

KvStatus FormImpl::DebugAsCopy(int16_t) {
    if (frameWindow_) BringWindowToTop(frameWindow_);
    if (TRFormAttrSet(engineInstance_, engineForm_, 3, 46) != 0) return KvFail;
    runState_ = RunStateDebug;
    return KvOk;
}

KvStatus FormImpl::Resume(LPARAM command) {
    if (frameWindow_) BringWindowToTop(frameWindow_);
    return TRFormAttrSet(engineInstance_, engineForm_, 19, command) == 0 ? KvOk : KvFail;
}

KvStatus FormImpl::StartFromDesign() {
    RememberFrameRect();
    if (runState_ != RunStateDesign) return KvOk;
    int32_t kind = RunStateRunning;
    formManager_->GetRunKind(&kind);
    runState_ = uint32_t(kind == RunStateDebug ? RunStateDebug : RunStateRunning);
    Reframe(borderStyle_, frameStyle_, 1, hostWindow_);
    frameBorderStyle_ = borderStyle_;
    frameWindowStyle_ = frameStyle_;
    if (Compile(1) == KvOk && SwitchEngineMode(runState_) == KvOk) {
        if (frameWindow_) BringWindowToTop(frameWindow_);
        FireLoadAndPostActivate();
        return KvOk;
    }
    if (openMode_ == HostWorkbench) RestoreDesignFrameAfterFailure();
    runState_ = RunStateDesign;
    return KvFail;
}

void FormImpl::OnModeChanged(UINT, uint32_t newRunState) {
    formControl_ = TRGetFormControl(engineInstance_, engineForm_);
    if (newRunState == RunStateDesign) {
        if (modal_ && frameWindow_) SendMessageA(frameWindow_, WM_CLOSE, 0, 0);
    }
    if (!(runState_ == RunStateDebug && newRunState == RunStateRunning)) runState_ = newRunState;
}

KvStatus FormImpl::OnScriptError() {
    if (openMode_ == HostWorkbench) {
        StopRun(0);
        SetShowState(0);
    }
    if (lastEventName_ == "load") {
        ShowFormMessage(IdsLoadEventError, IdsRuntimeError, MB_OK);
        ShowFormMessage(IdsFormDisabled, IdsRuntimeError, MB_OK);
        if (frameWindow_) EnableWindow(frameWindow_, FALSE);
        return KvOk;
    }
    StopRun(0);
    if (openMode_ == HostWorkbench) return KvOk;
    if (embedded_) {
        CloseEngineForm(1);
        return KvOk;
    }
    Run(0, hostWindow_);
    SetShowState(1);
    SetParent(hostWindow_);
    return KvOk;
}

KvStatus FormImpl::DesignActivate(int16_t selectHelp) {
    if (openMode_ != HostWorkbench) return KvOk;
    FireEvent(EventDesignActivated, nullptr);
    if (selectHelp && !engineFormDeleted_ && frameWindow_ && !IsIconic(frameWindow_) && !IsZoomed(frameWindow_) &&
        runState_ == RunStateDesign)
        SetShowState(1);
    if (runState_ == RunStateDesign) SelectHelp(900200);
    if (Environment() && showState_ && hostWindowService_) {
        SetWorkbenchButton(6, 1);
        SetWorkbenchButtons(runState_);
    }
    return KvOk;
}

KvStatus FormImpl::ActivateDesignTools(int16_t flag) {
    if (flag) {
        if (frameWindow_) SetFocus(frameWindow_);
        TRFormAttrSet(engineInstance_, engineForm_, 13, 17);
    }
    SetWorkbenchButton(6, 1);
    return KvOk;
}

KvStatus FormImpl::SetShowState(int16_t show) {
    if (!show) EndModalDialog(0);
    // The in-place frame of an object of this form hides and shows with the form, in
    // whatever state the form is (a viewer runs its forms from the design state).
    if (containerObject_) {
        if (show) containerObject_->ShowWithForm(hostWasVisible_);
        else containerObject_->HideWithForm(&hostWasVisible_);
    }
    TRFormAttrSet(engineInstance_, engineForm_, 1, show ? 0 : 1);
    if (frame_) {
        int command = show ? SW_SHOW : SW_HIDE;
        if (show && runState_ != RunStateDesign)
            command = windowState_ == 1 ? SW_SHOWMINNOACTIVE : windowState_ == 2 ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
        frame_->Show(command);
    }
    if (hostWindowService_ && !modal_) SetWorkbenchButton(6, 1);
    if (show) {
        if (frameWindow_) UpdateWindow(frameWindow_);
        if (hostWindowService_) {
            SetWorkbenchButton(6, 1);
            SetWorkbenchButtons(runState_);
        }
        if (openMode_ == HostWorkbench && runState_ == RunStateDesign && formManager_) {
            int16_t count = 0;
            formManager_->CountForms(&count);
            if (count == 1 && toolWindowsPending) {
                formManager_->ShowPalette(1);
                formManager_->PropertySheetNotify(1, this);
            }
            toolWindowsPending = 0;
        }
    }
    if (runState_ != RunStateDesign && openMode_ == HostWorkbench && !modal_) {
        KvPtrList params;
        params.Add(this);
        if (!show) params.Add(nullptr);
        FireEvent(show ? EventFormShown : EventFormHidden, &params);
    }
    showState_ = show;
    return KvOk;
}

void FormImpl::SetParentWindow(HWND window) {
    frameWindow_ = window;
    TRFormAttrSet(engineInstance_, engineForm_, 36, reinterpret_cast<LPARAM>(window));
}

KvStatus FormImpl::ShowModal(Form* owner) {
    if (frameWindow_ && !IsWindowEnabled(frameWindow_)) {
        const char* name = nullptr;
        description_->GetName(&name, 0);
        ShowFormMessage(IdsCannotBeModal, IdsKvMessage, MB_OK, name);
        return KvFail;
    }
    savedFrameWindow_ = frameWindow_;
    savedFrame_ = frame_;
    SetShowState(0);
    modal_ = 1;
    HWND ownerWindow = parentWindow_;
    if (owner) owner->GetFrameWindow(&ownerWindow);
    else if (savedFrameWindow_ && (GetWindowLongA(savedFrameWindow_, GWL_STYLE) & WS_CHILD))
        ownerWindow = savedFrameWindow_;
    // The dialog's owner is a top-level window, the one the owner's frame sits in, and
    // never the desktop: disabling the desktop would lock out every other program.
    if (ownerWindow && (GetWindowLongA(ownerWindow, GWL_STYLE) & WS_CHILD)) ownerWindow = GetAncestor(ownerWindow, GA_ROOT);
    if (ownerWindow == GetDesktopWindow()) ownerWindow = nullptr;
    if (ownerWindow && ownerWindow == savedFrameWindow_) return KvOk;
    RememberFrameRect();
    auto* modalFrame = new FormFrameWindow();
    frame_ = modalFrame;
    TRFormAttrSet(engineInstance_, engineForm_, 1, 0);
    // While the modal loop runs, a host that wants to close reaches it through the
    // environment's registered objects: its halt ends the loop. A halt that came in is
    // passed on to whatever was registered before, once the loop has returned.
    auto* environment = static_cast<ProjectCache*>(Environment());
    auto* haltRequest = new ScriptHaltRequest(this);
    haltRequest->AddRef();
    RegisterHaltRequest(environment, haltRequest);
    if (ownerWindow) EnableWindow(ownerWindow, FALSE);
    modalFrame->Create(this, ownerWindow, 1, frameBorderStyle_, 3, frameWindowStyle_ | WS_VISIBLE, 0);
    if (ownerWindow && IsWindow(ownerWindow)) EnableWindow(ownerWindow, TRUE);
    UnregisterHaltRequest(environment, haltRequest, haltRequest->Halted());
    haltRequest->Release();
    if (frame_ == modalFrame) EndModal(0);   // the dialog could not be made
    delete modalFrame;
    return KvOk;
}

KvStatus FormImpl::ShowModalForForm(UINT formHandle) {
    FormImpl* form = FormOfEngineForm(engineInstance_, formHandle);
    return form ? form->ShowModal(this) : KvFail;
}

KvStatus FormImpl::EndModal(int16_t fireUnload) {
    if (!modal_) return KvFail;
    frameWindow_ = savedFrameWindow_;
    frame_ = savedFrame_;
    savedFrame_ = nullptr;
    SetParentWindow(savedFrameWindow_);
    modal_ = 0;
    if (fireUnload && (runState_ == RunStateRunning || runState_ == RunStateDebug)) {
        FireUnload();
        StopRun(0);
    }
    return KvOk;
}

KvStatus FormImpl::EndModalDialog(int16_t fireUnload) {
    if (!modal_) return KvFail;
    HWND dialog = frame_ ? frame_->GetWindow() : nullptr;
    EndModal(fireUnload);
    if (dialog) EndDialog(dialog, 0);
    return KvOk;
}

}  // namespace formcomp
