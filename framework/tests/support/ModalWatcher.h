// Answers a modal window the way a user would: a helper thread waits for a top-level
// window with the given caption (and window class, where another window carries the same
// caption), records its text and presses a button.
#pragma once
#include <windows.h>
#include <atomic>
#include <string>
#include <thread>

class ModalWatcher {
public:
    ModalWatcher(std::string caption, int button, const char* windowClass = nullptr)
        : caption_(std::move(caption)), class_(windowClass ? windowClass : ""), button_(button) {
        thread_ = std::thread([this] { Watch(); });
    }
    ~ModalWatcher() { stop_ = true; thread_.join(); }

    bool Seen() const { return seen_; }
    const std::string& Text() const { return text_; }

private:
    void Watch() {
        // No time limit of its own: under load a box can appear late, and a watcher that
        // gave up would leave the test in the box's modal loop. It waits until stopped.
        while (!stop_) {
            HWND box = FindWindowA(class_.empty() ? nullptr : class_.c_str(), caption_.c_str());
            if (box && IsWindowVisible(box)) {
                char text[1024] = {0};
                // A message box shows its text in the static control with id 0xFFFF.
                GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                text_ = text;
                seen_ = true;
                // Press until the box is gone: a press that arrives while the box is still
                // being set up can be lost.
                while (!stop_ && IsWindow(box)) {
                    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button_, BN_CLICKED), 0);
                    for (int k = 0; k < 20 && IsWindow(box); ++k) Sleep(5);
                }
                return;
            }
            Sleep(10);
        }
    }

    std::string caption_;
    std::string class_;
    int button_;
    std::string text_;
    std::atomic<bool> seen_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
