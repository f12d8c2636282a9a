// TRAttrSet and TRAttrGet: the attributes of an engine instance. The script editor and the
// variable window are the designer's (forms/designer); the property window is not part of
// this engine build: the host is asked first, as always, and when it does not show its
// own the request is refused with TRE_BADTOOLWINDOW.
#include <cstdio>
#include "Engine.h"

namespace {

// Host message asked before the engine would show a tool window of its own.
int ShowToolWindow(TRInstance* instance, UINT hostMessage) {
    if (!instance->currentForm) return TRE_OK;
    if (TRRaiseMessage(instance->handle, instance->currentForm, hostMessage, 0, 0, 0)) return TRE_OK;
    DebugOutput(0x0008, "tool window not available in this engine");
    return TRE_BADTOOLWINDOW;
}

int ResourceReport(TRInstance* instance) {
    char text[512];
    snprintf(text, sizeof text, "%s\n%s\n%s", VBXTally(), MEMTally(), "GDI objects: not counted");
    return MessageBoxA(instance ? instance->hostWindow : nullptr, text, "resource usage", MB_OK | MB_TASKMODAL);
}

void PaletteChanged(TRInstance* instance, LPARAM value) {
    for (int slot = 1; slot < instance->formCapacity; ++slot)
        if (TRForm* form = instance->forms[slot]) SendMessageA(form->surface, WM_PALETTECHANGED, WPARAM(value), 0);
}

}  // namespace

extern "C" {

int TRAttrSet(UINT handle, UINT id, LPARAM value) {
    if (id == 0xFFFF) return ResourceReport(TRSystemFromHandle(handle));
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    switch (id) {
    case 100: return ScriptEditorAttrSet(instance, value);
    case 102:
        if (!instance->inDebugger) return TRE_WRONGMODE;
        return VariableWindowAttrSet(instance, value);
    case 103:
        if (value == 1) { instance->propertyClosed = 1; return TRE_OK; }
        return value == 0 ? ShowToolWindow(instance, 75) : TRE_BADVALUE;
    case 104:
    case 106: return ScriptFindAttrSet(instance, id, value);
    case 108: PaletteChanged(instance, value); return TRE_OK;
    case 111: instance->hostFileIO = UINT(value); return TRE_OK;
    case 112: instance->hostData = value; return TRE_OK;
    case 116: TRModalDisableForms(instance, nullptr, TRUE, TRUE); return TRE_OK;
    case 117: GUIRefreshBrushCache(); return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

int TRAttrGet(UINT handle, UINT id, LPARAM* value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    switch (id) {
    case 100: case 104: case 106: case 113: return ScriptEditorAttrGet(instance, id, value);
    case 102: *value = instance->variableWindow ? 0 : 1; return TRE_OK;
    case 103: *value = 1; return TRE_OK;
    case 111: *value = instance->hostFileIO; return TRE_OK;
    case 112: *value = instance->hostData; return TRE_OK;
    case 114: case 115: *value = 0; return TRE_OK;
    case 116: return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

}  // extern "C"
