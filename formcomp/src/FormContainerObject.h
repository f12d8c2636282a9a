// The form's OLE container object: what the OLE container controls of a form hand their
// objects as container (IOleContainer, IOleItemContainer) and, for activation in place,
// as frame (IOleInPlaceFrame). It is reference counted like any COM object: the Form holds
// one reference, the engine one (host message 78) and every handed-out helper one, so an
// object that outlives its form still calls into live memory; once the form has gone the
// helpers find no form and answer as for an empty one.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <oleidl.h>
#include "CountedObject.h"

namespace formcomp {

class FormImpl;
class InPlaceFrameWindow;

class FormContainerObject final : public CountedObject<IUnknown> {
public:
    // Comes with one reference: the Form's.
    explicit FormContainerObject(FormImpl* form);

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

    // The object now active in place (null when none) and its name, the frame's title.
    HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name);
    IOleInPlaceActiveObject* GetActiveObject() const { return activeObject_; }   // not referenced

    // The Form, and its in-place frame windows: null once the form has gone.
    FormImpl* Form() const { return form_; }
    InPlaceFrameWindow* FrameWindow() const { return frameWindow_; }
    // The form's frame window, which the in-place frame is placed over and owned by.
    HWND FormFrame() const;

    // What the Form does with the in-place frame as its run state changes: on leaving run
    // mode the frame goes, when the engine form closes the frame may no longer show, and
    // while the running form is hidden the frame is hidden with it.
    void LeaveRun();
    void ForbidShow();
    void HideWithForm(int16_t* wasVisible);
    void ShowWithForm(int16_t wasVisible);

    // The form goes: the windows are destroyed, the helpers and the active object
    // released; the object stays alive for those who still hold references.
    void Detach();

private:
    ~FormContainerObject() override;
    void Clear();

    FormImpl* form_;
    InPlaceFrameWindow* frameWindow_;
    LONG activeGuard_ = 0;
    IUnknown* itemContainer_ = nullptr;   // the item container, referenced
    IUnknown* inPlaceFrame_ = nullptr;    // the frame interface, referenced
    IOleInPlaceActiveObject* activeObject_ = nullptr;
};

// The helpers the container object makes on first request; each comes with one reference
// and holds one on the container object.
IUnknown* NewFormItemContainer(FormContainerObject* container);
IUnknown* NewInPlaceFrameInterface(FormContainerObject* container);

}  // namespace formcomp
