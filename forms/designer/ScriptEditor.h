// The script editor: the tool window in which the event procedures of a form's objects
// are written, with its find-and-replace popup and the popup that explains an error line.
#pragma once
#include "Engine.h"
#include <string>
#include "LineMasks.h"

struct FINDREPLACEWINDOW;

// One undo or redo step: both list selections and a copy of the whole edit text.
struct UNDOSTEP {
    int object;
    int event;
    char* text;   // null when the text was empty
};

struct SCRIPTWINDOW {
    HWND frame, objects, events, edit;
    UINT_PTR heap;
    char eventName[64];
    int eventIndex;
    int lineHeight, charWidth;
    int lineCount;            // the edit field's line count at the last margin update
    UINT_PTR timer;
    SCRIPTENTRY* entry;       // the current event's entry, whose mask the margin shows
    UINT instance;
    IObject* object;
    TRForm* form;
    RECT eventLabel, objectLabel, header, errorButton;
    HCURSOR stoppedCursor, marginCursor;
    UINT tracking, pressed;
    FINDREPLACEWINDOW* find;
    UNDOSTEP* undo;
    UNDOSTEP* redo;
    int undoTop, redoTop, depth;
    int bandHeight, itemHeight, headerHeight, marginWidth;
    TRSCRIPTSTYLE* style;
};

enum { kScriptObjectList = 1, kScriptEventList = 2, kScriptEdit = 3, kScriptTextLimit = 65279 };
// Style flags of the script block's options word.
enum { kScriptFlagFrame = 0x1, kScriptFlagFace = 0x2, kScriptFlagHelp = 0x4, kScriptFlagNoForm = 0x8 };
// Continuation codes of the debugger stop.
enum { kResumeStepOver = 1, kResumeContinue = 2, kResumeEnd = 3, kResumeStepInto = 4 };

extern "C" {
KV_API void SCRIPTInit();
KV_API void SCRIPTTerm();
KV_API SCRIPTWINDOW* SCRIPTCreate(UINT instance, UINT unused, TRSCRIPTSTYLE* style);
KV_API void SCRIPTDelete(SCRIPTWINDOW* editor);
KV_API void SCRIPTMove(SCRIPTWINDOW* editor, int x, int y, int width, int height);
// object 0: the designer's current object; (IObject*)-1: detach.
KV_API void SCRIPTReset(SCRIPTWINDOW* editor, TRForm* form, IObject* object);
KV_API void SCRIPTFillObjects(SCRIPTWINDOW* editor, TRForm* form, IObject* object);
KV_API void SCRIPTEditObject(SCRIPTWINDOW* editor, const char* objectName, const char* eventName);
KV_API void SCRIPTSaveCode(SCRIPTWINDOW* editor);
KV_API void SCRIPTGoto(SCRIPTWINDOW* editor, IObject* object, const char* eventName, int line);
KV_API void SCRIPTHelp(SCRIPTWINDOW* editor);
KV_API void SCRIPTSetTimer(SCRIPTWINDOW* editor, BOOL on);
KV_API int SCRIPTUndo(SCRIPTWINDOW* editor);
KV_API int SCRIPTRedo(SCRIPTWINDOW* editor);
KV_API int SCRIPTCanUndo(SCRIPTWINDOW* editor);
KV_API int SCRIPTCanRedo(SCRIPTWINDOW* editor);
KV_API int SCRIPTClearUndo(SCRIPTWINDOW* editor);
KV_API int SCRIPTClearRedo(SCRIPTWINDOW* editor);
KV_API void SCRIPTArrangeWindows(SCRIPTWINDOW* editor);
KV_API void SCRIPTPaint(SCRIPTWINDOW* editor, BOOL on);
KV_API void SCRIPTUpdateMasks(SCRIPTWINDOW* editor);
KV_API void SCRIPTUpdateParmString(SCRIPTWINDOW* editor);
KV_API void SCRIPTSetInfo(SCRIPTWINDOW* editor);
KV_API int SCRIPTRows(SCRIPTWINDOW* editor);
KV_API void SCRIPTMaskSet(SCRIPTWINDOW* editor, int line, uint8_t bits);
KV_API void SCRIPTToggleMask(SCRIPTWINDOW* editor, int line, uint8_t bits);
KV_API int SCRIPTSearch(SCRIPTWINDOW* editor, int operation);
KV_API int SCRIPTReplace(SCRIPTWINDOW* editor, int operation);
KV_API FINDREPLACEWINDOW* SCRIPTCreateFindReplace(SCRIPTWINDOW* editor, int mode);
KV_API void SCRIPTDisplayMessage(SCRIPTWINDOW* editor, int line);
KV_API LRESULT CALLBACK ScriptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK ScriptMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
KV_API LRESULT CALLBACK ScriptFindReplaceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
}

// Shared inside the editor's files.
SCRIPTWINDOW* ScriptEditorOf(HWND frame);
bool ScriptFormStopped(const SCRIPTWINDOW* editor);
// The current caret line and the edit field's first visible line.
int ScriptCaretLine(const SCRIPTWINDOW* editor);
std::string ScriptEditText(HWND edit);
void SCRIPTOnSelchangeObjects(SCRIPTWINDOW* editor);
void SCRIPTOnSelchangeEvents(SCRIPTWINDOW* editor);
void SCRIPTRecordUndo(SCRIPTWINDOW* editor, int key);
void SCRIPTInvalidate(SCRIPTWINDOW* editor);
bool SCRIPTIsOwnWindow(const SCRIPTWINDOW* editor, HWND window);
// The error button's jump to the next recorded error after the caret.
void ScriptNextError(SCRIPTWINDOW* editor);
// Recomputes the summary bytes of the given object's events (all objects of the form when
// null) and repaints both lists.
void ScriptRecomputeMarks(SCRIPTWINDOW* editor, IObject* object);
// Copies `width` x `height` pixels of a bitmap from `column` on; the popups' hand image.
void ScriptDrawImage(HDC dc, HBITMAP bitmap, int column, int x, int y, int width, int height);
void ScriptDrawHand(HDC dc, int x, int y, int width, int height);
// The selected row's text of one of the editor's lists.
std::string ScriptSelectedRow(HWND list);
// Paints the margin, the header row and the error button (ScriptEditorPaint.cpp).
void ScriptPaintFrame(SCRIPTWINDOW* editor, HDC dc);
void ScriptPaintMargin(SCRIPTWINDOW* editor, HDC dc);
void ScriptDrawListItem(SCRIPTWINDOW* editor, const DRAWITEMSTRUCT* item);
// Mouse in the margin and on the error button (ScriptEditorMargin.cpp): true when handled.
bool ScriptMarginMouse(SCRIPTWINDOW* editor, UINT message, LPARAM point);
// Subclass procedures of the edit field and of the lists (ScriptEditorKeys.cpp).
LRESULT CALLBACK ScriptEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScriptComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern WNDPROC g_scriptEditPrevious, g_scriptComboPrevious;
// The find window's teardown with its editor.
void ScriptDestroyFindReplace(SCRIPTWINDOW* editor);
HWND ScriptFindWindow(const SCRIPTWINDOW* editor);
// The object a list row names, or the form's menu object.
IObject* ScriptFindObject(TRForm* form, const char* name);
// The designer's Edit commands aimed at the script editor (ScriptEditorEdit.cpp): the
// editor they go to (target 3, or 0 while it has the focus or is the active window), or
// null; the command done (false when it is not a text command); its enable state.
SCRIPTWINDOW* ScriptEditorEditTarget(TRForm* form, UINT target);
bool ScriptEditorEditCommand(SCRIPTWINDOW* editor, UINT command, int* result);
int ScriptEditorEditState(SCRIPTWINDOW* editor, UINT command);
