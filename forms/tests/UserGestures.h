// A click and typing as a user makes them on a window of the process: the mouse over the
// middle of the window, the button pressed and let go there; characters one by one to
// the window with the focus.
#pragma once
#include <windows.h>

inline void Click(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    POINT middle = {client.right / 2, client.bottom / 2};
    POINT screen = middle;
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
}

inline void Type(HWND window, const char* text) {
    SetFocus(window);
    for (const char* c = text; *c; ++c) SendMessageA(window, WM_CHAR, WPARAM(static_cast<unsigned char>(*c)), 1);
}
