#include "RunMenuBar.h"
#include <string>
#include <vector>
#include "FormImpl.h"
#include "FormLibrary.h"

namespace formcomp {
namespace {

enum { kOwnerSlot = 0 };

FormImpl* OwnerOf(HWND bar) { return reinterpret_cast<FormImpl*>(GetWindowLongPtrA(bar, kOwnerSlot)); }

bool IsChildWindow(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0; }

HWND BarOf(HWND frame) { return frame ? FindWindowExA(frame, nullptr, RunMenuBarClass, nullptr) : nullptr; }

HMENU MenuOf(FormImpl* form) {
    LPARAM menu = 0;
    if (!form || TRFormAttrGet(form->EngineInstance(), form->EngineForm(), 29, &menu) != 0) return nullptr;
    return reinterpret_cast<HMENU>(menu);
}

int BarHeight() { return GetSystemMetrics(SM_CYMENU) + 1; }

HFONT BarFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

std::string ItemText(HMENU menu, int index) {
    char text[512] = "";
    GetMenuStringA(menu, UINT(index), text, sizeof text, MF_BYPOSITION);
    return text;
}

// The items side by side from the left, each as wide as its text and a margin either side.
std::vector<RECT> ItemRects(HMENU menu) {
    std::vector<RECT> rects;
    int count = menu ? GetMenuItemCount(menu) : 0;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, BarFont());
    int margin = GetSystemMetrics(SM_CXMENUCHECK) / 2 + 2, left = 0;
    for (int i = 0; i < count; ++i) {
        std::string text = ItemText(menu, i);
        RECT size = {0, 0, 0, 0};
        DrawTextA(dc, text.c_str(), int(text.size()), &size, DT_SINGLELINE | DT_CALCRECT);
        RECT r = {left, 0, left + size.right + 2 * margin, BarHeight() - 1};
        rects.push_back(r);
        left = r.right;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return rects;
}

int ItemAt(HMENU menu, POINT p) {
    std::vector<RECT> rects = ItemRects(menu);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p)) return int(i);
    return -1;
}

// Draws into `given` when a caller hands a device context (WM_PRINTCLIENT, or WM_PAINT
// with one, as controls take it), else into the window's own.
void Paint(HWND bar, HDC given) {
    PAINTSTRUCT paint;
    HDC dc = given ? given : BeginPaint(bar, &paint);
    RECT client;
    GetClientRect(bar, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    HMENU menu = MenuOf(OwnerOf(bar));
    int open = int(GetWindowLongPtrA(bar, GWLP_USERDATA)) - 1;
    HGDIOBJ oldFont = SelectObject(dc, BarFont());
    SetBkMode(dc, TRANSPARENT);
    std::vector<RECT> rects = ItemRects(menu);
    for (size_t i = 0; i < rects.size(); ++i) {
        RECT r = rects[i];
        bool on = int(i) == open;
        bool grey = (GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) != 0;
        if (on) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(grey ? COLOR_GRAYTEXT : on ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        std::string text = ItemText(menu, int(i));
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, oldFont);
    RECT line = {client.left, client.bottom - 1, client.right, client.bottom};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
    if (!given) EndPaint(bar, &paint);
}

// While a popup of the bar is open, the popup's own loop reads the input. Left and Right
// in it, and the mouse over another item of the bar, move to the neighbouring popup as in
// a window's own menu bar: the filter ends the open popup and names the one to open next.
struct Tracking {
    HWND bar = nullptr;
    HMENU popup = nullptr;      // the open popup of the bar
    HMENU selectedIn = nullptr; // the menu whose item is highlighted, and that item's flags
    UINT selectedFlags = 0;
    int open = -1;
    int next = -1;              // the item to open once the popup has ended; -1: none
};
thread_local Tracking* g_tracking = nullptr;

// The enabled bar item `step` places from `from`, round the bar; -1 when there is none.
int NeighbourItem(HMENU menu, int from, int step) {
    int count = menu ? GetMenuItemCount(menu) : 0;
    for (int i = 1; i < count; ++i) {
        int candidate = ((from + step * i) % count + count) % count;
        if (!(GetMenuState(menu, UINT(candidate), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) &&
            GetSubMenu(menu, candidate))
            return candidate;
    }
    return -1;
}

void SwitchTo(Tracking& tracking, int item) {
    if (item < 0 || item == tracking.open) return;
    tracking.next = item;
    EndMenu();
}

LRESULT CALLBACK MenuFilter(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    Tracking* tracking = g_tracking;
    if (code == MSGF_MENU && tracking && message) {
        HMENU menu = MenuOf(OwnerOf(tracking->bar));
        // The arrow becomes a null message for the loop to handle rather than being
        // swallowed: the loop ends after the first message it handles once the menu was
        // ended, so a swallowed key would let it take the next queued key as well.
        if (message->message == WM_KEYDOWN && message->wParam == VK_LEFT && tracking->selectedIn == tracking->popup) {
            SwitchTo(*tracking, NeighbourItem(menu, tracking->open, -1));
            message->message = WM_NULL;
        }
        if (message->message == WM_KEYDOWN && message->wParam == VK_RIGHT && !(tracking->selectedFlags & MF_POPUP)) {
            SwitchTo(*tracking, NeighbourItem(menu, tracking->open, 1));
            message->message = WM_NULL;
        }
        if (message->message == WM_MOUSEMOVE) {
            POINT p = message->pt;
            ScreenToClient(tracking->bar, &p);
            RECT client;
            GetClientRect(tracking->bar, &client);
            int item = PtInRect(&client, p) ? ItemAt(menu, p) : -1;
            if (item >= 0 && GetSubMenu(menu, item) &&
                !(GetMenuState(menu, UINT(item), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)))
                SwitchTo(*tracking, item);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Shows the popup of bar item `index` below it, as a menu bar does; answers the command
// chosen (0: none) and, in `next`, the item to open instead when the user moved on.
UINT TrackItem(HWND bar, int index, int* next) {
    *next = -1;
    HMENU menu = MenuOf(OwnerOf(bar));
    HMENU popup = menu ? GetSubMenu(menu, index) : nullptr;
    std::vector<RECT> rects = ItemRects(menu);
    if (!popup || index < 0 || size_t(index) >= rects.size()) return 0;
    if (GetMenuState(menu, UINT(index), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return 0;
    RECT item = rects[size_t(index)];
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&item), 2);
    SetWindowLongPtrA(bar, GWLP_USERDATA, index + 1);
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    Tracking tracking;
    tracking.bar = bar;
    tracking.popup = popup;
    tracking.selectedIn = popup;
    tracking.open = index;
    Tracking* outer = g_tracking;
    g_tracking = &tracking;
    HHOOK filter = SetWindowsHookExA(WH_MSGFILTER, MenuFilter, nullptr, GetCurrentThreadId());
    TPMPARAMS keepVisible = {UINT(sizeof(TPMPARAMS)), item};
    UINT chosen = UINT(TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD | TPM_VERTICAL,
                                        item.left, item.bottom, bar, &keepVisible));
    if (filter) UnhookWindowsHookEx(filter);
    g_tracking = outer;
    *next = chosen ? -1 : tracking.next;
    return chosen;
}

// Opens bar item `index` and follows the user from popup to popup; the chosen command
// goes to the form.
void OpenItem(HWND bar, int index) {
    UINT chosen = 0;
    for (int next = index; next >= 0;) {
        chosen = TrackItem(bar, next, &next);
        // The popup's events may have closed the form and its frame meanwhile.
        if (!IsWindow(bar)) return;
    }
    SetWindowLongPtrA(bar, GWLP_USERDATA, 0);
    InvalidateRect(bar, nullptr, TRUE);
    if (chosen) ForwardRunMenuMessage(OwnerOf(bar), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

// Alt and a letter typed anywhere in a form shown in a host window open the popup of the
// form's bar item with that access character. The key goes to the focused control, whose
// default handling would hand it to the host's top-level window and its own menu bar, so
// a hook on the thread's message retrieval turns such a key into an open request to the
// bar before it is dispatched, keeping its place among the queued input.
enum : UINT { kOpenFromKey = WM_APP + 0x2A1 };
thread_local HHOOK g_keyHook = nullptr;
thread_local int g_barCount = 0;

// A character in upper case by the user's locale (CharUpper takes a single character in
// the low word of its argument).
BYTE UpperCharacter(BYTE character) {
    return BYTE(uintptr_t(CharUpperA(reinterpret_cast<LPSTR>(uintptr_t(character)))));
}

// The character after the caption's single '&' ("&&" is a literal ampersand); 0: none.
BYTE AccessCharacter(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] != '&') return UpperCharacter(BYTE(text[i + 1]));
        ++i;
    }
    return 0;
}

// The bar of the innermost form around `window`, and its item whose access character is
// the one of virtual key `key`; null when no bar has one.
HWND BarWithAccessKey(HWND window, WPARAM key, int* item) {
    // Letters and digits are their own virtual keys; other keys map through the layout.
    bool plain = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
    UINT mapped = plain ? UINT(key) : MapVirtualKeyA(UINT(key), MAPVK_VK_TO_CHAR) & 0xFF;
    if (!mapped) return nullptr;
    BYTE character = UpperCharacter(BYTE(mapped));
    for (HWND around = window; around; around = GetParent(around)) {
        HWND bar = BarOf(around);
        if (!bar) continue;
        HMENU menu = MenuOf(OwnerOf(bar));
        int count = menu ? GetMenuItemCount(menu) : 0;
        for (int i = 0; i < count; ++i) {
            if (AccessCharacter(ItemText(menu, i)) != character) continue;
            if (GetMenuState(menu, UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) continue;
            if (!IsWindowEnabled(around) || !IsWindowVisible(bar)) return nullptr;
            *item = i;
            return bar;
        }
        return nullptr;
    }
    return nullptr;
}

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message && message->message == WM_SYSKEYDOWN &&
        (HIWORD(message->lParam) & KF_ALTDOWN) && !(HIWORD(message->lParam) & KF_REPEAT) && !g_tracking) {
        int item = -1;
        if (HWND bar = BarWithAccessKey(message->hwnd, message->wParam, &item)) {
            message->wParam = MAKEWPARAM(item, LOWORD(message->wParam));
            message->message = kOpenFromKey;
            message->hwnd = bar;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CountBar(int change) {
    g_barCount += change;
    if (g_barCount > 0 && !g_keyHook) g_keyHook = SetWindowsHookExA(WH_GETMESSAGE, KeyHook, nullptr, GetCurrentThreadId());
    if (g_barCount <= 0 && g_keyHook) {
        UnhookWindowsHookEx(g_keyHook);
        g_keyHook = nullptr;
    }
}

}  // namespace

LRESULT CALLBACK RunMenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: Paint(window, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_PRINTCLIENT: Paint(window, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        OpenItem(window, ItemAt(MenuOf(OwnerOf(window)), p));
        return 0;
    }
    case WM_INITMENUPOPUP:
        ForwardRunMenuMessage(OwnerOf(window), message, wParam, lParam);
        return 0;
    case WM_MENUSELECT:
        if (g_tracking && g_tracking->bar == window) {
            g_tracking->selectedIn = reinterpret_cast<HMENU>(lParam);
            g_tracking->selectedFlags = HIWORD(wParam) == 0xFFFF ? 0 : HIWORD(wParam);
        }
        return 0;
    case kOpenFromKey:
        // The default handling sees the key too, so that releasing Alt afterwards does not
        // also open the host's own menu bar.
        DefWindowProcA(window, WM_SYSKEYDOWN, HIWORD(wParam), lParam);
        OpenItem(window, LOWORD(wParam));
        return 0;
    case WM_NCCREATE: CountBar(1); return DefWindowProcA(window, message, wParam, lParam);
    case WM_NCDESTROY: CountBar(-1); return DefWindowProcA(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool ShowRunMenu(FormImpl* form, HWND frame, HMENU menu) {
    if (!frame) return false;
    HWND bar = BarOf(frame);
    if (!IsChildWindow(frame)) {
        if (GetMenu(frame) != menu) SetMenu(frame, menu);
        else if (menu) DrawMenuBar(frame);
        return false;
    }
    if (menu && bar) {
        InvalidateRect(bar, nullptr, TRUE);
        return false;
    }
    if (!menu && bar) {
        DestroyWindow(bar);
        return true;
    }
    if (!menu) return false;
    RECT client;
    GetClientRect(frame, &client);
    bar = CreateWindowExA(0, RunMenuBarClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, client.right,
                          BarHeight(), frame, nullptr, LibraryModule(), nullptr);
    if (!bar) return false;
    SetWindowLongPtrA(bar, kOwnerSlot, reinterpret_cast<LONG_PTR>(form));
    return true;
}

int PlaceRunMenuBar(HWND frame, int width) {
    HWND bar = BarOf(frame);
    if (!bar) return 0;
    SetWindowPos(bar, HWND_TOP, 0, 0, width, BarHeight(), SWP_NOACTIVATE);
    return BarHeight();
}

bool ForwardRunMenuMessage(FormImpl* form, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!form || !form->EngineForm()) return false;
    if (message == WM_INITMENUPOPUP && !HIWORD(lParam)) {
        TRFormAttrSet(form->EngineInstance(), form->EngineForm(), 30, LPARAM(wParam));
        return true;
    }
    // A command from a menu: no control window and not an accelerator.
    if (message == WM_COMMAND && lParam == 0 && HIWORD(wParam) == 0) {
        TRFormAttrSet(form->EngineInstance(), form->EngineForm(), 31, LPARAM(LOWORD(wParam)));
        return true;
    }
    return false;
}

}  // namespace formcomp
