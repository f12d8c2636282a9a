// The dialog box (window class "#32770") among the calling thread's top-level windows,
// shown or not: for a test that looks at a dialog from inside the dialog's own loop.
#pragma once
#include <windows.h>

inline HWND DialogOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            char kind[16] = "";
            GetClassNameA(window, kind, sizeof kind);
            if (lstrcmpA(kind, "#32770") != 0) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
