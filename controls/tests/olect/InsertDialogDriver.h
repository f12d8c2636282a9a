// Drives the Insert Object dialog as a user would, from a thread of its own: waits for
// the dialog, picks the source and the class, and presses OK (or Cancel).
#pragma once
#include <windows.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Picks an item of a class list as a click on it does: the selection and the list's
// notification. False when the list has no item of that name.
inline bool PickListItem(HWND dialog, int listId, const std::string& name) {
    HWND list = GetDlgItem(dialog, listId);
    std::string prefix = name + "\t";
    LRESULT index = SendMessageA(list, LB_FINDSTRING, WPARAM(-1), LPARAM(prefix.c_str()));
    if (index == LB_ERR) return false;
    SendMessageA(list, LB_SETCURSEL, WPARAM(index), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(listId, LBN_SELCHANGE), LPARAM(list));
    return true;
}

// A button pressed without waiting for what it opens.
inline void PressButton(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id)));
}

class InsertDialogDriver {
public:
    // source: the radio button to click (2100 new, 2101 control, 2102 file); an empty
    // class name presses Cancel.
    InsertDialogDriver(int source, std::string className) : source_(source), className_(std::move(className)) {
        thread_ = std::thread([this] { Run(); });
    }
    // From a file: the file source, the file's name typed in, the link box ticked when
    // asked, then OK twice (the first checks the file, the second confirms).
    InsertDialogDriver(std::string file, bool link) : source_(2102), file_(std::move(file)), link_(link) {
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
        // The limit only ends a driver whose dialog never comes.
        for (DWORD started = GetTickCount(); !stop_ && GetTickCount() - started < 60000;) {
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
            if (source_ != 2102 && className_.empty()) {
                PressButton(dialog, IDCANCEL);
                return;
            }
            SendMessageA(GetDlgItem(dialog, source_), BM_CLICK, 0, 0);
            if (source_ == 2102) {
                SetDlgItemTextA(dialog, 2109, file_.c_str());
                if (link_) SendMessageA(GetDlgItem(dialog, 2103), BM_CLICK, 0, 0);
                found_ = true;
                PressButton(dialog, IDOK);
                PressButton(dialog, IDOK);
                return;
            }
            found_ = PickListItem(dialog, source_ == 2101 ? 2105 : 2104, className_);
            PressButton(dialog, found_ ? IDOK : IDCANCEL);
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
    std::string className_, file_;
    bool link_ = false;
    std::atomic<bool> stop_{false}, saw_{false}, found_{false};
    std::vector<std::string> objects_, controls_;
    std::thread thread_;
};
