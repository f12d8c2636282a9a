// Host functions over objects: event scripts, the display text of properties, selection,
// parent changes, design counterparts and the script support's thread count.
#include <cstring>
#include "Engine.h"

namespace {

const SCRIPTENTRY* Entry(HCTL object, UINT event) {
    if (!object || !object->scripts || event >= IOBJGetEventCount(object)) return nullptr;
    return &object->scripts[event];
}

}  // namespace

extern "C" {

// The size of the event's script with its terminator, so a caller can size the buffer of
// TRScriptFetch.
int TRScriptSize(HCTL object, UINT event, UINT* size) {
    if (!object || !object->scripts) return 0xFFFF;
    const SCRIPTENTRY* entry = Entry(object, event);
    *size = entry && entry->text ? UINT(strlen(entry->text) + 1) : 0;
    return 0;
}

// Copies at most size - 1 characters and always terminates.
int TRScriptFetch(HCTL object, UINT event, char* buffer, UINT size) {
    const SCRIPTENTRY* entry = Entry(object, event);
    MEMCopyStringN(buffer, entry && entry->text ? entry->text : "", size);
    return 0;
}

int TRScriptSet(HCTL object, UINT event, const char* text) {
    const char* name = object ? IOBJGetEventName(object, event) : nullptr;
    if (!name) return 0xFFFF;
    IOBJSetScript(object, name, text, TRUE);
    return 0;
}

// The display text needs the property window's formatting; scripts must not run meanwhile.
int TRFormatProperty(HCTL object, UINT index, char* buffer, UINT size) {
    IOBJFormatProperty(object, buffer, size, index);
    return 0;
}

int TRSelectControl(HCTL object, BOOL on) {
    if (!object || object->form->mode != kModeDesign) return -1;
    IOBJSetSelected(object, on);
    TRInternalCallback(object->form->instance, object->form, 402, 0);
    return 0;
}

int TRChangeParent(HCTL object, HCTL parent) {
    IOBJChangeParent(object, parent);
    return 0;
}

int TRControlGetDesignControl(HCTL object, HCTL* design) {
    if (!object || object->form->mode == kModeDesign) return 0xFFFF;
    *design = object->designCounterpart;
    return 0;
}

int TRFormHaltMacroCode(UINT handle, UINT formHandle) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    const TRScriptBridge* bridge = ScriptBridge();
    if (!form || form->mode != kModeRun || !form->scriptModule || !bridge || !bridge->activeThreadCount) return -1;
    int running = int(bridge->activeThreadCount(form));
    if (running > 0 && bridge->haltScripts) bridge->haltScripts(form);
    return running;
}

// The script editor's windows (16 to 19); the property window is not part of this
// engine build, so its ids answer 0xFFFF.
int TRGetHWND(UINT handle, UINT which, HWND* window) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    HWND found = ScriptEditorWindow(instance, which);
    if (window) *window = found;
    return found ? 0 : 0xFFFF;
}

int TRGetObjectCode(HCTL object, void** record) {
    *record = object ? object->form->scriptModule : nullptr;
    return 0;
}

// The property window is a tool window this engine does not show, so there is none to
// rebuild; unknown handles answer 0 as every tool-window call does.
int TRInfoReset(UINT handle, UINT formHandle, HCTL) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || !TRFormFromHandle(instance, formHandle)) return 0;
    return instance->propertyWindow ? 0 : -1;
}

}  // extern "C"
