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

// Opens the popup of bar item `index` below it, as a menu bar does; the chosen command
// goes to the form.
void OpenItem(HWND bar, int index) {
    HMENU menu = MenuOf(OwnerOf(bar));
    HMENU popup = menu ? GetSubMenu(menu, index) : nullptr;
    std::vector<RECT> rects = ItemRects(menu);
    if (!popup || index < 0 || size_t(index) >= rects.size()) return;
    if (GetMenuState(menu, UINT(index), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED)) return;
    RECT item = rects[size_t(index)];
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&item), 2);
    SetWindowLongPtrA(bar, GWLP_USERDATA, index + 1);
    InvalidateRect(bar, nullptr, TRUE);
    UpdateWindow(bar);
    TPMPARAMS keepVisible = {UINT(sizeof(TPMPARAMS)), item};
    UINT chosen = UINT(TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD | TPM_VERTICAL,
                                        item.left, item.bottom, bar, &keepVisible));
    // The popup's events may have closed the form and its frame meanwhile.
    if (!IsWindow(bar)) return;
    SetWindowLongPtrA(bar, GWLP_USERDATA, 0);
    InvalidateRect(bar, nullptr, TRUE);
    if (chosen) ForwardRunMenuMessage(OwnerOf(bar), WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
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
