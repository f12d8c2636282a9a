// The FormEditor's forwarding operations and the relay of the form's events.
#include "FormEditorImpl.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "kv.h"
#include "FormImpl.h"

namespace formcomp {

// Holds a counted reference to the edited form and, when the editor had the environment make that
// form, a second one to the instance around it. Edit supplies an open form, while Open and
// OpenDescription create one if none is held. The remaining operations need a form: they answer
// KvFail without one and otherwise go to its interface or, through Impl(), to the engine form's
// numbered attributes. Events run the other way, from the form into Invoke and on to the editor's
// sinks. On destruction the form is stopped and its engine form closed while the editor's
// reference still keeps the form alive.
FormEditorImpl::~FormEditorImpl() {
    if (instance_) instance_->Release();
    instance_ = nullptr;
    if (form_) {
        form_->StopRun(0);
        Impl()->CloseEngineForm(1);
        form_->Release();
        form_ = nullptr;
    }
}

// The new form gains its reference before the old one is released, so passing the form already
// held cannot destroy it in between. Null leaves the editor without a form.
void FormEditorImpl::Edit(Form* form) {
    if (form) form->AddRef();
    if (form_) form_->Release();
    form_ = form;
}

// An unchecked downcast: whatever form the editor holds must be a FormImpl. Null stays null, so
// callers test form_ before they use the result.
FormImpl* FormEditorImpl::Impl() const { return static_cast<FormImpl*>(form_); }

KvObject* FormEditorImpl::Environment() const { return GetFactory() ? GetFactory()->Environment() : nullptr; }

// Takes over the caller's reference to `made`, which is why neither Open nor OpenDescription
// releases it. form_ is set only after the instance has delivered an implementation.
KvStatus FormEditorImpl::TakeInstance(KvComponent* made) {
    instance_ = static_cast<Instance*>(made);
    KvComponent* implementation = nullptr;
    if (instance_->GetImplementation(&implementation) != KvOk || !implementation) return KvFail;
    form_ = static_cast<Form*>(implementation);   // the reference GetImplementation gave
    return KvOk;
}

// A form already held is loaded again, not replaced. If Load fails, its own status is returned and
// Activate is skipped, but the form stays held, so a later Open goes straight to Load.
KvStatus FormEditorImpl::Open(HWND parent, int32_t mode) {
    if (!form_) {
        auto* cache = static_cast<ProjectCache*>(Environment());
        KvComponent* made = nullptr;
        if (!cache || cache->CreateInstanceByName("Form", &made, nullptr) != KvOk || !made) return KvFail;
        if (TakeInstance(made) != KvOk) return KvFail;
    }
    if (KvStatus loaded = form_->Load(parent, mode); loaded != KvOk) return loaded;
    // Without an instance, as after Edit alone, there is nothing to activate and a successful Load
    // is enough.
    return instance_ ? instance_->Activate(mode, 0) : KvOk;
}

// Attaches a description without loading or activating the form. A null description fails when a
// form must first be made from it; with a form already held it is passed on to Attach.
KvStatus FormEditorImpl::OpenDescription(CompDesc* description, KvComponent* projectDesc) {
    if (!form_) {
        auto* cache = static_cast<ProjectCache*>(Environment());
        KvComponent* made = nullptr;
        if (!cache || !description ||
            cache->CreateInstance(reinterpret_cast<KvComponent*>(description), &made, nullptr) != KvOk || !made)
            return KvFail;
        if (TakeInstance(made) != KvOk) return KvFail;
    }
    if (KvStatus attached = form_->Attach(description, projectDesc); attached != KvOk) return attached;
    // The editor takes over the description's name. A name that cannot be read leaves the result
    // at KvOk, since the form is attached by then.
    if (description) {
        const char* name = nullptr;
        if (reinterpret_cast<KvComponent*>(description)->GetName(&name, 0) == KvOk && name) SetName(name, 0);
    }
    return KvOk;
}

// The form's events reach the editor with the event id as cookie; its sinks see them
// again, with the editor named as the closing component.
KvStatus FormEditorImpl::Invoke(int16_t member, int16_t, KvPtrList* params, void*) {
    const bool closing = member == EventComponentClosing && params && params->GetCount() > 0;
    void* closingComponent = nullptr;
    if (closing) {
        // The list belongs to the caller, so the form's pointer is saved here and put back once
        // the sinks have run.
        closingComponent = params->GetAt(0);
        *params->ElementAt(0) = this;
        // A sink may release the editor in answer to the closing event; this reference keeps it
        // alive until the list is restored.
        AddRef();
    }
    // An event that came without parameters reaches the sinks with a list holding just the editor.
    KvPtrList own;
    if (!params) own.Add(this);
    KvStatus status = FireEvent(member, params ? params : &own);
    if (closing) {
        *params->ElementAt(0) = closingComponent;
        Release();
    }
    return status;
}

// Makes two connections: the editor on the form, with the event id as cookie, and the sink on the
// editor, with the sink's own cookie. For event 5 and cookie 9 the form is given 5 and the base
// class 9.
KvStatus FormEditorImpl::Connect(int16_t eventId, KvComponent* sink, int16_t cookie) {
    if (!form_) return KvFail;
    form_->Connect(eventId, this, eventId);
    return KvComponent::Connect(eventId, sink, cookie);
}

// Passes the form the same three values as Connect did, so that they name the same connection.
// Without a form the editor's own sinks are left as they are.
KvStatus FormEditorImpl::Disconnect(int16_t eventId, KvComponent* sink, int16_t cookie) {
    if (!form_) return KvFail;
    form_->Disconnect(eventId, this, eventId);
    return KvComponent::Disconnect(eventId, sink, cookie);
}

// The caller receives a reference of its own and must release it. On KvFail the output is null.
KvStatus FormEditorImpl::GetForm(Form** out) {
    *out = form_;
    if (!form_) return KvFail;
    form_->AddRef();
    return KvOk;
}

KvStatus FormEditorImpl::SetParent(HWND window) { return form_ ? form_->SetParent(window) : KvFail; }
KvStatus FormEditorImpl::GetFrameWindow(HWND* out) { return form_ ? form_->GetFrameWindow(out) : KvFail; }
KvStatus FormEditorImpl::SetShowState(int16_t show) { return form_ ? form_->SetShowState(show) : KvFail; }
KvStatus FormEditorImpl::SelectHelp(int32_t context) { return form_ ? form_->SelectHelp(context) : KvFail; }
KvStatus FormEditorImpl::TranslateAccelerator(MSG* message) {
    return form_ ? form_->TranslateAccelerator(message) : KvFail;
}
KvStatus FormEditorImpl::Save(uint32_t flags) { return form_ ? form_->Save(flags) : KvFail; }
// The form's matching operation has a different number, 45 instead of 35.
KvStatus FormEditorImpl::Reserved35() { return form_ ? form_->Reserved45() : KvFail; }
KvStatus FormEditorImpl::Run(int16_t show, HWND parent) { return form_ ? form_->Run(show, parent) : KvFail; }
KvStatus FormEditorImpl::Debug(HWND parent) { return form_ ? form_->Debug(parent) : KvFail; }
KvStatus FormEditorImpl::StopRun(int16_t ignored) { return form_ ? form_->StopRun(ignored) : KvFail; }
KvStatus FormEditorImpl::DebugAsCopy(int16_t ignored) { return form_ ? form_->DebugAsCopy(ignored) : KvFail; }
KvStatus FormEditorImpl::ResumeScript1() { return form_ ? form_->ResumeScript1() : KvFail; }
KvStatus FormEditorImpl::ResumeScript4() { return form_ ? form_->ResumeScript4() : KvFail; }
KvStatus FormEditorImpl::ResumeScript2() { return form_ ? form_->ResumeScript2() : KvFail; }
KvStatus FormEditorImpl::DesignActivate(int16_t selectHelp) { return form_ ? form_->DesignActivate(selectHelp) : KvFail; }
KvStatus FormEditorImpl::RefreshScriptMethods() { return form_ ? Impl()->EnumerateScriptProcs() : KvFail; }
KvStatus FormEditorImpl::SetFormActive(int16_t flag) { return form_ ? Impl()->SetActive(flag) : KvFail; }
KvStatus FormEditorImpl::GridSettings(intptr_t) { return form_ ? Impl()->OpenGridSettings() : KvFail; }

KvStatus FormEditorImpl::FormAttribute(UINT id, LPARAM value) {
    if (!form_) return KvFail;
    return TRFormAttrSet(Impl()->EngineInstance(), Impl()->EngineForm(), id, value) == 0 ? KvOk : KvFail;
}

// Attribute 22 takes the alignment code, and the engine's number is returned as the status, not
// reduced to KvOk or KvFail as FormAttribute does. Align(22) therefore writes the value 22 to
// attribute 22; the two numbers are unrelated.
KvStatus FormEditorImpl::Align(int code) {
    if (!form_) return KvFail;
    return KvStatus(TRFormAttrSet(Impl()->EngineInstance(), Impl()->EngineForm(), 22, code));
}

KvStatus FormEditorImpl::SetSnapToGrid(int16_t flag) { return form_ ? Impl()->SetGrid(7, flag) : KvFail; }
KvStatus FormEditorImpl::SetShowGrid(int16_t flag) { return form_ ? Impl()->SetGrid(8, flag) : KvFail; }
// Width and height are separate grid settings, 5 and 6. The answer is KvOk whatever SetGrid
// returns for them.
KvStatus FormEditorImpl::SetGridSize(int16_t width, int16_t height) {
    if (!form_) return KvFail;
    Impl()->SetGrid(5, width);
    Impl()->SetGrid(6, height);
    return KvOk;
}

// Shares attribute 44 with PrintForm, which passes 0 where this passes the list's first entry. An
// engine refusal is not reported.
KvStatus FormEditorImpl::Print(KvPtrList* list) {
    if (!list || !form_) return KvFail;
    FormAttribute(44, reinterpret_cast<LPARAM>(list->GetAt(0)));
    return KvOk;
}

// The comma expression discards the engine's answer, so this and the next three operations return
// KvOk whenever a form is held.
KvStatus FormEditorImpl::ClearMarks() { return form_ ? (FormAttribute(24, 0), KvOk) : KvFail; }
KvStatus FormEditorImpl::PrintForm() { return form_ ? (FormAttribute(44, 0), KvOk) : KvFail; }
KvStatus FormEditorImpl::BringToFront() { return form_ ? (FormAttribute(27, 34), KvOk) : KvFail; }
KvStatus FormEditorImpl::SendToBack() { return form_ ? (FormAttribute(27, 33), KvOk) : KvFail; }

KvStatus FormEditorImpl::SnapSelectionToGrid() {
    if (!form_) return KvFail;
    KVAlignSelectedControls(Impl()->EngineInstance(), Impl()->EngineForm());
    return KvOk;
}

// Allowed in the design state only. It writes attribute 26, as Cut, Copy and Paste do, with 32 as
// the value for deleting.
KvStatus FormEditorImpl::Delete() {
    if (!form_ || Impl()->RunState() != RunStateDesign) return KvFail;
    return FormAttribute(26, 32);
}

}  // namespace formcomp
