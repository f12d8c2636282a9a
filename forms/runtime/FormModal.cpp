// The modal loop of a form shown modally: the other visible forms are disabled while it
// runs, and enabled again when it ends.
#include "Engine.h"

void TRModalDisableForms(TRInstance* instance, TRForm* form, BOOL enable, BOOL all) {
    for (int slot = 1; slot < instance->formCapacity; ++slot) {
        TRForm* other = instance->forms[slot];
        if (!other || other == form) continue;
        if (enable) {
            if (!other->disabledBy || (!all && other->disabledBy != form)) continue;
            EnableWindow(FORMGetFrameWindow(other), TRUE);
            other->disabledBy = nullptr;
        } else if (IsWindowVisible(other->surface) && !other->disabledBy) {
            EnableWindow(FORMGetFrameWindow(other), FALSE);
            other->disabledBy = form;
        }
    }
}

extern "C" int TRFormEnterModalLoop(UINT handle, UINT formHandle, UINT focusHandle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    TRForm* focusForm = TRFormFromHandle(instance, focusHandle);
    if (form->mode == kModeDesign) return TRE_WRONGMODE;
    instance->haltedForm = nullptr;
    HWND surface = form->surface;
    TRModalDisableForms(instance, form, FALSE, FALSE);
    TRRaiseMessage(handle, form, 72, 0, 0, 0);
    while (surface && !instance->haltedForm) {
        TRInternalCallback(handle, form, 412, reinterpret_cast<LPARAM>(FormObject(form)));
        if (instance->haltedForm) {
            TRModalDisableForms(instance, form, TRUE, TRUE);
            break;
        }
        // The form record goes with its surface, whose closing enabled the forms it had
        // disabled: from here on only the window is asked.
        if (!IsWindow(surface)) break;
        if (form->reloadRequested) {
            TRModalDisableForms(instance, form, TRUE, FALSE);
            TRRaiseMessage(handle, form, 73, 0, 0, 0);
            TRInternalCallback(handle, form, 416, 1);
            DestroyWindow(surface);
            if (focusForm) SetFocus(focusForm->surface);
            return TRE_OK;
        }
    }
    TRRaiseMessage(handle, nullptr, 73, 0, 0, 0);
    if (focusForm && !instance->haltedForm && TRFormFromHandle(instance, focusHandle) == focusForm)
        SetFocus(focusForm->surface);
    instance->haltedForm = nullptr;
    TRInternalCallback(handle, nullptr, 416, 0);
    return TRE_OK;
}
