// The script editor's frame: its creation with the two lists and the edit field, its
// layout, and the frame's window procedure.
#include <algorithm>
#include "ScriptEditor.h"
#include "../graphics/PaintInfo.h"

namespace {

// Builds the editor's frame window and runs it until it is destroyed. Creation makes a private
// heap, the editor block, the undo arrays, the frame and its three children, and stores the
// editor's pointer in the frame's extra bytes; from then on the window procedure finds the editor
// there and dispatches messages to it. Sizes measured from the fonts at creation drive the layout,
// which runs on each resize. Destroying the frame is what ends the editor: the handler saves the
// script, clears the pointer and frees the heap.
constexpr int kGap = 6;

// Here font 0 serves the edit field, 1 the lists and 3 the header. The fallback is a stock font,
// which nobody has to delete.
HFONT StyleFont(const SCRIPTWINDOW* editor, int n) {
    return editor->style && editor->style->fonts[n].font ? editor->style->fonts[n].font
                                                         : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TEXTMETRICA Measure(HWND window, HFONT font) {
    TEXTMETRICA metrics{};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextMetricsA(dc, &metrics);
    // The old font goes back before the release, so the caller's font is not left selected in the
    // DC.
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return metrics;
}

// Measures with the bold font when the paint info has one, else with the list font;
// SCRIPTArrangeWindows reserves this width for a label.
int LabelWidth(const SCRIPTWINDOW* editor, const char* text) {
    TRPaintInfo* paint = TRInstancePaintInfo(editor->instance);
    HDC dc = GetDC(editor->frame);
    HGDIOBJ old = SelectObject(dc, paint && paint->boldFont ? paint->boldFont : StyleFont(editor, 1));
    SIZE size{};
    GetTextExtentPoint32A(dc, text, int(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(editor->frame, dc);
    return size.cx;
}

const char* ControlLabel(const SCRIPTWINDOW* editor) {
    return editor->style && editor->style->controlLabel ? editor->style->controlLabel : "Control:";
}
const char* EventLabel(const SCRIPTWINDOW* editor) {
    return editor->style && editor->style->eventLabel ? editor->style->eventLabel : "Event:";
}

// Children start with zero size and are placed by SCRIPTArrangeWindows. For a child window the
// menu argument carries the id that Command later compares.
HWND Child(HWND frame, const char* cls, const char* name, int id, DWORD style) {
    return CreateWindowExA(0, cls, name, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, frame,
                           reinterpret_cast<HMENU>(INT_PTR(id)), EngineModule(), nullptr);
}

void PlaceList(const SCRIPTWINDOW* editor, HWND list, int x, int y, int width) {
    // A combo box's height includes its dropped list, so room is given for one row more than there
    // are items, from 2 to 7. With itemHeight 23 and 10 items that is 23 + 7 * 18 = 149.
    int rows = std::clamp(int(SendMessageA(list, CB_GETCOUNT, 0, 0)) + 1, 2, 7);
    MoveWindow(list, x, y, width, editor->itemHeight + rows * (editor->itemHeight - 5), TRUE);
}

void FreeSteps(UNDOSTEP* steps, int depth) {
    for (int i = 0; steps && i < depth; ++i) MEMFree(steps[i].text);
}

void Destroyed(SCRIPTWINDOW* editor) {
    // The frame gets WM_DESTROY before its children are destroyed, so the edit field can still be
    // read here.
    SCRIPTSaveCode(editor);
    // Messages that arrive after this, such as WM_NCDESTROY, find no editor in ScriptProc and go
    // to the default procedure.
    SetWindowLongPtrA(editor->frame, 0, 0);
    ScriptDestroyFindReplace(editor);
    if (editor->timer) KillTimer(editor->frame, editor->timer);
    TRInternalCallback(editor->instance, nullptr, 100, 0);
    FreeSteps(editor->undo, editor->depth);
    FreeSteps(editor->redo, editor->depth);
    // The editor lives in its own heap, so the handle is copied out before the block is freed, and
    // the heap goes last.
    UINT_PTR heap = editor->heap;
    MEMFree(editor->undo);
    MEMFree(editor->redo);
    MEMFree(editor);
    MEMDeleteHeap(heap);
}

void CloseDropDowns(SCRIPTWINDOW* editor) {
    SendMessageA(editor->objects, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageA(editor->events, CB_SHOWDROPDOWN, FALSE, 0);
}

LRESULT Command(SCRIPTWINDOW* editor, WPARAM wParam) {
    switch (HIWORD(wParam)) {
    case CBN_SELCHANGE:
        if (LOWORD(wParam) == kScriptObjectList) SCRIPTOnSelchangeObjects(editor);
        else if (LOWORD(wParam) == kScriptEventList) SCRIPTOnSelchangeEvents(editor);
        break;
    case EN_VSCROLL:
    case EN_UPDATE:
        // Scrolling and typing both change which lines stand beside the margin, so either one
        // updates the masks.
        if (LOWORD(wParam) == kScriptEdit) SCRIPTUpdateMasks(editor);
        break;
    default: break;
    }
    return 0;
}

// A case that returns has dealt with the message; one that breaks still gets the default handling
// at the end.
LRESULT FrameMessage(SCRIPTWINDOW* editor, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY: Destroyed(editor); return 0;
    case WM_MOVE: TRInternalCallback(editor->instance, nullptr, 101, 0); break;
    case WM_SIZE:
        TRInternalCallback(editor->instance, nullptr, 101, 0);
        SCRIPTArrangeWindows(editor);
        break;
    case WM_ACTIVATE:
        CloseDropDowns(editor);
        // A nonzero high word means the frame is minimized. The default handling gives the focus
        // to the frame itself, so it runs first and the edit field takes the focus afterwards.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
            DefWindowProcA(window, message, wParam, lParam);
            SetFocus(editor->edit);
            return 0;
        }
        // Leaving the editor with changed scripts raises message 53.
        if (LOWORD(wParam) == WA_INACTIVE && editor->form && editor->form->scriptsModified)
            TRRaiseMessage(editor->instance, editor->form, 53, 0, 0, 0);
        break;
    case WM_SETFOCUS:
        TRSetActiveSystem(editor->instance, 3, 0);
        SetFocus(editor->edit);
        SCRIPTHelp(editor);
        return 0;
    case WM_NCACTIVATE:
        // The focus follows in WM_ACTIVATE: setting it here, before the activation is
        // complete, would activate the frame again.
        if (wParam) TRSetActiveSystem(editor->instance, 3, 0);
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_NCLBUTTONDOWN: CloseDropDowns(editor); break;
    case WM_COMMAND: return Command(editor, wParam);
    case WM_CLOSE:
        // Swallows the close while the form is stopped; SCRIPTDelete, which calls DestroyWindow
        // directly, is not held up by this.
        if (ScriptFormStopped(editor)) return 0;
        break;
    case WM_CTLCOLOREDIT: {
        TRPaintInfo* paint = TRInstancePaintInfo(editor->instance);
        SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(HDC(wParam), GetSysColor(COLOR_WINDOW));
        // Neither brush belongs to the caller; a system colour brush must not be deleted.
        return LRESULT(paint ? paint->brushes[kBrushWindow] : GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        FillRect(HDC(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
        ScriptPaintMargin(editor, HDC(wParam));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        ScriptPaintFrame(editor, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DRAWITEM: ScriptDrawListItem(editor, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return 1;
    // Has to agree with the row height that SCRIPTCreate sets through CB_SETITEMHEIGHT.
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = UINT(editor->itemHeight - 5); return 1;
    case WM_TIMER:
        // Closes the editor once there is no form or the form has no errors left. DestroyWindow
        // frees the editor before it returns, so nothing may touch it afterwards.
        if (!editor->form || editor->form->errorCount == 0) DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        if (HWND(wParam) == editor->edit && ScriptFormStopped(editor) && LOWORD(lParam) == HTCLIENT) {
            SetCursor(editor->stoppedCursor);
            // TRUE ends the handling; otherwise the default procedure would go on to set a cursor
            // of its own.
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_MOUSEMOVE:
        if (ScriptMarginMouse(editor, message, lParam)) return 0;
        break;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Null until SCRIPTCreate has stored the pointer and again once Destroyed has cleared it.
SCRIPTWINDOW* ScriptEditorOf(HWND frame) { return reinterpret_cast<SCRIPTWINDOW*>(GetWindowLongPtrA(frame, 0)); }

bool ScriptFormStopped(const SCRIPTWINDOW* editor) { return editor && editor->form && editor->form->stopped; }

bool SCRIPTIsOwnWindow(const SCRIPTWINDOW* editor, HWND window) {
    return window && (window == editor->frame || window == editor->edit || window == editor->objects ||
                      window == editor->events);
}

void SCRIPTInvalidate(SCRIPTWINDOW* editor) { InvalidateRect(editor->frame, nullptr, TRUE); }

extern "C" {

void SCRIPTInit() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA cls{};
    cls.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    // Room for one pointer per window, the slot at offset 0 that ScriptEditorOf reads.
    cls.cbWndExtra = sizeof(void*);
    cls.hInstance = EngineModule();
    cls.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpfnWndProc = ScriptProc;
    cls.lpszClassName = "ScriptEditor";
    RegisterClassA(&cls);
    // The structure is reused: instance, icon, cursor and extra bytes carry over to the next two
    // classes, and only what differs is set.
    cls.style = CS_DBLCLKS;
    cls.hbrBackground = nullptr;
    cls.lpfnWndProc = ScriptMessage;
    cls.lpszClassName = "ScriptMessage";
    RegisterClassA(&cls);
    cls.lpfnWndProc = ScriptFindReplaceProc;
    cls.lpszClassName = "ScriptFindReplace";
    RegisterClassA(&cls);
    registered = true;
}

// Nothing process-wide outlives the editors: the line masks live in their forms' heaps.
void SCRIPTTerm() {}

SCRIPTWINDOW* SCRIPTCreate(UINT instance, UINT, TRSCRIPTSTYLE* style) {
    SCRIPTInit();
    UINT_PTR heap = 0;
    if (MEMCreateHeap(&heap) != 0) return nullptr;
    auto* editor = static_cast<SCRIPTWINDOW*>(MEMAlloc(heap, sizeof(SCRIPTWINDOW)));
    if (!editor) {
        MEMDeleteHeap(heap);
        return nullptr;
    }
    *editor = SCRIPTWINDOW();
    editor->heap = heap;
    editor->eventIndex = -1;
    editor->instance = instance;
    editor->style = style;
    editor->undoTop = editor->redoTop = -1;
    char settings[MAX_PATH] = "";
    TRGetIniFileName(instance, settings, sizeof settings);
    // At least 2, since SCRIPTUndo needs a base step and one above it: a setting of 0 gives 2, a
    // missing one 20.
    editor->depth = std::max(2, int(GetPrivateProfileIntA("Trellimore", "UndoLevels", 20, settings)));
    editor->undo = static_cast<UNDOSTEP*>(MEMAlloc(heap, UINT(editor->depth * sizeof(UNDOSTEP))));
    editor->redo = static_cast<UNDOSTEP*>(MEMAlloc(heap, UINT(editor->depth * sizeof(UNDOSTEP))));
    // Clear frees whatever text pointer a slot holds, so all slots must start with null.
    for (int i = 0; editor->undo && editor->redo && i < editor->depth; ++i)
        editor->undo[i] = editor->redo[i] = UNDOSTEP{-1, -1, nullptr};

    const TRTOOLSTYLE* head = style ? &style->head : nullptr;
    editor->frame = CreateWindowExA(0, "ScriptEditor", head && head->caption ? head->caption : "Script Window",
                                    (head ? head->windowStyle : WS_OVERLAPPEDWINDOW) | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                    head ? head->parent : nullptr, nullptr, EngineModule(), nullptr);
    if (!editor->frame || !editor->undo || !editor->redo) {
        // The frame does not hold the editor's pointer yet, so this does not run Destroyed, and
        // the heap is deleted just once, below.
        if (editor->frame) DestroyWindow(editor->frame);
        MEMDeleteHeap(heap);
        return nullptr;
    }
    DWORD listStyle = WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT | CBS_HASSTRINGS;
    // The measures come first: the lists ask for their row height as they are made.
    TEXTMETRICA list = Measure(editor->frame, StyleFont(editor, 1));
    TEXTMETRICA header = Measure(editor->frame, StyleFont(editor, 3));
    TEXTMETRICA edit = Measure(editor->frame, StyleFont(editor, 0));
    // With a font 13 high and no external leading, a list is 20 high, its rows 15 and the band 30.
    editor->itemHeight = list.tmHeight + list.tmExternalLeading + 7;
    editor->bandHeight = editor->itemHeight * 3 / 2;
    editor->headerHeight = header.tmHeight + header.tmExternalLeading + 4;
    editor->lineHeight = edit.tmHeight + edit.tmExternalLeading;
    editor->charWidth = edit.tmAveCharWidth;
    editor->marginWidth = std::max(editor->lineHeight, 16);
    // Must be stored before the lists are made: owner-drawn combo boxes send WM_MEASUREITEM during
    // creation, and ScriptProc needs the editor to answer it.
    SetWindowLongPtrA(editor->frame, 0, reinterpret_cast<LONG_PTR>(editor));
    editor->objects = Child(editor->frame, "combobox", "ScriptObjects", kScriptObjectList, listStyle);
    editor->events = Child(editor->frame, "combobox", "ScriptEvents", kScriptEventList, listStyle);
    editor->edit = Child(editor->frame, "edit", "ScriptEdit", kScriptEdit,
                         WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                             ES_NOHIDESEL | ES_WANTRETURN);
    SendMessageA(editor->edit, EM_SETLIMITTEXT, kScriptTextLimit, 0);
    // In dialog units, a quarter of the average character width each, so tabs stand 4 average
    // characters apart.
    int tabStop = 16;
    SendMessageA(editor->edit, EM_SETTABSTOPS, 1, LPARAM(&tabStop));
    g_scriptEditPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(editor->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScriptEditProc)));
    // Both lists are of the same window class and share one previous procedure, so the result for
    // the second is not kept.
    g_scriptComboPrevious = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(editor->objects, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScriptComboProc)));
    SetWindowLongPtrA(editor->events, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ScriptComboProc));
    editor->stoppedCursor = LoadCursorA(nullptr, IDC_NO);
    editor->marginCursor = LoadCursorA(nullptr, IDC_ARROW);
    SendMessageA(editor->frame, WM_SETFONT, WPARAM(StyleFont(editor, 1)), 0);
    SendMessageA(editor->objects, WM_SETFONT, WPARAM(StyleFont(editor, 1)), 0);
    SendMessageA(editor->events, WM_SETFONT, WPARAM(StyleFont(editor, 1)), 0);
    SendMessageA(editor->edit, WM_SETFONT, WPARAM(StyleFont(editor, 0)), 0);
    for (HWND box : {editor->objects, editor->events}) {
        SendMessageA(box, CB_SETITEMHEIGHT, 0, editor->itemHeight - 5);
        // Index -1 addresses the selection field; index 0 above sets the height of all rows in the
        // dropped list.
        SendMessageA(box, CB_SETITEMHEIGHT, WPARAM(-1), editor->itemHeight - 5);
    }
    return editor;
}

// WM_DESTROY is handled inside this call, which saves the script and frees the editor; the pointer
// is dead on return.
void SCRIPTDelete(SCRIPTWINDOW* editor) {
    if (editor && editor->frame) DestroyWindow(editor->frame);
}

void SCRIPTMove(SCRIPTWINDOW* editor, int x, int y, int width, int height) {
    if (editor) MoveWindow(editor->frame, x, y, width, height, TRUE);
}

void SCRIPTArrangeWindows(SCRIPTWINDOW* editor) {
    RECT client;
    GetClientRect(editor->frame, &client);
    int w = client.right, b = editor->bandHeight, hh = editor->headerHeight, m = editor->marginWidth;
    editor->header = RECT{m, b, w, b + hh};
    editor->errorButton = RECT{0, b, m, b + hh};
    int l1 = LabelWidth(editor, ControlLabel(editor)), l2 = LabelWidth(editor, EventLabel(editor));
    int top = (b - editor->itemHeight) / 2;
    // The first label's width stands in for both. With a client width of 600 and a label of 50,
    // (600 - 100 - 30) / 2 = 235 is cut to 200; at 300 the result 85 is raised to 120.
    int width = std::clamp((w - 2 * l1 - 5 * kGap) / 2, 120, 200);
    editor->objectLabel = RECT{kGap, top, kGap + l1, top + editor->itemHeight};
    PlaceList(editor, editor->objects, editor->objectLabel.right + kGap, top, width);
    int eventLeft = editor->objectLabel.right + 2 * kGap + width;
    editor->eventLabel = RECT{eventLeft, top, eventLeft + l2, top + editor->itemHeight};
    PlaceList(editor, editor->events, editor->eventLabel.right + kGap, top, width);
    // Starts one pixel inside the margin; the maxima keep the size from going negative when the
    // frame is very small.
    MoveWindow(editor->edit, m - 1, b + hh, std::max(0, int(client.right - (m - 1))),
               std::max(0, int(client.bottom - (b + hh))), TRUE);
    SCRIPTUpdateMasks(editor);
}

// WM_SETREDRAW is a switch, not a counter, so calls do not nest. What changed while it was off was
// not drawn, hence the invalidation.
void SCRIPTPaint(SCRIPTWINDOW* editor, BOOL on) {
    for (HWND child : {editor->objects, editor->events, editor->edit}) SendMessageA(child, WM_SETREDRAW, on, 0);
    if (on) InvalidateRect(editor->frame, nullptr, TRUE);
}

LRESULT CALLBACK ScriptProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    EngineWindowProcScope scope;
    SCRIPTWINDOW* editor = ScriptEditorOf(window);
    // True for the messages sent while the frame is being created, as well as for those after
    // Destroyed.
    if (!editor) return DefWindowProcA(window, message, wParam, lParam);
    return FrameMessage(editor, window, message, wParam, lParam);
}

}  // extern "C"
