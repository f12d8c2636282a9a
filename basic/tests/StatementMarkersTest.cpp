// What a statement marker must notice between two calls of the statement callback: a
// thread killed from its own run stops at its next statement, not at the next callback.
#include <gtest/gtest.h>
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

}  // namespace
