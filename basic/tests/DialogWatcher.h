// Answers the engine's dialogs the way a user would: a thread watches for dialog windows
// of this process, records what each showed, and acts on it (types into its edit field,
// presses a button, sends a key). Texts are read with InternalGetWindowText, which sends
// no message; actions are posted, or sent only while the dialog's thread pumps messages.
#pragma once
#include <windows.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "ProcessWindows.h"

struct SeenControl {
    std::string className;
    std::string text;
    int id = 0;
    DWORD style = 0;
    RECT rect{};   // in the dialog's client coordinates
};

struct SeenDialog {
    std::string caption;
    DWORD style = 0;
    RECT rect{};
    std::vector<SeenControl> controls;
    const SeenControl* Find(const std::string& className, const std::string& text) const {
        for (const SeenControl& c : controls)
            if (_stricmp(c.className.c_str(), className.c_str()) == 0 && (text.empty() || c.text == text)) return &c;
        return nullptr;
    }
};

// How long a message sent to a dialog may wait for the dialog's thread. It only ends a
// test whose dialog thread stopped pumping; a loaded machine answers far sooner.
constexpr UINT kSendLimit = 60000;

inline std::string NarrowText(HWND window) {
    WCHAR wide[1024] = L"";
    InternalGetWindowText(window, wide, 1024);
    char narrow[2048] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

inline std::string EditText(HWND edit) {
    char text[1024] = "";
    DWORD_PTR copied = 0;
    SendMessageTimeoutA(edit, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, kSendLimit, &copied);
    return text;
}

inline HWND FindButton(HWND dialog, const std::string& caption) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(child, cls, sizeof cls);
        if (_stricmp(cls, "Button") == 0 && NarrowText(child) == caption) return child;
    }
    return nullptr;
}

inline HWND FindChildOfClass(HWND dialog, const char* className) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(child, cls, sizeof cls);
        if (_stricmp(cls, className) == 0) return child;
    }
    return nullptr;
}

// Polls until `done` holds, for what the dialog's thread does on its own after an action.
// The limit only ends a test whose dialog never gets there.
template <typename Done>
bool WaitUntil(Done done) {
    for (DWORD started = GetTickCount(); !done(); Sleep(5))
        if (GetTickCount() - started > 60000) return false;
    return true;
}

// Returns once the dialog's thread has handled every message posted to it before the
// call (or the dialog went away): a marker posted after them is seen by a hook on that
// thread when its loop takes the marker, which it does only after the earlier ones.
inline void FlushPosted(HWND dialog) {
    static std::atomic<bool> taken{false};
    static const UINT marker = RegisterWindowMessageA("Elvane.DialogWatcher.Flush");
    taken = false;
    HHOOK hook = SetWindowsHookExA(
        WH_GETMESSAGE,
        [](int code, WPARAM removal, LPARAM param) -> LRESULT {
            if (code == HC_ACTION && removal == PM_REMOVE && reinterpret_cast<MSG*>(param)->message == marker)
                taken = true;
            return CallNextHookEx(nullptr, code, removal, param);
        },
        nullptr, GetWindowThreadProcessId(dialog, nullptr));
    PostMessageA(dialog, marker, 0, 0);
    WaitUntil([dialog] { return taken || !IsWindow(dialog) || !IsWindowVisible(dialog); });
    if (hook) UnhookWindowsHookEx(hook);
}

// Presses a button as a click would.
inline void Press(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }
inline void PressKey(HWND dialog, UINT key) {
    PostMessageA(dialog, WM_KEYDOWN, key, 1);
    PostMessageA(dialog, WM_KEYUP, key, 0xC0000001);
}
inline void TypeInto(HWND control, const std::string& text) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_BLOCK, kSendLimit, &ignored);
}

// A visible dialog window of the process, or null.
inline HWND FindVisibleDialog(DWORD processId) {
    return FindVisibleWindowOf(processId, [](HWND window) {
        char cls[32] = "";
        GetClassNameA(window, cls, sizeof cls);
        return strcmp(cls, "#32770") == 0;
    });
}

// For a dialog that must close itself: should it still be open after `limitMs`, the
// watchdog cancels it as a user would (again and again, until disarmed) and notes that it
// had to, so that the test fails instead of hanging.
class DialogWatchdog {
public:
    explicit DialogWatchdog(DWORD limitMs) : worker_([this, limitMs] { Guard(limitMs); }) {}
    ~DialogWatchdog() { Disarm(); }
    void Disarm() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }
    bool Fired() const { return fired_; }
private:
    void Guard(DWORD limitMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::milliseconds(fired_ ? 50 : limitMs), [this] { return done_; })) {
            fired_ = true;
            if (HWND dialog = FindVisibleDialog(GetCurrentProcessId()))
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    std::thread worker_;
};

class DialogWatcher {
public:
    // One action per dialog, in the order the dialogs appear; it runs on the watcher's
    // thread with the dialog's window. A dialog that stays after its action gets the
    // action again, so a press that arrives while the dialog is being set up is repeated.
    using Action = std::function<void(HWND dialog, const SeenDialog& seen)>;
    explicit DialogWatcher(std::vector<Action> actions) : actions_(std::move(actions)), worker_([this] { Watch(); }) {}
    ~DialogWatcher() {
        stop_ = true;
        worker_.join();
    }
    std::vector<SeenDialog> Seen() {
        std::lock_guard<std::mutex> guard(mutex_);
        return seen_;
    }
private:
    static SeenDialog Describe(HWND dialog) {
        SeenDialog seen;
        seen.caption = NarrowText(dialog);
        seen.style = static_cast<DWORD>(GetWindowLongA(dialog, GWL_STYLE));
        GetWindowRect(dialog, &seen.rect);
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            SeenControl c;
            char cls[32] = "";
            GetClassNameA(child, cls, sizeof cls);
            c.className = cls;
            // An edit control keeps its text to itself: ask it (the dialog's thread pumps).
            c.text = _stricmp(cls, "Edit") == 0 ? EditText(child) : NarrowText(child);
            c.id = GetDlgCtrlID(child);
            c.style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
            GetWindowRect(child, &c.rect);
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&c.rect), 2);
            seen.controls.push_back(c);
        }
        return seen;
    }
    void Watch() {
        size_t next = 0;
        while (!stop_) {
            HWND dialog = FindVisibleDialog(GetCurrentProcessId());
            if (dialog && next < actions_.size()) {
                SeenDialog seen = Describe(dialog);
                {
                    std::lock_guard<std::mutex> guard(mutex_);
                    seen_.push_back(seen);
                }
                Action& act = actions_[next++];
                while (!stop_ && IsWindow(dialog) && IsWindowVisible(dialog)) {
                    act(dialog, seen);
                    for (int i = 0; i < 40 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) Sleep(5);
                }
            }
            Sleep(5);
        }
    }
    std::vector<Action> actions_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<SeenDialog> seen_;
    std::thread worker_;
};

// Actions.
inline DialogWatcher::Action PressButton(const std::string& caption) {
    return [caption](HWND dialog, const SeenDialog&) { Press(FindButton(dialog, caption)); };
}

// Makes the user's choices once, keeping what the dialog showed then in `first`, and
// presses OK each time the action comes: a second click on a check box, should the dialog
// still show when the action comes again, would change it. The dialog's thread takes
// posted messages in order, so OK comes after the choices.
inline DialogWatcher::Action ChooseOnceThenOk(std::function<void(HWND dialog)> choose, SeenDialog* first) {
    auto chosen = std::make_shared<bool>(false);
    return [choose, first, chosen](HWND dialog, const SeenDialog& seen) {
        if (!*chosen) {
            *chosen = true;
            *first = seen;
            choose(dialog);
        }
        Press(FindButton(dialog, "OK"));
    };
}
