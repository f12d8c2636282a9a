// Answers the message boxes of this process with OK from a thread of its own, as a user
// would, and keeps the texts they showed. Texts are read with InternalGetWindowText, which
// sends no message to the thread that is busy with the box. A box already answered is not
// counted again while it closes: its thread may take longer than one poll to get there.
#pragma once
#include <windows.h>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class BoxAnswerer {
public:
    // Dialogs whose caption holds `leaveAlone` are the test's own to drive.
    explicit BoxAnswerer(const wchar_t* leaveAlone = nullptr)
        : leaveAlone_(leaveAlone ? leaveAlone : L""), thread_([this] { Watch(); }) {}
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    // Each box's texts, its controls' texts joined.
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> hold(lock_);
        return texts_;
    }

private:
    static BOOL CALLBACK Answer(HWND window, LPARAM data) {
        auto* self = reinterpret_cast<BoxAnswerer*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        char className[32] = "";
        GetClassNameA(window, className, sizeof className);
        if (process != GetCurrentProcessId() || lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
        WCHAR caption[128] = L"";
        InternalGetWindowText(window, caption, 128);
        if (!self->leaveAlone_.empty() && wcsstr(caption, self->leaveAlone_.c_str())) return TRUE;
        if (!self->answered_.insert(window).second) return TRUE;
        std::string text;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            char childClass[32] = "";
            GetClassNameA(child, childClass, sizeof childClass);
            if (lstrcmpiA(childClass, "Static") != 0) continue;
            WCHAR line[512] = L"";
            char narrow[1024] = "";
            InternalGetWindowText(child, line, 512);
            WideCharToMultiByte(CP_ACP, 0, line, -1, narrow, sizeof narrow, nullptr, nullptr);
            text += narrow;
        }
        {
            std::lock_guard<std::mutex> hold(self->lock_);
            self->texts_.push_back(text);
        }
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
        return TRUE;
    }
    void Watch() {
        while (!stop_) {
            std::erase_if(answered_, [](HWND window) { return !IsWindow(window); });
            EnumWindows(Answer, reinterpret_cast<LPARAM>(this));
            Sleep(50);
        }
    }

    std::wstring leaveAlone_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> texts_;
    std::set<HWND> answered_;  // only the watching thread touches it
    std::thread thread_;
};
