// The script editor's undo and redo: snapshots of the whole edit text with both list
// selections. A full history drops its oldest step, so undo keeps working however long
// the user types.
#include <cstring>
#include "ScriptEditor.h"

namespace {

// Keeps two arrays of depth steps, each step owning its copy of the text. The top undo step stands
// for the present state, so undoing moves it to the redo array and shows the step below; redoing
// shows a step and records it as a new undo step. A top of -1 means empty. Restoring goes through
// the same list handlers as a user's choice, and the text put back is marked modified so that it
// gets saved.
void Clear(UNDOSTEP& step) {
    MEMFree(step.text);
    step = UNDOSTEP{-1, -1, nullptr};
}

// Empty text is stored as null, which PutText turns back into an empty field.
char* CopyText(SCRIPTWINDOW* editor, const char* text) {
    if (!text || !*text) return nullptr;
    size_t length = strlen(text) + 1;
    auto* copy = static_cast<char*>(MEMAlloc(editor->heap, UINT(length)));
    if (copy) memcpy(copy, text, length);
    return copy;
}

int Selection(HWND list) { return int(SendMessageA(list, CB_GETCURSEL, 0, 0)); }

// Shows the step's object and event when they differ from the lists' selections.
void RestoreLists(SCRIPTWINDOW* editor, const UNDOSTEP& step) {
    int objects = int(SendMessageA(editor->objects, CB_GETCOUNT, 0, 0));
    int events = int(SendMessageA(editor->events, CB_GETCOUNT, 0, 0));
    // Steps hold list positions, so they are checked against the present row counts. CB_SETCURSEL
    // sends no CBN_SELCHANGE, hence the direct calls of the handlers.
    if (step.object >= 0 && step.object < objects && step.object != Selection(editor->objects)) {
        SendMessageA(editor->objects, CB_SETCURSEL, WPARAM(step.object), 0);
        SCRIPTOnSelchangeObjects(editor);
        SendMessageA(editor->events, CB_SETCURSEL, WPARAM(step.event), 0);
        SCRIPTOnSelchangeEvents(editor);
    } else if (step.event >= 0 && step.event < events && step.event != Selection(editor->events)) {
        SendMessageA(editor->events, CB_SETCURSEL, WPARAM(step.event), 0);
        SCRIPTOnSelchangeEvents(editor);
    }
}

void PutText(SCRIPTWINDOW* editor, const char* text) {
    SetWindowTextA(editor->edit, text ? text : "");
    // Setting the text clears the modified flag; without it SCRIPTSaveCode would skip the restored
    // script.
    SendMessageA(editor->edit, EM_SETMODIFY, TRUE, 0);
    int end = GetWindowTextLengthA(editor->edit);
    SendMessageA(editor->edit, EM_SETSEL, WPARAM(end), LPARAM(end));
}

void PushRedo(SCRIPTWINDOW* editor, const UNDOSTEP& step) {
    // A full redo array refuses the new step, whereas undo drops its oldest.
    if (editor->redoTop >= editor->depth - 1) return;
    UNDOSTEP& top = editor->redo[++editor->redoTop];
    Clear(top);
    top = UNDOSTEP{step.object, step.event, CopyText(editor, step.text)};
}

int ClearSteps(UNDOSTEP* steps, int depth, int* top) {
    for (int i = 0; steps && i < depth; ++i) Clear(steps[i]);
    *top = -1;
    return 1;
}

}  // namespace

// Key 13 opens a new step; any other key overwrites the top one, so a run of typing forms a single
// step.
void SCRIPTRecordUndo(SCRIPTWINDOW* editor, int key) {
    if (!editor->undo) return;
    if (key == 13) {
        if (editor->undoTop >= editor->depth - 1) {
            // The oldest step makes room for the new one.
            Clear(editor->undo[0]);
            memmove(editor->undo, editor->undo + 1, size_t(editor->depth - 1) * sizeof(UNDOSTEP));
            // After the shift the last two slots hold the same text pointer; without this reset
            // the Clear below would free text that the slot before still owns.
            editor->undo[editor->depth - 1] = UNDOSTEP{-1, -1, nullptr};
        } else {
            ++editor->undoTop;
        }
    }
    if (editor->undoTop < 0) return;
    UNDOSTEP& top = editor->undo[editor->undoTop];
    Clear(top);
    top = UNDOSTEP{Selection(editor->objects), Selection(editor->events),
                   CopyText(editor, ScriptEditText(editor->edit).c_str())};
}

extern "C" {

int SCRIPTUndo(SCRIPTWINDOW* editor) {
    if (!editor || editor->undoTop < 1 || editor->undoTop >= editor->depth || !editor->undo[editor->undoTop].text)
        return 0;
    // The text is copied before the next line frees it.
    PushRedo(editor, editor->undo[editor->undoTop]);
    Clear(editor->undo[editor->undoTop--]);
    const UNDOSTEP& step = editor->undo[editor->undoTop];
    RestoreLists(editor, step);
    PutText(editor, step.text);
    return 1;
}

int SCRIPTRedo(SCRIPTWINDOW* editor) {
    if (!editor || editor->redoTop < 0 || editor->redoTop >= editor->depth) return 0;
    UNDOSTEP& step = editor->redo[editor->redoTop];
    RestoreLists(editor, step);
    PutText(editor, step.text);
    // Freed only now, because `step` refers to this slot until the text is shown.
    Clear(editor->redo[editor->redoTop--]);
    SCRIPTRecordUndo(editor, 13);
    return 1;
}

int SCRIPTCanUndo(SCRIPTWINDOW* editor) {
    // Starts at 1: step 0 is the base state, with nothing below it to return to.
    for (int i = 1; editor && editor->undo && i <= editor->undoTop && i < editor->depth; ++i)
        if (editor->undo[i].text) return 1;
    return 0;
}

int SCRIPTCanRedo(SCRIPTWINDOW* editor) {
    for (int i = 0; editor && editor->redo && i <= editor->redoTop; ++i)
        if (editor->redo[i].text) return 1;
    return 0;
}

int SCRIPTClearUndo(SCRIPTWINDOW* editor) { return editor ? ClearSteps(editor->undo, editor->depth, &editor->undoTop) : 0; }
int SCRIPTClearRedo(SCRIPTWINDOW* editor) { return editor ? ClearSteps(editor->redo, editor->depth, &editor->redoTop) : 0; }

}  // extern "C"
