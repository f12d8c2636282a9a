// The form's mode switch (design and run) and the form attributes this engine build
// answers. A run generates, compiles and loads the form's script module; a form runs
// only in place (a run copy needs the form-file writer).
#include "Engine.h"

namespace {

void Present(TRForm* form, int mode) {
    for (int i = 0; i < form->objectCount; ++i) IOBJDesignerMode(form->objects[i], mode);
    if (form->menuBar) IOBJDesignerMode(form->menuBar, mode);
}

void DeselectAll(TRForm* form) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) IOBJSetSelected(form->objects[i], FALSE);
}

int ToRun(TRForm* form) {
    TRInstance* instance = form->instanceRecord;
    if (!(instance->flags & TRF_RUN)) return 0;
    DeselectAll(form);
    TRInternalCallback(form->instance, form, 407, 0);
    if (!form->runInPlace) {
        DebugOutput(0x0008, "run needs a run copy, not available in this engine");
        return 0;
    }
    if (SCRIPTPrepareRun(form) != 0) return 0;   // compile errors: the form stays in design
    form->mode = kModeRun;
    if (SCRIPTLoad(form) != 0) {
        SCRIPTUnload(form);
        form->mode = kModeDesign;
        return 0;
    }
    form->compileNeeded = 0;
    TRInternalCallback(form->instance, form, 404, 0);
    Present(form, kModeRun);
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i]->cls->model.flags & MODEL_LOADMSG) TRSendControlMsg(form->objects[i], 0x1001, 0, 0);
    TRRaiseMessage(form->instance, form, 18, 2, 3, 0);
    if (IObject* formObject = FormObject(form))
        if (!(formObject->flags & OBJ_ENABLED)) EnableWindow(form->surface, FALSE);
    form->pendingMouseDown = form->replayedButtonUp = nullptr;
    instance->focusObject = nullptr;
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i]->cls->model.flags & MODEL_RUNNOTICE) TRSendControlMsg(form->objects[i], 0x1029, 0, 0);
    form->pointerMode = 3;
    return 0;
}

int ToDesign(TRForm* form) {
    if (!(form->instanceRecord->flags & TRF_DESIGN)) return 0;
    if (!IsWindow(form->container)) return 1;
    if (SCRIPTUnload(form) != 0) return -1;
    form->mode = kModeDesign;
    EnableWindow(form->container, TRUE);
    Present(form, kModeDesign);
    TRRaiseMessage(form->instance, form, 18, 3, 2, 0);
    if (form->errorCount == 0 && !form->reloadRequested) TRInternalCallback(form->instance, form, 403, 0);
    form->pointerMode = 2;
    form->unloadRequested = 0;
    form->shownByScript = 0;
    return 0;
}

}  // namespace

int IDSGNDesignerMode(TRForm* form, int target) {
    if ((target == 1 && form->mode == kModeDesign) || (target == 2 && form->mode == kModeRun)) return 0;
    form->timerActive = 0;
    return target == 2 ? ToRun(form) : ToDesign(form);
}

int FORMSwitchMode(TRForm* form, UINT value) {
    if (form->disabledBy && !form->instanceRecord->haltedForm) return -1;
    switch (value & 0xFFFF) {
    case 2:
        form->debugFlag = 0;
        form->pointerMode = 2;
        DebugOutput(0x0008, "Design");
        if (IDSGNDesignerMode(form, 1) != 0) return -1;
        TRInternalCallback(form->instance, form, 402, 0);
        return 0;
    case 3: case 4: case 43: case 46: {
        UINT mode = value & 0xFFFF;
        form->debugFlag = (mode == 4 || mode == 46) ? 1 : 0;
        DebugOutput(0x0008, form->debugFlag ? "Debug" : "Run");
        if (mode == 43 || mode == 46) form->runInPlace = 1;
        int result = IDSGNDesignerMode(form, 2);
        if (result != 0) return -1;
        if (form->mode == kModeRun) {
            form->pointerMode = mode;
            return 0;
        }
        return TRRaiseMessage(form->instance, form, 89, form->handle, 0, 0);
    }
    default: return TRE_BADVALUE;
    }
}

extern "C" {

int TRFormAttrSet(UINT handle, UINT formHandle, UINT id, LPARAM value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    switch (id) {
    case 3: return FORMSwitchMode(form, UINT(value));
    case 13:
        TRInternalCallback(handle, form, 401, 0);
        IOBJSendActivation(FormObject(form), form->surface, FALSE);
        return TRE_OK;
    default: return TRE_BADATTRIBUTE;  // the other form attributes come with the form class
    }
}

int TRFormAttrGet(UINT handle, UINT formHandle, UINT id, LPARAM* value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    switch (id) {
    case 3: *value = form->pointerMode; return TRE_OK;
    case 21: *value = form->selectedCount; return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

}  // extern "C"
