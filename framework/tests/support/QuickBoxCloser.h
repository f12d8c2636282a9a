// Answers every dialog box the calling thread shows as soon as it is made, and
// counts them: for loops that meet a box at each damaged input, where a watcher thread
// that polls would take longer than the work.
#pragma once
#include <windows.h>

class QuickBoxCloser {
public:
    QuickBoxCloser() {
        closed_ = 0;
        hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~QuickBoxCloser() { UnhookWindowsHookEx(hook_); }
    QuickBoxCloser(const QuickBoxCloser&) = delete;
    QuickBoxCloser& operator=(const QuickBoxCloser&) = delete;
    int Closed() const { return closed_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) {
            char name[16] = "";
            GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
            if (lstrcmpA(name, "#32770") == 0) {
                PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
                ++closed_;
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
    static inline int closed_ = 0;
};
