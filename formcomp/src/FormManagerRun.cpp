// The FormManager around a run of its forms: the run frame, the forms shown during the
// run, ending the run, and run-time errors reported by the engine.
#include "FormManagerImpl.h"
#include "FormFlags.h"
#include "kv/KvFactory.h"
#include "kv/Language.h"
#include "kv/ProjectCache.h"
#include "kv.h"
#include "FormImpl.h"
#include "FormLibrary.h"
#include "FormStrings.h"
#include "ScriptHaltRequest.h"

namespace formcomp {
namespace {
const char* FormName(Form* form) {
    CompDesc* description = nullptr;
    const char* name = nullptr;
    if (form && form->GetComponentDesc(&description) == KvOk && description) {
        description->GetName(&name, 0);
        description->Release();   // the form keeps its own reference, so the name stays
    }
    return name;
}
}  // namespace

bool FormManagerImpl::ListHas(const KvPtrList& list, const void* item) {
    for (int16_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == item) return true;
    return false;
}

void FormManagerImpl::ListRemove(KvPtrList& list, const void* item) {
    for (int16_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) == item) {
            list.RemoveAt(i);
            return;
        }
}

static void Clear(KvPtrList& list) {
    while (list.GetCount() > 0) list.RemoveAt(0);
}

// The manager is a sink of its workbench forms' shown and hidden events.
KvStatus FormManagerImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    if (result) *static_cast<int32_t*>(result) = 65535;
    if (kind != 0 || !params) return KvOk;
    void* form = params->GetAt(0);
    if (member == EventFormShown) {
        if (form && !ListHas(visibleForms_, form)) visibleForms_.Add(form);
        return KvOk;
    }
    if (member == EventFormHidden) {
        if (!ListHas(visibleForms_, form)) return KvOk;
        ListRemove(visibleForms_, form);
        auto flag = static_cast<int16_t>(reinterpret_cast<intptr_t>(params->GetAt(1)));
        if (visibleForms_.GetCount() == 0 && flag != 0) {
            PostMessageA(runFrame_, RunFrameEnded, 0, 0);
            return KvFail;
        }
    }
    return KvOk;
}

int16_t FormManagerImpl::BeginRun(Form* form) {
    runForm_ = form;
    running_ = 1;
    toolWindowsAwaitDesign_ = false;
    stopping_ = 0;
    stopRefused_ = 0;
    runErrorKind_ = 0;
    activeRunForm_ = nullptr;
    if (hostKind_ == HostWorkbench) {
        runFrame_ = CreateWindowExA(0, RunModeFrameClass, "Elvane Runtime Frame", kFrameStyle, 0, 0, 0, 0,
                                    parentWindow_, nullptr, LibraryModule(), nullptr);
        if (runFrame_) SetWindowLongPtrA(runFrame_, 0, reinterpret_cast<LONG_PTR>(this));
        SuspendToolWindows();
    }
    NotifyHostWindow(6, 0);
    Clear(visibleForms_);
    Clear(errorForms_);
    DropEventProcedures();
    Clear(formsAtRunStart_);
    for (UINT handle = TRGetFirstForm(engine_); handle; handle = TRGetNextForm(engine_, handle))
        formsAtRunStart_.Add(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
    for (int16_t i = 0; i < formsAtRunStart_.GetCount(); ++i) {
        auto handle = static_cast<UINT>(reinterpret_cast<uintptr_t>(formsAtRunStart_.GetAt(i)));
        FormImpl* other = FormOfEngineForm(engine_, handle);
        if (other && other != form) other->SetShowState(0);
    }
    if (!form) return 0;
    CompDesc* description = nullptr;
    form->GetComponentDesc(&description);
    SetCompDesc(description);
    if (description) description->Release();
    return 1;
}

void FormManagerImpl::FinishRunStart(KvStatus result) {
    if (runForm_ && hostKind_ == HostWorkbench) runForm_->SetShowState(1);
    if (stopping_) result = KvFail;
    if (result == KvFail) EndRun();
}

KvStatus FormManagerImpl::RunForm(Form* form) {
    if (!form) return KvFail;
    BeginRun(form);
    KvStatus result = form->Run(1, runFrame_);
    if (result != KvFail) runKind_ = RunStateRunning;
    FinishRunStart(result);
    return KvOk;
}

KvStatus FormManagerImpl::DebugForm(Form* form) {
    if (running_) {
        if (activeRunForm_) activeRunForm_->ResumeScript2();
        return KvOk;
    }
    if (!form) return KvFail;
    BeginRun(form);
    KvStatus result = form->Debug(runFrame_);
    if (result != KvFail) runKind_ = RunStateDebug;
    FinishRunStart(result);
    return KvOk;
}

KvStatus FormManagerImpl::EndRun() {
    stopping_ = 1;
    auto* language = static_cast<Language*>(language_);
    if (!running_) {
        if (language) language->Detach();
        return KvOk;
    }
    // A form the debugger stopped goes back to design only once its stopped procedure has
    // unwound, after this returns; the engine opens the tool windows only beside a form in
    // design, so they come back then (FormBackInDesign).
    TRDEBUGINFO debug = {};
    debug.size = sizeof debug;
    const bool endsAtAStop = TRGetDebugInfo(engine_, &debug) == 0 && debug.form && debug.stopped;
    // Each attempt asks the forms again: a form that refused once may stop now.
    stopRefused_ = 0;
    for (UINT handle = TRGetFirstForm(engine_); handle; handle = TRGetNextForm(engine_, handle))
        if (FormImpl* form = FormOfEngineForm(engine_, handle))
            if (form->StopRun(0) == KvFail) stopRefused_ = 1;
    if (stopRefused_) return KvFail;
    // Forms the run created are closed; closing one changes the engine's list, so the
    // walk starts again after every close.
    for (bool closed = true; closed;) {
        closed = false;
        for (UINT handle = TRGetFirstForm(engine_); handle && !closed; handle = TRGetNextForm(engine_, handle)) {
            FormImpl* form = FormOfEngineForm(engine_, handle);
            bool isNew = !ListHas(formsAtRunStart_, reinterpret_cast<void*>(static_cast<uintptr_t>(handle))) &&
                         form != runForm_;
            if (!isNew || !form || (hostKind_ == HostWorkbench && ListHas(errorForms_, form))) continue;
            form->Close();
            closed = true;
        }
    }
    if (hostKind_ == HostWorkbench)
        for (UINT handle = TRGetFirstForm(engine_); handle; handle = TRGetNextForm(engine_, handle))
            if (FormImpl* form = FormOfEngineForm(engine_, handle)) form->SetShowState(1);
    if (runForm_) activeRunForm_ = runForm_;
    if (hostKind_ == HostWorkbench && runFrame_) {
        DestroyWindow(runFrame_);
        runFrame_ = nullptr;
    }
    if (hostKind_ == HostWorkbench && runForm_) runForm_->SetShowState(1);
    if (hostKind_ == HostWorkbench && endsAtAStop) toolWindowsAwaitDesign_ = true;
    else if (hostKind_ == HostWorkbench) RestoreToolWindows();
    // The run has ended: that is success, not the failure the caller would have to guess.
    running_ = 0;
    if (language) language->Detach();
    if (!toolWindowsAwaitDesign_) runErrorKind_ = 0;   // else the restore still reads it
    return KvOk;
}

// Requests left over from an earlier run leave the environment too: none of them may halt
// a form after its procedure is long gone.
void FormManagerImpl::DropEventProcedures() {
    while (eventProcedures_.GetCount() > 0) {
        auto* request = static_cast<ScriptHaltRequest*>(eventProcedures_.GetAt(0));
        UnregisterHaltRequest(static_cast<ProjectCache*>(Environment()), request, false);
        request->Release();
        eventProcedures_.RemoveAt(0);
    }
}

// Each event procedure the engine runs has a halt request registered for as long as it
// runs, so a halt reaches the innermost one.
void FormManagerImpl::EventProcStarting(UINT engineForm, const char* objectName, const char* eventName) {
    Form* form = FormOfEngineForm(engine_, engineForm);
    if (!form) return;
    auto* request = new ScriptHaltRequest(form, objectName, eventName);
    request->AddRef();
    RegisterHaltRequest(static_cast<ProjectCache*>(Environment()), request);
    eventProcedures_.Add(request);
}

void FormManagerImpl::EventProcEnded(UINT engineForm, const char* objectName, const char* eventName) {
    Form* form = FormOfEngineForm(engine_, engineForm);
    if (!form) return;
    for (int16_t i = 0; i < eventProcedures_.GetCount(); ++i) {
        auto* request = static_cast<ScriptHaltRequest*>(eventProcedures_.GetAt(i));
        if (request->OwnerForm() != form || !request->Names(objectName, eventName)) continue;
        eventProcedures_.RemoveAt(i);
        UnregisterHaltRequest(static_cast<ProjectCache*>(Environment()), request, request->Halted());
        request->Release();
        return;
    }
}

KvStatus FormManagerImpl::RunEnded() {
    KvPtrList params;
    params.Add(this);
    FireEvent(EventRunEnded, &params);
    return KvOk;
}

LPARAM FormManagerImpl::OnRunError(UINT engineForm, int32_t kind, int16_t count) {
    runErrorKind_ = kind;
    if (!engineForm) return 0;
    FormImpl* form = FormOfEngineForm(engine_, engineForm);
    errorForm_ = form;
    if (hostKind_ != HostWorkbench) {
        if (kind == 2) return 0;
        if (kind != 1) return 1;
        if (!form) return 0;
        ShowFormMessage(IdsRuntimeErrorInForm, IdsFormRunError, 0x2030, FormName(form));
        if (count > 0) {
            stopRefused_ = 1;
            return 0;
        }
        form->OnScriptError();
        return 1;
    }
    errorForms_.Add(form);
    if (errorForms_.GetCount() == 1) RunEnded();
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return 0;
    // The innermost running script is halted; the halt travels outward as it returns.
    HaltInnermost(cache);
    return count > 1 ? 1 : 0;
}

LPARAM FormManagerImpl::ShowRunError(UINT, const char* text) {
    if (hostKind_ != HostWorkbench) {
        if (runErrorKind_ == 1) ShowMessageText(text, LibraryString(IdsRuntimeError), MB_OK);
        return 1;
    }
    NotifyHostWindow(6, 1);
    return 0;
}

KvStatus FormManagerImpl::ReportRunErrorOnModeSwitch() {
    if (hostKind_ == HostWorkbench || runErrorKind_ != 2 || !errorForm_) return KvOk;
    ShowFormMessage(IdsRuntimeErrorInForm, IdsFormRunError, 0, FormName(errorForm_));
    ShowFormMessage(IdsFormWillClose, IdsFormRunError, 0);
    errorForm_->Close();
    runErrorKind_ = 0;
    return KvFail;
}

}  // namespace formcomp
