// Answers the engine's assertion box the way a user would (the Yes button: continue)
// and records the texts it showed.
#pragma once
#include <windows.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "ProcessWindows.h"

// The engine's assertion box shown by the given process (tests run side by side).
// Texts are read with InternalGetWindowText, which never sends a message: GetWindowText
// sends WM_GETTEXT to windows of its own process and would wait for the test's thread,
// which pumps messages only while a box is up.
inline HWND FindAssertionBox(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND window) {
        WCHAR caption[64] = L"";
        InternalGetWindowText(window, caption, 64);
        return lstrcmpW(caption, L"ZEL Assertion Failure - Want to Continue?") == 0;
    });
}

class AssertionBoxWatcher {
public:
    AssertionBoxWatcher() : worker_([this] { Watch(); }) {}
    ~AssertionBoxWatcher() {
        stop_ = true;
        worker_.join();
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> guard(mutex_);
        return texts_;
    }
    bool Showed(const std::string& part) {
        for (const std::string& t : Texts())
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
private:
    static BOOL CALLBACK CollectStatic(HWND child, LPARAM param) {
        char cls[32] = "";
        WCHAR text[512] = L"";
        GetClassNameA(child, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") != 0 || InternalGetWindowText(child, text, 512) <= 0) return TRUE;
        char narrow[1024] = "";
        WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
        static_cast<std::string*>(reinterpret_cast<void*>(param))->append(narrow);
        return TRUE;
    }
    void Watch() {
        while (!stop_) {
            HWND box = FindAssertionBox(GetCurrentProcessId());
            if (box) {
                std::string text;
                EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&text));
                {
                    std::lock_guard<std::mutex> guard(mutex_);
                    texts_.push_back(text);
                }
                // Press Yes until the box is gone: a press that arrives while the box is
                // still being set up can be lost, and the box would wait for ever.
                while (!stop_ && IsWindow(box)) {
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDYES)));
                    for (int i = 0; i < 20 && IsWindow(box); ++i) Sleep(5);
                }
            }
            Sleep(5);
        }
    }
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::string> texts_;
    std::thread worker_;
};
