// The form's controls' properties reached by names: the form's own attributes through
// Invoke kinds 1 and 2, any control's property by control and property name, and a
// description attribute's value written to a control. The value's type is the type of the
// form description's attribute of the property's name.
#include "FormImpl.h"
#include "kv/Attribute.h"
#include "kv/Instance.h"
#include "kv/Variant.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/TypeDesc.h"
#include "FormLibrary.h"
#include "FormStrings.h"
#include "wrappers/Control.h"
#include "wrappers/ControlProperties.h"

namespace formcomp {
namespace {

const char* TextOf(void* item) {
    char* chars = nullptr;
    if (!item || static_cast<StringValue*>(item)->GetText(&chars) != KvOk) return nullptr;
    return chars ? chars : "";
}

// The type of the description's attribute of that name; false when there is none.
bool AttributeType(CompDesc* description, const char* name, int32_t* type) {
    KvComponent* attribute = nullptr;
    if (!description || !name || description->GetAttributeByName(name, &attribute, 0) != KvOk || !attribute)
        return false;
    bool typed = static_cast<Attribute*>(attribute)->GetType(type) == KvOk;
    attribute->Release();
    return typed;
}

// A new String component holding the text; null when none can be made.
StringValue* NewText(KvFactory* factory, const char* text) {
    KvObject* made = nullptr;
    if (!factory || factory->CreateComponent("String", &made) != KvOk || !made) return nullptr;
    static_cast<StringValue*>(made)->SetText(text ? text : "");
    return static_cast<StringValue*>(made);
}

int ShowBadArgumentCount() { return ShowFormMessage(IdsBadArgumentCount, IdsFormRunError, MB_OK); }

}  // namespace

HCTL FormImpl::FindControlByName(const char* name) {
    HCTL first = name && engineForm_ ? TRGetFormControl(engineInstance_, engineForm_) : nullptr;
    for (HCTL control = first; control; control = TRGetControl(control, 4099)) {
        char buffer[64] = "";
        const char* controlName = TRGetControlName(control, buffer);
        if (controlName && lstrcmpiA(controlName, name) == 0) return control;
    }
    return nullptr;
}

// The property of a control named by the first two entries of `names`, which must hold
// `count` entries, with its type from the form's description: the engine's position, or
// -1 when the list is wrong or the control, its property or the attribute is missing.
int FormImpl::NamedProperty(KvPtrList* names, int count, HCTL* found, int32_t* type) {
    *found = nullptr;
    if (!names || names->GetCount() != count) {
        ShowBadArgumentCount();
        return -1;
    }
    *found = FindControlByName(TextOf(names->GetAt(0)));
    const char* property = TextOf(names->GetAt(1));
    int position = *found ? PropertyPosition(*found, property) : -1;
    if (position < 0 || !TRGetProperty(TRGetControlModel32(*found), UINT(position))) return -1;
    return AttributeType(description_, property, type) ? position : -1;
}

// {control name, property name} into the result holder of the property's type.
KvStatus FormImpl::GetControlPropertyByName(KvPtrList* names, void* result) {
    HCTL control = nullptr;
    int32_t type = 0;
    int position = NamedProperty(names, 2, &control, &type);
    LPARAM value = 0;
    if (position < 0 || !result || TRGetControlProperty(control, UINT(position), &value) != 0) return KvFail;
    return StorePropertyValue(type, value, result) ? KvOk : KvFail;
}

// {control name, property name, value}. An unknown control is an error, as it is for reading.
KvStatus FormImpl::SetControlPropertyByName(KvPtrList* names) {
    HCTL control = nullptr;
    int32_t type = 0;
    int position = NamedProperty(names, 3, &control, &type);
    LPARAM value = 0;
    if (position < 0 || !PropertyArgument(type, names->GetAt(2), &value)) return KvFail;
    return TRSetControlProperty(control, UINT(position), value) == 0 ? KvOk : KvFail;
}

// Kind 1 reads and kind 2 writes the form's own property named by attribute `member`.
KvStatus FormImpl::InvokeFormProperty(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    const char* formName = nullptr;
    GetName(&formName, 0);
    KvComponent* attribute = nullptr;
    KvStatus found = description_ ? description_->GetAttribute(member, &attribute, 0) : KvFail;
    const char* attributeName = nullptr;
    if (found == KvOk && attribute) attribute->GetName(&attributeName, 0);
    KvString name(attributeName ? attributeName : "");
    if (attribute) attribute->Release();
    StringValue* texts[2] = {NewText(GetFactory(), formName), attributeName ? NewText(GetFactory(), name) : nullptr};
    KvPtrList names;
    KvStatus status = KvFail;
    if (texts[0] && (!attributeName || texts[1])) {
        names.Add(texts[0]);
        if (attributeName) names.Add(texts[1]);
        if (kind == 1) {
            status = GetControlPropertyByName(&names, result);
        } else if (attributeName) {
            names.Add(params ? params->GetAt(0) : nullptr);
            status = SetControlPropertyByName(&names);
        } else {
            status = found == KvOk ? KvFail : found;
        }
    }
    for (StringValue* text : texts)
        if (text) text->Release();
    return status;
}

// The attribute's value written to the named control's property of the attribute's name.
KvStatus FormImpl::SetControlProperty(const char* controlName, KvComponent* attribute) {
    HCTL control = attribute ? FindControlByName(controlName) : nullptr;
    const char* name = nullptr;
    if (!control || attribute->GetName(&name, 0) != KvOk || !name) return KvFail;
    int position = PropertyPosition(control, name);
    const PROPINFO* property = position >= 0 ? TRGetProperty(TRGetControlModel32(control), UINT(position)) : nullptr;
    const void* value = nullptr;
    if (!property || static_cast<Attribute*>(attribute)->GetValue(&value) != KvOk || !value) return KvFail;
    LPARAM passed = (property->flags & 0xFF) == TRDATA_HSZ ? reinterpret_cast<LPARAM>(value)
                                                           : LPARAM(*static_cast<const int32_t*>(value));
    return TRSetControlProperty(control, UINT(position), passed) == 0 ? KvOk : KvFail;
}

}  // namespace formcomp
