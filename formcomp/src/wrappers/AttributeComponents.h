// Components that stand for one member of one control: `_KvPicture` and `_KvCursor` (a
// picture or cursor property, read and written as a value) and the OLE container's
// "Object". They hold the wrapper or Form they came from and ask it for the control at
// every call, so that none of them reaches a control that has left its form.
#pragma once
#include "kv/CompDesc.h"
#include "kv/KvComponent.h"
#include "kv.h"

namespace formcomp {

// Finds the control the holder currently stands for (null once it has gone).
using ControlResolver = HCTL (*)(KvComponent* holder);

class MemberComponent : public KvComponent {
public:
    MemberComponent(KvComponent* holder, ControlResolver resolve);
    ~MemberComponent() override;

    // The component's own description (class text "_KvPicture", "_KvCursor" or "Object"),
    // with a reference, for callers that know it only as a component.
    KvStatus GetDescription(CompDesc** out) override { return GetDescription(out, 0); }
    KvStatus Invoke(int16_t, int16_t, KvPtrList*, void*) override { return KvFail; }
    KvStatus Connect(int16_t, KvComponent*, int16_t) override { return KvFail; }
    KvStatus ConnectByName(const char*, KvComponent*, int16_t) override { return KvFail; }
    KvStatus Disconnect(int16_t, KvComponent*, int16_t) override { return KvFail; }
    KvStatus DisconnectByName(const char*, KvComponent*, int16_t) override { return KvFail; }

    virtual KvStatus Reserved27() { return KvFail; }                     // 27
    virtual KvStatus GetDescription(CompDesc** out, int16_t which);      // 28
    virtual KvStatus GetValue(LPARAM* out) = 0;                          // 29
    virtual KvStatus Reserved30(intptr_t, intptr_t) { return KvOk; }     // 30
    virtual KvStatus Reserved31() { return KvOk; }                       // 31
    virtual KvStatus Reserved32(intptr_t) { return KvOk; }               // 32
    virtual KvStatus Reserved33() { return KvOk; }                       // 33
    virtual KvStatus Reserved34(intptr_t, intptr_t) { return KvFail; }   // 34
    virtual KvStatus Reserved35(intptr_t) { return KvFail; }             // 35
    virtual KvStatus Reserved36(intptr_t) { return KvFail; }             // 36
    virtual KvStatus Reserved37(intptr_t, intptr_t) { return KvFail; }   // 37
    virtual KvStatus Reserved38(intptr_t, intptr_t) { return KvFail; }   // 38

    // Gives the component its own description of that class text and name, made through
    // the factory; false when none can be made.
    bool Describe(KvFactory* factory, const char* classText, const char* name);

protected:
    HCTL CurrentControl() { return resolve_(holder_); }

private:
    KvComponent* holder_;
    ControlResolver resolve_;
};

// A new `_KvPicture` or `_KvCursor` (by class text) for the property named, with one
// reference for the caller; null when it cannot be made.
KvComponent* NewAttributeComponent(KvComponent* holder, ControlResolver resolve, const char* classText,
                                   const char* property);

}  // namespace formcomp
