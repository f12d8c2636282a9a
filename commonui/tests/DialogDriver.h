// Plays the user in front of modal dialogs: a thread timer, which every modal loop of
// this thread runs, waits for each expected dialog in turn (found by caption among the
// thread's visible top-level windows) and runs the step's actions on it. Steps that
// open or close a dialog post their button press, so the next dialog's loop is not run
// inside the timer callback.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

class DialogDriver {
public:
    using Action = std::function<void(HWND)>;

    DialogDriver& Then(const std::string& caption, Action action) {
        steps_.push_back({caption, std::move(action)});
        return *this;
    }
    // Starts watching; the destructor stops and closes whatever dialog was left open.
    void Start() {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 15, &Tick);
    }
    ~DialogDriver() {
        if (timer_) KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Finished() const { return next_ == steps_.size(); }
    size_t StepsDone() const { return next_; }

    static HWND FindDialog(const std::string& caption) {
        Search search{caption, nullptr};
        EnumThreadWindows(GetCurrentThreadId(), &Match, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // User gestures on a dialog's controls.
    static void Press(HWND dialog, int id) {
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Click(HWND dialog, int id) {
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    static void Type(HWND dialog, int id, const char* text) { SetDlgItemTextA(dialog, id, text); }
    static void SelectRow(HWND dialog, int listId, int row) {
        SendDlgItemMessageA(dialog, listId, LB_SETCURSEL, row, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, listId)));
    }
    static void Highlight(HWND dialog, int listId, int row, bool on) {
        SendDlgItemMessageA(dialog, listId, LB_SETSEL, on, row);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, listId)));
    }
    static std::vector<std::string> Rows(HWND dialog, int listId) {
        std::vector<std::string> rows;
        HWND list = GetDlgItem(dialog, listId);
        int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            char text[256] = "";
            SendMessageA(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
            rows.push_back(text);
        }
        return rows;
    }
    static std::vector<std::string> HighlightedRows(HWND dialog, int listId) {
        std::vector<std::string> rows = Rows(dialog, listId), highlighted;
        for (size_t row = 0; row < rows.size(); ++row)
            if (SendDlgItemMessageA(dialog, listId, LB_GETSEL, row, 0) > 0) highlighted.push_back(rows[row]);
        return highlighted;
    }
    static std::string Text(HWND window) {
        char text[512] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

private:
    struct Step { std::string caption; Action action; };
    struct Search { std::string caption; HWND found; };

    static BOOL CALLBACK Match(HWND window, LPARAM context) {
        auto* search = reinterpret_cast<Search*>(context);
        // A dialog behind a nested one is disabled: it is not the one in front.
        if (!IsWindowVisible(window) || !IsWindowEnabled(window) || Text(window) != search->caption) return TRUE;
        search->found = window;
        return FALSE;
    }

    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        DialogDriver* self = current_;
        if (!self || self->next_ >= self->steps_.size()) return;
        Step& step = self->steps_[self->next_];
        HWND dialog = FindDialog(step.caption);
        if (!dialog) return;
        ++self->next_;   // first, since the action may run a nested modal loop
        step.action(dialog);
    }

    static inline DialogDriver* current_ = nullptr;
    std::vector<Step> steps_;
    size_t next_ = 0;
    UINT_PTR timer_ = 0;
};
