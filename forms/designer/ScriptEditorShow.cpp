// What the script editor shows: a form's objects in the object list, an object's events in
// the event list, one event's script in the edit field, and the way back into the form.
#include <algorithm>
#include <cstring>
#include "Designer.h"
#include "ScriptEditor.h"

namespace {

// Moves script text between a form's objects and one edit control. Selection travels by name: a
// caller or a list change supplies an object and an event name, the object is looked up in the
// editor's form, its events are listed and the script is loaded. The SCRIPTWINDOW holds the shared
// state; its form, object, eventName, eventIndex and entry say where the text in the edit field
// belongs. That text must therefore be saved before any of them changes, and clearing object or
// eventName beforehand forces a reload.
void EnableAll(SCRIPTWINDOW* editor, BOOL on) {
    EnableWindow(editor->objects, on);
    EnableWindow(editor->events, on);
    EnableWindow(editor->edit, on);
}

// Nothing to show: the lists and the edit field are disabled and emptied.
void ShowNothing(SCRIPTWINDOW* editor, bool objects) {
    if (objects) EnableWindow(editor->objects, FALSE);
    EnableWindow(editor->events, FALSE);
    EnableWindow(editor->edit, FALSE);
    SetWindowTextA(editor->edit, "");
    editor->entry = nullptr;
    SCRIPTUpdateMasks(editor);
    SCRIPTUpdateParmString(editor);
}

// An object may have no scripts array at all, so that is tested before the index; null and empty
// text both count as no script.
bool HasScript(IObject* object, UINT event) {
    return object->scripts && event < IOBJGetEventCount(object) && object->scripts[event].text &&
           object->scripts[event].text[0];
}

// The event to show first: the first one with a script, else the class's default event.
const char* FirstEvent(IObject* object) {
    UINT count = IOBJGetEventCount(object);
    for (UINT e = 0; e < count; ++e)
        if (HasScript(object, e)) return IOBJGetEventName(object, e);
    // A default event outside the range gives way to event 0: with 5 events and a default of 7,
    // event 0 is taken.
    UINT fallback = object->cls ? object->cls->model.defaultEvent : 0;
    return IOBJGetEventName(object, fallback < count ? fallback : 0);
}

// Nameless events get no row and the list sorts itself (CBS_SORT), so a row's position is not the
// event's number; SCRIPTEditObject looks the number up by name.
void FillEvents(SCRIPTWINDOW* editor, IObject* object) {
    SendMessageA(editor->events, CB_RESETCONTENT, 0, 0);
    for (UINT e = 0; e < IOBJGetEventCount(object); ++e)
        if (const char* name = IOBJGetEventName(object, e); name && *name)
            SendMessageA(editor->events, CB_ADDSTRING, 0, LPARAM(name));
}

// The object that is edited: a run copy's design object.
IObject* Edited(IObject* object) {
    return object->form->mode == kModeRun && object->designCounterpart ? object->designCounterpart : object;
}

// Either the style's flag or a nonzero answer to message 84 hides the form object; with the flag
// set the message is not raised.
bool HideFormObject(SCRIPTWINDOW* editor, TRForm* form) {
    return (editor->style && (editor->style->head.options & kScriptFlagNoForm)) ||
           TRRaiseMessage(editor->instance, form, 84, 3, 0, 0) != 0;
}

IObject* CurrentObject(SCRIPTWINDOW* editor, TRForm* form) {
    int count = 0, same = 0;
    IObject* object = IDSGNGetCurrentObject(form, &count, &same);
    // The pointer value -1 is a signal, not an object, and must be filtered out before anything
    // dereferences it.
    if (object == reinterpret_cast<IObject*>(INT_PTR(-1))) return nullptr;
    if (object && object == FormObject(form) && HideFormObject(editor, form)) return nullptr;
    return object;
}

bool Refusing(TRForm* form) {
    return form->copying || form->loading || form->objectCount == 0 || form->destroying;
}

// Scrolls the edit field so that `line` shows, in the middle when it was out of view.
void BringIntoView(SCRIPTWINDOW* editor, int line) {
    RECT client;
    GetClientRect(editor->edit, &client);
    int first = int(SendMessageA(editor->edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    // Counts at least one visible line, even when the field is lower than a line or lineHeight is
    // 0.
    int visible = editor->lineHeight ? std::max(1, int(client.bottom) / editor->lineHeight) : 1;
    if (line >= first + visible) SendMessageA(editor->edit, EM_LINESCROLL, 0, line - (first + visible) + visible / 2);
    else if (line < first) SendMessageA(editor->edit, EM_LINESCROLL, 0, -(first - line + visible / 2));
    // EM_LINEINDEX gives -1 for a line past the end; the caret then stays where it is.
    LRESULT start = SendMessageA(editor->edit, EM_LINEINDEX, WPARAM(line), 0);
    if (start >= 0) SendMessageA(editor->edit, EM_SETSEL, WPARAM(start), LPARAM(start));
}

}  // namespace

// By name; the form object also by the name the object list shows for it.
IObject* ScriptFindObject(TRForm* form, const char* name) {
    if (!form || !name || !*name) return nullptr;
    if (IObject* found = IDSGNFindObjectByName(form, name)) return found;
    IObject* formObject = FormObject(form);
    const char* shown = formObject ? IOBJGetName(formObject) : nullptr;
    return shown && strcmp(shown, name) == 0 ? formObject : nullptr;
}

std::string ScriptEditText(HWND edit) {
    int length = GetWindowTextLengthA(edit);
    std::string text(size_t(length) + 1, '\0');
    // Cuts the string to the count really copied, which drops the terminator and covers a reported
    // length that was too large.
    text.resize(size_t(GetWindowTextA(edit, text.data(), length + 1)));
    return text;
}

// Zero-based; with a selection, EM_LINEFROMCHAR and -1 give the line where the selection starts.
int ScriptCaretLine(const SCRIPTWINDOW* editor) { return int(SendMessageA(editor->edit, EM_LINEFROMCHAR, WPARAM(-1), 0)); }

// Rebuilds each event's anyMark by OR-ing the rows of its line mask, for one object or, when
// `only` is null, for the whole form. Both lists are then redrawn.
void ScriptRecomputeMarks(SCRIPTWINDOW* editor, IObject* only) {
    TRForm* form = editor->form;
    auto recompute = [](IObject* object) {
        for (UINT e = 0; object && object->scripts && e < IOBJGetEventCount(object); ++e)
            object->scripts[e].anyMark = MASKOrRows(object->scripts[e].lineMask);
    };
    if (only) recompute(only);
    for (int i = 0; !only && form && i < form->objectCount; ++i) recompute(form->objects[i]);
    if (!only && form) recompute(form->menuBar);
    InvalidateRect(editor->objects, nullptr, TRUE);
    InvalidateRect(editor->events, nullptr, TRUE);
}

// The selected row's text of a list, empty when none or too long.
std::string ScriptSelectedRow(HWND list) {
    char text[128] = "";
    int at = int(SendMessageA(list, CB_GETCURSEL, 0, 0));
    // The reported length excludes the terminator, so 127 characters still fit and 128 are
    // refused.
    if (at >= 0 && SendMessageA(list, CB_GETLBTEXTLEN, WPARAM(at), 0) < LRESULT(sizeof text))
        SendMessageA(list, CB_GETLBTEXT, WPARAM(at), LPARAM(text));
    return text;
}

void SCRIPTOnSelchangeObjects(SCRIPTWINDOW* editor) {
    // Must come first: the save needs object and eventName, which still name the script being
    // left. Clearing them afterwards makes SCRIPTEditObject refill the events and choose the first
    // one.
    SCRIPTSaveCode(editor);
    std::string name = ScriptSelectedRow(editor->objects);
    editor->object = nullptr;
    editor->eventName[0] = 0;
    SCRIPTEditObject(editor, name.c_str(), nullptr);
    SCRIPTRecordUndo(editor, 13);
}

void SCRIPTOnSelchangeEvents(SCRIPTWINDOW* editor) {
    SCRIPTSaveCode(editor);
    std::string name = ScriptSelectedRow(editor->events);
    // Without this, SCRIPTEditObject would return early when the same event is picked again. The
    // object stays set, so the event list is not refilled.
    editor->eventName[0] = 0;
    if (editor->object) SCRIPTEditObject(editor, IOBJGetName(editor->object), name.c_str());
    SCRIPTRecordUndo(editor, 13);
}

extern "C" {

void SCRIPTReset(SCRIPTWINDOW* editor, TRForm* form, IObject* object) {
    if (!editor) return;
    // An object of -1 detaches the editor from its form; the save has to run before the fields are
    // cleared.
    if (object == reinterpret_cast<IObject*>(INT_PTR(-1))) {
        SCRIPTSaveCode(editor);
        SendMessageA(editor->objects, CB_RESETCONTENT, 0, 0);
        SendMessageA(editor->events, CB_RESETCONTENT, 0, 0);
        editor->object = nullptr;
        editor->form = nullptr;
        editor->entry = nullptr;
        editor->eventName[0] = 0;
        EnableAll(editor, FALSE);
        SCRIPTUpdateParmString(editor);
        return;
    }
    // A null form means the one already shown. The stop test looks at the editor's present form,
    // not at the one passed in.
    if (!form) form = editor->form;
    if (!form || Refusing(form) || ScriptFormStopped(editor)) return;
    if (!object) object = CurrentObject(editor, form);
    else if (object == FormObject(form) && HideFormObject(editor, form)) object = nullptr;
    // A nonzero answer to message 62 vetoes the change before anything in the editor has been
    // touched.
    if (object && TRRaiseMessage(editor->instance, form, 62, LPARAM(object), 0, 0)) return;
    SCRIPTPaint(editor, FALSE);
    SCRIPTFillObjects(editor, form, object);
    SCRIPTUpdateMasks(editor);
    SCRIPTArrangeWindows(editor);
    SCRIPTPaint(editor, TRUE);
    SCRIPTClearUndo(editor);
    SCRIPTClearRedo(editor);
    // Two equal steps are needed: undoTop becomes 1, so a key other than 13 overwrites step 1
    // while step 0 keeps the loaded text. With a single step SCRIPTUndo, which needs undoTop of at
    // least 1, could not go back.
    SCRIPTRecordUndo(editor, 13);
    SCRIPTRecordUndo(editor, 13);
}

// A null form rebuilds the lists for the present form. For the same form, an unchanged object does
// nothing and another object is only switched to; a new form, or dropping the object, rebuilds
// both lists.
void SCRIPTFillObjects(SCRIPTWINDOW* editor, TRForm* form, IObject* object) {
    if (!form) {
        SCRIPTSaveCode(editor);
        form = editor->form;
        if (!form) return;
        if (!object) object = CurrentObject(editor, form);
    } else if (form == editor->form && editor->form) {
        if (object == editor->object) return;
        if (object) {
            SCRIPTEditObject(editor, IOBJGetName(object), nullptr);
            return;
        }
    }
    SCRIPTSaveCode(editor);
    SendMessageA(editor->objects, CB_RESETCONTENT, 0, 0);
    SendMessageA(editor->events, CB_RESETCONTENT, 0, 0);
    editor->form = form;
    bool hideForm = HideFormObject(editor, form);
    if (form->menuBar && form->menu) SendMessageA(editor->objects, CB_ADDSTRING, 0, LPARAM(IOBJGetName(form->menuBar)));
    for (int i = 0; i < form->objectCount; ++i) {
        IObject* each = form->objects[i];
        if (hideForm && each == FormObject(form)) continue;
        if (const char* name = IOBJGetName(each); name && *name) SendMessageA(editor->objects, CB_ADDSTRING, 0, LPARAM(name));
    }
    // The event list was just emptied; if the object stayed set, SCRIPTEditObject would take it as
    // unchanged and not refill that list.
    editor->object = nullptr;
    editor->eventName[0] = 0;
    SCRIPTEditObject(editor, object ? IOBJGetName(object) : "", nullptr);
}

void SCRIPTEditObject(SCRIPTWINDOW* editor, const char* objectName, const char* eventName) {
    SCRIPTSaveCode(editor);
    IObject* object = ScriptFindObject(editor->form, objectName);
    if (!object) {
        // Nothing to show (an unnamed form object is current): the object list stays open
        // while it lists objects, so a person can pick one.
        editor->object = nullptr;
        ShowNothing(editor, false);
        EnableWindow(editor->objects, SendMessageA(editor->objects, CB_GETCOUNT, 0, 0) > 0);
        return;
    }
    object = Edited(object);
    EnableAll(editor, TRUE);
    // A null eventName is replaced by FirstEvent only when the object changes, so callers that
    // want the first event clear editor->object beforehand.
    const char* wanted = eventName;
    if (object != editor->object) {
        editor->eventName[0] = 0;
        editor->object = object;
        LRESULT at = SendMessageA(editor->objects, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(IOBJGetName(object)));
        // An object found in the form can still lack a row, for instance a hidden form object;
        // then the object list is disabled too.
        if (at < 0) {
            EnableAll(editor, FALSE);
            ShowNothing(editor, true);
            return;
        }
        SendMessageA(editor->objects, CB_SETCURSEL, WPARAM(at), 0);
        FillEvents(editor, object);
        if (!wanted) wanted = FirstEvent(object);
    }
    LRESULT at = wanted ? SendMessageA(editor->events, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(wanted)) : CB_ERR;
    if (at < 0) {
        ShowNothing(editor, false);
        return;
    }
    // The event is already on show, so its text is not reloaded. The comparison ignores case, as
    // CB_FINDSTRINGEXACT does.
    if (_stricmp(wanted, editor->eventName) == 0) return;
    SendMessageA(editor->events, CB_SETCURSEL, WPARAM(at), 0);
    MEMCopyStringN(editor->eventName, wanted, sizeof editor->eventName);
    editor->eventIndex = IOBJGetEventNumber(object, wanted);
    editor->entry = nullptr;   // the new text must not shift the marks of the event shown before
    SetWindowTextA(editor->edit, IOBJGetScript(object, wanted));
    // Freshly loaded text is not an edit; with the flag set, the next SCRIPTSaveCode would write
    // it back.
    SendMessageA(editor->edit, EM_SETMODIFY, FALSE, 0);
    EnableAll(editor, TRUE);
    if (editor->style) {
        // The block's words are 32 bits: the object goes in as its place in the form's table.
        editor->style->words[0] = editor->eventIndex;
        // Stays -1 for an object that is not in the form's table.
        editor->style->words[1] = -1;
        for (int i = 0; i < editor->form->objectCount; ++i)
            if (editor->form->objects[i] == object) editor->style->words[1] = i;
    }
    // Reconnects entry only now that the new text is in; the line count and masks below must
    // belong to that same text.
    SCRIPTSetInfo(editor);
    editor->lineCount = int(SendMessageA(editor->edit, EM_GETLINECOUNT, 0, 0));
    SCRIPTUpdateMasks(editor);
    SCRIPTUpdateParmString(editor);
}

// Points entry into the object's scripts array, or at null when there is no array or the index is
// out of range. It needs setting again after object or eventIndex changes.
void SCRIPTSetInfo(SCRIPTWINDOW* editor) {
    IObject* object = editor->object;
    editor->entry = object && object->scripts && editor->eventIndex >= 0 &&
                            UINT(editor->eventIndex) < IOBJGetEventCount(object)
                        ? &object->scripts[editor->eventIndex]
                        : nullptr;
}

void SCRIPTSaveCode(SCRIPTWINDOW* editor) {
    // Does nothing unless there is a modified text with a known object and event, so callers may
    // save as often as they like.
    if (!editor || !SendMessageA(editor->edit, EM_GETMODIFY, 0, 0) || !editor->object || !editor->eventName[0]) return;
    std::string text = ScriptEditText(editor->edit);
    SendMessageA(editor->edit, EM_SETMODIFY, FALSE, 0);
    IOBJSetScript(editor->object, editor->eventName, text.c_str(), TRUE);
}

void SCRIPTGoto(SCRIPTWINDOW* editor, IObject* object, const char* eventName, int line) {
    if (!editor || !object) return;
    SCRIPTSaveCode(editor);
    SCRIPTPaint(editor, FALSE);
    if (object->form != editor->form) {
        SCRIPTReset(editor, object->form, nullptr);
        // SCRIPTReset may refuse, for example while the editor's form is stopped; the lists are
        // then filled directly.
        if (editor->form != object->form) SCRIPTFillObjects(editor, object->form, object);
    }
    SCRIPTEditObject(editor, IOBJGetName(object), eventName);
    bool stopped = object->form->stopped != 0;
    // The stop mark is added to the marks the line already has, not put in their place.
    if (stopped) SCRIPTMaskSet(editor, line, uint8_t(MASKGet(editor->entry ? editor->entry->lineMask : nullptr, line) | kMarkStop));
    SendMessageA(editor->edit, EM_SETREADONLY, stopped, 0);
    BringIntoView(editor, line);
    SCRIPTPaint(editor, TRUE);
    SCRIPTUpdateMasks(editor);
    InvalidateRect(editor->frame, &editor->errorButton, TRUE);
    ScriptRecomputeMarks(editor, nullptr);
    if (editor->entry && (MASKGet(editor->entry->lineMask, line) & (kMarkError | kMarkRunError)))
        SCRIPTDisplayMessage(editor, line);
}

// The word at the caret, or the selection, for the help system.
void SCRIPTHelp(SCRIPTWINDOW* editor) {
    if (!editor) return;
    int line = ScriptCaretLine(editor);
    char text[256] = "";
    *reinterpret_cast<WORD*>(text) = WORD(sizeof text - 1);
    int length = int(SendMessageA(editor->edit, EM_GETLINE, WPARAM(line), LPARAM(text)));
    // EM_GETLINE does not terminate the text; at most 255 characters leave room for the zero.
    text[std::clamp(length, 0, int(sizeof text) - 1)] = 0;
    DWORD start = 0, end = 0;
    SendMessageA(editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    int lineStart = int(SendMessageA(editor->edit, EM_LINEINDEX, WPARAM(line), 0));
    auto isWord = [](char c) { return IsCharAlphaNumericA(c) || c == '_'; };
    std::string word;
    // Offsets within the caret line, so a selection over several lines is cut at its end: with the
    // line at 100 and 20 long, selection 104 to 230 gives 4 to 20.
    int from = std::clamp(int(start) - lineStart, 0, length), to = std::clamp(int(end) - lineStart, 0, length);
    if (start != end) {
        word.assign(text + from, size_t(std::max(0, to - from)));
    } else {
        // Without a selection, steps back to the nearest word and then to its start. In "a = foo("
        // with the caret at 8, it moves to 7, then to 4, and "foo" is taken.
        int at = from;
        while (at > 0 && !isWord(text[at - 1]) && !(at < length && isWord(text[at]))) --at;
        while (at > 0 && isWord(text[at - 1])) --at;
        int stop = at;
        while (stop < length && isWord(text[stop])) ++stop;
        word.assign(text + at, size_t(stop - at));
    }
    TRSetHelpContext(editor->frame, word.c_str(), nullptr);
}

}  // extern "C"
