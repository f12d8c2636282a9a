// A click and typing as a user makes them on a window of the process: the mouse over the
// middle of the window, the button pressed and let go there; characters one by one to
// the window with the focus. And the message pump a test runs while it waits for what
// the gestures set going.
#pragma once
#include <windows.h>
#include <functional>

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

// Chooses a row of a combo box by its text as a user does: selected, then the owner told.
inline bool ChooseRow(HWND combo, const char* row) {
    LRESULT at = SendMessageA(combo, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(row));
    if (at < 0) return false;
    SendMessageA(combo, CB_SETCURSEL, WPARAM(at), 0);
    SendMessageA(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), LPARAM(combo));
    return true;
}

inline void Pump(DWORD milliseconds = 0) {
    DWORD until = GetTickCount() + milliseconds;
    MSG message;
    do {
        // A close retried through posted messages refills the queue: the time bounds
        // the inner loop too.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_QUIT) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
            }
            if (milliseconds && GetTickCount() > until) break;
        }
        if (milliseconds) Sleep(5);
    } while (GetTickCount() < until);
}

// Pumps until the condition holds or the time is up. The default limit only ends a test
// whose condition never comes; a loaded machine gets there far sooner.
inline bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds = 60000) {
    DWORD until = GetTickCount() + milliseconds;
    while (!condition()) {
        if (GetTickCount() > until) return false;
        Pump(10);
    }
    return true;
}
