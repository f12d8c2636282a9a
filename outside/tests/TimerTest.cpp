/*
 * Loads the timer library, creates a timer through its exported factory and counts the events that
 * reach a connected sink. Ticks arrive only while this thread dispatches messages, so the test
 * pumps instead of sleeping.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include "kv/KvFactory.h"
#include "kv/Timer.h"
#include "MessagePump.h"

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
    // The sink lives on the stack; this reference of our own keeps the count above zero when the
    // timer lets go of it.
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
    // The timer's code lies in the library, so its last reference goes before the unload.
    EXPECT_EQ(timer->Release(), 0);
    FreeLibrary(module);
}
