// The Form's side of its OLE container object: making it, finding the OLE container
// controls it serves, and dropping it when the form goes.
#include "FormContainerObject.h"
#include "FormImpl.h"

namespace formcomp {

KvStatus FormImpl::GetContainerObject(IUnknown** out) {
    if (!containerObject_) containerObject_ = new FormContainerObject(this);
    containerObject_->AddRef();
    *out = containerObject_;
    return KvOk;
}

bool FormImpl::IsOleControl(HCTL control) {
    const TRClass* cls = control ? TRGetControlModel32(control) : nullptr;
    return cls && cls->model.className && lstrcmpiA(cls->model.className, "KVOleCT") == 0;
}

HCTL FormImpl::FindFirstOleControl() {
    HCTL first = engineForm_ ? TRGetFormControl(engineInstance_, engineForm_) : nullptr;
    return first && IsOleControl(first) ? first : FindNextOleControl(first);
}

HCTL FormImpl::FindNextOleControl(HCTL after) {
    for (HCTL control = after ? TRGetControl(after, 4099) : nullptr; control; control = TRGetControl(control, 4099))
        if (IsOleControl(control)) return control;
    return nullptr;
}

}  // namespace formcomp
