// What a statement marker must notice between two calls of the statement callback: a
// thread killed from its own run stops at its next statement, not at the next callback;
// a stop or an error asked for by another OS thread while a loop runs without any
// callback is seen; a caller's temporaries are released at its next statement after a
// call whose own statements ran meanwhile.
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include "ObjectTestHost.h"
#include "ProgramRunFixture.h"

namespace {

int16_t g_killAnswer = 0;
int g_callbacks = 0;

int16_t KillOwnThread(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    void* thread = nullptr;
    if (++g_callbacks == 1 && ZelGetCurrentThread(&thread) == 0) g_killAnswer = ZelKillThread(thread);
    return 0;
}

struct StatementMarkers : ProgramRunFixture {
    void TearDown() override {
        ZelSetCallBack(instance, nullptr, 0);
        ProgramRunFixture::TearDown();
    }
};

TEST_F(StatementMarkers, AThreadKilledFromItsOwnRunStopsAtItsNextStatement) {
    g_killAnswer = 0;
    g_callbacks = 0;
    // The callback comes every 40 statements; a loop turn is two.
    ASSERT_EQ(ZelSetCallBack(instance, KillOwnThread, -40), 0);
    int code = 0;
    int16_t status = Run("Sub Main\n"
                         "    Dim i As Long\n"
                         "    For i = 1 To 1000\n"
                         "        Print i\n"
                         "    Next\n"
                         "End Sub\n",
                         &code);
    EXPECT_EQ(g_killAnswer, -1022) << "a running thread is told to stop, not freed";
    EXPECT_EQ(g_callbacks, 1);
    EXPECT_NE(status, 0);
    // Killed at the callback of statement 40, about turn 20: one more statement may run
    // (the one the callback came at), none of the next callback's 20 turns.
    EXPECT_GE(printed.size(), 15u);
    EXPECT_LE(printed.size(), 22u);
}

// A loop whose every turn calls the host's Waiter.Turn; at turn 100 the host has another
// OS thread ask for something every statement must notice, and waits for it. The loop's
// own statements pass quietly otherwise: unheard, the request would wait for the
// countdown's full turn, thousands of statements later.
struct AskFromAnotherThread {
    std::function<void()> ask;
    int turns = 0;
};
AskFromAnotherThread g_asking;

void WaiterTurn(objecthost::Counter*) {
    if (++g_asking.turns == 100) std::thread(g_asking.ask).join();
}

int16_t FailAtTheCount(int16_t code, ZEL_CONTEXT) { return code == 0 ? 1234 : code; }

TEST_F(StatementMarkers, WhatAnotherThreadAsksIsSeenAtTheNextStatement) {
    ZEL_METHOD_DESC waiter[] = {
        objecthost::Reserved("_new", reinterpret_cast<void*>(&objecthost::CounterNew)),
        objecthost::Reserved("_addRef", reinterpret_cast<void*>(&objecthost::CounterAddRef)),
        objecthost::Reserved("_decRef", reinterpret_cast<void*>(&objecthost::CounterDecRef)),
        objecthost::Method("Turn", reinterpret_cast<void*>(&WaiterTurn), ZELINVOKE_FUNC, 5),
    };
    uint16_t failed = 0;
    int16_t registered = 0;
    ZelRegisterClass(instance, "Waiter", 1, 0, 0, nullptr, 4, waiter, nullptr, nullptr,
                     ZEL_CLASS_NOSUBCLASSES | objecthost::kNewFlag, &failed, &registered);
    ASSERT_EQ(registered, 0);
    ASSERT_EQ(Compile("Sub Main\n"
                      "    Dim w As New Waiter, i As Long\n"
                      "    For i = 1 To 2000000000\n"
                      "        w.Turn\n"
                      "    Next\n"
                      "End Sub\n"),
              0)
        << MessagesText();
    // (An error stored in the thread's context from another OS thread waits for the
    // thread's lock, which a running thread gives only at a marker served in full.)
    struct Case {
        const char* what;
        std::function<void(ProgramRunFixture&)> ask;
        int16_t status;
        int code;
    };
    const Case cases[] = {
        {"the instance ended", [](ProgramRunFixture& f) { EXPECT_EQ(ZelTerminate(f.instance), -1104); }, -1005, 0},
        {"the thread killed", [](ProgramRunFixture& f) { EXPECT_EQ(ZelKillThread(f.thread), -1022); }, -1005, 0},
        {"a statement callback set, which fails the statement it is called at",
         [](ProgramRunFixture& f) { EXPECT_EQ(ZelSetCallBack(f.instance, FailAtTheCount, -1000), 0); }, -1003, 1234},
    };
    for (const Case& c : cases) {
        // A thread told to end stays so: each case runs on a thread of its own.
        ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
        g_asking = {[&] { c.ask(*this); }, 0};
        int code = 0;
        EXPECT_EQ(RunModule(output, &code), c.status) << c.what;
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(g_asking.turns, 100) << c.what << ": no turn after the one it was asked in";
        ZelSetCallBack(instance, nullptr, 0);
    }
}

TEST_F(StatementMarkers, ACallersTemporariesAreReleasedAtItsStatementAfterTheCall) {
    // Each turn's statement holds a reference to the Counter's child until its end and
    // calls a procedure whose own statements have nothing to release. Were the turn's
    // reference kept past the Next, the caller's list of temporaries would be full within
    // a few turns (error 51).
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    objecthost::g_liveObjects = 0;
    int code = 0;
    int16_t status = Run("Function Plain(i As Long) As Long\n"
                         "    Plain = i + 1\n"
                         "End Function\n"
                         "Sub Main\n"
                         "    Dim c As New Counter, i As Long, s As Long\n"
                         "    c.Child.Value = 1\n"
                         "    For i = 1 To 100\n"
                         "        s = s + c.Child.Value + Plain(i)\n"
                         "    Next\n"
                         "    Print s\n"
                         "End Sub\n",
                         &code);
    EXPECT_EQ(status, 0) << "error " << code;
    EXPECT_EQ(printed, (std::vector<std::string>{" 5250 "}));
    EXPECT_EQ(objecthost::g_liveObjects, 0);
}

}  // namespace
