// The variable window: lists the variables of the stopped procedure and its module and
// lets the user change one; a value the script module refuses is reported with the
// message popup and the line keeps its old value.
#include <algorithm>
#include <cstring>
#include <string>
#include "VariableWindow.h"
#include "ScriptBridge.h"
#include "../graphics/PaintInfo.h"

extern "C" {
int APIEnumVariables(TRMacro* macro, HWND list, LPARAM unused);
// Returns 0 when the value was stored, and CommitEdit treats any other result as a refusal. On
// success CommitEdit puts the text in `shown` into the list line in place of what the user typed.
int APISetVariable(TRMacro* macro, const char* name, const char* text, char* shown, UINT size);
}

namespace {

// The name column is 100 pixels wide and the value starts to its right. The 4-pixel inset leaves
// room around the list for the borders WM_PAINT draws.
constexpr int kNameColumn = 100, kInset = 4;
// One pair serves all variable windows, since every list and every edit field starts with the
// window procedure of its own system class.
WNDPROC g_listPrevious, g_editPrevious;
// Set while CommitEdit runs. Its message popup and list updates can move the focus, and the
// WM_KILLFOCUS that follows would otherwise start a second commit inside the first.
bool g_committing;

// Null is a normal result: the slot is zero until VARWINCreate fills it and again once Destroyed
// has cleared it.
VARWINDOW* RecordOf(HWND frame) { return reinterpret_cast<VARWINDOW*>(GetWindowLongPtrA(frame, 0)); }
// The record of the variable window that holds a child (the list, or the edit field in it).
VARWINDOW* RecordOfChild(HWND child) {
    // The class is checked before the slot is read, because window extra bytes mean something else
    // in a window of another class. From the edit field the walk passes the list, then reaches the
    // frame.
    for (HWND at = GetParent(child); at; at = GetParent(at))
        if (GetClassWord(at, GCW_ATOM) == VARWINInit()) return RecordOf(at);
    return nullptr;
}

// Entry 0 is the name font, 1 the value font and 2 the header font. The fallback works per entry,
// while Colour falls back only when there is no style at all.
HFONT Font(const VARWINDOW* record, int n) {
    return record->style && record->style->fonts[n].font ? record->style->fonts[n].font
                                                         : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}
COLORREF Colour(const VARWINDOW* record, int n) {
    return record->style ? record->style->fonts[n].colour : GetSysColor(COLOR_WINDOWTEXT);
}

std::string ListLine(HWND list, int index) {
    // A bad index gives LB_ERR, which is negative and ends as an empty line. LB_GETTEXT also
    // writes a terminating null, hence the extra character that is trimmed afterwards.
    LRESULT length = SendMessageA(list, LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0) return "";
    std::string text(size_t(length) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, WPARAM(index), LPARAM(text.data()));
    text.resize(size_t(length));
    return text;
}

void Layout(VARWINDOW* record) {
    RECT client;
    GetClientRect(record->frame, &client);
    // The clamp matters for a tiny frame: a client width of 6 would give 6 - 8 = -2, and the list
    // gets 0 instead.
    MoveWindow(record->list, kInset, kInset, std::max(0, int(client.right) - 2 * kInset),
               std::max(0, int(client.bottom) - 2 * kInset), TRUE);
}

// Draws one line and also drives the editing: drawing a selected variable moves the edit field
// over its value, fills it and gives it the focus.
void DrawItem(VARWINDOW* record, const DRAWITEMSTRUCT* item) {
    // An empty list box asks for item -1. Requests that concern only the focus are skipped, as the
    // SetFocus at the end can itself cause one.
    if (int(item->itemID) < 0 || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return;
    bool selected = item->itemState == ODS_SELECTED || (item->itemState & ODS_SELECTED);
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    std::string line = ListLine(record->list, int(item->itemID));
    bool header = !line.empty() && line[0] == '*';
    RECT name = {r.left, r.top, r.left + kNameColumn, r.bottom}, value = {r.left + kNameColumn, r.top, r.right, r.bottom};
    FillRect(dc, &name, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // A selected variable keeps the window colour behind its value, the same colour ListProc gives
    // the edit field that covers it. A header is highlighted over its whole width.
    FillRect(dc, &value, GetSysColorBrush(selected && header ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    if (header) {
        // A header has no value to edit, so the field left over from the last variable must go.
        if (selected) ShowWindow(record->edit, SW_HIDE);
        HGDIOBJ old = SelectObject(dc, Font(record, 2));
        SetTextColor(dc, Colour(record, 2));
        DrawTextA(dc, line.c_str() + 1, -1, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, old);
        return;
    }
    MoveToEx(dc, r.left + kNameColumn, r.top, nullptr);
    LineTo(dc, r.left + kNameColumn, r.bottom);
    // A line without a tab is taken as a name with an empty value. For "sum$", a tab and "12", the
    // name is "sum", the mark "$" and the value "12".
    size_t tab = line.find('\t');
    std::string shownName = line.substr(0, tab), shownValue = tab == std::string::npos ? "" : line.substr(tab + 1);
    std::string bare = shownName.empty() ? "" : shownName.substr(0, shownName.size() - 1);
    HGDIOBJ old = SelectObject(dc, Font(record, 0));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : Colour(record, 0));
    RECT place = {r.left + 2, r.top + 1, r.left + 89, r.bottom};
    DrawTextA(dc, bare.c_str(), -1, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SIZE extent{};
    GetTextExtentPoint32A(dc, bare.c_str(), int(bare.size()), &extent);
    COLORREF background = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    // The type mark is blue, except on a background that is itself pure blue, where it would
    // vanish.
    SetTextColor(dc, background == RGB(0, 0, 255) ? GetSysColor(COLOR_WINDOWTEXT) : RGB(0, 0, 255));
    // The mark follows the name by 3 pixels but starts no further right than 91. A name 40 pixels
    // wide puts it at 43; one of 120 pixels is clipped at 89 and its mark stands at 91, still
    // inside the column.
    RECT mark = {r.left + std::min(int(extent.cx) + 3, 91), r.top + 1, r.left + kNameColumn, r.bottom};
    if (!shownName.empty()) DrawTextA(dc, shownName.c_str() + bare.size(), 1, &mark, DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, Font(record, 1));
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : Colour(record, 1));
    RECT valuePlace = {r.left + 102, r.top, r.right, r.bottom};
    DrawTextA(dc, shownValue.c_str(), -1, &valuePlace, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
    if (selected) {
        // The field is a child of the list, so the item's rectangle can be used without
        // conversion. The offsets keep it clear of the column line and the top of the item's
        // frame.
        MoveWindow(record->edit, r.left + 101, r.top + 2, r.right - (r.left + 101), r.bottom - (r.top + 2), TRUE);
        ShowWindow(record->edit, SW_SHOW);
        SetWindowTextA(record->edit, shownValue.c_str());
        // CommitEdit stores text only when this flag is set, so after the reset only what the user
        // types counts as a change.
        SendMessageA(record->edit, EM_SETMODIFY, FALSE, 0);
        SetFocus(record->edit);
    }
}

// Stores the edit field's text into the selected variable: 0 when stored or unchanged.
int CommitEdit(VARWINDOW* record) {
    // A nested call also reports success, so the message that caused it goes on as usual.
    if (g_committing || !SendMessageA(record->edit, EM_GETMODIFY, 0, 0)) return 0;
    g_committing = true;
    char text[256] = "";
    GetWindowTextA(record->edit, text, sizeof text);
    int index = int(SendMessageA(record->list, LB_GETCURSEL, 0, 0));
    std::string line = index >= 0 ? ListLine(record->list, index) : "";
    std::string shownName = line.substr(0, line.find('\t'));
    std::string bare = shownName.empty() ? "" : shownName.substr(0, shownName.size() - 1);
    char shown[256] = "";
    // With no selected line or no name there is nothing to set, and this counts as a refusal
    // without asking the script module.
    int failure = bare.empty() ? 1 : APISetVariable(static_cast<TRMacro*>(record->context), bare.c_str(), text, shown,
                                                    sizeof shown);
    if (failure) {
        GUIBeep();
        RECT edit;
        GetWindowRect(record->edit, &edit);
        // The popup's position is the lower left corner of the edit field, in screen coordinates.
        int rectangle[4] = {int(edit.left), int(edit.bottom), 0, 0};
        DisplayMessage(record->instance, record->frame, 5110, rectangle, nullptr, record->edit);
        // The refused text stays in the field, fully selected so that typing replaces it. With the
        // flag cleared, leaving the field without another change does not report the same error
        // again.
        SendMessageA(record->edit, EM_SETSEL, 0, -1);
        SendMessageA(record->edit, EM_SETMODIFY, FALSE, 0);
        g_committing = false;
        return failure;
    }
    SetWindowTextA(record->edit, shown);
    SendMessageA(record->edit, EM_SETMODIFY, FALSE, 0);
    std::string replaced = shownName + "\t" + shown;
    // A list box has no message to change an item's text, so the line is deleted and inserted at
    // the same index. Deleting it loses the selection, which is set again; the redraw then fills
    // the edit field from the new line.
    SendMessageA(record->list, LB_DELETESTRING, WPARAM(index), 0);
    SendMessageA(record->list, LB_INSERTSTRING, WPARAM(index), LPARAM(replaced.c_str()));
    SendMessageA(record->list, LB_SETCURSEL, WPARAM(index), 0);
    g_committing = false;
    return 0;
}

// The list is the parent of the edit field and so receives its colour requests. WM_DRAWITEM is
// passed up to the frame, which does the drawing.
LRESULT CALLBACK ListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    VARWINDOW* record = RecordOfChild(window);
    if (record && message == WM_CTLCOLOREDIT) {
        SetTextColor(HDC(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(HDC(wParam), GetSysColor(COLOR_WINDOW));
        return LRESULT(GetSysColorBrush(COLOR_WINDOW));
    }
    // WM_CTLCOLOREDIT lies inside this range, so its own test has to come first.
    if (record && message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) return 0;
    if (record && message == WM_DRAWITEM) return SendMessageA(record->frame, message, wParam, lParam);
    return CallWindowProcA(g_listPrevious, window, message, wParam, lParam);
}

// Typed text is committed on loss of focus, on Up or Down and on Enter.
LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    VARWINDOW* record = RecordOfChild(window);
    if (record) {
        switch (message) {
        case WM_KILLFOCUS:
            // After a refusal the edit control's own handling of the focus loss is skipped.
            if (CommitEdit(record) != 0) return 0;
            break;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window, &client);
            FillRect(HDC(wParam), &client, GetSysColorBrush(COLOR_WINDOW));
            SetBkMode(HDC(wParam), OPAQUE);
            return 1;
        }
        case WM_KEYDOWN:
            if (wParam == VK_DOWN || wParam == VK_UP) {
                // The edit field has the focus, so the list sees the arrow keys only through this
                // post. The list then moves its selection, and DrawItem brings the field to the
                // new line. A refused value keeps the selection where it is.
                if (CommitEdit(record) == 0) PostMessageA(record->list, WM_KEYDOWN, wParam, lParam);
                return 0;
            }
            break;
        case WM_CHAR:
            if (wParam == VK_RETURN) {
                CommitEdit(record);
                // The key stops here, because a single-line edit control beeps on Enter.
                return 0;
            }
            break;
        default: break;
        }
    }
    return CallWindowProcA(g_editPrevious, window, message, wParam, lParam);
}

// Runs from WM_DESTROY, before the child windows are destroyed. The callback comes first, while
// the record is intact. Clearing the slot makes later messages to the frame, list and edit field
// find no record and take the default path.
void Destroyed(VARWINDOW* record) {
    TRInternalCallback(record->instance, nullptr, 300, 0);
    SetWindowLongPtrA(record->frame, 0, 0);
    // The record lives in this heap, so the handle is copied out before the record is freed.
    UINT_PTR heap = record->heap;
    MEMFree(record);
    MEMDeleteHeap(heap);
}

VARWINDOW* Window(TRInstance* instance) { return static_cast<VARWINDOW*>(instance->variableWindow); }

}  // namespace

// Creates the window on first use and refills the list on each call. Without a form the list is
// left empty.
void VARWINShow(TRInstance* instance, TRForm* form) {
    VARWINDOW* record = Window(instance);
    if (!record) {
        TRVARSTYLE* style = instance->variableStyle;
        if (style && style->head.windowStyle == 0) style->head.windowStyle = WS_OVERLAPPEDWINDOW;
        record = VARWINCreate(instance->handle, instance->handle, style);
        if (!record) return;
        instance->variableWindow = record;
        // VARWINCreate makes the frame with zero size. This move gives it the stored place, and
        // the resulting WM_SIZE lays out the list.
        if (style) MoveWindow(record->frame, style->head.left, style->head.top, style->head.width, style->head.height, TRUE);
    }
    instance->variableClosed = 0;
    ShowWindow(record->frame, SW_SHOWNOACTIVATE);
    VARWINReset(record, form ? form->scriptModule : nullptr);
}

// Closed by the engine, not by the user: the next debugger stop shows it again.
void VARWINClose(TRInstance* instance) {
    // Destroying the frame runs the 300 callback, so the flag is saved first and put back whatever
    // the callback does to it.
    UINT closed = instance->variableClosed;
    if (VARWINDOW* record = Window(instance)) VARWINDelete(record);
    instance->variableWindow = nullptr;
    instance->variableClosed = closed;
}

void VARWINStorePlace(TRInstance* instance) {
    VARWINDOW* record = Window(instance);
    if (!record || !instance->variableStyle) return;
    RECT r;
    // The outer rectangle is stored as position and size, the form VARWINShow hands to MoveWindow:
    // left 100 and right 500 give a width of 400.
    GetWindowRect(record->frame, &r);
    TRTOOLSTYLE& head = instance->variableStyle->head;
    head.left = r.left, head.top = r.top, head.width = r.right - r.left, head.height = r.bottom - r.top;
}

// 1 hides the window but keeps it and its contents, 0 shows and refills it, and other values are
// refused.
int VariableWindowAttrSet(TRInstance* instance, LPARAM value) {
    if (value == 1) {
        if (VARWINDOW* record = Window(instance)) ShowWindow(record->frame, SW_HIDE);
        return TRE_OK;
    }
    if (value != 0) return TRE_BADVALUE;
    VARWINShow(instance, instance->debuggerForm ? instance->debuggerForm : instance->currentForm);
    // VARWINShow returns nothing, so a missing window is the sign that creation failed.
    return Window(instance) ? TRE_OK : TRE_NOMEMORY;
}

void VariableWindowMove(TRInstance* instance, int left, int top, int width, int height) {
    if (VARWINDOW* record = Window(instance)) MoveWindow(record->frame, left, top, width, height, TRUE);
}

extern "C" {

// Registers the class once and then returns the kept atom, which RecordOfChild also uses to
// recognise the frame. A failed registration leaves 0, so the next call tries again.
ATOM VARWINInit() {
    static ATOM atom = 0;
    if (atom) return atom;
    WNDCLASSA cls{};
    cls.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    cls.cbWndExtra = sizeof(void*);
    cls.hInstance = EngineModule();
    cls.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    cls.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    cls.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    cls.lpfnWndProc = VariableEditorProc;
    cls.lpszClassName = "VariableEditor";
    atom = RegisterClassA(&cls);
    return atom;
}

// Each window has a heap of its own that holds its record. The caller gets null when the heap, the
// record or the frame cannot be made. Later the record is released by destroying the frame, not by
// freeing it directly.
VARWINDOW* VARWINCreate(UINT instance, UINT paintInstance, TRVARSTYLE* style) {
    VARWINInit();
    MessagePopupInit();
    UINT_PTR heap = 0;
    if (MEMCreateHeap(&heap) != 0) return nullptr;
    auto* record = static_cast<VARWINDOW*>(MEMAlloc(heap, sizeof(VARWINDOW)));
    if (!record) {
        MEMDeleteHeap(heap);
        return nullptr;
    }
    *record = VARWINDOW();
    record->heap = heap;
    record->instance = instance;
    record->paintInstance = paintInstance;
    record->style = style;
    const TRTOOLSTYLE* head = style ? &style->head : nullptr;
    record->frame = CreateWindowExA(0, "VariableEditor", head && head->caption ? head->caption : "Variable Window",
                                    head && head->windowStyle ? head->windowStyle : WS_OVERLAPPEDWINDOW, 0, 0, 0, 0,
                                    head ? head->parent : nullptr, nullptr, EngineModule(), nullptr);
    if (!record->frame) {
        MEMDeleteHeap(heap);
        return nullptr;
    }
    record->list = CreateWindowExA(0, "listbox", "VarList",
                                   WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                                       LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                                   0, 0, 0, 0, record->frame, reinterpret_cast<HMENU>(1), EngineModule(), nullptr);
    // Created without WS_VISIBLE: the field appears only when DrawItem places it on a selected
    // variable.
    record->edit = CreateWindowExA(0, "edit", "VarEdit", WS_CHILD | ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 0, 0, 0,
                                   record->list, reinterpret_cast<HMENU>(1), EngineModule(), nullptr);
    g_editPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(record->edit, GWLP_WNDPROC, LONG_PTR(EditProc)));
    g_listPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(record->list, GWLP_WNDPROC, LONG_PTR(ListProc)));
    // Stored only now, when both children exist. Messages sent to the frame during creation find
    // no record and go to DefWindowProcA, so Layout cannot run without a list.
    SetWindowLongPtrA(record->frame, 0, reinterpret_cast<LONG_PTR>(record));
    SendMessageA(record->list, WM_SETFONT, WPARAM(Font(record, 0)), 0);
    SendMessageA(record->edit, WM_SETFONT, WPARAM(Font(record, 1)), 0);
    TEXTMETRICA metrics{};
    HDC dc = GetDC(record->frame);
    // A fresh DC holds the system font, so the value font is selected before measuring. A height
    // of 16 with no external leading gives lines of 16 + 0 + 4 = 20 pixels.
    HGDIOBJ old = SelectObject(dc, Font(record, 1));
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(record->frame, dc);
    SendMessageA(record->list, LB_SETITEMHEIGHT, 0, metrics.tmHeight + metrics.tmExternalLeading + 4);
    return record;
}

// The record is freed on the way, by WM_DESTROY and Destroyed, so the pointer must not be used
// after this call.
void VARWINDelete(VARWINDOW* record) {
    if (record && record->frame) DestroyWindow(record->frame);
}

int VARWINReset(VARWINDOW* record, void* context) {
    if (!record) return 0;
    SendMessageA(record->list, LB_RESETCONTENT, 0, 0);
    // The emptied list has no selected line for the field to belong to.
    ShowWindow(record->edit, SW_HIDE);
    int stops[2] = {60, 200};
    SendMessageA(record->list, LB_SETTABSTOPS, 2, LPARAM(stops));
    record->context = context;
    // Redrawing is off while the lines are added, so the list does not repaint for each one; the
    // InvalidateRect at the end paints them together.
    SendMessageA(record->list, WM_SETREDRAW, FALSE, 0);
    if (context) APIEnumVariables(static_cast<TRMacro*>(context), record->list, 0);
    SendMessageA(record->list, WM_SETREDRAW, TRUE, 0);
    return InvalidateRect(record->list, nullptr, TRUE);
}

void VARWINInvalidate(VARWINDOW* record) {
    if (record) InvalidateRect(record->frame, nullptr, TRUE);
}

LRESULT CALLBACK VariableEditorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    VARWINDOW* record = RecordOf(window);
    if (!record) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        // Without paint information the borders are left out, but BeginPaint and EndPaint still
        // run, as otherwise WM_PAINT would keep coming.
        if (TRPaintInfo* paint = TRInstancePaintInfo(record->paintInstance)) {
            paint->dc = dc;
            RECT client;
            GetClientRect(window, &client);
            IWNDPAINTBorder(paint, &client, 2);
            RECT list;
            GetWindowRect(record->list, &list);
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&list), 2);
            // One pixel larger on each side, so the border lies around the list and not under it.
            InflateRect(&list, 1, 1);
            IWNDPAINTBorder(paint, &list, 3);
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_DESTROY: Destroyed(record); return 0;
    case WM_MOVE: TRInternalCallback(record->instance, nullptr, 301, 0); break;
    case WM_SIZE:
        TRInternalCallback(record->instance, nullptr, 301, 0);
        Layout(record);
        break;
    case WM_DRAWITEM:
        // 1 is the control identifier VARWINCreate gives the list.
        if (wParam == 1) {
            DrawItem(record, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        }
        break;
    case WM_COMMAND: return 0;
    default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // extern "C"
