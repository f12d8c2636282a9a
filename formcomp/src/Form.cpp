// The Form component's life and its visual protocol: construction, destruction, open,
// close, show in a host window, hide, render, sizes, members and the description.
#include "FormImpl.h"
#include "FormContainerObject.h"
#include <iterator>
#include <vector>
#include "kv/Collection.h"
#include "kv/HelpObject.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/ProjectCache.h"
#include "DescriptionValues.h"
#include "FormFactories.h"
#include "FormLibrary.h"
#include "Workbench.h"

namespace formcomp {
namespace {
// AddControl takes an index into this table, so the order is part of its contract: 0 is
// KvPushButton and 10 is KvOLECT. Moving an entry changes what existing callers create.
const char* const kControlClasses[] = {"KvPushButton", "KvOptionButton", "KvCheckBox", "KvVScroll",
                                       "KvHScroll",    "KvGroupBox",     "KvComboBox", "KvEdit",
                                       "KvLabel",      "KvPicture",      "KvOLECT"};
}  // namespace

// Engine form attribute 39 holds the FormImpl pointer. The pointer comes back without a reference,
// so a caller that keeps it while scripts run must AddRef it, as UnloadRunForms does. The
// destructor sets the attribute to 0, after which this gives null.
FormImpl* FormOfEngineForm(UINT instance, UINT form) {
    LPARAM value = 0;
    if (!instance || !form || TRFormAttrGet(instance, form, 39, &value) != 0) return nullptr;
    return reinterpret_cast<FormImpl*>(value);
}

FormImpl::FormImpl(KvObject* outer) : outer_(outer) {}

KvObject* FormImpl::Environment() const { return GetFactory() ? GetFactory()->Environment() : nullptr; }

// What needs the factory (the controls collection, the help service) is made when the
// factory attaches the description, right after construction.
KvStatus FormImpl::Attach(CompDesc* description, KvComponent* projectDesc) {
    // Once controls_ is set, a later Attach skips the whole block, so the help event is not
    // connected a second time.
    if (!controls_ && GetFactory()) {
        KvObject* collection = nullptr;
        if (GetFactory()->CreateComponent("Collection", &collection) == KvOk) controls_ = static_cast<Collection*>(collection);
        KvObject* help = nullptr;
        if (GetFactory()->GetService(ServiceHelp, &help) == KvOk && help) {
            static_cast<KvComponent*>(help)->Connect(EventHelpRequested, this, EventHelpRequested);
            // The service reference is not kept. This flag tells the destructor to fetch the
            // service again and disconnect.
            helpConnected_ = 1;
            help->Release();
        }
    }
    SetComponentDesc(description);
    // The new reference is taken before the old one is dropped, so attaching the same project
    // description again cannot free it in between.
    if (projectDesc) projectDesc->AddRef();
    if (projectDesc_) projectDesc_->Release();
    projectDesc_ = projectDesc;
    return KvOk;
}

FormImpl::~FormImpl() {
    if (projectDesc_) projectDesc_->Release();
    // Only a modified, non-embedded workbench form in design state, whose engine form has not been
    // deleted, is saved here. This runs while description_ and the engine form are still in place,
    // so it has to stay ahead of the teardown below.
    if (runState_ == RunStateDesign && modified_ && openMode_ == HostWorkbench && !embedded_ && !engineFormDeleted_)
        Save(FormSaveSource);
    if (description_) description_->Release();
    // Cleared at once because the teardown calls that follow are still members of this object and
    // must not meet a released description.
    description_ = nullptr;
    // Objects that still hold the container object find no form from now on.
    if (containerObject_) {
        containerObject_->Detach();
        containerObject_->Release();
        containerObject_ = nullptr;
    }
    // The engine must not find a Form that is going away while it tears its form down.
    if (engineForm_ && !engineFormDeleted_) TRFormAttrSet(engineInstance_, engineForm_, 39, 0);
    DropAllControlComponents();
    DeleteEngineFormAndFrame();
    if (helpConnected_ && GetFactory()) {
        KvObject* help = nullptr;
        if (GetFactory()->GetService(ServiceHelp, &help) == KvOk && help) {
            static_cast<KvComponent*>(help)->Disconnect(EventHelpRequested, this, EventHelpRequested);
            help->Release();
        }
    }
    if (formManager_) {
        if (openMode_ == HostWorkbench) {
            formManager_->Disconnect(EventFormShown, this, EventFormShown);
            formManager_->Disconnect(EventFormHidden, this, EventFormHidden);
            // The manager is told while this form still holds its reference to it; the Release
            // below may be the last one.
            formManager_->FormClosed(this);
        }
        formManager_->Release();
    }
    if (hostWindowService_) hostWindowService_->Release();
    if (controls_) controls_->Release();
}

// Four paths: a picture is only loaded; a root form is loaded, run and stopped again; a form with
// a parent joins the parent's manager; a form that already has its engine form is compiled when
// mode is not 0. A failure on a path that reaches the end closes the engine form.
KvStatus FormImpl::Open(int32_t mode, intptr_t parentForm) {
    openMode_ = mode;
    // The new mode is already recorded at this point, even though a running or debugged form is
    // otherwise left as it is.
    if (runState_ == RunStateDebug || runState_ == RunStateRunning) return KvOk;
    KvStatus result = KvOk;
    // Fixed only while there is no engine form, so opening a loaded form again does not change
    // whether Close treats it as a run's root.
    if (!engineForm_) openedByParent_ = parentForm ? 1 : 0;
    if (mode == HostPicture) {
        // Built as designed and no further: a picture runs none of the form's procedures.
        result = engineForm_ ? KvOk : Load(nullptr, mode);
    } else if (!engineForm_ && !parentForm) {
        result = Load(nullptr, mode);
        if (result == KvOk) {
            formManager_->SetCompDesc(description_);
            result = Run(0, nullptr);
            if (result == KvOk) {
                formManager_->RunForm(this);
                StopRun(0);
            }
        }
    } else if (!engineForm_) {
        auto* parent = reinterpret_cast<FormImpl*>(parentForm);
        FormManager* manager = parent->Manager();
        if (!manager) return KvFail;
        // Held across the call because CreateFromParent may release this form's earlier manager
        // reference, and the local pointer is used until it returns.
        manager->AddRef();
        HWND designFrame = nullptr, runFrame = nullptr;
        manager->GetDesignFrame(&designFrame);
        manager->GetRunFrame(&runFrame);
        result = CreateFromParent(runFrame, designFrame, description_, nullptr, openMode_, manager);
        manager->Release();
    } else if (mode != 0) {
        result = Compile(1);
    }
    if (result != KvOk) CloseEngineForm(1);
    return result;
}

// Only the run's root form ends the run: a form a script opened from another form
// closes alone, and the forms of the run go on. Ending the run unloads the forms'
// modules, so the run's forms hear their Unload before it, the root first.
KvStatus FormImpl::Close() {
    // A close asked for in the middle of the switch to design is only noted in closeAfterSwitch_.
    // It reports KvOk although the form is still open.
    if (switchingToDesign_) {
        closeAfterSwitch_ = 1;
        return KvOk;
    }
    AddRef();   // an Unload procedure may let go of the last reference to this form
    if (!embedded_ && !openedByParent_ && openMode_ != HostWorkbench && openMode_ != HostAutomation &&
        openMode_ != HostPicture && formManager_) {
        // The Unload procedures come first because they need the modules that EndRun unloads.
        UnloadRunForms();
        formManager_->EndRun();
        KvComponent* language = nullptr;
        if (formManager_->GetLanguage(&language) == KvOk && language) {
            static_cast<Language*>(language)->Detach();
            language->Release();
        }
    }
    CloseEngineForm(1);
    // This may delete the form, so no member may be touched after it.
    Release();
    return KvOk;
}

// The root's Unload (a modal root ends its dialog, which fires it), then that of every
// other form of the run that still runs. A procedure may close forms as it runs: the
// forms are held while the walk goes on.
void FormImpl::UnloadRunForms() {
    if (modal_) EndModalDialog(1);
    else FireUnload();
    std::vector<FormImpl*> others;
    // The list is completed before any of these forms gets its Unload, so the walk never has to
    // step on from a handle that one of their procedures has closed.
    for (UINT handle = TRGetFirstForm(engineInstance_); handle; handle = TRGetNextForm(engineInstance_, handle))
        if (FormImpl* other = FormOfEngineForm(engineInstance_, handle); other && other != this) {
            other->AddRef();
            others.push_back(other);
        }
    for (FormImpl* other : others) {
        other->FireUnload();
        other->Release();
    }
}

// Starts a form that is in design state, then frames and shows it. A form already past design
// skips the start and is only framed again and shown. A workbench form in design state ignores
// window and uses the manager's run frame instead.
KvStatus FormImpl::ShowIn(HWND window) {
    if (!engineForm_) return KvFail;
    KvStatus result = KvOk;
    if (runState_ == RunStateDesign) {
        if (openMode_ == HostWorkbench) {
            formManager_->GetRunFrame(&hostWindow_);
            return StartFromDesign();
        }
        // An embedded form runs itself, while any other form is started through the manager.
        if (embedded_) {
            result = Run(1, window);
        } else {
            hostWindow_ = window;
            result = formManager_->RunForm(this);
        }
    }
    // A null window is accepted only under HostAutomation; in other modes the form may have been
    // started but is not shown.
    if (openMode_ != HostWorkbench && result != KvFail && (window || openMode_ == HostAutomation)) {
        hostWindow_ = window;
        Reframe(borderStyle_, frameStyle_, 1, window);
        SetShowState(1);
        // An embedded form gets its Load before ShowIn returns. Otherwise Load waits in the
        // message queue, so the caller must not count on it having run. The posted message carries
        // only the pointer to the word, which has to stay valid until the message is handled.
        if (embedded_) FireLoadAndPostActivate();
        else if (frameWindow_) PostMessageA(frameWindow_, FrameFireLoad, 0, reinterpret_cast<LPARAM>(Vocabulary(Word::Load)));
    }
    return result;
}

// A workbench or embedded form is asked to unload. Any other form stays loaded: its frame is
// hidden and taken out of its host, ready for another ShowIn.
KvStatus FormImpl::Hide() {
    if (openMode_ == HostWorkbench || embedded_) {
        RequestUnload();
    } else {
        SetShowState(0);
        // This is the member function, which also clears parentWindow_, and not the Windows call
        // of the same name.
        SetParent(nullptr);
    }
    return KvOk;
}

KvStatus FormImpl::Render(HDC dc, const RECT* bounds) {
    TRFormRender(engineInstance_, engineForm_, dc, reinterpret_cast<LPARAM>(dc), bounds);
    return KvOk;
}

// The size comes from the description's height and width attributes, not from the window, yet a
// frame window must exist. The rectangle starts at 0,0, so right is the width and bottom the
// height.
KvStatus FormImpl::GetDesignSize(RECT* out) {
    if (!frameWindow_) return KvFail;
    int32_t height = 0, width = 0;
    if (!ReadNumber(description_, Vocabulary(Word::FormHeight), &height) ||
        !ReadNumber(description_, Vocabulary(Word::FormWidth), &width))
        return KvFail;
    out->left = out->top = 0;
    out->bottom = int16_t(height);
    out->right = int16_t(width);
    return KvOk;
}

KvStatus FormImpl::SetFrameRect(const RECT* bounds) {
    if (!frame_) return KvFail;
    // Move takes a width and height, not corners: bounds of 10, 20, 110, 70 become position 10, 20
    // and size 100 by 50.
    frame_->Move(bounds->left, bounds->top, bounds->right - bounds->left, bounds->bottom - bounds->top, TRUE);
    frameRect_ = *bounds;
    return KvOk;
}

KvStatus FormImpl::GetChildDescription(const char* name, KvComponent** out) {
    *out = nullptr;
    return description_ ? description_->GetComponentByName(name, out, 0) : KvFail;
}

// On KvOk the caller owns a reference and must release it; on KvFail *out is null.
KvStatus FormImpl::GetComponentDesc(CompDesc** out) {
    *out = description_;
    if (!description_) return KvFail;
    description_->AddRef();
    return KvOk;
}

// Fails for a form in RunStateNone. Without a frame window the parent is still remembered in
// parentWindow_.
KvStatus FormImpl::SetParent(HWND window) {
    if (runState_ == RunStateNone) return KvFail;
    if (frameWindow_) ::SetParent(frameWindow_, window);
    parentWindow_ = window;
    return KvOk;
}

// Having no frame is not an error: the result is KvOk with a null window, so callers must check
// *out.
KvStatus FormImpl::GetFrameWindow(HWND* out) {
    *out = frame_ ? frame_->GetWindow() : nullptr;
    return KvOk;
}

KvStatus FormImpl::SelectHelp(int32_t context) {
    KvObject* help = nullptr;
    if (!GetFactory() || GetFactory()->GetService(ServiceHelp, &help) != KvOk || !help) return KvFail;
    KvStatus status = static_cast<HelpService*>(help)->SetHelp(context, "kvref.hlp");
    help->Release();
    return status;
}

// KvFail here means that the engine did not translate the message, so the caller can go on
// handling it.
KvStatus FormImpl::TranslateAccelerator(MSG* message) {
    return TRTranslateMessage(engineInstance_, message) ? KvOk : KvFail;
}

KvStatus FormImpl::SetComponentDesc(CompDesc* description) {
    if (!description) return KvFail;
    // AddRef has to come before Release: Open passes description_ itself through CreateFromParent
    // to this method, and the other order could free it.
    description->AddRef();
    if (description_) description_->Release();
    description_ = description;
    const char* name = nullptr;
    // The qualified call goes straight to the base class, bypassing any override of SetName.
    if (description->GetName(&name, 0) == KvOk && name) KvComponent::SetName(name, 0);
    if (HasStoredState()) UpgradeDescription();
    return KvOk;
}

KvStatus FormImpl::AddControl(int16_t classIndex) {
    if (classIndex < 0 || size_t(classIndex) >= std::size(kControlClasses)) return KvFail;
    HCTL control = nullptr;
    return TRFormAddControl(engineInstance_, engineForm_, kControlClasses[classIndex], nullptr, &control) == 0
               ? KvOk : KvFail;
}

// Hands out the address of the member, not a copy: the caller sees later changes, and the pointer
// is valid only as long as this form.
KvStatus FormImpl::GetEngineInstanceRef(UINT** out) {
    *out = &engineInstance_;
    return KvOk;
}

KvStatus FormImpl::GetFormHandleRef(UINT** out) {
    *out = &engineForm_;
    return KvOk;
}

// Puts the form under a manager that already exists. It takes over the manager's engine instance,
// attaches the description, creates the frame and engine form, reads the stored content if there
// is any, and only then applies the styles. A KvFail midway leaves the members already set; Open
// answers it with CloseEngineForm.
KvStatus FormImpl::CreateFromParent(HWND hostWindow, HWND designParent, CompDesc* description,
                                    KvComponent* projectDesc, int32_t mode, FormManager* manager) {
    if (!description || !manager) return KvFail;
    manager->AddRef();
    if (formManager_) formManager_->Release();
    formManager_ = manager;
    if (projectDesc) projectDesc->AddRef();
    if (projectDesc_) projectDesc_->Release();
    projectDesc_ = projectDesc;
    designParent_ = designParent;
    hostWindow_ = hostWindow;
    isNewForm_ = 0;
    embedded_ = 1;
    openMode_ = mode;
    RefreshHostWindowService();
    UINT* engine = nullptr;
    manager->GetEngineInstance(&engine);
    // The instance number is copied, so this form lives in the same engine instance as the
    // manager's other forms.
    engineInstance_ = engine ? *engine : 0;
    SetComponentDesc(description);
    if (CreateFrameAndForm(hostWindow) != KvOk) return KvFail;
    // Only a stored form has a file for the engine to read.
    if (HasStoredState() && ReadStoredForm() != KvOk) return KvFail;
    SyncFromDescription();
    // Outside the workbench and automation modes the WS_POPUP bit is masked out of the style given
    // to Reframe. frameStyle_ itself is not changed by this line.
    DWORD style = (mode == HostWorkbench || mode == HostAutomation) ? frameStyle_ : frameStyle_ & ~0x80000000;
    frameBorderStyle_ = borderStyle_;
    frameWindowStyle_ = style;
    Reframe(borderStyle_, style, 1, hostWindow_);
    frameBorderStyle_ = borderStyle_;
    frameWindowStyle_ = frameStyle_;
    if (mode == HostWorkbench) UpgradeOldDescription();
    return KvOk;
}

// Without an environment the present service is kept. Otherwise the old one is released first, and
// a failed lookup leaves the member null, so users of hostWindowService_ must check it.
void FormImpl::RefreshHostWindowService() {
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return;
    if (hostWindowService_) hostWindowService_->Release();
    hostWindowService_ = nullptr;
    KvObject* object = nullptr;
    if (cache->GetSharedObject(ServiceHostWindow, &object) == KvOk) hostWindowService_ = static_cast<KvComponent*>(object);
}

}  // namespace formcomp
