// TRInternalCallback: the engine's own events (tool windows, forms, designer). The script
// editor and the variable window take their share first (forms/designer), and the
// property window follows the forms and objects it shows.
#include "Engine.h"
#include "ToolWindows.h"

namespace {

INFOWINDOW* PropertyWindow(TRInstance* instance) { return static_cast<INFOWINDOW*>(instance->propertyWindow); }

// The focus goes back to the window that had it once the tool windows are done.
class KeepFocus {
public:
    KeepFocus() : focus_(GetFocus()) {}
    ~KeepFocus() {
        if (focus_ && IsWindow(focus_) && GetFocus() != focus_) SetFocus(focus_);
    }

private:
    HWND focus_;
};

// A tool window destroyed for a run or another form; with style bit 0x10 its closed flag
// stays what it was, so it opens again later.
void DropPropertyWindow(TRInstance* instance) {
    UINT closed = instance->propertyClosed;
    if (instance->propertyWindow) TRAttrSet(instance->handle, 103, 1);
    if (instance->propertyStyle && (instance->propertyStyle->head.options & 0x10)) instance->propertyClosed = closed;
}

void OpenPropertyWindow(TRInstance* instance) {
    if (!instance->propertyClosed) TRAttrSet(instance->handle, 103, 0);
}

void RefreshPropertyWindow(TRInstance* instance, TRForm* form) {
    if (!form || form->loading) return;
    if (INFOWINDOW* window = PropertyWindow(instance)) {
        KeepFocus focus;
        INFOReset(window, form, nullptr, TRUE, FALSE);
    }
}

// The window's place follows the user's moves, so a new window opens where the last one was.
void PropertyWindowMoved(TRInstance* instance) {
    HWND frame = INFOFrame(PropertyWindow(instance));
    if (!frame || IsIconic(frame) || !instance->propertyStyle) return;
    RECT r;
    GetWindowRect(frame, &r);
    TRTOOLSTYLE& head = instance->propertyStyle->head;
    head.left = r.left, head.top = r.top, head.width = r.right - r.left, head.height = r.bottom - r.top;
}

void FormClosing(TRInstance* instance, TRForm* form) {
    TRRaiseMessage(instance->handle, form, 30, 0, 0, 0);
    if (INFOShownForm(PropertyWindow(instance)) == form)
        INFOReset(PropertyWindow(instance), reinterpret_cast<TRForm*>(INT_PTR(-1)), reinterpret_cast<HCTL>(INT_PTR(-1)), FALSE, FALSE);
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
    if (form->mode == kModeDesign && !form->loading && !form->shownByScript) {
        OpenPropertyWindow(instance);
        if (INFOWINDOW* window = PropertyWindow(instance); window && INFOShownForm(window) != form)
            INFOReset(window, form, nullptr, TRUE, FALSE);
    } else if (!form->stopped) {
        DropPropertyWindow(instance);
    }
    HWND focus = GetFocus();
    if (focus) SetFocus(focus);
    TRRaiseMessage(instance->handle, form, 26, previous ? previous->handle : 0, 0, 0);
}

void UnloadHaltedModule(TRForm* form) {
    const TRScriptBridge* bridge = ScriptBridge();
    if (bridge && bridge->activeThreadCount && bridge->unloadScripts && bridge->activeThreadCount(form) > 0)
        bridge->unloadScripts(form);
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
    case 201: PropertyWindowMoved(instance); break;
    case 400: if (form) FormClosing(instance, form); break;
    case 401: if (form) FormActivated(instance, form); break;
    case 402: RefreshPropertyWindow(instance, form); break;
    case 403:
        if (!form || form->shownByScript) break;
        {
            KeepFocus focus;
            OpenPropertyWindow(instance);
            if (INFOWINDOW* window = PropertyWindow(instance)) INFOReset(window, form, nullptr, FALSE, FALSE);
        }
        break;
    case 404: DropPropertyWindow(instance); break;
    case 407:
        INFOUpdate(PropertyWindow(instance), FALSE);
        TRRaiseMessage(handle, form, 31, 0, 0, 0);
        break;
    case 419:
        if (HWND frame = INFOFrame(PropertyWindow(instance))) InvalidateRect(frame, nullptr, TRUE);
        break;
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
        // A procedure that halted while others of its module still run (it was fired
        // from inside them) takes them down too: the unload halts the innermost one.
        if (form) UnloadHaltedModule(form);
        TRRaiseMessage(handle, form, 33, argument, 0, 0);
        break;
    case 414:
        if (form && !form->loading) TRRaiseMessage(handle, form, 29, argument, 0, 0);
        RefreshPropertyWindow(instance, form);
        break;
    case 415: if (form) IDSGNSetScriptModified(form); break;
    case 416: instance->modalClose = UINT(argument & 0xFFFF); break;
    case 417:
        if (form && !form->loading && INFOShownForm(PropertyWindow(instance)) == form) {
            KeepFocus focus;
            INFOReset(PropertyWindow(instance), form, nullptr, FALSE, FALSE);
        }
        if (form && argument) TRRaiseMessage(handle, form, 28, argument, 0, 0);
        break;
    default: break;  // 101, 301, 406: the script editor's and the variable window's (ScriptEditorEvent); 418: nothing
    }
    return 0;
}
