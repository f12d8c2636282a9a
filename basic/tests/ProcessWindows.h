// The first visible top-level window of a process that a test looks for (tests run side
// by side, so only the given process's windows count).
#pragma once
#include <windows.h>
#include <functional>

inline HWND FindVisibleWindowOf(DWORD processId, const std::function<bool(HWND)>& wanted) {
    struct Search {
        DWORD processId;
        const std::function<bool(HWND)>* wanted;
        HWND found;
    } search{processId, &wanted, nullptr};
    EnumWindows([](HWND window, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->processId || !IsWindowVisible(window) || !(*s->wanted)(window)) return TRUE;
        s->found = window;
        return FALSE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
