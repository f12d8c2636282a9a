// Drives the Insert Object dialog as a user would, from a thread of its own: waits for
// the dialog, picks the source and the class, and presses OK (or Cancel).
#pragma once
#include <windows.h>
#include <atomic>
#include <string>
#include <thread>

class InsertDialogDriver {
public:
    // source: the radio button to click (2100 new, 2101 control, 2102 file); an empty
    // class name presses Cancel.
    InsertDialogDriver(int source, std::string className) : source_(source), className_(std::move(className)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~InsertDialogDriver() {
        stop_ = true;
        thread_.join();
    }
    bool sawDialog() const { return saw_; }
    bool foundClass() const { return found_; }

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

    int source_;
    std::string className_;
    std::atomic<bool> stop_{false}, saw_{false}, found_{false};
    std::thread thread_;
};
