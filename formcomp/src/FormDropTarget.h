// The OLE drop target of a design form's surface: which effect a drag may have, from the
// formats the dragged data offers, the keys held and the effects the source allows; an
// accepted drop becomes an OLE container control on the form.
#pragma once
#include <cstdint>
#include "DropTargetBase.h"

namespace formcomp {

// What the target asks of the form it serves.
class DropReceiver {
public:
    // Kind 1: the data can be embedded; kind 3: it can be linked.
    virtual bool CanTakeData(IDataObject* data, int kind) = 0;
    // The development host is dragging the form's own component.
    virtual bool IsDraggingOwnComponent() = 0;
    // The control made from the data at a screen point; false when none was made.
    virtual bool AddOleControl(IDataObject* data, int16_t link, int x, int y) = 0;

protected:
    ~DropReceiver() = default;
};

class FormDropTarget : public DropTargetBase {
public:
    explicit FormDropTarget(DropReceiver* receiver) : receiver_(receiver) {}

    STDMETHODIMP DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    STDMETHODIMP DragLeave() override;
    STDMETHODIMP Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override;

    // The form goes: the target answers every later drag with no effect.
    void Detach() { receiver_ = nullptr; }

private:
    ~FormDropTarget() override = default;
    DWORD DecideEffect(DWORD keys, DWORD allowed);

    DropReceiver* receiver_;
    int16_t isLink_ = 0;
    bool dropAllowed_ = false, canLink_ = false, canEmbed_ = false, notSelf_ = false;
    DWORD effect_ = DROPEFFECT_NONE;   // the effect the last decision chose
};

}  // namespace formcomp
