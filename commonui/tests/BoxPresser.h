// Plays the user in front of a modal message box: a thread timer, which the box's own
// message loop runs, finds the box this thread shows, notes what it looks like and
// presses one of its buttons.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct SeenBox {
    bool shown = false;
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool hasIcon = false;
    std::vector<int> buttons;          // ids of the buttons the box offers
    bool otherWindowsDisabled = false; // the thread's other top-level windows were off
};

class BoxPresser {
public:
    explicit BoxPresser(int button) : button_(button) {
        bystander_ = CreateWindowExA(0, "STATIC", "bystander", WS_OVERLAPPED, 0, 0, 50, 50,
                                     nullptr, nullptr, nullptr, nullptr);
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, &Tick);
    }
    ~BoxPresser() {
        if (timer_) KillTimer(nullptr, timer_);
        current_ = nullptr;
        DestroyWindow(bystander_);
    }
    SeenBox seen;

private:
    static BOOL CALLBACK FindBox(HWND window, LPARAM found) {
        char className[16] = "";
        GetClassNameA(window, className, sizeof className);
        if (std::string(className) != "#32770") return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }

    static BOOL CALLBACK ReadPart(HWND child, LPARAM context) {
        auto* seen = reinterpret_cast<SeenBox*>(context);
        char className[16] = "";
        GetClassNameA(child, className, sizeof className);
        if (_stricmp(className, "Static") != 0) return TRUE;
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            seen->hasIcon = seen->hasIcon ||
                ((GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) && SendMessageA(child, STM_GETICON, 0, 0));
        } else {
            char text[512] = "";
            GetWindowTextA(child, text, sizeof text);
            seen->text = text;
        }
        return TRUE;
    }

    void Read(HWND box) {
        seen.shown = true;
        char caption[256] = "";
        GetWindowTextA(box, caption, sizeof caption);
        seen.caption = caption;
        seen.owner = GetWindow(box, GW_OWNER);
        EnumChildWindows(box, &ReadPart, reinterpret_cast<LPARAM>(&seen));
        for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
            HWND button = GetDlgItem(box, id);
            if (button && (GetWindowLongA(button, GWL_STYLE) & WS_VISIBLE)) seen.buttons.push_back(id);
        }
        seen.otherWindowsDisabled = !IsWindowEnabled(bystander_);
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        BoxPresser* self = current_;
        if (!self) return;
        HWND box = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &FindBox, reinterpret_cast<LPARAM>(&box));
        if (!box) return;
        KillTimer(nullptr, self->timer_);
        self->timer_ = 0;
        self->Read(box);
        HWND button = GetDlgItem(box, self->button_);
        if (button)
            SendMessageA(button, BM_CLICK, 0, 0);
        else
            EndDialog(box, self->button_);   // never leave a box the test cannot close
    }

    static inline BoxPresser* current_ = nullptr;
    int button_;
    HWND bystander_;
    UINT_PTR timer_ = 0;
};

// Makes every window creation of this thread fail while it lives, so no box can open.
class WindowCreationRefused {
public:
    WindowCreationRefused() : hook_(SetWindowsHookExA(WH_CBT, &Refuse, nullptr, GetCurrentThreadId())) {}
    ~WindowCreationRefused() { if (hook_) UnhookWindowsHookEx(hook_); }
    bool Active() const { return hook_ != nullptr; }

private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND) return 1;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
};
