// Drives the Insert Object dialog as a user would, from a thread of its own: waits for
// the dialog, picks the source and the class, and presses OK (or Cancel).
#pragma once
#include <windows.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

class InsertDialogDriver {
public:
    // source: the radio button to click (2100 new, 2101 control, 2102 file); an empty
    // class name presses Cancel.
    InsertDialogDriver(int source, std::string className) : source_(source), className_(std::move(className)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~InsertDialogDriver() { Finish(); }
    bool sawDialog() const { return saw_; }
    bool foundClass() const { return found_; }
    // The items of the object list (2104) or the control list (2105) as the dialog
    // offered them; read once the dialog has ended.
    const std::vector<std::string>& Items(int list) {
        Finish();
        return list == 2105 ? controls_ : objects_;
    }

private:
    void Run() {
        for (int i = 0; i < 1000 && !stop_; ++i) {
            // The window exists before its initialisation has made and filled its
            // controls; a modal dialog is shown only after that.
            HWND dialog = FindWindowA("#32770", "Elvane Insert OLE Object");
            if (!dialog || !IsWindowVisible(dialog)) {
                Sleep(10);
                continue;
            }
            objects_ = ListItems(GetDlgItem(dialog, 2104));
            controls_ = ListItems(GetDlgItem(dialog, 2105));
            saw_ = true;
            if (className_.empty()) {
                PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                return;
            }
            SendMessageA(GetDlgItem(dialog, source_), BM_CLICK, 0, 0);
            HWND list = GetDlgItem(dialog, source_ == 2101 ? 2105 : 2104);
            std::string prefix = className_ + "\t";
            LRESULT index = SendMessageA(list, LB_FINDSTRING, WPARAM(-1), LPARAM(prefix.c_str()));
            found_ = index != LB_ERR;
            if (found_) SendMessageA(list, LB_SETCURSEL, WPARAM(index), 0);
            PostMessageA(dialog, WM_COMMAND, found_ ? IDOK : IDCANCEL, 0);
            return;
        }
    }

    void Finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

    static std::vector<std::string> ListItems(HWND list) {
        std::vector<std::string> items;
        LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::string text(size_t(SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0)) + 1, '\0');
            text.resize(size_t(SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text.data()))));
            items.push_back(text);
        }
        return items;
    }

    int source_;
    std::string className_;
    std::atomic<bool> stop_{false}, saw_{false}, found_{false};
    std::vector<std::string> objects_, controls_;
    std::thread thread_;
};
