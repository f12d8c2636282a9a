// The script editor's find-and-replace popup: searches the event being edited and, on
// request, the stored scripts of every event of the form, and replaces one match or all.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "ScriptEditor.h"
#include "../graphics/PaintInfo.h"

// Runs one popup per script editor, which serves as a plain find window or, with more controls
// shown, as find and replace. Buttons and keys in the two combo boxes first copy the typed text
// into the record, then go to FindNext or ReplaceSelection. FindNext searches the script in the
// editor after its selection and, if asked, walks the stored scripts of the form's other events,
// loading a script into the editor only when it holds a match. Replace All runs the same walk but
// rewrites each script in one pass. The flag g_found is shared by all popups and decides between
// the "end reached" and "not found" messages. The record lives from SCRIPTCreateFindReplace until
// the window's WM_DESTROY, which frees it.
struct FINDREPLACEWINDOW {
    int mode;   // 0 find, 1 replace
    HWND window;
    // Indexed by Slot; filled in the order of kControls.
    HWND controls[13];
    SCRIPTWINDOW* editor;
    // Both texts hold 79 characters and a terminator, the limit set on the combo boxes at
    // creation. They are copies, refreshed by AddToHistory, so a search uses the text as it was
    // last read, not as it stands in the box.
    char findText[80];
    char replaceText[80];
    // Pixel measures of the popup's normal font, taken once at creation; Layout and Place derive
    // the positions from them.
    int lineStep, charWidth, rowHeight;
};

namespace {

// These come back in the low word of WM_COMMAND's wParam. The values 1 and 2 equal IDOK and
// IDCANCEL, which IsDialogMessage sends for Enter and Escape.
enum ControlId { kFindNext = 1, kCancel = 2, kReplace = 3, kReplaceAll = 4, kAllScripts = 5, kWholeWord = 6,
                 kMatchCase = 7, kFindBox = 8, kReplaceBox = 9, kReplaceNext = 10, kHelp = 11 };
// Positions in controls[], not control ids. The order must stay that of the rows in kControls,
// because the creation loop stores the control of row i in slot i.
enum Slot { kFindLabel, kFindCombo, kReplaceLabel, kReplaceCombo, kWholeBox, kCaseBox, kAllBox, kFindButton,
            kReplaceButton, kReplaceNextButton, kReplaceAllButton, kCancelButton, kHelpButton };

// One row per child control. An id of -1 marks a label, which gets the bold font and is not
// handled in Command.
struct ControlSpec {
    const char* cls;
    const char* text;
    DWORD style;
    int id;
};
// A row added or moved here needs the same change in Slot, and a new count in controls[] and in
// the creation loop.
const ControlSpec kControls[13] = {
    {"static", "Fi&nd:", 0, -1},
    {"combobox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kFindBox},
    {"static", "Re&place:", 0, -1},
    {"combobox", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kReplaceBox},
    {"button", "Match &Whole Word", BS_AUTOCHECKBOX | WS_TABSTOP, kWholeWord},
    {"button", "Match &Case", BS_AUTOCHECKBOX | WS_TABSTOP, kMatchCase},
    {"button", "&Search All Scripts", BS_AUTOCHECKBOX | WS_TABSTOP, kAllScripts},
    {"button", "&Find Next", BS_PUSHBUTTON | WS_TABSTOP, kFindNext},
    {"button", "&Replace", BS_PUSHBUTTON | WS_TABSTOP, kReplace},
    {"button", "Replace Ne&xt", BS_PUSHBUTTON | WS_TABSTOP, kReplaceNext},
    {"button", "Replace &All", BS_PUSHBUTTON | WS_TABSTOP, kReplaceAll},
    {"button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, kCancel},
    {"button", "Help", BS_PUSHBUTTON | WS_TABSTOP, kHelp},
};

// Set when a search found a match; cleared when the search text is edited and when a
// search of all scripts wraps (except while replacing all).
bool g_found;
// The edit controls' own window procedures, saved by SubclassEdit and called by ComboEdit. One
// pair serves every popup and is written again at each creation.
WNDPROC g_findEditPrevious, g_replaceEditPrevious;

bool IsWordChar(char c) { return IsCharAlphaNumericA(c) || c == '_'; }

// Folds only A to Z; other letters, accented ones included, compare by exact byte even when case
// is ignored.
char Fold(char c, bool matchCase) { return !matchCase && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Stops at the terminator of the searched text, so a search text longer than what is left is a
// plain mismatch and nothing past the end is read.
bool Equal(const char* at, const char* search, size_t n, bool matchCase) {
    for (size_t i = 0; i < n; ++i)
        if (!at[i] || Fold(at[i], matchCase) != Fold(search[i], matchCase)) return false;
    return true;
}

// An editor without a style has no options, so the help button stays hidden and the background is
// white.
DWORD Options(const FINDREPLACEWINDOW* record) { return record->editor->style ? record->editor->style->head.options : 0; }
bool Checked(const FINDREPLACEWINDOW* record, Slot slot) {
    return SendMessageA(record->controls[slot], BM_GETCHECK, 0, 0) == BST_CHECKED;
}
void Enable(FINDREPLACEWINDOW* record, Slot slot, bool on) { EnableWindow(record->controls[slot], on); }

// Replace All is left out on purpose of the rule: it does not depend on a selected match, so these
// two buttons alone follow the selection.
void EnableReplace(FINDREPLACEWINDOW* record, bool on) {
    Enable(record, kReplaceButton, on);
    Enable(record, kReplaceNextButton, on);
}

enum { kAskWrap = 5125, kEndReached = 5126, kNotFound = 5127 };

// The box takes its title from the popup, so it reads "Find" or "Find and Replace" as Place last
// set it. The answer is stored only for callers that ask a question.
void Message(FINDREPLACEWINDOW* record, UINT id, UINT buttons, int* answer = nullptr) {
    char text[256] = "";
    LoadEngineString(id, text, sizeof text);
    char title[64] = "";
    GetWindowTextA(record->window, title, sizeof title);
    int result = MessageBoxA(record->window, text, title, buttons | MB_TASKMODAL);
    if (answer) *answer = result;
}

// EM_SETSEL alone does not scroll, so the caret has to be brought into view separately.
void Select(SCRIPTWINDOW* editor, int start, int end) {
    SendMessageA(editor->edit, EM_SETSEL, WPARAM(start), LPARAM(end));
    SendMessageA(editor->edit, EM_SCROLLCARET, 0, 0);
}

// An object's event position in the walk: the menu object first (-1), then the form's table.
IObject* WalkObject(TRForm* form, int position) {
    // May be null when the form has no menu object; the walk in FindNext steps over null entries.
    if (position < 0) return form->menuBar;
    return position < form->objectCount ? form->objects[position] : nullptr;
}

// An object found nowhere also gives -1, so a walk from it starts at the menu object's position.
int PositionOf(TRForm* form, IObject* object) {
    if (object && object == form->menuBar) return -1;
    for (int i = 0; i < form->objectCount; ++i)
        if (form->objects[i] == object) return i;
    return -1;
}

}  // namespace

// The match of `search` in `text` from `from`, or -1.
int ScriptFindText(const char* text, int from, const char* search, bool matchCase, bool wholeWord) {
    // An empty search text matches nothing. Without this test it would match at every position,
    // and a repeated search would never advance.
    size_t n = strlen(search);
    int length = int(strlen(text));
    if (n == 0 || from < 0) return -1;
    if (!wholeWord) {
        for (int at = from; at + int(n) <= length; ++at)
            if (Equal(text + at, search, n, matchCase)) return at;
        return -1;
    }
    // Whole-word search tests only the starts of words. Looking for "cat" in "cats cat" from 0,
    // the text at 0 is equal but is followed by "s", so the search moves on to 3, skips the rest
    // of that word and the space, and returns 5.
    int at = from;
    while (at < length) {
        // A start in the middle of a word, as after a selection ending there, must not count as a
        // word start. The rest of that word is skipped first: from 1 in "cat cat" the next
        // candidate is 4.
        if (IsWordChar(text[at]) && at > 0 && IsWordChar(text[at - 1]))
            while (at < length && IsWordChar(text[at])) ++at;
        while (at < length && !IsWordChar(text[at])) ++at;
        if (at + int(n) <= length && Equal(text + at, search, n, matchCase)) {
            // At the end of the text this reads the terminator, which is no word character, so a
            // match on the last word counts.
            if (!IsWordChar(text[at + n])) return at;
            // Together with the increment below, this goes just past the equal text, and the next
            // round skips what is left of the longer word.
            at += int(n) - 1;
        }
        if (at < length) ++at;
    }
    return -1;
}

namespace {

// A match after the editor's selection is selected; true when found.
bool FindInEdit(FINDREPLACEWINDOW* record, bool matchCase, bool wholeWord, int from = -1) {
    // With no `from`, the search starts at the end of the selection, so a repeated call goes on
    // past the match it selected last. A miss leaves the selection as it was.
    SCRIPTWINDOW* editor = record->editor;
    std::string text = ScriptEditText(editor->edit);
    DWORD start = 0, end = 0;
    SendMessageA(editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    int at = ScriptFindText(text.c_str(), from >= 0 ? from : int(end), record->findText, matchCase, wholeWord);
    if (at < 0) return false;
    Select(editor, at, at + int(strlen(record->findText)));
    return true;
}

// Tests the stored text without touching the editor, so that the walk loads only scripts that have
// a match. Events without a script, or past the object's event count, count as having none.
bool FindInScript(FINDREPLACEWINDOW* record, IObject* object, UINT event, bool matchCase, bool wholeWord) {
    if (!object->scripts || event >= IOBJGetEventCount(object) || !object->scripts[event].text) return false;
    return ScriptFindText(object->scripts[event].text, 0, record->findText, matchCase, wholeWord) >= 0;
}

// Replaces whatever is selected and does nothing without a selection. The caret then stands behind
// the inserted text, so a FindNext that follows does not search the replacement. The two replace
// buttons go off because no match is selected any more.
void ReplaceSelection(FINDREPLACEWINDOW* record) {
    SCRIPTWINDOW* editor = record->editor;
    DWORD start = 0, end = 0;
    SendMessageA(editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    if (start == end) return;
    SendMessageA(editor->edit, EM_REPLACESEL, FALSE, LPARAM(record->replaceText));
    EnableReplace(record, false);
}

int LineBreaks(const char* text, size_t length) { return int(std::count(text, text + length, '\n')); }

// The marks of the rows a replacement of every match moved, moved once: old row i goes to
// row newRowOfOldRow[i] of the new text.
void MoveMarks(SCRIPTWINDOW* editor, const std::vector<int>& newRowOfOldRow) {
    if (!editor->entry || !editor->form) return;
    // When each row keeps its number, as with a text and replacement free of line breaks, the mask
    // is left alone and nothing is allocated.
    bool stays = true;
    for (size_t row = 0; row < newRowOfOldRow.size(); ++row) stays = stays && newRowOfOldRow[row] == int(row);
    if (stays) return;
    void* old = editor->entry->lineMask;
    void* moved = nullptr;
    for (int row = 0; row < MASKRows(old) && row < int(newRowOfOldRow.size()); ++row) {
        const int to = newRowOfOldRow[row];
        // Several old rows can land on one new row when a match spans line breaks; their bits are
        // combined so that no mark is lost.
        if (uint8_t bits = MASKGet(old, row)) MASKSet(editor->form->heap, &moved, to, uint8_t(MASKGet(moved, to) | bits));
    }
    // The old mask can go only now, since the loop above reads from it. If no row had a mark, the
    // entry ends up with a null mask.
    if (old) MASKDelete(old);
    editor->entry->lineMask = moved;
}

// Replaces the selected match and every later one in the editor in one pass: one new
// text, one undo step, the line marks moved once.
void ReplaceRest(FINDREPLACEWINDOW* record, bool matchCase, bool wholeWord) {
    SCRIPTWINDOW* editor = record->editor;
    const std::string text = ScriptEditText(editor->edit);
    DWORD start = 0, end = 0;
    SendMessageA(editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    const size_t findLength = strlen(record->findText), replaceLength = strlen(record->replaceText);
    const int addedBreaks = LineBreaks(record->replaceText, replaceLength);
    std::string replaced;
    replaced.reserve(text.size());
    std::vector<int> newRowOfOldRow;
    size_t copied = 0;
    int shift = 0;   // rows gained (or lost) by the matches before the place copied to
    // Copies unchanged text up to `until` and notes a new row for each line break passed. If "foo"
    // in "x\nfoo\ny" were replaced by a text with one break, the rows would become 0, 1, 3: the
    // match raises shift to 1 before the row of "y" is noted as 2 + 1.
    auto copyTo = [&](size_t until) {
        for (size_t i = copied; i < until; ++i)
            if (text[i] == '\n') newRowOfOldRow.push_back(int(newRowOfOldRow.size()) + shift);
        replaced.append(text, copied, until - copied);
    };
    newRowOfOldRow.push_back(0);
    // Starts at the selection's start, not its end, so the match that FindInEdit has just selected
    // is replaced too.
    int at = ScriptFindText(text.c_str(), int(start), record->findText, matchCase, wholeWord);
    if (at < 0 || findLength == 0) return;
    // The search runs on the old text and resumes behind each match, so replaced text is never
    // searched again. Replacing "a" by "aa" therefore ends after one pass.
    for (; at >= 0; at = ScriptFindText(text.c_str(), at + int(findLength), record->findText, matchCase, wholeWord)) {
        copyTo(size_t(at));
        // Rows that began inside the match begin where the replacement does.
        const int rowOfMatch = int(newRowOfOldRow.size()) - 1 + shift;
        for (size_t i = size_t(at); i < size_t(at) + findLength; ++i)
            if (text[i] == '\n') newRowOfOldRow.push_back(rowOfMatch);
        // Changed only after the rows inside the match are noted, since those belong to the row
        // where the match begins.
        shift += addedBreaks - LineBreaks(text.c_str() + at, findLength);
        replaced.append(record->replaceText, replaceLength);
        copied = size_t(at) + findLength;
    }
    copyTo(text.size());
    // A text the edit field cannot hold whole is not cut short: it stays as it was.
    if (replaced.size() > size_t(SendMessageA(editor->edit, EM_GETLIMITTEXT, 0, 0))) return;
    // The newest step holds the text as it stands, the next one the replaced text.
    SCRIPTRecordUndo(editor, 0);
    SCRIPTRecordUndo(editor, 13);
    MoveMarks(editor, newRowOfOldRow);
    // The margin's line count is the new text's already, so the update of the text moves
    // no mark again.
    editor->lineCount = LineBreaks(replaced.data(), replaced.size()) + 1;
    // The whole text is swapped at once, which leaves the caret at its end; a walk over further
    // scripts goes on from the next event.
    SendMessageA(editor->edit, EM_SETSEL, 0, -1);
    SendMessageA(editor->edit, EM_REPLACESEL, FALSE, LPARAM(replaced.c_str()));
    SCRIPTRecordUndo(editor, 0);
    EnableReplace(record, false);
}

void Found(FINDREPLACEWINDOW* record) {
    EnableReplace(record, true);
    g_found = true;
}

// Ends a search of all scripts. If nothing has been found since the search text was edited or the
// walk wrapped, the script in the editor is tried once more from its first character. That reaches
// a match lying before the caret, which the first search from the selection had passed over.
// Replace All skips this, as it started at the top.
int FinishSearch(FINDREPLACEWINDOW* record, bool replaceAll, bool matchCase, bool wholeWord) {
    if (!g_found && !replaceAll && FindInEdit(record, matchCase, wholeWord, 0)) {
        Found(record);
        return 1;
    }
    Message(record, g_found ? kEndReached : kNotFound, MB_OK | MB_ICONINFORMATION);
    SetFocus(record->controls[kFindCombo]);
    EnableReplace(record, false);
    return 0;
}

// Returns 1 with a match selected, or 0 after a message. Replace All does not stop at a match: it
// rewrites the script and carries on to the end of the walk, so it returns 0.
int FindNext(FINDREPLACEWINDOW* record, bool replaceAll) {
    bool wholeWord = Checked(record, kWholeBox), matchCase = Checked(record, kCaseBox);
    bool allScripts = Checked(record, kAllBox);
    SCRIPTWINDOW* editor = record->editor;
    if (FindInEdit(record, matchCase, wholeWord)) {
        Found(record);
        if (!replaceAll) return 1;
        ReplaceRest(record, matchCase, wholeWord);
    }
    if (!allScripts || !editor->form || !editor->object) {
        Message(record, g_found ? kEndReached : kNotFound, MB_OK | MB_ICONINFORMATION);
        SetFocus(record->controls[kFindCombo]);
        return 0;
    }
    TRForm* form = editor->form;
    // The starting place is kept in locals because loading another script during the walk changes
    // what the editor shows.
    IObject* startObject = editor->object;
    int startPosition = PositionOf(form, startObject);
    UINT startEvent = UINT(std::max(editor->eventIndex, 0));
    int position = startPosition;
    UINT event = startEvent;
    bool wrapped = false;
    for (;;) {
        // The starting event was searched above, so the walk begins with the one after it.
        ++event;
        IObject* object = WalkObject(form, position);
        // Moves to the next object that has an event left. With objects A (2 events) and B (1), no
        // menu object and a start at A's event 1, the order is B 0, the wrap, A 0, and then the
        // stop at A 1.
        while (!object || event >= IOBJGetEventCount(object)) {
            ++position;
            event = 0;
            if (position >= form->objectCount) {
                // A second arrival at the end means the starting event was not met on the way
                // round; without this exit the walk would not end.
                if (wrapped) return FinishSearch(record, replaceAll, matchCase, wholeWord);
                if (!replaceAll) {
                    int answer = IDNO;
                    Message(record, kAskWrap, MB_YESNO | MB_ICONQUESTION, &answer);
                    if (answer != IDYES) return FinishSearch(record, replaceAll, matchCase, wholeWord);
                    // From here on only matches after the wrap count, which lets FinishSearch tell
                    // a fruitless round from a reached end. Replace All keeps the flag, so its
                    // closing message still reflects earlier matches.
                    g_found = false;
                }
                wrapped = true;
                position = -1;
            }
            object = WalkObject(form, position);
        }
        // The starting script is not searched here; its part before the selection is left to
        // FinishSearch.
        if (wrapped && object == startObject && event == startEvent) break;
        if (FindInScript(record, object, event, matchCase, wholeWord)) {
            SCRIPTEditObject(editor, IOBJGetName(object), IOBJGetEventName(object, event));
            // The stored text had a match, but the selection needs its place in the editor's own
            // text, so that is searched again from the start.
            if (FindInEdit(record, matchCase, wholeWord, 0)) {
                Found(record);
                if (!replaceAll) return 1;
                ReplaceRest(record, matchCase, wholeWord);
            }
        }
    }
    return FinishSearch(record, replaceAll, matchCase, wholeWord);
}

// Reads the box into the record's buffer as well as adding to its list, so it must run before a
// search or replacement uses the text. CB_FINDSTRINGEXACT ignores case, so "Foo" is not listed
// beside "foo", though the buffer still gets "Foo".
void AddToHistory(HWND box, char* buffer) {
    GetWindowTextA(box, buffer, 80);
    if (*buffer && SendMessageA(box, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(buffer)) == CB_ERR)
        SendMessageA(box, CB_ADDSTRING, 0, LPARAM(buffer));
}

// Run when the popup gets the focus, since the selection may have changed in the editor meanwhile.
// The length tests come before memcmp and keep it inside both texts.
void CheckSelection(FINDREPLACEWINDOW* record) {
    std::string text = ScriptEditText(record->editor->edit);
    DWORD start = 0, end = 0;
    SendMessageA(record->editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    size_t n = end - start;
    bool same = n > 0 && end <= text.size() && n <= strlen(record->findText) &&
                memcmp(text.data() + start, record->findText, n) == 0;
    EnableReplace(record, same);
}

// Remembers object, event and caret line, because the walk can leave the editor on another script,
// and goes back there at the end. The event name is copied since the editor's own field may change
// on the way.
void ReplaceAll(FINDREPLACEWINDOW* record) {
    SCRIPTWINDOW* editor = record->editor;
    IObject* object = editor->object;
    char eventName[64];
    MEMCopyStringN(eventName, editor->eventName, sizeof eventName);
    int line = ScriptCaretLine(editor);
    AddToHistory(record->controls[kFindCombo], record->findText);
    AddToHistory(record->controls[kReplaceCombo], record->replaceText);
    // Puts the selection at the top so that the first search covers the whole script, not just the
    // part after the caret.
    SendMessageA(editor->edit, EM_SETSEL, 0, 0);
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    ShowWindow(record->window, SW_HIDE);
    // Paired with the call after FindNext; a new return between them would leave the editor in the
    // FALSE state and the popup hidden.
    SCRIPTPaint(editor, FALSE);
    FindNext(record, true);
    SCRIPTPaint(editor, TRUE);
    ShowWindow(record->window, SW_SHOW);
    if (object) SCRIPTGoto(editor, object, eventName, line);
    SetCursor(old);
}

void Command(FINDREPLACEWINDOW* record, WPARAM wParam) {
    switch (LOWORD(wParam)) {
    case kFindNext:
        AddToHistory(record->controls[kFindCombo], record->findText);
        FindNext(record, false);
        break;
    case kReplace:
        AddToHistory(record->controls[kFindCombo], record->findText);
        AddToHistory(record->controls[kReplaceCombo], record->replaceText);
        ReplaceSelection(record);
        break;
    case kReplaceNext:
        // The search text is not read again here: this button is off after an edit of the find box
        // until a search has found a match.
        AddToHistory(record->controls[kReplaceCombo], record->replaceText);
        // The replacement has to come first, because FindNext moves the selection to the following
        // match.
        ReplaceSelection(record);
        FindNext(record, false);
        break;
    case kReplaceAll: ReplaceAll(record); break;
    case kCancel: ShowWindow(record->window, SW_HIDE); break;
    case kHelp: TRRaiseMessage(record->editor->instance, nullptr, 50, record->mode ? 1002 : 1001, 0, 0); break;
    case kFindBox:
        // A new search text makes the selected match out of date, so the replace buttons go off
        // and the next search counts as a fresh one.
        if (HIWORD(wParam) == CBN_EDITCHANGE) {
            Enable(record, kFindButton, GetWindowTextLengthA(record->controls[kFindCombo]) > 0);
            EnableReplace(record, false);
            g_found = false;
        }
        break;
    default: break;
    }
}

// The button column's rows: its tops by mode (find, replace) and one button's height.
constexpr int kCancelTop[2] = {33, 98}, kHelpTop[2] = {60, 121}, kButtonHeight = 21;

// The bottom of the column's last shown button, which the window takes in at any font.
int ButtonsBottom(FINDREPLACEWINDOW* record) {
    int mode = record->mode == 1;
    return ((Options(record) & kScriptFlagHelp) ? kHelpTop[mode] : kCancelTop[mode]) + kButtonHeight;
}

// Used by Place and on WM_SIZE. The button column starts at 50 * w + 21 and is 80 wide, which
// leaves 7 pixels to the client width of 50 * w + 108 set in Place. Controls that the mode does
// not use are still moved, but hidden.
void Layout(FINDREPLACEWINDOW* record) {
    int a = record->lineStep, h = record->rowHeight, w = record->charWidth;
    bool replace = record->mode == 1;
    int x = 50 * w + 21;
    auto place = [&](Slot slot, int left, int top, int width, int height, bool shown = true) {
        MoveWindow(record->controls[slot], left, top, width, height, TRUE);
        ShowWindow(record->controls[slot], shown ? SW_SHOW : SW_HIDE);
    };
    place(kFindButton, x, 6, 80, 21);
    place(kReplaceButton, x, 29, 80, 21, replace);
    place(kReplaceNextButton, x, 52, 80, 21, replace);
    place(kReplaceAllButton, x, 75, 80, 21, replace);
    place(kCancelButton, x, kCancelTop[replace], 80, kButtonHeight);
    place(kHelpButton, x, kHelpTop[replace], 80, kButtonHeight, (Options(record) & kScriptFlagHelp) != 0);
    int rows = replace ? 2 * h + 6 : h;
    place(kWholeBox, 7, rows + 12, 208, 24);
    place(kCaseBox, 7, rows + 18 + a, 118, 24);
    place(kAllBox, 7, 2 * a + 24 + rows, 128, 24);
    int labelTop = (h - a) / 2 + 6;
    place(kFindLabel, 7, labelTop, replace ? 8 * w : 11 * w, replace ? a : h);
    // The height of a drop-down combo box includes its open list, hence the 5 * a on top of the
    // row itself.
    place(kFindCombo, 11 * w + 14, 6, 36 * w, 5 * a + h);
    place(kReplaceLabel, 7, 2 * labelTop + h, 11 * w, h, replace);
    place(kReplaceCombo, 11 * w + 14, h + 12, 36 * w, 5 * a + h, replace);
}

void Place(FINDREPLACEWINDOW* record) {
    int a = record->lineStep, h = record->rowHeight, w = record->charWidth;
    bool replace = record->mode == 1;
    int height = replace ? 3 * a + 2 * h + 42 : 3 * a + 36 + h;
    if (replace && (Options(record) & kScriptFlagHelp)) height += a + 6;
    // With a small font the text rows end above the buttons. For a = 14 and h = 20 in replace mode
    // with help, the rows give 124 + 20 = 144, while the buttons need 142 + 6 = 148, so 148 is
    // used.
    height = std::max(height, ButtonsBottom(record) + 6);
    RECT r = {150, 200, 150 + 50 * w + 108, 200 + height};
    // Turns the wanted client area into the outer window size; the style has to agree with the
    // border and caption styles used at creation.
    AdjustWindowRect(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
    SetWindowTextA(record->window, replace ? "Find and Replace" : "Find");
    SetWindowPos(record->window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
    // Called directly because WM_SIZE comes only when the size really changes.
    Layout(record);
}

LRESULT ComboEdit(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool findBox) {
    HWND combo = GetParent(window);
    // The edit field's parent is the combo box, whose parent is the popup with the record. The
    // record is null while the popup is being torn down, and messages then go straight to the old
    // procedure.
    auto* record = reinterpret_cast<FINDREPLACEWINDOW*>(GetWindowLongPtrA(GetParent(combo), 0));
    WNDPROC previous = findBox ? g_findEditPrevious : g_replaceEditPrevious;
    if (record) {
        bool enter = wParam == VK_RETURN;
        if ((message == WM_KEYDOWN && enter) || (findBox && message == WM_CHAR && enter) ||
            message == WM_LBUTTONDBLCLK) {
            if (findBox) {
                AddToHistory(record->controls[kFindCombo], record->findText);
                FindNext(record, false);
            } else {
                AddToHistory(record->controls[kReplaceCombo], record->replaceText);
                ReplaceSelection(record);
            }
            return 0;
        }
        // Enter's remaining messages stop here, as a single-line edit field would beep at them.
        if ((message == WM_KEYUP || message == WM_CHAR) && enter) return 0;
        // Tab goes between the two boxes only, and stays in the find box when the replace box is
        // hidden. Its WM_CHAR is swallowed below for the same reason as Enter's.
        if (message == WM_KEYDOWN && wParam == VK_TAB) {
            if (!findBox) SetFocus(record->controls[kFindCombo]);
            else if (record->mode == 1) SetFocus(record->controls[kReplaceCombo]);
            return 0;
        }
        if (message == WM_CHAR && wParam == VK_TAB) return 0;
        if (findBox && message == WM_SETFOCUS) TRSetActiveSystem(record->editor->instance, 3, 0);
    }
    return CallWindowProcA(previous, window, message, wParam, lParam);
}

LRESULT CALLBACK FindComboEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComboEdit(window, message, wParam, lParam, true);
}
LRESULT CALLBACK ReplaceComboEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComboEdit(window, message, wParam, lParam, false);
}

// A CBS_DROPDOWN combo box has its edit field as a child window; the typed keys go there and not
// to the combo box, so that is the window to subclass.
void SubclassEdit(HWND combo, WNDPROC procedure, WNDPROC* previous) {
    HWND edit = GetWindow(combo, GW_CHILD);
    if (edit) *previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(procedure)));
}

void Activated(FINDREPLACEWINDOW* record) {
    TRSetActiveSystem(record->editor->instance, 3, 0);
    TRRaiseMessage(record->editor->instance, nullptr, 52, record->mode ? 1002 : 1001, LPARAM(record->window), 0);
}

// Operation 1 shows the popup in the given mode, creating it at first use, and 2 asks whether it
// is visible in that mode. While it is open for replacing, SCRIPTReplace(editor, 2) gives 1 and
// SCRIPTSearch(editor, 2) gives 0. Other operations, and a failed creation, give -1.
int Operate(SCRIPTWINDOW* editor, int operation, int mode) {
    if (!editor) return 0;
    if (operation == 2)
        return editor->find && IsWindowVisible(editor->find->window) && editor->find->mode == mode ? 1 : 0;
    if (operation != 1) return -1;
    if (!editor->find && !SCRIPTCreateFindReplace(editor, mode)) return -1;
    // Set before Place, which reads the mode for the title, the size and the controls shown.
    editor->find->mode = mode;
    if (mode == 1) InvalidateRect(editor->find->window, nullptr, TRUE);
    Place(editor->find);
    ShowWindow(editor->find->window, SW_SHOW);
    SetFocus(editor->find->controls[kFindCombo]);
    return 0;
}

}  // namespace

void ScriptDestroyFindReplace(SCRIPTWINDOW* editor) {
    // DestroyWindow sends WM_DESTROY before it returns, and that frees the record, so the record
    // must not be used after this line.
    if (editor->find) DestroyWindow(editor->find->window);
    editor->find = nullptr;
}

extern "C" {

int SCRIPTSearch(SCRIPTWINDOW* editor, int operation) { return Operate(editor, operation, 0); }
int SCRIPTReplace(SCRIPTWINDOW* editor, int operation) { return Operate(editor, operation, 1); }

// Operate calls this only while the editor has no popup. The window is made without a size and
// hidden; Place and ShowWindow do the rest. On failure null is returned and editor->find is
// unchanged.
FINDREPLACEWINDOW* SCRIPTCreateFindReplace(SCRIPTWINDOW* editor, int mode) {
    auto* record = static_cast<FINDREPLACEWINDOW*>(MEMAlloc(editor->heap, sizeof(FINDREPLACEWINDOW)));
    if (!record) return nullptr;
    *record = FINDREPLACEWINDOW();
    record->editor = editor;
    record->mode = mode;
    record->window = CreateWindowExA(0, "ScriptFindReplace", "Find Replace",
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0,
                                     0, editor->frame, nullptr, EngineModule(), nullptr);
    if (!record->window) {
        MEMFree(record);
        return nullptr;
    }
    // ES_NOHIDESEL is the style that keeps a selection drawn while the focus is elsewhere, as it
    // is when a match is shown and the popup has the focus.
    SetWindowLongPtrA(editor->edit, GWL_STYLE, GetWindowLongPtrA(editor->edit, GWL_STYLE) | ES_NOHIDESEL);
    TRPaintInfo* paint = TRInstancePaintInfo(editor->instance);
    HFONT normal = paint && paint->normalFont ? paint->normalFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HFONT bold = paint && paint->boldFont ? paint->boldFont : normal;
    for (int i = 0; i < 13; ++i) {
        const ControlSpec& c = kControls[i];
        record->controls[i] = CreateWindowExA(0, c.cls, c.text, WS_CHILD | WS_VISIBLE | c.style, 0, 0, 10, 10,
                                              record->window, reinterpret_cast<HMENU>(INT_PTR(c.id)),
                                              EngineModule(), nullptr);
        SendMessageA(record->controls[i], WM_SETFONT, WPARAM(c.id == -1 ? bold : normal), 0);
    }
    // The box starts empty; typing into it turns the button on through CBN_EDITCHANGE.
    Enable(record, kFindButton, false);
    EnableReplace(record, false);
    SendMessageA(record->controls[kFindCombo], CB_LIMITTEXT, 79, 0);
    SendMessageA(record->controls[kReplaceCombo], CB_LIMITTEXT, 79, 0);
    TEXTMETRICA metrics{};
    HDC dc = GetDC(record->window);
    // The font must be selected before measuring, or the metrics would be those of the DC's
    // default font. A height of 13 without external leading gives a lineStep of 14 and a rowHeight
    // of 20.
    HGDIOBJ old = SelectObject(dc, normal);
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(record->window, dc);
    record->lineStep = metrics.tmHeight + metrics.tmExternalLeading + 1;
    record->charWidth = metrics.tmAveCharWidth;
    record->rowHeight = metrics.tmHeight + metrics.tmExternalLeading + 7;
    SubclassEdit(record->controls[kFindCombo], FindComboEditProc, &g_findEditPrevious);
    SubclassEdit(record->controls[kReplaceCombo], ReplaceComboEditProc, &g_replaceEditPrevious);
    // Stored last: until then ScriptFindReplaceProc sees no record and leaves messages to the
    // default, so none of them meets half-filled controls. The window class must reserve room for
    // a pointer at offset 0.
    SetWindowLongPtrA(record->window, 0, reinterpret_cast<LONG_PTR>(record));
    editor->find = record;
    return record;
}

LRESULT CALLBACK ScriptFindReplaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = reinterpret_cast<FINDREPLACEWINDOW*>(GetWindowLongPtrA(window, 0));
    if (!record) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_SIZE: Layout(record); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) Activated(record);
        break;
    case WM_SETFOCUS:
        SetFocus(record->controls[kFindCombo]);
        CheckSelection(record);
        Activated(record);
        return 0;
    // Closing only hides the popup, so its texts and lists are there when it is shown again.
    case WM_CLOSE: ShowWindow(window, SW_HIDE); return 0;
    case WM_DESTROY:
        // The window's pointer is cleared before the record is freed, because the child windows
        // are destroyed after this and their messages would otherwise reach freed memory.
        SetWindowLongPtrA(window, 0, 0);
        record->editor->find = nullptr;
        MEMFree(record);
        return 0;
    case WM_COMMAND: Command(record, wParam); return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(HDC(wParam), &client,
                 Options(record) & kScriptFlagFace ? GetSysColorBrush(COLOR_BTNFACE)
                                                   : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // Nonzero tells Windows that the background is done.
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(HDC(wParam), RGB(0xC0, 0xC0, 0xC0));
        // A system colour brush belongs to Windows and must not be deleted.
        return LRESULT(GetSysColorBrush(COLOR_BTNFACE));
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // extern "C"

// The popup's window, for the host's message loop; null while the editor has none.
HWND ScriptFindWindow(const SCRIPTWINDOW* editor) { return editor && editor->find ? editor->find->window : nullptr; }
