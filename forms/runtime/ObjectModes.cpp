// The presentation of one object in design and run mode, the lookup of a script line,
// and the display text of property values.
#include <cstdio>
#include "Engine.h"

namespace {

bool SpansLine(const SCRIPTENTRY& entry, int line, int before) {
    return entry.text && entry.firstLine - before <= line && line <= entry.lastLine + 1;
}

}  // namespace

extern "C" {

int IOBJDesignerMode(HCTL object, int mode) {
    TRForm* form = object->form;
    UINT index = ObjectClassIndex(object);
    if (mode == 1) {
        if (index != kClassForm && index != kClassMenuBar && !form->runInPlace && object->window)
            ShowWindow(object->window, SW_SHOWNA);
        return 0;
    }
    if (index == kClassForm) {
        EnableWindow(FORMGetFrameWindow(form), TRUE);
        return 0;
    }
    if (index == kClassMenuBar || !object->window) return 0;
    EnableWindow(object->window, (object->flags & OBJ_ENABLED) != 0);
    IOBJInvalidate(object);
    return 0;
}

int IDSGNGetSubEventFromLine(void* formArgument, int line, HCTL* object, const char** eventName, int* offset) {
    auto* form = static_cast<TRForm*>(formArgument);
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* candidate = form->objects[i];
        for (UINT e = 0; candidate->scripts && e < IOBJGetEventCount(candidate); ++e)
            if (SpansLine(candidate->scripts[e], line, 1)) {
                *object = candidate;
                *eventName = IOBJGetEventName(candidate, e);
                int at = line - candidate->scripts[e].firstLine - 1;
                *offset = at < 0 ? 0 : at;
                return 0;
            }
    }
    IObject* menu = form->menuBar;
    for (UINT e = 0; menu && menu->scripts && e < IOBJGetEventCount(menu); ++e)
        if (SpansLine(menu->scripts[e], line, 0)) {
            *object = menu;
            *eventName = IOBJGetEventName(menu, e);
            *offset = line - menu->scripts[e].firstLine - 1;
            return 0;
        }
    *object = FormObject(form);
    *eventName = "Common";
    *offset = 0;
    return 1;
}

// Property values are read through the property layer, which this build lacks: the
// text stays empty and the call says it could not be made.
int IOBJFormatProperty(HCTL object, char* text, UINT size, UINT index) {
    MEMCopyStringN(text, "", size);
    return IOBJGetProperty(object, index) ? -1 : 0;
}

}  // extern "C"
