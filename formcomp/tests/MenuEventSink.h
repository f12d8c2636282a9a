// A connection that records the menu object's events with their menu id, read while the
// event is fired. Shared by the form component's and the viewer's tests.
#pragma once
#include <windows.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "kv/KvComponent.h"
#include "kv/KvPtrList.h"

class MenuEventSink : public KvComponent {
public:
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        if (member != EventControlEvent || !params || params->GetCount() < 4) return 0;
        auto* control = static_cast<const char*>(params->GetAt(0));
        auto* event = static_cast<const char*>(params->GetAt(1));
        if (!control || std::string(control) != "menubar" || !event || !params->GetAt(3)) return 0;
        int16_t id = 0;
        memcpy(&id, params->GetAt(3), sizeof id);
        events.push_back(std::string(event) + " " + std::to_string(id));
        return 0;
    }
    std::vector<std::string> events;
};

// Runs `act`, which opens a popup whose own loop reads the input queued for it; a popup
// still open after a minute is closed with Escape, so a failing test ends instead of
// waiting in the menu loop.
template <typename Action>
void WithMenuLoopGuard(HWND window, Action act) {
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        for (int i = 0; i < 1200 && !done; ++i) Sleep(50);
        if (!done) PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1), PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
    });
    act();
    done = true;
    watcher.join();
}

// Presses the bar's first menu, then Down and Enter, which the popup's own loop reads, so
// its first entry is chosen.
inline void ChooseFirstEntryOfFirstMenu(HWND bar) {
    PostMessageA(bar, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(bar, WM_KEYDOWN, VK_RETURN, 1);
    WithMenuLoopGuard(bar, [&] { SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4)); });
}
