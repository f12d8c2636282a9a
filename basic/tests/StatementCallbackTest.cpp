// The statement callback's side of the host contract: the reason it is called for, errors
// no handler took offered to it before they stop the run, the thread's context read-only
// while it decides, and the context requests a host uses from there and from its methods.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "ObjectTestHost.h"
#include "ProgramRunFixture.h"

namespace {

struct CallbackLog {
    std::vector<int16_t> codes;
    int16_t answerToErrors = 0;                 // what an error is answered with
    bool errorWhileDeciding = false;           // try to store an error during the call
    int16_t plainStore = 0, recordStore = 0;   // what those stores answered
    std::vector<uint16_t> positions;           // request 9 at every statement check
    int32_t moveTo = -1;                       // request 10 at the first statement check
    int16_t moveAnswer = 1;
};
CallbackLog g_log;

int16_t Record(int16_t code, ZEL_CONTEXT context) {
    CallbackLog& log = g_log;
    log.codes.push_back(code);
    if (log.errorWhileDeciding) {
        log.errorWhileDeciding = false;
        uint16_t five = 5;
        log.plainStore = ZelContext(context, 2, &five);
        ZEL_CONTEXT_ERROR halt{uint16_t(-1005), nullptr, 1, 0};
        log.recordStore = ZelContext(context, 12, &halt);
    }
    if (code == 0) {
        uint16_t at = 0;
        if (ZelContext(context, 9, &at) == 0) log.positions.push_back(at);
        if (log.moveTo >= 0) {
            uint16_t to = static_cast<uint16_t>(log.moveTo);
            log.moveTo = -1;
            log.moveAnswer = ZelContext(context, 10, &to);
        }
        return 0;
    }
    if (code == -1083 || code == -1100) return 0;
    return log.answerToErrors == 0 ? 0 : code;
}

struct StatementCallback : ProgramRunFixture {
    void SetUp() override {
        ProgramRunFixture::SetUp();
        g_log = {};
    }
    void TearDown() override {
        ZelSetCallBack(instance, nullptr, 0);
        ProgramRunFixture::TearDown();
    }
    uint32_t Load(const std::string& source) {
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        uint32_t module = 0;
        EXPECT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        return module;
    }
    int16_t CallMain(uint32_t module) {
        printed.clear();
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        return ZelCallProc(thread, module, main, nullptr);
    }
    uint16_t ErrorCode() {
        ZEL_ERROR_INFO info{};
        EXPECT_EQ(ZelGetErrorInfo(thread, &info, sizeof info), 0);
        return info.code;
    }
};

TEST_F(StatementCallback, HearsWhyItIsCalledAndMayLetAFailedStatementPass) {
    // Line 3 holds the breakpoint; Stop and the untrapped errors follow.
    const std::string source = Main("    Print \"one\"\r\n    Print \"two\"\r\n    Stop\r\n    Error 11\r\n"
                                    "    Print \"after\"\r\n    x = 1 / z\r\n    Print \"end\"");
    struct Case { int16_t count; int16_t answerToErrors; int16_t status; std::vector<std::string> printed; uint16_t code; } cases[] = {
        // Answering 0 goes on after each failing statement.
        {1, 0, 0, {"one", "two", "after", "end"}, 0},
        // Answering the error stops the run with it, as without a callback.
        {1, 1, -1003, {"one", "two"}, 11},
        // With statement checks off, STOP, breakpoints and errors still reach the host.
        {0, 0, 0, {"one", "two", "after", "end"}, 0},
    };
    for (const Case& c : cases) {
        uint32_t module = Load(source);
        ZEL_BP_LOCATION at{module, 3};
        ASSERT_EQ(ZelSetBreakPoint(instance, 0, &at, 0, 0), 0);
        g_log = {};
        g_log.answerToErrors = c.answerToErrors;
        ASSERT_EQ(ZelSetCallBack(instance, Record, c.count), 0);
        EXPECT_EQ(CallMain(module), c.status) << c.count << " " << c.answerToErrors;
        EXPECT_EQ(printed, c.printed);
        if (c.status != 0) {
            EXPECT_EQ(ErrorCode(), c.code);
        }
        std::vector<int16_t> reasons;
        for (int16_t code : g_log.codes)
            if (code != 0) reasons.push_back(code);
        std::vector<int16_t> expected = c.answerToErrors ? std::vector<int16_t>{-1100, -1083, 11}
                                                         : std::vector<int16_t>{-1100, -1083, 11, 11};
        EXPECT_EQ(reasons, expected) << "breakpoint, STOP, then each untrapped error";
        if (c.count == 0) {
            EXPECT_EQ(reasons.size(), g_log.codes.size()) << "no statement checks";
        }
        ZelSetBreakPoint(instance, 0, nullptr, 0, 1);
        ZelThreadHalt(thread);
        ZelUnload(instance, module);
    }
}

TEST_F(StatementCallback, ATrappedErrorNeverReachesIt) {
    uint32_t module = Load(Main("    On Error Resume Next\r\n    Error 9\r\n    Print Err"));
    ASSERT_EQ(ZelSetCallBack(instance, Record, 1), 0);
    EXPECT_EQ(CallMain(module), 0);
    EXPECT_EQ(printed, std::vector<std::string>{" 9 "});
    for (int16_t code : g_log.codes) EXPECT_EQ(code, 0);
    ZelUnload(instance, module);
}

TEST_F(StatementCallback, TheThreadsContextIsReadOnlyWhileItDecides) {
    uint32_t module = Load(Main("    Print \"one\"\r\n    Print \"two\""));
    g_log.errorWhileDeciding = true;
    ASSERT_EQ(ZelSetCallBack(instance, Record, 1), 0);
    EXPECT_EQ(CallMain(module), -1005) << "the complete record (a halt) still goes through";
    EXPECT_EQ(g_log.plainStore, -2540);
    EXPECT_EQ(g_log.recordStore, 0);
    EXPECT_TRUE(printed.empty());
    ZelUnload(instance, module);
    // Outside the callback the same thread's context takes a plain error again.
    ZEL_CONTEXT context = nullptr;
    ASSERT_EQ(ZelGetThreadContext(thread, &context), 0);
    uint16_t code = 0;
    ZelContext(context, 8, &code);
    EXPECT_EQ(code, 0u) << "the halt was taken with the run";
    uint16_t five = 5;
    EXPECT_EQ(ZelContext(context, 2, &five), 0);
    ZelContext(context, 8, &code);
    EXPECT_EQ(code, 5u);
}

TEST_F(StatementCallback, MovesTheRunToAStatementOfTheProcedureOnly) {
    uint32_t module = Load(Main("    Print \"one\"\r\n    Print \"two\"\r\n    Print \"three\""));
    ASSERT_EQ(ZelSetCallBack(instance, Record, 1), 0);
    ASSERT_EQ(CallMain(module), 0);
    ASSERT_GE(g_log.positions.size(), 3u);
    std::vector<uint16_t> statements(g_log.positions.begin(), g_log.positions.begin() + 3);

    struct Case { int32_t to; int16_t answer; std::vector<std::string> printed; } cases[] = {
        {statements[2], 0, {"three"}},                       // the first check skips to the third line
        {statements[2] + 1, -2451, {"one", "two", "three"}},  // inside an instruction: refused, nothing moves
        {60000, -2451, {"one", "two", "three"}},             // past the code
    };
    for (const Case& c : cases) {
        g_log = {};
        g_log.moveTo = c.to;
        EXPECT_EQ(CallMain(module), 0) << c.to;
        EXPECT_EQ(g_log.moveAnswer, c.answer) << c.to;
        EXPECT_EQ(printed, c.printed) << c.to;
    }
    // Only the statement callback may move the run: a host routine's context may not.
    ZEL_CONTEXT context = nullptr;
    ASSERT_EQ(ZelGetThreadContext(thread, &context), 0);
    uint16_t to = statements[1];
    EXPECT_EQ(ZelContext(context, 10, &to), -2451);
    ZelUnload(instance, module);
}

// A loop's Next and its body's first statement, and a Loop's back edge and the condition
// it lands on, are counted as two statements, whichever way the machine runs them: with a
// count of k, the callback hears every k-th statement of the run, the same statements it
// hears one by one with a count of 1.
TEST_F(StatementCallback, CountsEveryStatementOfALoop) {
    uint32_t module = Load(Main("    Dim i As Long, j As Integer, s As Long\r\n"
                                "    For i = 1 To 5\r\n        s = s + i\r\n    Next\r\n"
                                "    For j = 1 To 4\r\n        s = s * 2\r\n        s = s + j\r\n    Next\r\n"
                                "    Do While s < 400\r\n        s = s + 3\r\n    Loop\r\n"
                                "    Print s"));
    ASSERT_EQ(ZelSetCallBack(instance, Record, 1), 0);
    ASSERT_EQ(CallMain(module), 0);
    const std::vector<uint16_t> every = g_log.positions;
    ASSERT_GE(every.size(), 25u + 135u) << "two statements a turn, three a turn of the Do loop";
    for (int16_t count : {2, 3, 4, 7}) {
        g_log = {};
        ASSERT_EQ(ZelSetCallBack(instance, Record, int16_t(-count)), 0);   // a negative count is statements
        EXPECT_EQ(CallMain(module), 0) << count;
        EXPECT_EQ(printed, (std::vector<std::string>{" 401 "})) << count;
        std::vector<uint16_t> expected;
        for (size_t n = size_t(count) - 1; n < every.size(); n += size_t(count)) expected.push_back(every[n]);
        EXPECT_EQ(g_log.positions, expected) << count;
    }
    ZelUnload(instance, module);
}

// ---- a registered class asking for itself, and errors left to a running handler ----

struct ProbeSeen { int16_t classStatus = 1, dataStatus = 1; uint32_t cls = 0, data = 0; bool stored = false; };
ProbeSeen g_probe;

void* ProbeNew(ZEL_CONTEXT) { static int object; return &object; }
void ProbeNothing(void*) {}
void ProbeAsk(void*, ZEL_CONTEXT context) {
    g_probe.classStatus = ZelContext(context, 6, &g_probe.cls);
    g_probe.dataStatus = ZelContext(context, 7, &g_probe.data);
}
// Stores error 11 once, asking that a running handler finish first.
void ProbeFailLater(void*, ZEL_CONTEXT context) {
    if (g_probe.stored) return;
    g_probe.stored = true;
    ZEL_CONTEXT_ERROR record{11, "left for later", 0, 1};
    ZelContext(context, 12, &record);
}

uint32_t RegisterProbe(ZEL_INSTANCE instance) {
    static const ZEL_PARAM_DESC kContext[] = {{"context", 9, {}}};
    auto method = [](const char* name, void* address, uint16_t convention, const ZEL_PARAM_DESC* params, uint16_t count) {
        ZEL_METHOD_DESC d{};
        d.name = name;
        d.params = params;
        d.paramCount = count;
        d.invokeKind = ZELINVOKE_FUNC;
        d.resultType = 5;
        d.binding = 2;
        d.convention = convention;
        d.address = address;
        return d;
    };
    ZEL_METHOD_DESC methods[] = {
        method("_new", reinterpret_cast<void*>(&ProbeNew), 27, nullptr, 0),
        method("_addRef", reinterpret_cast<void*>(&ProbeNothing), 27, nullptr, 0),
        method("_decRef", reinterpret_cast<void*>(&ProbeNothing), 27, nullptr, 0),
        method("Ask", reinterpret_cast<void*>(&ProbeAsk), 0, kContext, 1),
        method("FailLater", reinterpret_cast<void*>(&ProbeFailLater), 0, kContext, 1),
    };
    uint16_t failed = 0;
    int16_t status = 0;
    return ZelRegisterClass(instance, "Probe", 1, 0x5eed, 0, nullptr, 5, methods, nullptr, nullptr,
                            ZEL_CLASS_NOSUBCLASSES | objecthost::kNewFlag, &failed, &status);
}

TEST_F(StatementCallback, ARegisteredMethodFindsItsClassAndData) {
    uint32_t type = RegisterProbe(instance);
    ASSERT_EQ(type & 0xFFFF, 0x2008u);
    g_probe = {};
    EXPECT_EQ(Run(Main("    Dim p As New Probe\r\n    p.Ask")), 0);
    EXPECT_EQ(g_probe.classStatus, 0);
    EXPECT_EQ(g_probe.cls, type);
    EXPECT_EQ(g_probe.dataStatus, 0);
    EXPECT_EQ(g_probe.data, 0x5eedu);
    // No registered method runs while the thread is idle.
    ZEL_CONTEXT context = nullptr;
    ASSERT_EQ(ZelGetThreadContext(thread, &context), 0);
    uint32_t out = 0;
    EXPECT_EQ(ZelContext(context, 6, &out), -2451);
    EXPECT_EQ(ZelContext(context, 7, &out), -2451);
}

TEST_F(StatementCallback, AnErrorLeftForARunningHandlerWaitsUntilItResumes) {
    ASSERT_EQ(RegisterProbe(instance) & 0xFFFF, 0x2008u);
    g_probe = {};
    int code = 0;
    std::string text;
    EXPECT_EQ(Run("Dim p As New Probe\r\n" +
                  Main("    On Error GoTo Failed\r\n    Error 5\r\n    Print \"end\"\r\n    Exit Sub\r\n"
                       "Failed:\r\n    p.FailLater\r\n    Print \"handling\"; Err\r\n    Resume Next"), &code, &text),
              0) << code << " " << text;
    EXPECT_EQ(printed, (std::vector<std::string>{"handling 5 ", "handling 11 ", "end"}));
}

// ---- a halt from another OS thread ----

// While the statement callback holds the run (and with it the thread's lock), another OS
// thread halts the thread: the halt returns at once instead of waiting for the run, and
// the run stops at its next statement. After a second callback the run halts itself, so
// a halt that never came back cannot leave the loop running.
struct OtherThreadHalt {
    void* thread = nullptr;
    int calls = 0;
    int16_t status = 1;
    bool returned = false;
};
OtherThreadHalt g_otherHalt;

int16_t HaltFromAnotherThread(int16_t code, ZEL_CONTEXT context) {
    if (code != 0) return code;
    if (++g_otherHalt.calls == 1) {
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        std::thread other([done] {
            g_otherHalt.status = ZelThreadHalt(g_otherHalt.thread);
            SetEvent(done);
        });
        g_otherHalt.returned = WaitForSingleObject(done, 20000) == WAIT_OBJECT_0;
        if (g_otherHalt.returned) other.join();
        else other.detach();   // still waiting for the run: the test fails below
        if (g_otherHalt.returned) CloseHandle(done);
    } else {
        ZEL_CONTEXT_ERROR halt{uint16_t(-1005), nullptr, 1, 0};
        ZelContext(context, 12, &halt);
    }
    return 0;
}

TEST_F(StatementCallback, AHaltFromAnotherThreadReturnsAndStopsTheRun) {
    uint32_t module = Load(Main("    Dim i As Long\r\n    Do\r\n        i = i + 1\r\n    Loop"));
    g_otherHalt = {};
    g_otherHalt.thread = thread;
    ASSERT_EQ(ZelSetCallBack(instance, HaltFromAnotherThread, -1), 0);
    EXPECT_EQ(CallMain(module), -1005);
    EXPECT_TRUE(g_otherHalt.returned) << "the halt waited for the run";
    EXPECT_EQ(g_otherHalt.status, 0);
    EXPECT_EQ(g_otherHalt.calls, 1) << "the run went on past the halt";
    // The request went with the run: the next one runs until the callback halts it.
    g_otherHalt.calls = 1;
    EXPECT_EQ(CallMain(module), -1005);
    EXPECT_EQ(g_otherHalt.calls, 2);
    ZelUnload(instance, module);
}

}  // namespace
