// The engine instance's script editor: opened, closed and queried through the instance
// attributes, kept in step with the engine's own events (forms closing, objects chosen,
// saves, errors, debugger stops), and the host functions over breakpoints and line marks.
#include "ScriptEditor.h"
#include "ScriptBridge.h"
#include "ToolWindows.h"
#include "VariableWindow.h"

namespace {

SCRIPTWINDOW* Editor(TRInstance* instance) { return static_cast<SCRIPTWINDOW*>(instance->scriptEditor); }

// Creates the editor at its stored place; null when it cannot be made.
SCRIPTWINDOW* Open(TRInstance* instance, TRForm* form) {
    if (SCRIPTWINDOW* editor = Editor(instance)) return editor;
    TRSCRIPTSTYLE* style = instance->scriptStyle;
    if (style && style->head.windowStyle == 0) style->head.windowStyle = WS_OVERLAPPEDWINDOW;
    SCRIPTWINDOW* editor = SCRIPTCreate(instance->handle, 0, style);
    if (!editor) return nullptr;
    instance->scriptEditor = editor;
    instance->scriptClosed = 0;
    if (style) SCRIPTMove(editor, style->head.left, style->head.top, style->head.width, style->head.height);
    ShowWindow(editor->frame, SW_SHOWNORMAL);
    SCRIPTReset(editor, form, nullptr);
    return editor;
}

void Close(TRInstance* instance) {
    if (SCRIPTWINDOW* editor = Editor(instance)) SCRIPTDelete(editor);
    instance->scriptEditor = nullptr;
    VARWINClose(instance);
}

// The error line to show: the module line given, or the form's first recorded error.
void GotoModuleLine(SCRIPTWINDOW* editor, TRForm* form, int line) {
    HCTL object = nullptr;
    const char* eventName = nullptr;
    int offset = 0;
    if (IDSGNGetSubEventFromLine(form, line, &object, &eventName, &offset) != 0 || !object) return;
    if (object->form->mode == kModeRun && object->designCounterpart) object = object->designCounterpart;
    SCRIPTGoto(editor, object, eventName, offset);
}

bool OtherFormsOpen(TRInstance* instance, TRForm* closing) {
    for (int slot = 1; slot < instance->formCapacity; ++slot)
        if (instance->forms[slot] && instance->forms[slot] != closing) return true;
    return false;
}

void Stopped(TRInstance* instance, TRForm* form, int line) {
    SCRIPTWINDOW* editor = Open(instance, form);
    if (!editor) return;
    GotoModuleLine(editor, form, line);
    ShowWindow(editor->frame, SW_SHOWNORMAL);
    SetForegroundWindow(editor->frame);
    SetFocus(editor->edit);
    SCRIPTSetTimer(editor, FALSE);
    if (!instance->variableClosed) VARWINShow(instance, form);
}

void Resumed(TRInstance* instance, TRForm* form) {
    IDSGNClearMarks(form, kMarkStop);
    // Its values are the stop's: gone while the run goes on, shown again at the next stop.
    VARWINClose(instance);
    SCRIPTWINDOW* editor = Editor(instance);
    if (!editor) return;
    SendMessageA(editor->edit, EM_SETREADONLY, FALSE, 0);
    ScriptRecomputeMarks(editor, nullptr);
    SCRIPTUpdateMasks(editor);
    if (form->errorCount == 0) SCRIPTSetTimer(editor, TRUE);
}

}  // namespace

// The script editor's share of the engine's events.
void ScriptEditorEvent(TRInstance* instance, TRForm* form, UINT id, LPARAM argument) {
    SCRIPTWINDOW* editor = Editor(instance);
    switch (id) {
    case 101:
        if (editor && instance->scriptStyle) {
            RECT r;
            GetWindowRect(editor->frame, &r);
            TRTOOLSTYLE& head = instance->scriptStyle->head;
            head.left = r.left, head.top = r.top, head.width = r.right - r.left, head.height = r.bottom - r.top;
        }
        break;
    case 301: VARWINStorePlace(instance); break;
    case 403:
        // The form is back in design mode: the variable window goes, and an editor a stop
        // showed is the design tool again, which the resumed run's time-out (it closes the
        // stop's editor when no stop follows) no longer closes.
        VARWINClose(instance);
        SCRIPTSetTimer(editor, FALSE);
        break;
    case 400:
        if (editor && form && editor->form == form) {
            SCRIPTReset(editor, nullptr, reinterpret_cast<IObject*>(INT_PTR(-1)));
            if (!OtherFormsOpen(instance, form)) Close(instance);
        }
        break;
    case 402:
    case 414:
        if (editor && form) SCRIPTReset(editor, form, nullptr);
        break;
    case 417:
        if (editor && form && editor->form == form) {
            // The deleted object's scripts go with it: nothing of it may stay shown.
            editor->object = nullptr;
            editor->entry = nullptr;
            editor->form = nullptr;
            SendMessageA(editor->edit, EM_SETMODIFY, FALSE, 0);
            SCRIPTReset(editor, form, nullptr);
        }
        break;
    case 415:
        if (editor) SCRIPTReset(editor, nullptr, nullptr);
        break;
    case 407: SCRIPTSaveCode(editor); break;
    case 406:
        // Only a host that styled the editor (a development host) has it shown on an
        // error: in a viewer, a page or a client no design tool window may appear, and
        // the host reports the error itself.
        if (!instance->scriptStyle || instance->scriptStyle->head.windowStyle == 0) break;
        if (form && form->errorCount > 0)
            if (SCRIPTWINDOW* shown = Open(instance, form))
                GotoModuleLine(shown, form, argument > 0 ? int(argument) : int(form->errorLines[0]));
        break;
    case 409: if (form) Stopped(instance, form, int(argument)); break;
    case 410: if (form) Resumed(instance, form); break;
    case 411:
        if (!form || (argument == 0 && !editor)) break;
        if (TRRaiseMessage(instance->handle, form, 83, 0, 0, 0)) break;
        if (SCRIPTWINDOW* shown = Open(instance, form)) {
            if (IsIconic(shown->frame)) ShowWindow(shown->frame, SW_RESTORE);
            SCRIPTReset(shown, form, argument ? reinterpret_cast<IObject*>(argument) : nullptr);
            BringWindowToTop(shown->frame);
            SetFocus(shown->edit);
        }
        break;
    default: break;
    }
}

// Instance attribute 100: 0 opens the editor on the current form, 1 closes it.
int ScriptEditorAttrSet(TRInstance* instance, LPARAM value) {
    if (value == 1) {
        Close(instance);
        instance->scriptClosed = 1;
        return TRE_OK;
    }
    if (value != 0) return TRE_BADVALUE;
    TRForm* form = instance->currentForm;
    if (!form || Editor(instance)) return TRE_OK;
    if (TRRaiseMessage(instance->handle, form, 24, 0, 0, 0)) return TRE_OK;
    SCRIPTWINDOW* editor = Open(instance, form);
    if (!editor) return TRE_NOMEMORY;
    SetFocus(editor->edit);
    if (form->errorCount > 0) {
        editor->tracking = 1;
        PostMessageA(editor->frame, WM_LBUTTONUP, 0, 0);
    }
    return TRE_OK;
}

int ScriptEditorAttrGet(TRInstance* instance, UINT id, LPARAM* value) {
    SCRIPTWINDOW* editor = Editor(instance);
    switch (id) {
    case 100: *value = !editor || !IsWindowVisible(editor->frame); return TRE_OK;
    case 104: *value = SCRIPTSearch(editor, 2); return TRE_OK;
    case 106: *value = SCRIPTReplace(editor, 2); return TRE_OK;
    case 113: *value = editor ? LPARAM(editor->frame) : 0; return TRE_OK;
    default: return TRE_BADATTRIBUTE;
    }
}

// Attributes 104 (find) and 106 (replace): 0 shows the popup in that mode.
int ScriptFindAttrSet(TRInstance* instance, UINT id, LPARAM value) {
    SCRIPTWINDOW* editor = Editor(instance);
    if (!editor) return -1;
    if (value != 0) return TRE_BADVALUE;
    return id == 104 ? SCRIPTSearch(editor, 1) : SCRIPTReplace(editor, 1);
}

// The editor's windows by TRGetHWND id: 16 frame, 17 edit field, 18 object list, 19 event list.
HWND ScriptEditorWindow(TRInstance* instance, UINT which) {
    SCRIPTWINDOW* editor = Editor(instance);
    if (!editor) return nullptr;
    switch (which) {
    case 16: return editor->frame;
    case 17: return editor->edit;
    case 18: return editor->objects;
    case 19: return editor->events;
    default: return nullptr;
    }
}

HWND ScriptFindPopup(TRInstance* instance) { return ScriptFindWindow(Editor(instance)); }

void ScriptWindowsInvalidate(TRInstance* instance) {
    if (SCRIPTWINDOW* editor = Editor(instance)) SCRIPTInvalidate(editor);
    if (auto* variables = static_cast<VARWINDOW*>(instance->variableWindow)) VARWINInvalidate(variables);
}

void ScriptEditorMove(TRInstance* instance, int left, int top, int width, int height) {
    if (SCRIPTWINDOW* editor = Editor(instance)) SCRIPTMove(editor, left, top, width, height);
}

extern "C" {

int TRScriptSetBreakpoint(HCTL object, UINT event, int line, int mode) {
    if (!object || !object->scripts) return 0xFFFF;
    const char* name = IOBJGetEventName(object, event);
    int answer = IOBJMarkLine(object, name, line, kMarkBreakpoint, mode);
    if (answer != 0) return answer;
    TRInstance* instance = TRSystemFromHandle(object->form->instance);
    SCRIPTWINDOW* editor = instance ? Editor(instance) : nullptr;
    if (editor && editor->object == object) {
        SCRIPTUpdateMasks(editor);
        InvalidateRect(editor->objects, nullptr, TRUE);
        InvalidateRect(editor->events, nullptr, TRUE);
    }
    return 0;
}

// Without a script editor there is no caret line to mark: -1.
int TRScriptToggleBreakpoint(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    SCRIPTWINDOW* editor = Editor(instance);
    if (!editor || !editor->entry) return -1;
    SCRIPTToggleMask(editor, ScriptCaretLine(editor), kMarkBreakpoint);
    return 0;
}

int TRScriptEnumLineInfo(UINT handle, UINT formHandle, TRLINEINFOPROC callback, LPARAM user) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    TRForm* form = TRFormFromHandle(instance, formHandle);
    if (!form) return TRE_BADFORM;
    auto visit = [&](IObject* object) {
        for (UINT e = 0; object && object->scripts && callback && e < IOBJGetEventCount(object); ++e) {
            const SCRIPTENTRY& entry = object->scripts[e];
            if (!MASKOrRows(entry.lineMask)) continue;
            for (int row = 0; row < MASKRows(entry.lineMask); ++row)
                if (uint8_t marks = MASKGet(entry.lineMask, row)) callback(user, object, e, row, marks);
        }
    };
    for (int i = 0; i < form->objectCount; ++i) visit(form->objects[i]);
    visit(form->menuBar);
    return 0;
}

int TRScriptReset(UINT handle, UINT formHandle, HCTL object, int event) {
    TRInstance* instance = TRSystemFromHandle(handle);
    TRForm* form = instance ? TRFormFromHandle(instance, formHandle) : nullptr;
    if (!form) return 0;
    SCRIPTWINDOW* editor = Editor(instance);
    if (!editor) return -1;
    SCRIPTReset(editor, form, object);
    if (object && event >= 0) SCRIPTEditObject(editor, IOBJGetName(object), IOBJGetEventName(object, UINT(event)));
    return 0;
}

int TRGetDebugInfo(UINT handle, TRDEBUGINFO* info) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    if (!info) return TRE_BADVALUE;
    TRForm* form = instance->debuggerForm;
    info->form = form ? form->handle : 0;
    info->stopped = form ? form->stopped : 0;
    return 0;
}

}  // extern "C"
