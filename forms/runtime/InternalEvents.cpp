// TRInternalCallback: the engine's own events (tool windows, forms, designer). The script
// editor and the variable window take their share first (forms/designer); the property
// window is not part of this engine build.
#include "Engine.h"

namespace {

void FormClosing(TRInstance* instance, TRForm* form) {
    TRRaiseMessage(instance->handle, form, 30, 0, 0, 0);
    int slot = 1;
    while (slot < instance->formCapacity && instance->forms[slot] != form) ++slot;
    if (slot >= instance->formCapacity) {
        MessageBoxA(instance->hostWindow, "No form found for closing", "Serious Error", MB_OK | MB_TASKMODAL);
        return;
    }
    if (instance->currentForm == form) instance->currentForm = nullptr;
    if (instance->debuggerForm == form) instance->debuggerForm = nullptr;
    if (instance->haltedForm == form) instance->haltedForm = nullptr;
    // Forms this one disabled with its modal loop must not stay disabled by a form that
    // is gone.
    TRModalDisableForms(instance, form, TRUE, FALSE);
    for (int other = 1; other < instance->formCapacity; ++other)
        if (TRForm* f = instance->forms[other])
            if (f->loadedBy == form) f->loadedBy = nullptr;
    instance->forms[slot] = nullptr;
}

void FormActivated(TRInstance* instance, TRForm* form) {
    TRForm* previous = instance->currentForm;
    instance->currentForm = form;
    HWND focus = GetFocus();
    if (focus) SetFocus(focus);
    TRRaiseMessage(instance->handle, form, 26, previous ? previous->handle : 0, 0, 0);
}

void PumpOne(TRInstance* instance, TRForm* form) {
    TRRaiseMessage(instance->handle, form, 1, 0, 0, 0);
    MSG message;
    if (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    } else {
        // A quit request ends the loop that pumps; post it again for the outer loop.
        PostQuitMessage(int(message.wParam));
        instance->haltedForm = form;
    }
}

}  // namespace

extern "C" int TRInternalCallback(UINT handle, void* formArgument, UINT id, LPARAM argument) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    auto* form = static_cast<TRForm*>(formArgument);
    if (form && form->embedded && id != 400 && id != 413 && id != 416) return 0;
    ScriptEditorEvent(instance, form, id, argument);
    switch (id) {
    case 100: instance->scriptEditor = nullptr; instance->scriptClosed = 1; TRRaiseMessage(handle, form, 22, 0, 0, 0); break;
    case 200: instance->propertyWindow = nullptr; instance->propertyClosed = 1; TRRaiseMessage(handle, form, 23, 0, 0, 0); break;
    case 300: instance->variableWindow = nullptr; instance->variableClosed = 1; TRRaiseMessage(handle, form, 25, 0, 0, 0); break;
    case 400: if (form) FormClosing(instance, form); break;
    case 401: if (form) FormActivated(instance, form); break;
    case 407: TRRaiseMessage(handle, form, 31, 0, 0, 0); break;
    case 409:
        // Every form not already disabled waits while the debugger holds this one.
        for (int slot = 1; slot < instance->formCapacity; ++slot)
            if (TRForm* other = instance->forms[slot])
                if (!other->disabledBy && !other->disabledByDebugger) {
                    EnableWindow(FORMGetFrameWindow(other), FALSE);
                    other->disabledByDebugger = form;
                }
        instance->debuggerForm = form;
        instance->inDebugger = 1;
        TRRaiseMessage(handle, form, 34, 0, 0, 0);
        break;
    case 410:
        for (int slot = 1; slot < instance->formCapacity; ++slot)
            if (TRForm* other = instance->forms[slot])
                if (other->disabledByDebugger == form) {
                    EnableWindow(FORMGetFrameWindow(other), TRUE);
                    other->disabledByDebugger = nullptr;
                }
        instance->debuggerForm = nullptr;
        instance->inDebugger = 0;
        TRRaiseMessage(handle, form, 35, 0, 0, 0);
        break;
    case 411:
        if (!form || (argument == 0 && !instance->scriptEditor)) break;
        if (TRRaiseMessage(handle, form, 83, 0, 0, 0)) break;
        FormActivated(instance, form);
        break;
    case 412: PumpOne(instance, form); break;
    case 413:
        instance->haltedForm = form;
        TRRaiseMessage(handle, form, 33, argument, 0, 0);
        break;
    case 414:
        if (form && !form->loading) TRRaiseMessage(handle, form, 29, argument, 0, 0);
        break;
    case 415: if (form) IDSGNSetScriptModified(form); break;
    case 416: instance->modalClose = UINT(argument & 0xFFFF); break;
    case 417:
        if (form && argument) TRRaiseMessage(handle, form, 28, argument, 0, 0);
        break;
    default: break;  // 101, 201, 301 (tool window moved), 402, 403, 404, 406, 411, 418, 419: tool windows
    }
    return 0;
}
