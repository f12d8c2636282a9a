/*
 * Hooks messages sent to the calling thread's windows and posts the frame a notice when a watched
 * window hides or is destroyed. The hook runs before the window's own procedure, so the window may
 * still be visible; posting lets the frame look afterwards. While a notice is pending, further
 * hides post nothing.
 */
#include "WindowHideWatch.h"

namespace viewer {
namespace {
// The thread's watch; the viewer has one user-interface thread.
thread_local HHOOK hook = nullptr;
thread_local HWND watchedFrame = nullptr;
thread_local HWND watchedView = nullptr;
thread_local UINT noticeMessage = 0;
thread_local bool noticePending = false;

bool Hides(const CWPSTRUCT& call) {
    switch (call.message) {
    case WM_SHOWWINDOW: return call.wParam == FALSE;
    case WM_WINDOWPOSCHANGED:
        return (reinterpret_cast<const WINDOWPOS*>(call.lParam)->flags & SWP_HIDEWINDOW) != 0;
    case WM_DESTROY: return true;
    }
    return false;
}

bool Watched(HWND window) {
    if (window == watchedFrame || !IsWindow(window)) return false;
    if (!(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) return true;
    // Among child windows only the view's direct children count, so a control hiding inside the
    // shown form is ignored.
    return GetParent(window) == watchedView;
}

LRESULT CALLBACK OnSentMessage(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && !noticePending && watchedFrame) {
        const auto& call = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        // A failed post leaves the flag clear, so the next hide tries again.
        if (Hides(call) && Watched(call.hwnd) && PostMessageA(watchedFrame, noticeMessage, 0, 0)) noticePending = true;
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
}  // namespace

bool StartWindowHideWatch(HWND frame, HWND view, UINT notice) {
    watchedFrame = frame;
    watchedView = view;
    noticeMessage = notice;
    noticePending = false;
    if (!hook) hook = SetWindowsHookExA(WH_CALLWNDPROC, OnSentMessage, nullptr, GetCurrentThreadId());
    return hook != nullptr;
}

void StopWindowHideWatch() {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
    watchedFrame = watchedView = nullptr;
    noticePending = false;
}

void WindowHideNoticeTaken() { noticePending = false; }

}  // namespace viewer
