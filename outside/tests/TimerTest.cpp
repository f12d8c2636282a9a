#include <gtest/gtest.h>
#include <windows.h>
#include "kv/KvFactory.h"
#include "kv/Timer.h"

namespace {
class TickCounter : public KvComponent {
public:
    int ticks = 0;
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList*, void*) override {
        EXPECT_EQ(member, 7);   // the cookie it connected with
        EXPECT_EQ(kind, 0);
        ++ticks;
        return 0;
    }
};

void PumpOnce() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
}

// Pumps until `done` holds. The limit only ends a test whose ticks never come.
template <typename Done>
void PumpUntil(Done done) {
    for (DWORD started = GetTickCount(); !done() && GetTickCount() - started < 60000;) PumpOnce();
}

// Pumps until a timer of the test's own, due `milliseconds` from now, has fired. Timers
// come in the order they fall due, so a tick due before it has been handled by then,
// however late the thread runs.
bool referenceFired = false;
void PumpPast(DWORD milliseconds) {
    referenceFired = false;
    UINT_PTR reference = SetTimer(nullptr, 0, milliseconds, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        referenceFired = true;
    });
    PumpUntil([] { return referenceFired; });
    KillTimer(nullptr, reference);
}
}

TEST(Timer, TicksReachSinksThroughTheMessageLoopUntilStopped) {
    HMODULE module = LoadLibraryA("KVTIMER.dll");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(module, "GetDllFactory"));
    ASSERT_NE(entry, nullptr);
    KvObject* object = nullptr;
    ASSERT_EQ(entry(nullptr)->CreateInstance(nullptr, &object), 0);
    auto* timer = static_cast<Timer*>(object);
    TickCounter sink;
    sink.AddRef();
    timer->Connect(0, &sink, 7);
    EXPECT_EQ(timer->SetInterval(0), -1);
    ASSERT_EQ(timer->SetInterval(20), 0);
    ASSERT_EQ(timer->Start(), 0);
    int16_t running = 0;
    timer->IsRunning(&running);
    EXPECT_EQ(running, 1);
    PumpUntil([&] { return sink.ticks >= 3; });
    EXPECT_GE(sink.ticks, 3);
    timer->Stop();
    int seen = sink.ticks;
    PumpPast(100);   // five intervals: a timer still running would have ticked
    EXPECT_EQ(sink.ticks, seen);
    EXPECT_EQ(timer->Release(), 0);
    FreeLibrary(module);
}
