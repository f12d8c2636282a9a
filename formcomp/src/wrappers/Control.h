// The control wrapper components: every control on a form is also a component whose
// attributes are the control's properties (by name) and whose methods are the engine's
// standard methods or messages to the control's window. `Control` is the base of every
// kind; the kinds with methods of their own override CallMethod.
#pragma once
#include "kv/CompDesc.h"
#include "kv/KvComponent.h"
#include "kv.h"

namespace formcomp {

struct ControlKind;

// The event a wrapper fires when its control leaves the form.
constexpr int16_t EventControlRemoved = -9995;

class Control : public KvComponent {
public:
    explicit Control(const ControlKind* kind);
    ~Control() override;

    using KvComponent::GetDescription;
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;   // 14

    virtual KvStatus Reserved27() { return KvOk; }                                   // 27
    virtual KvStatus GetDescription(CompDesc** out, int16_t which);                  // 28
    virtual KvStatus GetSelf(KvComponent** out);                                     // 29
    virtual KvStatus SetOwnerForm(intptr_t ignored, KvComponent* form);              // 30
    virtual KvStatus Reserved31() { return KvOk; }                                   // 31
    virtual KvStatus Reserved32(intptr_t) { return KvOk; }                           // 32
    virtual KvStatus Reserved33() { return KvOk; }                                   // 33
    virtual KvStatus Reserved34(intptr_t, intptr_t) { return KvFail; }               // 34
    virtual KvStatus Reserved35(intptr_t) { return KvFail; }                         // 35
    virtual KvStatus Reserved36(intptr_t) { return KvFail; }                         // 36
    virtual KvStatus Reserved37(intptr_t, intptr_t) { return KvFail; }               // 37
    virtual KvStatus GetMember(const char* name, void** out);                        // 38
    virtual KvStatus NotifyRemoved();                                                // 39
    virtual KvStatus CallMethod(int16_t member, KvPtrList* params, void* result);    // 40
    // The element an indexed property is read and written at through an attribute, which
    // has no index of its own; false when this kind has none to offer for the property.
    virtual bool ArrayElement(const char* property, int32_t* element);

    void SetControlHandle(HCTL control) { control_ = control; effective_ = nullptr; }
    HCTL GetControlHandle() const { return control_; }
    KvComponent* OwnerForm() const { return ownerForm_; }
    // The control every call reaches; null once the control has left its form.
    HCTL Target();
    static HCTL TargetOf(KvComponent* wrapper);

protected:
    // The control's window, or null.
    HWND Window();

private:
    KvStatus GetAttribute(int16_t member, void* result);
    KvStatus SetAttribute(int16_t member, KvPtrList* params);
    // The property behind an attribute: its position in the control's class, its type,
    // and for an indexed property the element the attribute stands for.
    struct PropertyTarget {
        int position = -1;
        int32_t type = 0;
        bool indexed = false;
        int32_t element = 0;
    };
    bool AttributeProperty(int16_t member, PropertyTarget* target);

    const ControlKind* kind_;
    HCTL control_ = nullptr;
    HCTL effective_ = nullptr;
    KvComponent* ownerForm_ = nullptr;   // not counted: the Form outlives its wrappers' use
};

// Reads the argument at an index of an Invoke parameter list: a 32-bit value, the
// sign-extended 16-bit value, or a String parameter's text; false when it is missing.
bool LongArgument(KvPtrList* params, int16_t index, int32_t* out);
bool ShortArgument(KvPtrList* params, int16_t index, int32_t* out);
bool TextArgument(KvPtrList* params, int16_t index, const char** out);
// Stores a 32-bit result when there is a result holder.
void StoreLong(void* result, int32_t value);
// Puts a text into a String result; false without a result.
bool StoreText(void* result, const char* text);

}  // namespace formcomp
