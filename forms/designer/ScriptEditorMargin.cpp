// The script editor's row margin and error button: breakpoints set by a click, the error
// message of a line shown by a right click, and the jump from error to error.
#include "ScriptEditor.h"

namespace {

// Gives the edit field's rectangle in the frame's client coordinates, the ones mouse messages and
// painting use. MapWindowPoints takes the rectangle as two points, hence the cast and the 2.
RECT EditRect(const SCRIPTWINDOW* editor) {
    RECT edit;
    GetWindowRect(editor->edit, &edit);
    MapWindowPoints(nullptr, editor->frame, reinterpret_cast<POINT*>(&edit), 2);
    return edit;
}

bool MarginClick(SCRIPTWINDOW* editor, UINT message, POINT p) {
    // A line height of zero has to be turned away here, since the row is found by dividing by it.
    if (!IsWindowEnabled(editor->edit) || !editor->lineHeight || p.x > editor->lineHeight) return false;
    RECT edit = EditRect(editor);
    if (p.y < edit.top) return false;
    int row = (p.y - edit.top) / editor->lineHeight;
    int first = int(SendMessageA(editor->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    if (message == WM_RBUTTONDOWN) {
        if (!editor->entry || row >= MASKRows(editor->entry->lineMask)) return false;
        // The caret goes to the start of the clicked line before its message is shown.
        // EM_LINEINDEX answers -1 for a line that does not exist, and the selection is then left
        // alone.
        LRESULT start = SendMessageA(editor->edit, EM_LINEINDEX, WPARAM(first + row), 0);
        if (start >= 0) SendMessageA(editor->edit, EM_SETSEL, WPARAM(start), LPARAM(start));
        SCRIPTDisplayMessage(editor, first + row);
        return true;
    }
    int lines = int(SendMessageA(editor->edit, EM_GETLINECOUNT, 0, 0));
    if (row >= lines - first) return false;
    SCRIPTToggleMask(editor, first + row, kMarkBreakpoint);
    return true;
}

bool ErrorButton(SCRIPTWINDOW* editor, UINT message, POINT p) {
    // PtInRect counts the left and top edges as inside; the extra tests leave them out.
    bool inside = PtInRect(&editor->errorButton, p) && p.x > editor->errorButton.left &&
                  p.y > editor->errorButton.top;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!PtInRect(&editor->errorButton, p) || !editor->form || editor->form->errorCount == 0) return false;
        editor->tracking = editor->pressed = 1;
        InvalidateRect(editor->frame, &editor->errorButton, FALSE);
        // Capture keeps moves and the release coming to the frame when the pointer leaves the
        // button.
        SetCapture(editor->frame);
        return true;
    case WM_MOUSEMOVE:
        if (!editor->tracking) return false;
        // Repaints only when the pointer crosses the edge, so the button does not flicker during a
        // drag.
        if (UINT(inside) != editor->pressed) {
            editor->pressed = inside;
            InvalidateRect(editor->frame, &editor->errorButton, FALSE);
        }
        return true;
    case WM_LBUTTONUP:
        // Only tracking is tested, not the release point. ScriptEditorAttrSet relies on this: it
        // sets tracking and posts the message at 0,0 to jump to an error on opening.
        if (!editor->tracking) return false;
        editor->tracking = editor->pressed = 0;
        InvalidateRect(editor->frame, &editor->errorButton, FALSE);
        ReleaseCapture();
        ScriptNextError(editor);
        return true;
    default: return false;
    }
}

}  // namespace

bool ScriptMarginMouse(SCRIPTWINDOW* editor, UINT message, LPARAM point) {
    // The coordinates are signed, because a captured drag can go left of or above the frame.
    POINT p = {short(LOWORD(point)), short(HIWORD(point))};
    if (ErrorButton(editor, message, p)) return true;
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN)
        return MarginClick(editor, message, p);
    if (message == WM_MOUSEMOVE && p.x <= editor->marginWidth && p.y >= EditRect(editor).top) {
        SetCursor(editor->marginCursor);
        return true;
    }
    return false;
}

void ScriptNextError(SCRIPTWINDOW* editor) {
    TRForm* form = editor->form;
    if (!form || form->errorCount == 0) return;
    int after = ScriptCaretLine(editor) + (editor->entry ? editor->entry->firstLine : 0) + 1;
    // Stays at the first error when none lies after the caret, so the jump wraps round.
    int chosen = 0;
    for (int i = 0; i < form->errorCount; ++i)
        if (int(form->errorLines[i]) > after) {
            chosen = i;
            break;
        }
    HCTL object = nullptr;
    const char* eventName = nullptr;
    int line = 0;
    if (IDSGNGetSubEventFromLine(form, int(form->errorLines[chosen]), &object, &eventName, &line) != 0 || !object) {
        GUIBeep();
        return;
    }
    SCRIPTGoto(editor, object, eventName, line);
}

extern "C" {

int SCRIPTRows(SCRIPTWINDOW* editor) { return editor && editor->entry ? MASKRows(editor->entry->lineMask) : 0; }

void SCRIPTMaskSet(SCRIPTWINDOW* editor, int line, uint8_t bits) {
    if (!editor || !editor->entry || !editor->form) return;
    // Replaces the whole mark value of the line; a caller that wants to keep other marks must pass
    // them in, as SCRIPTToggleMask does.
    MASKSet(editor->form->heap, &editor->entry->lineMask, line, bits);
    editor->entry->markChanged = 1;
    // ScriptDrawListItem reads this summary for the object list, so it is renewed before both
    // lists are redrawn.
    editor->entry->anyMark = MASKOrRows(editor->entry->lineMask);
    InvalidateRect(editor->objects, nullptr, TRUE);
    InvalidateRect(editor->events, nullptr, TRUE);
    SCRIPTUpdateMasks(editor);
}

void SCRIPTToggleMask(SCRIPTWINDOW* editor, int line, uint8_t bits) {
    if (!editor || !editor->entry) return;
    uint8_t now = MASKGet(editor->entry->lineMask, line);
    // If any of the given bits is set, all of them are cleared, otherwise all are set; other marks
    // stay. With bits 1, marks 5 become 4 and marks 4 become 5.
    SCRIPTMaskSet(editor, line, (now & bits) ? uint8_t(now & ~bits) : uint8_t(now | bits));
}

}  // extern "C"
