// The form's mode switch (design and run): a design form runs on a run copy of its
// objects, or in place when asked; its script module comes from the script bridge.
#include "Engine.h"

void FORMDeferDesignSwitch(TRForm* form);   // DeferredRequests.cpp

namespace {

void Present(TRForm* form, int mode) {
    for (int i = 0; i < form->objectCount; ++i) IOBJDesignerMode(form->objects[i], mode);
    if (form->menuBar) IOBJDesignerMode(form->menuBar, mode);
    IMENUSwitchMode(form, mode);
}

void DeselectAll(TRForm* form) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->flags & OBJ_SELECTED) IOBJSetSelected(form->objects[i], FALSE);
}

// The script module comes from the script bridge; without one only a form without
// event scripts can run.
bool LoadScripts(TRForm* form) {
    const TRScriptBridge* bridge = ScriptBridge();
    if (bridge && bridge->loadScripts) return bridge->loadScripts(form) == 0;
    if (!FormHasScripts(form)) return true;
    DebugOutput(0x0008, "a form with event scripts needs the script bridge to run");
    return false;
}

bool UnloadScripts(TRForm* form) {
    const TRScriptBridge* bridge = ScriptBridge();
    return !bridge || !bridge->unloadScripts || bridge->unloadScripts(form) == 0;
}

void SendToObjects(TRForm* form, uint32_t modelFlag, UINT message) {
    for (int i = 1; i < form->objectCount; ++i)
        if (form->objects[i]->cls->model.flags & modelFlag) TRSendControlMsg(form->objects[i], message, 0, 0);
}

int ToRun(TRForm* form) {
    TRInstance* instance = form->instanceRecord;
    if (!(instance->flags & TRF_RUN)) return 0;
    DRAGDROPInit();
    DeselectAll(form);
    TRInternalCallback(form->instance, form, 407, 0);
    if (!form->runInPlace && IDSGNCreateRunForm(form) != 0) {
        IDSGNLoadDesignForm(form);
        TRInternalCallback(form->instance, form, 406, 0);
        return 0;
    }
    if (!LoadScripts(form)) {
        UnloadScripts(form);
        IDSGNLoadDesignForm(form);
        TRInternalCallback(form->instance, form, 406, 0);
        return 0;
    }
    for (int i = 0; i < form->errorCount; ++i) MEMFree(form->errorTexts[i]);
    form->errorCount = 0;
    form->mode = kModeRun;
    form->scriptsModified = 0;
    form->compileNeeded = 0;
    TRInternalCallback(form->instance, form, 404, 0);
    Present(form, kModeRun);
    InvalidateRect(form->surface, nullptr, TRUE);
    FORMArrangeContainer(form);
    TellOleContainersMode(form, kModeRun);
    SendToObjects(form, MODEL_LOADMSG, 0x1001);
    TRRaiseMessage(form->instance, form, 18, 2, 3, 0);
    if (IObject* formObject = FormObject(form))
        if (!(formObject->flags & OBJ_ENABLED)) EnableWindow(FORMGetFrameWindow(form), FALSE);
    form->pendingMouseDown = form->replayedButtonUp = form->pressedObject = nullptr;
    instance->focusObject = nullptr;
    if (form->unloadRequested) {
        form->unloadRequested = 0;
        form->pointerMode = 2;
        return 1;
    }
    SendToObjects(form, MODEL_RUNNOTICE, 0x1029);
    if (!IsWindow(form->container)) return 1;
    IOBJHandleSpecialKey(FormObject(form), VK_DOWN);
    form->pointerMode = 3;
    return 0;
}

int ToDesign(TRForm* form) {
    if (!(form->instanceRecord->flags & TRF_DESIGN)) return 0;
    if (!IsWindow(form->container)) return 1;
    if (form->stopped) {
        // Resume command 3 ends the stopped procedure; the unload only asks its thread to halt.
        form->resumeCommand = 3;
        form->stopped = 0;
        UnloadScripts(form);
        if (form->dragInProgress) DRAGDROPDrag(FormObject(form), 0);
        FORMDeferDesignSwitch(form);
        return 0;
    }
    if (!UnloadScripts(form)) {
        form->modeSwitchFailed = 1;
        return -1;
    }
    if (form->dragInProgress) DRAGDROPDrag(FormObject(form), 0);
    IDSGNLoadDesignForm(form);
    form->mode = kModeDesign;
    form->modeSwitchFailed = 0;
    EnableWindow(form->container, TRUE);
    Present(form, kModeDesign);
    FORMArrangeContainer(form);
    TRRaiseMessage(form->instance, form, 18, 3, 2, 0);
    if (form->errorCount == 0 && !form->reloadRequested) TRInternalCallback(form->instance, form, 403, 0);
    form->pointerMode = 2;
    form->unloadRequested = 0;
    form->shownByScript = 0;
    return 0;
}

}  // namespace

bool FormHasScripts(TRForm* form) {
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        for (UINT e = 0; object->scripts && e < IOBJGetEventCount(object); ++e)
            if (object->scripts[e].text) return true;
    }
    return false;
}

int IDSGNDesignerMode(TRForm* form, int target) {
    if ((target == 1 && form->mode == kModeDesign) || (target == 2 && form->mode == kModeRun)) return 0;
    KillTimer(form->surface, 1);
    form->timerActive = 0;
    return target == 2 ? ToRun(form) : ToDesign(form);
}

// The run-time reload: the host may load and run the file itself (host message 59);
// otherwise the form goes back to design, loads the file in place of its objects and
// runs it in place. A file that fails the form-file test leaves the form running as it
// is; 1 when the file could not be loaded.
int IDSGNLoadAndRun(TRForm* form) {
    if (TRRaiseMessage(form->instance, form, 59, 0, LPARAM(form->reloadFile), 0)) {
        form->reloadRequested = 0;
        form->reloadFile[0] = 0;
        return 0;
    }
    if (IDSGNTestFormFile(form, form->reloadFile) != 0 || !(form->instanceRecord->flags & TRF_DESIGN)) {
        form->reloadRequested = 0;
        form->reloadFile[0] = 0;
        return 1;
    }
    if (IDSGNDesignerMode(form, 1) != 0) return 0;
    form->runInPlace = 1;
    char file[sizeof form->reloadFile];
    MEMCopyStringN(file, form->reloadFile, sizeof file);
    form->reloadRequested = 0;
    form->reloadFile[0] = 0;
    if (IDSGNLoad(form, file, nullptr) != 0) return 1;
    form->reloadFile[0] = 0;
    if (IDSGNDesignerMode(form, 2) != 0 || form->mode != kModeRun) return 0;
    form->pointerMode = 3;
    return 0;
}

int FORMSwitchMode(TRForm* form, UINT value) {
    if (form->disabledBy && !form->instanceRecord->haltedForm) return -1;
    switch (value & 0xFFFF) {
    case 2:
        form->debugFlag = 0;
        form->pointerMode = 2;
        DebugOutput(0x0008, "Design");
        if (IDSGNDesignerMode(form, 1) != 0) return -1;
        TellOleContainersMode(form, kModeDesign);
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
        // The host learns the run did not start (a script that did not compile or load)
        // and its answer goes back; a host that answers 0 does not make it a success.
        int answer = TRRaiseMessage(form->instance, form, 89, form->handle, 0, 0);
        return answer ? answer : -1;
    }
    default: return TRE_BADVALUE;
    }
}
