// Keys of the script editor: typing with its undo steps, the debugger's commands while
// the form is stopped, moving between the lists and the edit field, and the debugger
// timer that closes an editor the debugger opened.
#include "ScriptEditor.h"

// The procedures the edit field and the two lists had before ScriptEditProc and ScriptComboProc
// took their place. Both must be filled in before a message arrives, because everything the new
// procedures do not consume is passed on through them, even for a child whose editor is not found.
WNDPROC g_scriptEditPrevious, g_scriptComboPrevious;

namespace {

SCRIPTWINDOW* EditorOfChild(HWND child) { return ScriptEditorOf(GetParent(child)); }

bool Shift() { return GetKeyState(VK_SHIFT) < 0; }

// The command is stored before stopped is cleared, so code that sees the form running again finds
// the command in place. The form is not tested here; DebuggerKey gets this far only once
// ScriptFormStopped has agreed.
void Resume(SCRIPTWINDOW* editor, UINT code) {
    editor->form->resumeCommand = code;
    editor->form->stopped = 0;
}

// The debugger's keys; true when the key was one of them.
bool DebuggerKey(SCRIPTWINDOW* editor, UINT message, WPARAM key) {
    // A breakpoint can be set before the form runs as well as while it is stopped.
    if (message == WM_KEYDOWN && key == VK_F9 && !Shift()) {
        SCRIPTToggleMask(editor, ScriptCaretLine(editor), kMarkBreakpoint);
        return true;
    }
    if (!ScriptFormStopped(editor)) return false;
    // Windows delivers F10 and Alt combinations as system keys, so step over and end never come in
    // as WM_KEYDOWN.
    if (message == WM_SYSKEYDOWN) {
        if (key == VK_F10) Resume(editor, kResumeStepOver);
        else if (key == VK_F5 && GetKeyState(VK_MENU) < 0) Resume(editor, kResumeEnd);
        else return false;
        return true;
    }
    switch (key) {
    case VK_F5:
        // Plain F5 is not a debugger key here and goes on to the edit field.
        if (!Shift()) return false;
        Resume(editor, kResumeContinue);
        return true;
    case VK_F8: Resume(editor, kResumeStepInto); return true;
    case VK_F9: TRAttrSet(editor->instance, 102, 0); return true;   // Shift+F9: the variable window
    default: return false;
    }
}

LRESULT EditMessage(SCRIPTWINDOW* editor, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (DebuggerKey(editor, message, wParam)) return 0;
        if (message == WM_KEYDOWN && wParam == VK_TAB && Shift()) {
            SetFocus(editor->events);
            return 0;
        }
        // Delete produces no WM_CHAR, so its undo step is recorded here, while the text is still
        // whole.
        if (message == WM_KEYDOWN && wParam == VK_DELETE) SCRIPTRecordUndo(editor, 13);
        break;
    case WM_CHAR: {
        // The focus has already moved on the key press; without this the tab character would still
        // be typed into the script.
        if (wParam == VK_TAB && Shift()) return 0;
        // The edit field inserts the character first, because the undo record and the marks below
        // must see the changed text and its new line count.
        LRESULT result = CallWindowProcA(g_scriptEditPrevious, window, message, wParam, lParam);
        SCRIPTRecordUndo(editor, int(wParam));
        SCRIPTUpdateMasks(editor);
        return result;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR: {
        // Recorded on both sides of the command: here the old text is still in the field, after
        // the call the new one is.
        SCRIPTRecordUndo(editor, 13);
        LRESULT result = CallWindowProcA(g_scriptEditPrevious, window, message, wParam, lParam);
        SCRIPTRecordUndo(editor, 0);
        SCRIPTUpdateMasks(editor);
        return result;
    }
    case WM_SETCURSOR:
        // Only the client area gets the stop cursor, so the scroll bars keep theirs. Returning
        // TRUE keeps the previous procedure from setting its own cursor again.
        if (ScriptFormStopped(editor) && LOWORD(lParam) == HTCLIENT) {
            SetCursor(editor->stoppedCursor);
            return TRUE;
        }
        break;
    case WM_SETFOCUS: TRSetActiveSystem(editor->instance, 3, 0); break;
    default: break;
    }
    return CallWindowProcA(g_scriptEditPrevious, window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ScriptEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SCRIPTWINDOW* editor = EditorOfChild(window);
    if (!editor) return CallWindowProcA(g_scriptEditPrevious, window, message, wParam, lParam);
    return EditMessage(editor, window, message, wParam, lParam);
}

LRESULT CALLBACK ScriptComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SCRIPTWINDOW* editor = EditorOfChild(window);
    if (editor && message == WM_KEYDOWN) {
        if (wParam == VK_TAB) {
            bool back = Shift();
            // Tab runs from objects to events to the edit field, and Shift+Tab runs back, from
            // objects round to the edit field.
            HWND next = window == editor->objects ? (back ? editor->edit : editor->events)
                                                  : (back ? editor->objects : editor->edit);
            SetFocus(next);
            return 0;
        }
        if (wParam == VK_RETURN) {
            BOOL open = BOOL(SendMessageA(window, CB_GETDROPPEDSTATE, 0, 0));
            SendMessageA(window, CB_SHOWDROPDOWN, !open, 0);
            return 0;
        }
    }
    // The characters belonging to the Tab and Enter presses handled above must not reach the list
    // as typed input.
    if (editor && message == WM_CHAR && (wParam == VK_TAB || wParam == VK_RETURN)) return 0;
    return CallWindowProcA(g_scriptComboPrevious, window, message, wParam, lParam);
}

// Accepts a null editor, which ScriptEditorEvent may pass when a form returns to design mode.
extern "C" void SCRIPTSetTimer(SCRIPTWINDOW* editor, BOOL on) {
    if (!editor) return;
    if (!on) {
        if (editor->timer) KillTimer(editor->frame, editor->timer);
        editor->timer = 0;
        return;
    }
    char settings[MAX_PATH] = "";
    TRGetIniFileName(editor->instance, settings, sizeof settings);
    // 200 milliseconds apply when the setting is absent; an explicit 0 means no timer is started.
    UINT interval = GetPrivateProfileIntA("Trellimore", "DebuggerTimeOut", 200, settings);
    if (interval == 0) return;
    // The fixed id 1 makes a second start replace the running timer and begin the interval afresh.
    editor->timer = SetTimer(editor->frame, 1, interval, nullptr);
    // With no timer to be had, the frame gets its WM_TIMER at once, as if the time had run out.
    if (!editor->timer) SendMessageA(editor->frame, WM_TIMER, 1, 0);
}
