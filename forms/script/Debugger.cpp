// The engine side of the script debugger: the breakpoint marks of a form's scripts and
// the stop at which the script editor chooses how a suspended event procedure goes on.
#include "ScriptBridge.h"

namespace {

constexpr UINT kBreakpointMark = 1;

int CountMarks(IObject* object) {
    int count = 0;
    for (UINT e = 0; object && object->scripts && e < IOBJGetEventCount(object); ++e)
        count += CountLineMarks(object->scripts[e], kBreakpointMark);
    return count;
}

}  // namespace

// The Basic engine of this build keeps no breakpoint table, so the marks are counted
// but no engine breakpoint is set; a module's breakpoint count stays 0.
int IDSGNSetBreakpoints(TRForm* form) {
    int count = 0;
    for (int i = 0; i < form->objectCount; ++i) count += CountMarks(form->objects[i]);
    return count + CountMarks(form->menuBar);
}

void APIClearBreakpoints(TRMacro* macro) {
    if (macro) macro->breakpointCount = 0;
}

LPARAM DebuggerStop(TRForm* form, int line) {
    form->stopped = 1;
    form->debugFlag = 1;
    for (int i = 1; i < form->objectCount; ++i)
        if (IObject* object = form->objects[i]; object->window && IOBJHasWindow(object))
            SendMessageA(object->window, WM_CANCELMODE, 0, 0);
    TRInternalCallback(form->instance, form, 409, line);
    while (form->stopped) TRInternalCallback(form->instance, form, 412, line);
    TRInternalCallback(form->instance, form, 410, 0);
    return form->destroyedWhileStopped ? 100 : form->resumeCommand;
}
