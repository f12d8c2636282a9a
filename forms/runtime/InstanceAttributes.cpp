// TRAttrSet and TRAttrGet: the attributes of an engine instance. The engine shows its
// three tool windows itself (the script editor and the variable window from
// forms/designer); the host is asked first, as always.
#include <cstdio>
#include "Engine.h"
#include "PaintInfo.h"
#include "Tally.h"
#include "ToolWindows.h"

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
    snprintf(text, sizeof text, "%s\n%s\n%s", VBXTally(), MEMTally(), GUITally());
    return MessageBoxA(instance ? instance->hostWindow : nullptr, text, "resource usage", MB_OK | MB_TASKMODAL);
}

// After a change of the system's colours or settings: the paint resources are made again
// and every window painted with them paints again.
void ResetPaint(TRInstance* instance) {
    IWNDPAINTReset(instance->handle, &instance->paint);
    INFORepaint(static_cast<INFOWINDOW*>(instance->propertyWindow));
    ScriptWindowsInvalidate(instance);
    GUIRefreshBrushCache();
}

// The property window, for the current form in design mode unless the host shows its own.
int ShowPropertyWindow(TRInstance* instance) {
    DebugOutput(0x0008, "INFOShow");
    TRForm* form = instance->currentForm;
    if (!form || instance->propertyWindow) return TRE_OK;
    DebugOutput(0x0008, "\tcreate new info");
    if (TRRaiseMessage(instance->handle, form, 75, 0, 0, 0)) return TRE_OK;
    if (form->mode != kModeDesign) return TRE_OK;
    const TRTOOLSTYLE& head = instance->propertyStyle->head;
    auto* window = INFOCreate(instance->handle, 0, instance->propertyStyle);
    if (!window) return TRE_NOMEMORY;
    instance->propertyWindow = window;
    INFOMove(window, head.left, head.top, head.width, head.height);
    instance->propertyClosed = 0;
    ShowWindow(INFOFrame(window), SW_SHOWNOACTIVATE);
    INFOReset(window, form, nullptr, FALSE, FALSE);
    return TRE_OK;
}

void ClosePropertyWindow(TRInstance* instance) {
    DebugOutput(0x0008, "INFOHide");
    if (auto* window = static_cast<INFOWINDOW*>(instance->propertyWindow)) {
        DebugOutput(0x0008, "\twill hide");
        INFODelete(window);
    }
    instance->propertyWindow = nullptr;
    instance->propertyClosed = 1;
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
        if (value == 1) { ClosePropertyWindow(instance); return TRE_OK; }
        return value == 0 ? ShowPropertyWindow(instance) : TRE_BADVALUE;
    case 104:
    case 106: return ScriptFindAttrSet(instance, id, value);
    case 108: PaletteChanged(instance, value); return TRE_OK;
    case 111: instance->hostFileIO = UINT(value); return TRE_OK;
    case 112: instance->hostData = value; return TRE_OK;
    case 116: TRModalDisableForms(instance, nullptr, TRUE, TRUE); return TRE_OK;
    case 117: ResetPaint(instance); return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

int TRAttrGet(UINT handle, UINT id, LPARAM* value) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    switch (id) {
    case 103: {
        HWND frame = INFOFrame(static_cast<INFOWINDOW*>(instance->propertyWindow));
        *value = !frame || !IsWindowVisible(frame);
        return TRE_OK;
    }
    case 100: case 104: case 106: case 113: return ScriptEditorAttrGet(instance, id, value);
    case 102: *value = instance->variableWindow ? 0 : 1; return TRE_OK;
    case 111: *value = instance->hostFileIO; return TRE_OK;
    case 112: *value = instance->hostData; return TRE_OK;
    case 114: *value = reinterpret_cast<LPARAM>(INFOFrame(static_cast<INFOWINDOW*>(instance->propertyWindow))); return TRE_OK;
    case 115: *value = 0; return TRE_OK;
    case 116: return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

}  // extern "C"
