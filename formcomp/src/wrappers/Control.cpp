#include "Control.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/TypeDesc.h"
#include "AttributeComponents.h"
#include "ControlClasses.h"
#include "ControlProperties.h"

namespace formcomp {
namespace {

// The property flag of an indexed property (its value travels in an element record).
constexpr uint32_t kIndexedProperty = 0x100;

enum InvokeKind : int16_t { InvokeMethod = 0, InvokeGet = 1, InvokeSet = 2 };
enum BaseMethod : int16_t { AddItem, Clear, Drag, Move, Refresh, RemoveItem, SetFocusMethod, Zorder };

}  // namespace

bool LongArgument(KvPtrList* params, int16_t index, int32_t* out) {
    const void* value = params ? params->GetAt(index) : nullptr;
    if (!value) return false;
    *out = *static_cast<const int32_t*>(value);
    return true;
}

bool ShortArgument(KvPtrList* params, int16_t index, int32_t* out) {
    const void* value = params ? params->GetAt(index) : nullptr;
    if (!value) return false;
    *out = *static_cast<const int16_t*>(value);
    return true;
}

bool TextArgument(KvPtrList* params, int16_t index, const char** out) {
    auto* text = params ? static_cast<StringValue*>(params->GetAt(index)) : nullptr;
    char* chars = nullptr;
    if (!text || text->GetText(&chars) != KvOk) return false;
    *out = chars ? chars : "";
    return true;
}

void StoreLong(void* result, int32_t value) {
    if (result) *static_cast<int32_t*>(result) = value;
}

bool StoreText(void* result, const char* text) {
    if (!result) return false;
    static_cast<StringValue*>(result)->SetText(text ? text : "");
    return true;
}

Control::Control(const ControlKind* kind) : kind_(kind) { KvComponent::SetName(kind->objectName, 0); }

Control::~Control() {
    if (description_) description_->Release();
    description_ = nullptr;
}

HCTL Control::Target() {
    if (!effective_) effective_ = control_;
    return effective_;
}

HCTL Control::TargetOf(KvComponent* wrapper) { return static_cast<Control*>(wrapper)->Target(); }

HWND Control::Window() {
    HCTL control = Target();
    return control ? TRGetControlHwnd(control) : nullptr;
}

KvStatus Control::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    switch (kind) {
    case InvokeMethod: return CallMethod(member, params, result);
    case InvokeGet: return GetAttribute(member, result);
    case InvokeSet: return SetAttribute(member, params);
    default: return KvOk;
    }
}

KvStatus Control::GetDescription(CompDesc** out, int16_t) {
    *out = description_;
    if (!description_) return KvFail;
    description_->AddRef();
    return KvOk;
}

KvStatus Control::GetSelf(KvComponent** out) {
    AddRef();
    *out = this;
    return KvOk;
}

KvStatus Control::SetOwnerForm(intptr_t, KvComponent* form) {
    ownerForm_ = form;
    CompDesc* description = nullptr;
    kind_->holder->GetDescription(&description);
    if (description_) description_->Release();
    description_ = description;
    return KvOk;
}

// False when the attribute or its property does not exist, or when the property is
// indexed and this kind has no element to use: an indexed property's value travels in its
// element record, so a plain value slot would be read past its end.
bool Control::AttributeProperty(int16_t member, PropertyTarget* target) {
    HCTL control = Target();
    KvComponent* attribute = nullptr;
    if (!description_ || !control || description_->GetAttribute(member, &attribute, 0) != KvOk || !attribute)
        return false;
    const char* name = nullptr;
    attribute->GetName(&name, 0);
    if (static_cast<Attribute*>(attribute)->GetType(&target->type) != KvOk) target->type = KvTypeLong;
    target->position = PropertyPosition(control, name);
    const PROPINFO* property =
        target->position >= 0 ? TRGetProperty(TRGetControlModel32(control), UINT(target->position)) : nullptr;
    target->indexed = property && (property->flags & kIndexedProperty);
    bool usable = target->position >= 0 && (!target->indexed || ArrayElement(name, &target->element));
    attribute->Release();
    return usable;
}

bool Control::ArrayElement(const char*, int32_t*) { return false; }

// An attribute of no type (a group box's Picture) has no value to hand out.
KvStatus Control::GetAttribute(int16_t member, void* result) {
    PropertyTarget target;
    if (!result || !AttributeProperty(member, &target) || target.type == KvTypeNone) return KvFail;
    TRArrayValue record = {0, 1, 2, target.element};
    if (TRGetControlProperty(Target(), UINT(target.position), &record.value) != 0) return KvFail;
    return StorePropertyValue(target.type, record.value, result) ? KvOk : KvFail;
}

KvStatus Control::SetAttribute(int16_t member, KvPtrList* params) {
    PropertyTarget target;
    if (!params || !params->GetAt(0) || !AttributeProperty(member, &target) || target.type == KvTypeNone) return KvFail;
    LPARAM value = 0;
    if (!PropertyArgument(target.type, params->GetAt(0), &value)) return KvFail;
    TRArrayValue record = {value, 1, 2, target.element};
    LPARAM passed = target.indexed ? reinterpret_cast<LPARAM>(&record) : value;
    return TRSetControlProperty(Target(), UINT(target.position), passed) == 0 ? KvOk : KvFail;
}

KvStatus Control::CallMethod(int16_t member, KvPtrList* params, void*) {
    HCTL control = Target();
    if (!control) return KvFail;
    int32_t a = 0, b = 0, c = 0, d = 0;
    switch (member) {
    case Clear: BASEMethodClear(control); return KvOk;
    case Drag: LongArgument(params, 0, &a); BASEMethodDrag(control, a); return KvOk;
    case Move:
        LongArgument(params, 0, &a);
        LongArgument(params, 1, &b);
        LongArgument(params, 2, &c);
        LongArgument(params, 3, &d);
        BASEMethodMove(control, a, b, c, d);
        return KvOk;
    case Refresh: BASEMethodRefresh(control); return KvOk;
    case RemoveItem: LongArgument(params, 0, &a); BASEMethodRemoveItem(control, a); return KvOk;
    case SetFocusMethod:
        if (HWND window = TRGetControlHwnd(control)) ::SetFocus(window);
        return KvOk;
    case Zorder: LongArgument(params, 0, &a); BASEMethodZorder(control, a); return KvOk;
    default: return KvFail;   // AddItem is a list's, and other numbers are none of the base's
    }
}

// The attribute components stand for a property of this wrapper's control; they hold the
// wrapper, so that they learn when the control has gone.
KvStatus Control::GetMember(const char* name, void** out) {
    *out = nullptr;
    int16_t index = -1;
    KvComponent* member = nullptr;
    if (!description_ || !Target() || description_->GetComponentByName(name, &member, 0) != KvOk || !member)
        return KvFail;
    member->Release();
    description_->IndexOfComponent(name, &index);
    KvComponent* made = nullptr;
    if (index == 0 || index == 1) made = NewAttributeComponent(this, &Control::TargetOf, "_KvCursor", index == 0 ? "Cursor" : "DragCursor");
    else if (index == 2) made = NewAttributeComponent(this, &Control::TargetOf, "_KvPicture", "Picture");
    if (!made) return KvFail;
    *out = made;
    return KvOk;
}

// After this the wrapper stands for no control: a script that still holds it gets -1
// from every call instead of reaching a control the engine has freed.
KvStatus Control::NotifyRemoved() {
    AddRef();
    KvPtrList params;
    params.Add(this);
    params.Add(ownerForm_);
    FireEvent(EventControlRemoved, &params);
    control_ = effective_ = nullptr;
    ownerForm_ = nullptr;
    Release();
    return KvOk;
}

}  // namespace formcomp
