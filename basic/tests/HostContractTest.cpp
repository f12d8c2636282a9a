// What a host may rely on while Basic code runs: an instance is not ended under a running
// thread, ending one releases what stopped threads hold, error texts belong to the error
// they describe, the thread-state callback hears each change once, running out of
// engine memory is an error the program sees, and Command$ reads in any expression.
#include <gtest/gtest.h>
#include <thread>
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "Instance.h"
#include "ObjectTestHost.h"
#include "ProgramRunFixture.h"

namespace {

struct HostContract : ProgramRunFixture {
    void SetUp() override {
        ProgramRunFixture::SetUp();
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        objecthost::g_liveObjects = 0;
        current = this;
    }
    void TearDown() override {
        ZelSetCallBack(instance, nullptr, 0);
        current = nullptr;
        ProgramRunFixture::TearDown();
        EXPECT_EQ(objecthost::g_liveObjects, 0) << "every host object was released";
    }
    // Starts MAIN and leaves the thread as the run left it.
    int16_t Start(const std::string& source) {
        printed.clear();
        EXPECT_EQ(Compile(source), 0) << MessagesText();
        EXPECT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
        return ZelCallProc(thread, module, main, nullptr);
    }
    std::string ErrorText() {
        ZEL_ERROR_INFO info{};
        EXPECT_EQ(ZelGetErrorInfo(thread, &info, sizeof info), 0);
        return info.text ? info.text : "";
    }
    uint32_t module = 0;
    static inline HostContract* current = nullptr;
};

// ---- ending an instance ----

struct TerminateAnswers { int16_t sameThread = 0, otherThread = 0; int calls = 0; };
TerminateAnswers g_terminate;

int16_t TerminateDuringRun(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    if (++g_terminate.calls == 1) {
        ZEL_INSTANCE instance = HostContract::current->instance;
        g_terminate.sameThread = ZelTerminate(instance);
        std::thread other([instance] { g_terminate.otherThread = ZelTerminate(instance); });
        other.join();
    }
    return 0;
}

TEST_F(HostContract, EndingTheInstanceDuringARunIsRefusedAndStopsTheRun) {
    g_terminate = {};
    ASSERT_EQ(ZelSetCallBack(instance, TerminateDuringRun, 1), 0);
    int16_t status = Start(Main("    Dim c As New Counter\r\n"
                                "    For i = 1 To 100\r\n        Print i\r\n    Next"));
    EXPECT_EQ(g_terminate.sameThread, -1104) << "asked from the running thread's own callback";
    EXPECT_EQ(g_terminate.otherThread, -1104) << "asked from another OS thread";
    EXPECT_EQ(status, -1005) << "the run was told to stop at its next statement";
    EXPECT_LT(printed.size(), 3u);
    EXPECT_EQ(objecthost::g_liveObjects, 0) << "the stopped run left its frames";
    ZelUnload(instance, module);
    EXPECT_EQ(ZelTerminate(instance), 0) << "once the run has returned, the instance ends";
    instance = nullptr;
    ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);   // the fixture ends one of its own
}

int16_t SuspendAtSecondStatement(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    return ++g_terminate.calls == 3 ? -1083 : 0;
}

TEST_F(HostContract, EndingTheInstanceReleasesWhatStoppedAndSuspendedRunsHold) {
    struct Case { const char* how; const char* body; int16_t status; uint16_t runState; } cases[] = {
        {"stopped on an error", "    c.Add 1\r\n    Error 5", -1003, 2},
        {"suspended by the host", "    c.Add 1\r\n    c.Add 2\r\n    c.Add 3", -1083, 3},
    };
    for (const Case& c : cases) {
        g_terminate = {};
        ASSERT_EQ(ZelSetCallBack(instance, SuspendAtSecondStatement, 1), 0);
        EXPECT_EQ(Start(Main("    Dim c As New Counter\r\n" + std::string(c.body))), c.status) << c.how;
        ZEL_THREAD_INFO info{};
        ASSERT_EQ(ZelGetThreadInfo(thread, &info, sizeof info), 0);
        EXPECT_EQ(info.runState, c.runState) << c.how;
        EXPECT_EQ(objecthost::g_liveObjects, 1) << c.how << ": the frame still holds the object";
        EXPECT_EQ(ZelTerminate(instance), 0) << c.how;
        EXPECT_EQ(objecthost::g_liveObjects, 0) << c.how << ": ending the instance left the frames first";
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
        UseInstance(instance);
    }
}

// ---- error texts ----

TEST_F(HostContract, TheErrorTextDescribesTheLatestError) {
    // A raise with a text of its own, then a raise without one in the same run.
    EXPECT_EQ(Start(Main("    Dim c As New Counter\r\n    On Error GoTo h\r\n    c.Fail 5\r\n    Exit Sub\r\n"
                         "h:\r\n    Error 11")),
              -1003);
    EXPECT_EQ(ErrorText(), "Division by zero");
    ZelThreadHalt(thread);
    ZelUnload(instance, module);
    // A new run starts without the last run's text.
    EXPECT_EQ(Start(Main("    Error 5")), -1003);
    EXPECT_EQ(ErrorText(), "Illegal function call");
    ZelThreadHalt(thread);
    ZelUnload(instance, module);
    EXPECT_EQ(Start(Main("    Error 6")), -1003);
    EXPECT_EQ(ErrorText(), "Overflow");
    ZelThreadHalt(thread);
    ZelUnload(instance, module);
}

// ---- the thread-state callback ----

std::vector<uint16_t> g_states;
int16_t RecordState(uint16_t state, ZEL_CONTEXT, uint32_t) {
    g_states.push_back(state);
    return 0;
}

enum class HostAct { StoreError, Suspend, Halt };
HostAct g_act;

int16_t ActOnce(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    if (++g_terminate.calls != 2) return 0;
    void* self = nullptr;
    ZelGetCurrentThread(&self);
    switch (g_act) {
    case HostAct::StoreError: {
        ZEL_CONTEXT_ERROR record{9, "stored by the host", 1, 0};
        ZEL_CONTEXT context = nullptr;
        ZelGetThreadContext(self, &context);
        ZelContext(context, 12, &record);
        break;
    }
    case HostAct::Suspend: ZelThreadSuspend(self); return -1083;
    case HostAct::Halt: ZelThreadHalt(self); break;
    }
    return 0;
}

TEST_F(HostContract, TheThreadStateCallbackHearsEachChangeOnce) {
    struct Case { HostAct act; uint16_t state; int16_t status; } cases[] = {
        {HostAct::StoreError, 1, -1003}, {HostAct::Suspend, 2, -1083}, {HostAct::Halt, 3, -1005}};
    for (const Case& c : cases) {
        g_terminate = {};
        g_states.clear();
        g_act = c.act;
        ASSERT_EQ(ZelSetThreadStateCallBack(thread, RecordState, 0, nullptr), 0);
        ASSERT_EQ(ZelSetCallBack(instance, ActOnce, 1), 0);
        EXPECT_EQ(Start(Main("    Print 1\r\n    Print 2\r\n    Print 3")), c.status) << c.state;
        EXPECT_EQ(g_states, std::vector<uint16_t>{c.state});
        ZelSetThreadStateCallBack(thread, nullptr, 0, nullptr);
        ZelThreadHalt(thread);
        ZelUnload(instance, module);
    }
}

// One thread's life: a run the host suspends (2), resumed, stopped by an error the host
// stores in the thread's context (1), then halted (3); a run that ends normally, and a
// resumption, are no state changes. The callback's data comes back with each call.
std::vector<std::pair<uint16_t, uint32_t>> g_statesWithData;
int16_t RecordStateAndData(uint16_t state, ZEL_CONTEXT, uint32_t data) {
    g_statesWithData.push_back({state, data});
    return 0;
}
int16_t SuspendThenStoreAnError(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    void* self = nullptr;
    ZelGetCurrentThread(&self);
    switch (++g_terminate.calls) {
    case 2:
        ZelThreadSuspend(self);
        return -1083;
    case 4: {
        ZEL_CONTEXT_ERROR record{9, "stored by the host", 1, 0};
        ZEL_CONTEXT context = nullptr;
        ZelGetThreadContext(self, &context);
        ZelContext(context, 12, &record);
        return 0;
    }
    case 6: ZelThreadHalt(self); return 0;   // the second run's first statement
    default: return 0;
    }
}

TEST_F(HostContract, TheThreadStateCallbackFollowsARunThroughSuspensionErrorAndHalt) {
    g_terminate = {};
    g_statesWithData.clear();
    uint16_t stored = 1;
    ASSERT_EQ(ZelSetThreadStateCallBack(thread, RecordStateAndData, 77, &stored), 0);
    EXPECT_EQ(stored, 0) << "a fresh thread holds no error";
    ASSERT_EQ(ZelSetCallBack(instance, SuspendThenStoreAnError, 1), 0);
    EXPECT_EQ(Start(Main("    Print 1\r\n    Print 2\r\n    Print 3\r\n    Print 4")), -1083);
    using Seen = std::vector<std::pair<uint16_t, uint32_t>>;
    EXPECT_EQ(g_statesWithData, (Seen{{2, 77}})) << "suspended";
    EXPECT_EQ(ZelResumeThread(thread, 1), -1003) << "the resumed run stops on the error";
    EXPECT_EQ(g_statesWithData, (Seen{{2, 77}, {1, 77}})) << "the error is stored once; resuming is no change";
    EXPECT_EQ(printed, (std::vector<std::string>{" 1 ", " 2 ", " 3 "}));
    // Halting the stopped thread ends its run; that stores no error.
    EXPECT_EQ(ZelThreadHalt(thread), 0);
    EXPECT_EQ(g_statesWithData.size(), 2u);
    ZelUnload(instance, module);
    // Halted while it runs: -1005 is stored, once.
    ASSERT_EQ(ZelSetThreadStateCallBack(thread, RecordStateAndData, 78, &stored), 0);
    EXPECT_EQ(stored, 0);
    g_terminate.calls = 5;
    EXPECT_EQ(Start(Main("    Print 5\r\n    Print 6")), -1005);
    EXPECT_EQ(g_statesWithData, (Seen{{2, 77}, {1, 77}, {3, 78}})) << "halted";
    ZelUnload(instance, module);
    // A run that ends normally tells the callback nothing.
    ZelSetCallBack(instance, nullptr, 0);
    EXPECT_EQ(Start(Main("    Print 7")), 0);
    EXPECT_EQ(g_statesWithData.size(), 3u);
    ZelSetThreadStateCallBack(thread, nullptr, 0, nullptr);
    ZelUnload(instance, module);
}

// ---- engine memory running out ----

// Takes every region of engine memory and every block of the instance heap that a
// 20000-byte text would fit in, and gives them back.
struct MemoryExhaustion {
    std::vector<void*> regions, blocks;
    void Take(ZEL_HEAP heap) {
        for (uint32_t size = 16u << 20; size >= 4096; size /= 2)
            while (void* p = engine::AllocRegion(size)) regions.push_back(p);
        while (void* p = ZelAllocMem(heap, 16000)) blocks.push_back(p);
    }
    void Give() {
        for (void* p : blocks) ZelFreeMem(p);
        for (void* p : regions) engine::FreeRegion(p);
        blocks.clear();
        regions.clear();
    }
} g_exhaustion;

// The source line of the statement the calling Basic thread is about to run.
uint16_t RunningLine() {
    void* self = nullptr;
    ZEL_THREAD_INFO info{};
    ZelGetCurrentThread(&self);
    ZelGetThreadInfo(self, &info, sizeof info);
    return info.line;
}

// Line 5 runs with no memory left, line 6 with all of it back.
int16_t ExhaustAroundOneLine(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    if (RunningLine() == 5) g_exhaustion.Take(CoreOf(HostContract::current->instance)->GetHeap());
    else g_exhaustion.Give();
    return 0;
}

TEST_F(HostContract, AStringThatCannotBeStoredRaisesOutOfMemory) {
    ASSERT_EQ(ZelSetCallBack(instance, ExhaustAroundOneLine, 1), 0);
    int16_t status = Start(Main("    Dim s As String, c As String\r\n"
                                "    On Error Resume Next\r\n"
                                "    s = String$(20000, \"a\")\r\n"
                                "    c = s\r\n"
                                "    Print Err; Len(c)\r\n"
                                "    Err = 0\r\n"
                                "    c = s\r\n"
                                "    Print Err; Len(c)"));
    g_exhaustion.Give();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 7  0 ", " 0  20000 "}))
        << "the failed copy is an error the program sees; the thread goes on working";
}

// Every statement of a table runs once with no memory left (line 8 of its program) and
// once with all of it back: the failed one is error 7 the program traps, the repeated
// one works.
uint16_t g_exhaustLine = 0;
MemoryExhaustion g_bstrExhaustion;

int16_t ExhaustAtOneLine(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    if (RunningLine() == g_exhaustLine) {
        g_exhaustion.Take(CoreOf(HostContract::current->instance)->GetHeap());
        g_bstrExhaustion.Take(ZelGetBstrHeap());
    } else {
        g_bstrExhaustion.Give();
        g_exhaustion.Give();
    }
    return 0;
}

TEST_F(HostContract, EveryAllocationOfARunThatFailsRaisesOutOfMemory) {
    const std::string zeros(20000, '0');
    struct Case { const char* what; const char* statement; const char* check; std::vector<std::string> printed; } cases[] = {
        {"a record copied with its String", "b = a", "Len(b.S)", {" 7 ", " 0  20000 "}},
        {"a String converted to a number", "d = CDbl(a.S)", "d", {" 7 ", " 0  0 "}},
        {"a String made a Variant", "v = a.S", "Len(v)", {" 7 ", " 0  20000 "}},
        {"a String printed through the host", "Print a.S", "1", {" 7 ", zeros, " 0  1 "}},
    };
    for (const Case& c : cases) {
        g_exhaustLine = 8;
        ASSERT_EQ(ZelSetCallBack(instance, ExhaustAtOneLine, 1), 0);
        int16_t status = Start("Type R\r\n    S As String\r\nEnd Type\r\n" +
                               Main(std::string("    Dim a As R, b As R, d As Double, v\r\n"
                                                "    On Error Resume Next\r\n    a.S = String$(20000, \"0\")\r\n    ") +
                                    c.statement + "\r\n    Print Err\r\n    Err = 0\r\n    " + c.statement +
                                    "\r\n    Print Err; " + c.check));
        g_bstrExhaustion.Give();
        g_exhaustion.Give();
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(printed, c.printed) << c.what;
        ZelUnload(instance, module);
    }
}

// ---- Command$ ----

TEST_F(HostContract, CommandReadsInEveryExpression) {
    ASSERT_EQ(ZelSetCommandLine(thread, "-x file"), 0);
    EXPECT_EQ(Start(Main("    c = Command$\r\n    Print c\r\n    Print Len(Command$)\r\n"
                         "    Print Command$ & \"!\"\r\n    Print Command$()\r\n    Print Command")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{"-x file", " 7 ", "-x file!", "-x file", "-x file"}));
}

// ---- prototypes ----

TEST_F(HostContract, APrototypeNamesClassesByTheInstancesIndexes) {
    // Bag is the module's first class, but not the instance's.
    ASSERT_EQ(Compile("Function Pass(b As Bag, n As Long) As Counter\r\nEnd Function\r\n"), 0) << MessagesText();
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t number = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "PASS", &number), 0);
    uint32_t types[4] = {};
    ASSERT_EQ(ZelGetProcPrototype(instance, module, number, types, 4), 2);
    uint32_t bag = ZelGetClass(instance, "Bag"), counter = ZelGetClass(instance, "Counter");
    ASSERT_NE(bag >> 16, counter >> 16);
    EXPECT_EQ(types[0] & 0xFFFF22FF, counter);
    EXPECT_EQ(types[1] & 0xFFFF22FF, bag);
    EXPECT_EQ(types[2] & 0xFF, 0x81u) << "other types as they are";
    ZelUnload(instance, module);
}

}  // namespace

// ---- objects the host already destroyed ----

TEST_F(HostContract, WithPointerChecksAnObjectThatCannotBeReadIsLeftAlone) {
    uint32_t counter = ZelGetClass(instance, "Counter");
    ASSERT_EQ(counter & 0xFFFF, 0x2008u);
    ZelSetInstanceFlags(instance, ZelGetInstanceFlags(instance) | 0x40);
    objecthost::Counter* live = objecthost::NewCounter();
    uint32_t good = engine::AddressOf(live), gone = 0x1000;   // the first page is never mapped
    ASSERT_EQ(ZelRegisterVar(instance, "Live", counter, 2), 0);
    ASSERT_EQ(ZelRegisterVar(instance, "Gone", counter, 2), 0);
    ASSERT_EQ(ZelCreateGlobalEx(instance, "Live", counter, &good, 2), 0);
    ASSERT_EQ(ZelCreateGlobalEx(instance, "Gone", counter, &gone, 2), 0);
    EXPECT_EQ(ZelFreeGlobal(instance, "Gone"), 0) << "skipped, not called through";
    EXPECT_EQ(objecthost::g_liveObjects, 1);
    EXPECT_EQ(ZelFreeGlobal(instance, "Live"), 0);
    EXPECT_EQ(objecthost::g_liveObjects, 0) << "a readable object is still released";
}
