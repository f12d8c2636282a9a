// The Form's control components: a wrapper for every control of the engine form, kept in
// the controls collection under the control's name and stored as the control's client
// data, told when its control leaves the form; and the Form's members by name.
#include "FormImpl.h"
#include "kv/Collection.h"
#include "kv/Language.h"
#include "wrappers/AttributeComponents.h"
#include "wrappers/ControlClasses.h"
#include "wrappers/Control.h"

namespace formcomp {
namespace {

// The form object of the Form's engine form while it is open.
HCTL FormObjectOf(KvComponent* form) {
    auto* self = static_cast<FormImpl*>(form);
    return self->EngineForm() ? TRGetFormControl(self->EngineInstance(), self->EngineForm()) : nullptr;
}

}  // namespace

// Found through the collection, not the control's client data, so that a wrapper already
// dropped is never reached.
Control* FormImpl::WrapperOfControl(HCTL object) {
    int16_t count = 0;
    if (!object || !controls_) return nullptr;
    controls_->GetCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        if (controls_->GetItem(i, &member) != KvOk || !member) continue;
        auto* wrapper = static_cast<Control*>(member);
        member->Release();
        if (wrapper->GetControlHandle() == object) return wrapper;
    }
    return nullptr;
}

KvStatus FormImpl::AddControlComponent(HCTL object) {
    if (!object || !engineForm_ || object == TRGetFormControl(engineInstance_, engineForm_)) return KvOk;
    TRClass* cls = TRGetControlModel32(object);
    if (!cls || !controls_) return KvFail;
    if (WrapperOfControl(object)) return KvOk;   // selected again: it has its wrapper
    const char* className = cls->model.className;
    Control* wrapper = nullptr;
    if (!className || lstrlenA(className) < 2 || CreateControlComponent(className + 2, &wrapper) != KvOk)
        return KvFail;
    wrapper->SetName(IOBJGetName(object), 0);
    wrapper->SetOwnerForm(openMode_, this);
    KvStatus status = controls_->Add(wrapper);
    if (status != KvOk) {
        wrapper->Release();
        return status;
    }
    TRControlSetClientData(object, reinterpret_cast<LPARAM>(wrapper));
    wrapper->SetControlHandle(object);
    KvComponent* language = nullptr;
    if (formManager_ && formManager_->GetLanguage(&language) == KvOk && language) {
        static_cast<Language*>(language)->AddComponent(wrapper, name_, 0);
        language->Release();
    }
    wrapper->Release();   // the collection holds the one reference
    return KvOk;
}

void FormImpl::DropControlComponent(int16_t index) {
    KvComponent* member = nullptr;
    if (controls_->GetItem(index, &member) != KvOk || !member) return;
    auto* wrapper = static_cast<Control*>(member);
    wrapper->NotifyRemoved();
    controls_->RemoveAt(index);
    wrapper->Release();
}

// The engine names the control that went (its record already freed: only compared);
// a control deleted with its container goes unannounced, so every wrapper whose control
// is no longer one of the form's goes too.
KvStatus FormImpl::RemoveControlComponent(HCTL object) {
    if (!controls_) return KvFail;
    HCTL formObject = engineForm_ ? TRGetFormControl(engineInstance_, engineForm_) : nullptr;
    if (object && object == formObject) return KvOk;
    int16_t count = 0;
    controls_->GetCount(&count);
    for (int16_t i = count; i-- > 0;) {
        KvComponent* member = nullptr;
        if (controls_->GetItem(i, &member) != KvOk || !member) continue;
        HCTL control = static_cast<Control*>(member)->GetControlHandle();
        member->Release();
        bool present = false;
        for (HCTL o = formObject; o && control != object && !present; o = TRGetControl(o, 4099)) present = o == control;
        if (!present) DropControlComponent(i);
    }
    return KvOk;
}

// Every wrapper is told that its control is gone, so none reaches a freed control.
void FormImpl::DropAllControlComponents() {
    if (!controls_) return;
    int16_t count = 0;
    controls_->GetCount(&count);
    while (count-- > 0) DropControlComponent(count);
}

// The wrapper takes the new name, so the form finds it by that name; sinks hear of the
// change before (they may refuse it) and after it.
KvStatus FormImpl::OnControlRenamed(HCTL object, const char* name) {
    Control* wrapper = WrapperOfControl(object);
    if (!wrapper || !name) return KvOk;
    wrapper->SetName(name, 0);
    const char* now = nullptr;
    wrapper->GetName(&now, 0);
    KvPtrList params;
    params.Add(wrapper);
    params.Add(const_cast<char*>(now));
    wrapper->FireEvent(EventNameChanging, &params);
    return KvOk;
}

// Controls are answered by their wrapper components; the form's own cursors and picture
// by attribute components for the form object.
KvStatus FormImpl::GetMember(const char* name, void** out) {
    *out = nullptr;
    if (!name) return KvFail;
    KvComponent* member = nullptr;
    if (controls_ && controls_->GetItemByName(name, &member) == KvOk && member) {
        *out = member;
        return KvOk;
    }
    const char* classText = lstrcmpiA(name, "Picture") == 0 ? "_KvPicture"
                          : lstrcmpiA(name, "Cursor") == 0 || lstrcmpiA(name, "DragCursor") == 0 ? "_KvCursor"
                          : nullptr;
    if (!classText || !FormObjectOf(this)) return KvFail;
    const char* property = classText[3] == 'P' ? "Picture" : lstrcmpiA(name, "Cursor") == 0 ? "Cursor" : "DragCursor";
    *out = NewAttributeComponent(this, &FormObjectOf, classText, property);
    return *out ? KvOk : KvFail;
}

}  // namespace formcomp
