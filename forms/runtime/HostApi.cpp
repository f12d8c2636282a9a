// Host functions over objects: event scripts, the display text of properties, selection,
// parent changes, design counterparts and the script support's thread count.
#include <cstring>
#include "Engine.h"
#include "ToolWindows.h"

// The run flag of a form's script module (forms/script).
struct TRMacro;
extern "C" {
int APISetRunFlag(TRMacro* macro, UINT flag);
UINT APIGetRunFlag(TRMacro* macro);
}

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

// The display text needs the property window's formatting; scripts must not run
// meanwhile: the form's module counts as not running until the text is made.
int TRFormatProperty(HCTL object, UINT index, char* buffer, UINT size) {
    auto* macro = object && object->form ? static_cast<TRMacro*>(object->form->scriptModule) : nullptr;
    UINT running = APIGetRunFlag(macro);
    APISetRunFlag(macro, 0);
    IOBJFormatProperty(object, buffer, size, index);
    APISetRunFlag(macro, running);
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

// Ids 1 to 6 are the property window's windows, 16 to 19 the script editor's.
int TRGetHWND(UINT handle, UINT which, HWND* window) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    if (window) *window = nullptr;
    static const UINT kChild[] = {0, 1, 2, 3, 4, 6, 5};   // id -> INFOChildWindow's number
    auto* info = static_cast<INFOWINDOW*>(instance->propertyWindow);
    HWND found = which >= 1 && which <= 6 ? (info ? INFOChildWindow(info, kChild[which]) : nullptr)
                                          : ScriptEditorWindow(instance, which);
    if (!found) return 0xFFFF;
    if (window) *window = found;
    return 0;
}

int TRGetObjectCode(HCTL object, void** record) {
    *record = object ? object->form->scriptModule : nullptr;
    return 0;
}

// Unknown handles answer 0, as every tool-window call does.
int TRInfoReset(UINT handle, UINT formHandle, HCTL object) {
    TRInstance* instance = TRSystemFromHandle(handle);
    TRForm* form = instance ? TRFormFromHandle(instance, formHandle) : nullptr;
    if (!form) return 0;
    if (!instance->propertyWindow) return -1;
    INFOReset(static_cast<INFOWINDOW*>(instance->propertyWindow), form, object, TRUE, TRUE);
    return 0;
}

}  // extern "C"
