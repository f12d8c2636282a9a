// The form's controls' properties reached by names: the form's own attributes through
// Invoke kinds 1 and 2, any control's property by control and property name, and a
// description attribute's value written to a control. The value's type is the type of the
// form description's attribute of the property's name.
#include "FormImpl.h"
#include "kv/Attribute.h"
#include "kv/Collection.h"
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

// The variant component inside a variant Instance; null when there is none. The
// reference taken is the caller's.
KvVariantBase* VariantOf(void* instance) {
    KvComponent* implementation = nullptr;
    if (!instance || static_cast<Instance*>(instance)->GetImplementation(&implementation) != KvOk) return nullptr;
    return static_cast<KvVariantBase*>(implementation);
}

// Where a property's value is read into: a String component for text, else a cell whose
// low bytes take a 16-bit value.
struct ValueHolder {
    StringValue* text = nullptr;
    int32_t cell = 0;
    ValueHolder(KvFactory* factory, int32_t type) {
        if (type == KvTypeString) text = NewText(factory, "");
    }
    ~ValueHolder() {
        if (text) text->Release();
    }
    ValueHolder(const ValueHolder&) = delete;
    ValueHolder& operator=(const ValueHolder&) = delete;
    void* Address() { return text ? static_cast<void*>(text) : &cell; }
    const void* Value() { return text ? static_cast<const void*>(TextOf(text)) : &cell; }
};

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

// The property a {control name, property name} pair names, with its type: the form
// description's attribute for the form's own object, else the attribute of the control's
// wrapper, which then reads and writes it by its index.
struct FormImpl::NamedTarget {
    HCTL control = nullptr;
    int32_t type = KvTypeNone;
    KvComponent* wrapper = nullptr;
    int16_t index = -1;
    ~NamedTarget() {
        if (wrapper) wrapper->Release();
    }
};

bool FormImpl::FindNamedTarget(const char* controlName, const char* property, NamedTarget* target) {
    target->control = FindControlByName(controlName);
    if (!target->control || !property) return false;
    if (target->control == TRGetFormControl(engineInstance_, engineForm_))
        return AttributeType(description_, property, &target->type) && target->type != KvTypeNone;
    KvComponent* wrapper = nullptr;
    if (!controls_ || controls_->GetItemByName(controlName, &wrapper) != KvOk || !wrapper) return false;
    target->wrapper = wrapper;
    CompDesc* described = nullptr;
    if (static_cast<Control*>(wrapper)->GetDescription(&described, 0) != KvOk || !described) return false;
    bool found = AttributeType(described, property, &target->type) &&
                 described->IndexOfAttribute(property, &target->index) == KvOk && target->index >= 0;
    described->Release();
    return found && target->type != KvTypeNone;
}

// Member 5: {control name, property name} into the variant Instance `result`.
KvStatus FormImpl::InvokeGetProperty(KvPtrList* params, void* result) {
    if (!params || params->GetCount() != 2 || !params->GetAt(0) || !params->GetAt(1) || !result) return KvFail;
    const char* controlName = TextOf(params->GetAt(0));
    NamedTarget target;
    if (!FindNamedTarget(controlName, TextOf(params->GetAt(1)), &target)) return KvFail;
    KvVariantBase* variant = VariantOf(result);
    if (!variant) return KvFail;
    ValueHolder holder(GetFactory(), target.type);
    KvStatus status = KvFail;
    if (target.type != KvTypeString || holder.text) {
        if (!target.wrapper) {
            status = GetControlPropertyByName(params, holder.Address());
        } else {
            KvPtrList list;
            list.Add(holder.Address());
            list.Add(params->GetAt(0));
            list.Add(params->GetAt(1));
            status = target.wrapper->Invoke(target.index, 1, &list, holder.Address());
        }
    }
    const TypeDesc type{KvKindScalar, target.type};
    if (status == KvOk) status = variant->SetValue(&type, holder.Value());
    variant->Release();
    return status;
}

// Member 6: {control name, property name, variant Instance} written to the property.
KvStatus FormImpl::InvokeSetProperty(KvPtrList* params) {
    if (!params || params->GetCount() != 3 || !params->GetAt(0) || !params->GetAt(1) || !params->GetAt(2))
        return KvFail;
    NamedTarget target;
    if (!FindNamedTarget(TextOf(params->GetAt(0)), TextOf(params->GetAt(1)), &target)) return KvFail;
    KvVariantBase* variant = VariantOf(params->GetAt(2));
    if (!variant) return KvFail;
    const TypeDesc type{KvKindScalar, target.type};
    void* value = nullptr;
    KvStatus status = variant->GetValueAs(&type, &value);
    StringValue* text = status == KvOk && target.type == KvTypeString ? NewText(GetFactory(), static_cast<const char*>(value)) : nullptr;
    void* passed = target.type == KvTypeString ? static_cast<void*>(text) : value;
    if (status == KvOk && passed) {
        KvPtrList list;
        if (target.wrapper) list.Add(passed);
        list.Add(params->GetAt(0));
        list.Add(params->GetAt(1));
        if (!target.wrapper) list.Add(passed);
        status = target.wrapper ? target.wrapper->Invoke(target.index, 2, &list, nullptr) : SetControlPropertyByName(&list);
    } else {
        status = KvFail;
    }
    if (text) text->Release();
    variant->Release();
    return status;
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
