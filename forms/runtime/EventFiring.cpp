// Event firing: the engine calls the event procedure of the object and event through the
// script bridge, tells the host before (95) and after (96), lets the class's host event
// callback see the event, and then carries out what the script asked for while it ran
// (unload; a reload or close is carried out once the event's window procedures have
// returned, see DeferredRequests.cpp).
#include <cstring>
#include "Engine.h"

namespace {

bool Refused(HCTL object) {
    TRForm* form = object ? object->form : nullptr;
    return !form || form->pointerMode == 2 || object->deleting || !object->scripts || form->mode != kModeRun ||
           form->errorCount || form->stopped || (object->flags & OBJ_SETTINGTEXT) ||
           !(form->instanceRecord->flags & TRF_EVENTS);
}

int CallProcedure(TRForm* form, HCTL object, const char* name, const EVENTINFO* event, UINT index, void** parameters) {
    const TRScriptBridge* bridge = ScriptBridge();
    if (!bridge || !bridge->fireEvent) return 0;
    BOOL debuggable = !(object == form->menuBar && index == 0);
    return bridge->fireEvent(form, object, name, event, index, parameters, debuggable);
}

UINT RunningThreads(TRForm* form) {
    const TRScriptBridge* bridge = ScriptBridge();
    return bridge && bridge->activeThreadCount ? bridge->activeThreadCount(form) : 0;
}

// A positive result: the procedure failed or the debugger ended the run; a negative one:
// the user ended the run at a debugger stop on line -result.
int AfterFailure(TRForm* form, int result) {
    form->reloadRequested = 0;
    if (result > 0) {
        TRInternalCallback(form->instance, form, 413, LPARAM(RunningThreads(form)));
        return result;
    }
    if (!IsWindow(form->surface)) return result;
    form->debugFlag = 0;
    form->stopped = 0;
    TRAddRunError(form->instance, form->handle, -result, "Return from debugger");
    TRInternalCallback(form->instance, form, 413, 0);
    return result;
}

}  // namespace

extern "C" int16_t TRFireEvent(HCTL object, UINT eventIndex, void** parameters) {
    if (Refused(object)) return 0;
    TRForm* form = object->form;
    form->unloadRequested = 0;
    const EVENTINFO* event = IOBJGetEvent(object, eventIndex);
    const char* eventName = event && event->name ? event->name : "";
    char name[256];
    MEMCopyStringN(name, IOBJGetName(object), sizeof name);
    TRRaiseMessage(form->instance, form, 95, LPARAM(name), LPARAM(eventName), 0);
    int result = CallProcedure(form, object, name, event, eventIndex, parameters);
    TRRaiseMessage(form->instance, form, 96, LPARAM(name), LPARAM(eventName), 0);
    if (result == 3) {
        TRRaiseMessage(form->instance, form, 93, 0, 0, 0);
        return 3;
    }
    if (result != 0 && result != 4) return int16_t(AfterFailure(form, result));
    if (TRSendControlMsg(object, 0x1220, 0, 0) == 0 && object->cls->eventCallback &&
        object->cls->eventCallback(object, eventIndex, parameters))
        return 0;
    if (form->unloadRequested && TRRaiseMessage(form->instance, form, 68, form->handle, 0, 0)) return int16_t(result);
    if (form->reloadRequested) FORMDeferReloadRequest(form);
    if (lstrcmpiA(eventName, "UnLoad") != 0) TRRaiseMessage(form->instance, form, 89, form->handle, 0, 0);
    return int16_t(result);
}
