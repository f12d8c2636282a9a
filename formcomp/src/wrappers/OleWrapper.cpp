// The OleCT wrapper of the OLE container control, and its "Object" member, which hands
// the control's OLE object to scripts.
#include <windows.h>
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "AttributeComponents.h"
#include "Control.h"
#include "ControlClasses.h"
#include "ControlKinds.h"

namespace formcomp {
namespace {

constexpr UINT kMsgQueryLoadStatus = 0x1031, kMsgReload = 0x1032;

// Stands for the control's OLE object; the answer -256 of GetValue tells the caller that
// it handed out an OLE object pointer, not a component.
class OleObjectComponent : public MemberComponent {
public:
    using MemberComponent::MemberComponent;
    KvStatus GetValue(LPARAM* out) override {
        HCTL control = CurrentControl();
        *out = 0;
        if (control) TRGetControlProperty(control, 1, out);
        return *out ? KvStatus(-256) : KvFail;
    }
};

class OleCTControl : public Control {
public:
    using Control::Control;
    KvStatus CallMethod(int16_t member, KvPtrList* params, void* result) override {
        if (member != 8 && member != 9) return Control::CallMethod(member, params, result);
        HCTL control = Target();
        if (!control) return KvFail;
        LRESULT answer = TRSendControlMsg(control, member == 8 ? kMsgReload : kMsgQueryLoadStatus, 0, 0);
        if (result) *static_cast<int16_t*>(result) = int16_t(answer);
        return KvOk;
    }

    // The OLE object is the one member; the picture and cursor members are not an OLE
    // container's.
    KvStatus GetMember(const char* name, void** out) override {
        *out = nullptr;
        KvFactory* factory = ControlFactory();
        if (!name || lstrcmpiA(name, "Object") != 0 || !factory || !Target()) return KvFail;
        auto* object = new (std::nothrow) OleObjectComponent(this, &Control::TargetOf);
        if (!object) return KvFail;
        object->SetFactory(factory);
        object->AddRef();
        object->Describe(factory, "Object", "Object");
        *out = object;
        return KvOk;
    }
};

}  // namespace

Control* MakeOleCT(const ControlKind* kind) { return new (std::nothrow) OleCTControl(kind); }

}  // namespace formcomp
