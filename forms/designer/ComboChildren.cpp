// The edit and list children of a combo-box control. Keys typed into a drop-down combo
// box reach its edit child, not the control's own window, so the children are subclassed:
// they fire the control's key events, let Tab move on in the form's tab order and let
// Enter close an open list; at design time they hand the mouse to the control's window,
// where the designer takes it.
#include <cstring>
#include "Engine.h"

namespace {

constexpr char kPreviousProc[] = "KVComboChildProc";
constexpr char kComboWindow[] = "KVComboWindow";

WNDPROC Previous(HWND child) { return reinterpret_cast<WNDPROC>(GetPropA(child, kPreviousProc)); }

// The combo box a child belongs to: the edit is its child, the drop-down list a window of
// its own, so each child remembers it.
HWND ComboOf(HWND child) { return static_cast<HWND>(GetPropA(child, kComboWindow)); }

LRESULT PassOn(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = Previous(child);
    if (message == WM_NCDESTROY) {
        RemovePropA(child, kPreviousProc);
        RemovePropA(child, kComboWindow);
        if (previous) SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    }
    return previous ? CallWindowProcA(previous, child, message, wParam, lParam)
                    : DefWindowProcA(child, message, wParam, lParam);
}

bool IsMouse(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK) || message == WM_NCHITTEST;
}

bool IsClientMouse(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK; }

// A client point of the child in the combo box's client coordinates; non-client and hit
// test points are screen points and stay as they are.
LPARAM ToCombo(HWND child, HWND combo, UINT message, LPARAM lParam) {
    if (!IsClientMouse(message)) return lParam;
    POINT point = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    MapWindowPoints(child, combo, &point, 1);
    return MAKELPARAM(point.x, point.y);
}

bool Runs(HCTL object) { return object->form->mode == kModeRun; }

bool ListIsOpen(HWND combo) { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }

// The mouse of a running child: a press that starts an automatic drag belongs to the
// control's window; other moves and presses reach the control's procedure first (its
// mouse events), then the child.
bool RunTimeMouse(HCTL object, HWND child, HWND combo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    if (message == WM_LBUTTONDOWN && object->dragMode == 1) {
        *answer = SendMessageA(combo, message, wParam, ToCombo(child, combo, message, lParam));
        return true;
    }
    if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK)
        TRSendControlMsg(object, message, wParam, ToCombo(child, combo, message, lParam));
    return false;
}

// Key events of the control for a key typed into its child; the answer says whether the
// child must not see the key.
bool Keys(HCTL object, UINT message, WPARAM wParam) {
    if (!Runs(object)) return false;
    switch (message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN:
        IOBJFireStdEvent2(object, 5, wParam, GUIShiftState());
        return wParam == VK_TAB && IOBJHandleSpecialKey(object, VK_TAB);
    case WM_KEYUP: case WM_SYSKEYUP: IOBJFireStdEvent2(object, 7, wParam, GUIShiftState()); return false;
    case WM_CHAR: IOBJFireStdEvent1(object, 6, wParam); return false;
    default: return false;
    }
}

// What the edit child does with a message of a running (or designed) control; false
// leaves the message to the child's own procedure.
bool EditMessage(HCTL object, HWND child, HWND combo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    *answer = 0;
    switch (message) {
    case WM_SETCURSOR:
        if (object->mousePointer) return false;
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        return true;
    case WM_KILLFOCUS: return reinterpret_cast<HWND>(wParam) == combo;
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: return Keys(object, message, wParam);
    case WM_CHAR:
        Keys(object, message, wParam);
        if (wParam == VK_RETURN && ListIsOpen(combo)) SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
        return wParam == VK_TAB || wParam == VK_RETURN;
    case WM_GETDLGCODE:
        *answer = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL;
        return true;
    default: return RunTimeMouse(object, child, combo, message, wParam, lParam, answer);
    }
}

// The list child: Enter opens or closes the list, Tab moves on.
bool ListMessage(HCTL object, HWND child, HWND combo, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    *answer = 0;
    if (message == WM_KEYDOWN && wParam == VK_RETURN) {
        SendMessageA(combo, CB_SHOWDROPDOWN, !ListIsOpen(combo), 0);
        return true;
    }
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        IOBJHandleSpecialKey(object, VK_TAB);
        return true;
    }
    return RunTimeMouse(object, child, combo, message, wParam, lParam, answer);
}

using ChildMessage = bool (*)(HCTL, HWND, HWND, UINT, WPARAM, LPARAM, LRESULT*);

// Both children: at design time the mouse belongs to the control's window (where the
// designer takes it); the rest goes to the child's handling, then its own procedure.
LRESULT Route(HWND child, UINT message, WPARAM wParam, LPARAM lParam, ChildMessage handle) {
    EngineWindowProcScope scope;
    HWND combo = ComboOf(child);
    HCTL object = IDSGNLookup(nullptr, combo);
    if (!object || !object->form) return PassOn(child, message, wParam, lParam);
    if (!Runs(object) && IsMouse(message))
        return SendMessageA(combo, message, wParam, ToCombo(child, combo, message, lParam));
    LRESULT answer = 0;
    if (handle(object, child, combo, message, wParam, lParam, &answer)) return answer;
    return PassOn(child, message, wParam, lParam);
}

}  // namespace

extern "C" {

LRESULT CALLBACK IOBJComboEditProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    return Route(child, message, wParam, lParam, EditMessage);
}

LRESULT CALLBACK IOBJComboListProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
    return Route(child, message, wParam, lParam, ListMessage);
}

// Subclasses every "Edit" and "ComboLBox" child of the combo box's window; 1.
int IOBJSubclassComboChildren(HCTL, HWND window) {
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    HWND children[] = {nullptr, nullptr};
    if (GetComboBoxInfo(window, &info)) children[0] = info.hwndItem, children[1] = info.hwndList;
    for (HWND child : children) {
        if (!child || child == window || GetPropA(child, kPreviousProc)) continue;
        char name[32] = "";
        GetClassNameA(child, name, sizeof name);
        WNDPROC procedure = lstrcmpiA(name, "Edit") == 0        ? IOBJComboEditProc
                            : lstrcmpiA(name, "ComboLBox") == 0 ? IOBJComboListProc
                                                                : nullptr;
        if (!procedure) continue;
        SetPropA(child, kComboWindow, window);
        SetPropA(child, kPreviousProc, reinterpret_cast<HANDLE>(GetWindowLongPtrA(child, GWLP_WNDPROC)));
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    }
    return 1;
}

}  // extern "C"
