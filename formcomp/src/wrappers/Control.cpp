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

enum InvokeKind : int16_t { InvokeMethod = 0, InvokeGet = 1, InvokeSet = 2 };
enum BaseMethod : int16_t { AddItem, Clear, Drag, Move, Refresh, RemoveItem, SetFocusMethod, Zorder };

// Types that travel as 16-bit values; String travels as text, the rest as 32 bits.
bool IsSixteenBit(int32_t code) {
    switch (code) {
    case KvTypeShort: case KvTypeUShort: case KvTypeChar: case KvTypeUChar: case KvTypeWChar:
    case KvTypeBoolean: case KvTypeByte: return true;
    default: return false;
    }
}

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

// The property position of an attribute, with the attribute's type code; -1 when the
// attribute or its property does not exist.
int Control::AttributeProperty(int16_t member, int32_t* typeCode) {
    HCTL control = Target();
    KvComponent* attribute = nullptr;
    if (!description_ || !control || description_->GetAttribute(member, &attribute, 0) != KvOk || !attribute)
        return -1;
    const char* name = nullptr;
    attribute->GetName(&name, 0);
    if (static_cast<Attribute*>(attribute)->GetType(typeCode) != KvOk) *typeCode = KvTypeLong;
    int position = PropertyPosition(control, name);
    attribute->Release();
    return position;
}

// An attribute of no type (a group box's Picture) has no value to hand out.
KvStatus Control::GetAttribute(int16_t member, void* result) {
    int32_t type = 0;
    int position = result ? AttributeProperty(member, &type) : -1;
    if (position < 0 || type == KvTypeNone) return KvFail;
    LPARAM value = 0;
    if (TRGetControlProperty(Target(), UINT(position), &value) != 0) return KvFail;
    if (type == KvTypeString) {
        auto handle = reinterpret_cast<TRHSZ>(value);
        StoreText(result, handle ? TRDerefHsz(handle) : "");
        if (handle) TRDestroyHsz(handle);
    } else if (IsSixteenBit(type)) {
        *static_cast<int16_t*>(result) = int16_t(value);
    } else {
        *static_cast<int32_t*>(result) = int32_t(value);
    }
    return KvOk;
}

KvStatus Control::SetAttribute(int16_t member, KvPtrList* params) {
    int32_t type = 0;
    int position = params && params->GetAt(0) ? AttributeProperty(member, &type) : -1;
    if (position < 0 || type == KvTypeNone) return KvFail;
    LPARAM value = 0;
    if (type == KvTypeString) {
        const char* text = nullptr;
        if (!TextArgument(params, 0, &text)) return KvFail;
        value = reinterpret_cast<LPARAM>(text);
    } else {
        int32_t number = 0;
        if (IsSixteenBit(type) ? !ShortArgument(params, 0, &number) : !LongArgument(params, 0, &number)) return KvFail;
        value = number;
    }
    return TRSetControlProperty(Target(), UINT(position), value) == 0 ? KvOk : KvFail;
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
