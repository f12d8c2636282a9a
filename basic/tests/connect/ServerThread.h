// The thread a test server answers on: Start runs the server's loop there and returns once
// the loop called Ready; Stop asks the loop to end and waits for it. A server calls Stop in
// its own destructor, while what its loop uses still exists.
#pragma once
#include <windows.h>
#include <atomic>
#include <thread>

class ServerThread {
public:
    template <class Loop> void Start(Loop loop) {
        thread_ = std::thread([this, loop] {
            id_ = GetCurrentThreadId();
            loop();
        });
        while (!ready_) Sleep(1);
    }
    // The thread's message queue exists from here on, so Stop's quit message reaches it.
    void Ready() {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        ready_ = true;
    }
    void Stop() {
        if (!thread_.joinable()) return;
        PostThreadMessageA(id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    ~ServerThread() { Stop(); }

private:
    std::thread thread_;
    std::atomic<bool> ready_{false};
    std::atomic<DWORD> id_{0};
};
