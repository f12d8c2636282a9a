// The message popup: a framed box with an icon and one line of text beside a field whose
// entry was refused; any key or the loss of the focus closes it and the field gets the
// focus back.
#include <algorithm>
#include "ScriptEditor.h"
#include "VariableWindow.h"
#include "../graphics/PaintInfo.h"

namespace {

// Shows one refused entry's message in a small window of its own and hands the focus back when
// that window goes. DisplayMessage first offers the message through TRRaiseMessage, and a nonzero
// answer means no window is made. Otherwise it measures the text, creates the window with the
// message as its window text and gives it the focus, so that a key or a focus change reaches
// MessagePopupProc and ends in Close. The window to refocus is held in this one global, so a later
// message replaces the earlier target.
HWND g_refocus;

HFONT MessageFont(TRPaintInfo* paint, HFONT font) {
    if (font) return font;
    return paint && paint->normalFont ? paint->normalFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The global is emptied before DestroyWindow because destroying the focused window can send
// WM_KILLFOCUS back into this function; the nested call then finds nothing to refocus, and the
// outer one restores the focus last.
void Close(HWND popup) {
    HWND focus = g_refocus;
    g_refocus = nullptr;
    DestroyWindow(popup);
    if (focus && IsWindow(focus)) SetFocus(focus);
}

}  // namespace

extern "C" {

ATOM MessagePopupInit() {
    static ATOM atom = 0;
    if (atom) return atom;
    WNDCLASSA cls{};
    cls.style = CS_DBLCLKS;
    cls.cbWndExtra = sizeof(void*);
    cls.hInstance = EngineModule();
    cls.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    cls.lpfnWndProc = MessagePopupProc;
    cls.lpszClassName = "MessagePopup";
    atom = RegisterClassA(&cls);
    return atom;
}

// The rectangle is {left, top, width, height}. A zero width or height is worked out here and
// written back, so the caller can read the final size and move the popup. A text 100 wide and 13
// high gives 33 + 100 + 16 = 149 by max(26, 38) = 38.
HWND DisplayMessage(UINT instance, HWND parent, WORD id, int* rectangle, HFONT font, HWND focus) {
    MessagePopupInit();
    char text[513] = "";
    TRErrorString(id, text, sizeof text);
    if (TRRaiseMessage(instance, nullptr, 48, id, 0, LPARAM(rectangle))) {
        if (focus) SetFocus(focus);
        return nullptr;
    }
    g_refocus = focus;
    TRPaintInfo* paint = TRInstancePaintInfo(instance);
    if (rectangle[2] == 0 || rectangle[3] == 0) {
        HDC dc = GetDC(parent);
        HGDIOBJ old = SelectObject(dc, MessageFont(paint, font));
        SIZE extent{};
        GetTextExtentPoint32A(dc, text, int(strlen(text)), &extent);
        SelectObject(dc, old);
        ReleaseDC(parent, dc);
        if (rectangle[2] == 0) rectangle[2] = 33 + extent.cx + 16;
        if (rectangle[3] == 0) rectangle[3] = std::max(int(2 * extent.cy), 31 + 7);
    }
    HWND popup = CreateWindowExA(0, "MessagePopup", text, WS_POPUP | WS_VISIBLE | WS_BORDER, rectangle[0],
                                 rectangle[1], rectangle[2], rectangle[3], parent, nullptr, EngineModule(), nullptr);
    if (!popup) return nullptr;
    // The paint record goes into the window's extra bytes, where WM_PAINT looks for it;
    // MessageFont copes with a null one.
    SetWindowLongPtrA(popup, 0, reinterpret_cast<LONG_PTR>(paint));
    SetFocus(popup);
    return popup;
}

LRESULT CALLBACK MessagePopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KILLFOCUS:
    case WM_KEYDOWN: Close(window); return 0;
    case WM_PAINT: {
        auto* paint = reinterpret_cast<TRPaintInfo*>(GetWindowLongPtrA(window, 0));
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, 1, 1, client.right, client.bottom);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        ScriptDrawHand(dc, 3, (client.bottom - 32) / 2, 35, 32);
        char text[513] = "";
        GetWindowTextA(window, text, sizeof text);
        HGDIOBJ oldFont = SelectObject(dc, MessageFont(paint, nullptr));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        RECT place = {38, 0, client.right, client.bottom};
        DrawTextA(dc, text, -1, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(dc, oldFont);
        EndPaint(window, &ps);
        return 0;
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // extern "C"
