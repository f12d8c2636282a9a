// The design surface's drop target. A plain drag of embeddable data is offered as a copy
// (the source keeps its original), and a drop reports the effect it really had: none when
// no control could be made, so a source never deletes data that was not taken.
#include "FormDropTarget.h"

namespace formcomp {

// Control alone copies (not the form's own component), Control and Shift link; without
// Control the data is copied, or moved when the source allows nothing else.
DWORD FormDropTarget::DecideEffect(DWORD keys, DWORD allowed) {
    const bool control = keys & MK_CONTROL, shift = keys & MK_SHIFT;
    DWORD effect = DROPEFFECT_NONE;
    if (!control) {
        if (canEmbed_) effect = (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    } else if (shift) {
        if (canLink_) effect = DROPEFFECT_LINK;
    } else if (canEmbed_ && notSelf_) {
        effect = DROPEFFECT_COPY;
    }
    if (!(effect & allowed)) effect = DROPEFFECT_NONE;
    dropAllowed_ = effect != DROPEFFECT_NONE;
    if (dropAllowed_) isLink_ = effect == DROPEFFECT_LINK ? 1 : 0;
    effect_ = effect;
    return effect;
}

STDMETHODIMP FormDropTarget::DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
    canEmbed_ = canLink_ = false;
    notSelf_ = true;
    if (receiver_ && data) {
        canEmbed_ = receiver_->CanTakeData(data, 1);
        canLink_ = receiver_->CanTakeData(data, 3);
        if (canEmbed_ && receiver_->IsDraggingOwnComponent()) notSelf_ = false;
    }
    DWORD allowed = effect ? *effect : DROPEFFECT_NONE;
    if (effect) *effect = DecideEffect(keys, allowed);
    return S_OK;
}

STDMETHODIMP FormDropTarget::DragOver(DWORD keys, POINTL, DWORD* effect) {
    if (effect) *effect = DecideEffect(keys, *effect);
    return S_OK;
}

STDMETHODIMP FormDropTarget::DragLeave() {
    dropAllowed_ = false;
    return S_OK;
}

STDMETHODIMP FormDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) {
    DWORD done = DROPEFFECT_NONE;
    if (dropAllowed_ && receiver_ && data) {
        data->AddRef();
        if (receiver_->AddOleControl(data, isLink_, point.x, point.y)) done = effect_;
        data->Release();
    }
    dropAllowed_ = false;
    if (effect) *effect = done;
    return S_OK;
}

}  // namespace formcomp
