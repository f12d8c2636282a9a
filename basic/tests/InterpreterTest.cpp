// Basic threads running assembled p-code through the host exports: calls with arguments
// and results, loops, recursion, strings, arrays, calls between modules, On Error,
// suspension and halting, and images the machine must refuse.
#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include <string>
#include <tuple>
#include "PcodeAssembler.h"
#include "kvvb.h"

namespace {

using pasm::ArrayTemplate;
using pasm::Code;
constexpr uint32_t kInt = 0x80, kLong = 0x81, kString = 4, kVoid = 5, kByVal = 0x100, kLock = 14;

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance_, nullptr), 0);
        ASSERT_EQ(ZelCreateThread(instance_, &thread_), 0);
    }
    void TearDown() override {
        ZelSetCallBackEx(instance_, nullptr, 0, 0);
        ZelTerminate(instance_);
    }
    uint32_t Load(const std::string& file, const image::ModuleImage& m) {
        std::string path = folder_.Save(file, m);
        uint32_t handle = 0;
        EXPECT_EQ(ZelLoad(instance_, path.c_str(), &handle), 0);
        return handle;
    }
    ZEL_ERROR_INFO ErrorInfo() {
        ZEL_ERROR_INFO info{};
        EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
        return info;
    }
    // Calls a procedure that must stop on an error: the error as the thread reports it;
    // the thread is halted afterwards.
    ZEL_ERROR_INFO CallStoppedOnError(uint32_t module, uint16_t proc, uintptr_t* args) {
        EXPECT_EQ(ZelCallProc(thread_, module, proc, args), -1003);
        ZEL_ERROR_INFO info = ErrorInfo();
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
        return info;
    }
    ZEL_THREAD_INFO ThreadInfo() {
        ZEL_THREAD_INFO info{};
        EXPECT_EQ(ZelGetThreadInfo(thread_, &info, sizeof info), 0);
        return info;
    }
    // A run of procedure 0 of a module whose frame the code wrote: it ends with error 51
    // raised in `raisedIn`, no frame is left, and procedure `peek` (AddDataPeek) then
    // runs and finds the module's data untouched.
    void ExpectWrittenFrameFails(uint32_t module, uint16_t raisedIn, uint16_t peek, const char* what) {
        EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), -1003) << what;
        ZEL_ERROR_INFO info = ErrorInfo();
        EXPECT_EQ(info.code, 51) << what;
        EXPECT_EQ(info.procedure, raisedIn) << what;
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
        EXPECT_EQ(ThreadInfo().depth, 0) << what;
        int32_t data = -1;
        uintptr_t peekArgs[] = {reinterpret_cast<uintptr_t>(&data)};
        EXPECT_EQ(ZelCallProc(thread_, module, peek, peekArgs), 0) << what << ": the thread runs sound code afterwards";
        EXPECT_EQ(data, 0) << what << ": nothing reached the module data";
    }
    pasm::ModuleFolder folder_;
    ZEL_INSTANCE instance_ = nullptr;
    void* thread_ = nullptr;
};

// Adds Peek: r = the module data's three first Longs, or-ed.
uint16_t AddDataPeek(image::ModuleImage* m) {
    Code peek;
    peek.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSH_MD4_B).B(0).Op(OPC_PUSH_MD4_B).B(4).Op(OPC_OR_L);
    peek.Op(OPC_PUSH_MD4_B).B(8).Op(OPC_OR_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    return pasm::AddProcedure(m, "Peek", peek, {kLong});
}

// A word of a frame's record or header the code writes (its offset from the frame), and
// what it writes there: the value, or the module data's address plus the value.
struct FrameWrite { const char* what; int8_t offset; bool atModuleData; int32_t value; };
void PushWrittenValue(Code& c, const FrameWrite& w) {
    if (w.atModuleData) c.Op(OPC_PUSHA_MD_B).B(0).Op(OPC_PUSHI4).L(w.value).Op(OPC_ADD_L);
    else c.Op(OPC_PUSHI4).L(w.value);
}
// A module for such writes: 16 bytes of data (AddDataPeek reads them) and a String
// constant "abc" at 0 for the copies the temporaries lists hold.
image::ModuleImage FrameWriteModule() {
    image::ModuleImage m;
    m.moduleStorageSize = 16;
    m.constantData = {3, 0, 'a', 'b', 'c'};
    return m;
}

// AddInts(ByVal a%, ByVal b%) As Integer.
Code AddInts() {
    Code c;
    c.Enter(0, 0, 8, 0).Statement(0);
    c.Op(OPC_PUSH_LOC2_B).SB(-52).Op(OPC_PUSH_LOC2_B).SB(-56).Op(OPC_ADD_I);
    c.Op(OPC_STORE_LOC2).SW(-60).Leave();
    return c;
}

// Factorial(n&) As Long, recursive, n passed by reference through a frame temporary.
Code Factorial(uint8_t self) {
    Code c;
    c.Enter(0, 4, 4, 0).Statement(0);
    c.Op(OPC_PUSH_PARAM4_B).SB(-52).Op(OPC_PUSHI_1).Op(OPC_CVT_I_L).Op(OPC_LE_L).JumpW(OPC_JUMPIF_FALSE_W, "recurse");
    c.Op(OPC_PUSHI_1).Op(OPC_CVT_I_L).Op(OPC_STORE_LOC4).SW(-56).Leave();
    c.Label("recurse").Statement(1);
    c.Op(OPC_PUSH_PARAM4_B).SB(-52).Op(OPC_PUSHZ4);
    c.Op(OPC_PUSH_PARAM4_B).SB(-52).Op(OPC_PUSHI_1).Op(OPC_CVT_I_L).Op(OPC_SUB_L).Op(OPC_GENREF4_B).SB(0);
    c.Op(OPC_CALL_B).B(self).Op(OPC_MUL_L).Op(OPC_STORE_LOC4).SW(-56).Leave();
    return c;
}

// SumTo(ByVal n&) As Long: For i = 1 To n: s = s + i: Next.
Code SumTo() {
    Code c;
    c.Enter(0, 20, 4, 0).Statement(0);
    c.Op(OPC_PUSHZ4).Op(OPC_STORE_LOC4).SW(16);
    c.Op(OPC_PUSHA_LOC_B).SB(12).Op(OPC_PUSHA_LOC_B).SB(0);
    c.Op(OPC_PUSHI_1).Op(OPC_CVT_I_L).Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_PUSHI_1).Op(OPC_CVT_I_L);
    c.Op(OPC_FOR_ENTER_L).W(8).W(4).W(253).TargetW("done", 0);
    c.Label("body").Statement(1);
    c.Op(OPC_PUSH_LOC4_B).SB(16).Op(OPC_PUSH_LOC4_B).SB(0).Op(OPC_ADD_L).Op(OPC_STORE_LOC4).SW(16);
    c.Op(OPC_FOR_NEXT_L).W(12).W(8).W(4).W(253).TargetW("body", 0);
    c.Label("done").Statement(2);
    c.Op(OPC_PUSH_LOC4_B).SB(16).Op(OPC_STORE_LOC4).SW(-56).Leave();
    return c;
}

TEST_F(InterpreterTest, CallsWithValuesReferencesAndResults) {
    image::ModuleImage m;
    pasm::AddProcedure(&m, "AddInts", AddInts(), {kInt, kInt | kByVal, kInt | kByVal});
    pasm::AddProcedure(&m, "Factorial", Factorial(1), {kLong, kLong});
    pasm::AddProcedure(&m, "SumTo", SumTo(), {kLong, kLong | kByVal});
    uint32_t module = Load("calls.zex", m);

    uint16_t proc = 0;
    ASSERT_EQ(ZelFindProc(instance_, module, "addints", &proc), 0);
    int16_t sum = 0;
    uintptr_t addArgs[] = {reinterpret_cast<uintptr_t>(&sum), 20, 22};
    EXPECT_EQ(ZelCallProc(thread_, module, proc, addArgs), 0);
    EXPECT_EQ(sum, 42);
    uintptr_t negative[] = {reinterpret_cast<uintptr_t>(&sum), uintptr_t(-7) & 0xFFFF, 3};
    EXPECT_EQ(ZelCallProc(thread_, module, proc, negative), 0);
    EXPECT_EQ(sum, -4);

    int32_t n = 10, factorial = 0;
    uintptr_t factArgs[] = {reinterpret_cast<uintptr_t>(&factorial), reinterpret_cast<uintptr_t>(&n)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, factArgs), 0);
    EXPECT_EQ(factorial, 3628800);
    EXPECT_EQ(n, 10) << "the argument variable is read through its address, not changed";

    for (auto [limit, expected] : {std::pair<int32_t, int32_t>{100, 5050}, {1, 1}, {0, 0}, {-5, 0}}) {
        int32_t total = -1;
        uintptr_t sumArgs[] = {reinterpret_cast<uintptr_t>(&total), uintptr_t(uint32_t(limit))};
        EXPECT_EQ(ZelCallProc(thread_, module, 2, sumArgs), 0);
        EXPECT_EQ(total, expected) << limit;
    }
    EXPECT_EQ(ThreadInfo().runState, 0);
}

TEST_F(InterpreterTest, OverflowAndStackExhaustionStopTheThreadWithTheirErrors) {
    image::ModuleImage m;
    pasm::AddProcedure(&m, "AddInts", AddInts(), {kInt, kInt | kByVal, kInt | kByVal}, 1);
    pasm::AddProcedure(&m, "Factorial", Factorial(1), {kLong, kLong}, 20);
    Code deep;
    deep.Enter(0, 0, 0, 0).Statement(0).Op(OPC_CALL_B).B(2).Leave();
    pasm::AddProcedure(&m, "Deep", deep, {kVoid}, 40);
    uint32_t module = Load("overflow.zex", m);

    int16_t sum = 0;
    uintptr_t addArgs[] = {reinterpret_cast<uintptr_t>(&sum), 32767, 1};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, addArgs), -1003);
    ZEL_ERROR_INFO info = ErrorInfo();
    EXPECT_EQ(info.code, 6);
    EXPECT_STREQ(info.text, "Overflow");
    EXPECT_EQ(ThreadInfo().runState, 2);
    EXPECT_EQ(ZelCallProc(thread_, module, 0, addArgs), -1022) << "a stopped thread is not idle";
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    EXPECT_EQ(ThreadInfo().runState, 0);

    int32_t n = 13, factorial = 0;
    uintptr_t factArgs[] = {reinterpret_cast<uintptr_t>(&factorial), reinterpret_cast<uintptr_t>(&n)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, factArgs), -1003);
    info = ErrorInfo();
    EXPECT_EQ(info.code, 6);
    EXPECT_EQ(info.procedure, 1);
    EXPECT_EQ(info.line, 21) << "the recursing statement, relative line 1 of a procedure starting at line 20";
    EXPECT_EQ(ThreadInfo().depth, 1) << "13 * 12! overflows in the outermost call, after the recursion returned";
    EXPECT_EQ(ZelThreadHalt(thread_), 0);

    EXPECT_EQ(ZelCallProc(thread_, module, 2, nullptr), -1003);
    EXPECT_EQ(ErrorInfo().code, 28);
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    EXPECT_EQ(ThreadInfo().depth, 0);
}

TEST_F(InterpreterTest, StringsAreJoinedIntoTheHostsResult) {
    image::ModuleImage m;
    m.constantData = {7, 0, 'H', 'e', 'l', 'l', 'o', ',', ' '};
    Code greet;
    greet.Enter(2, 24, 4, 0).Statement(0);
    greet.Op(OPC_CONST_STRING_B).SB(0).B(0).Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_STRCAT_B).B(0);
    greet.Op(OPC_PUSH_LOC4_B).SB(-56).Op(OPC_STORE_DESCR).Leave();
    pasm::AddProcedure(&m, "Greet", greet, {kString, kString});
    Code same;   // IsHello(s$) As Integer: s = "Hello, " (text comparison)
    same.Enter(0, 8, 4, 0).Statement(0);
    same.Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_CONST_STRING_B).SB(0).B(0).Op(OPC_EQ_STR);
    same.Op(OPC_STORE_LOC2).SW(-56).Leave();
    pasm::AddProcedure(&m, "IsHello", same, {kInt, kString});
    uint32_t module = Load("strings.zex", m);

    ZEL_STRING_DESCR name = ZelCreateStringDescr(thread_, "World", 5);
    ZEL_STRING_DESCR result = ZelCreateStringDescr(thread_, "old text", 8);
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&result), reinterpret_cast<uintptr_t>(&name)};
    ASSERT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    ASSERT_EQ(result.length, 12);
    EXPECT_EQ(std::string(ZelDescrText(result), 12), "Hello, World");
    EXPECT_EQ(std::string(ZelDescrText(name), 5), "World");

    int16_t truth = 0;
    ZEL_STRING_DESCR hello = ZelCreateStringDescr(thread_, "HELLO, ", 7);
    uintptr_t compareArgs[] = {reinterpret_cast<uintptr_t>(&truth), reinterpret_cast<uintptr_t>(&hello)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, compareArgs), 0);
    EXPECT_EQ(truth, -1);
    compareArgs[1] = reinterpret_cast<uintptr_t>(&name);
    EXPECT_EQ(ZelCallProc(thread_, module, 1, compareArgs), 0);
    EXPECT_EQ(truth, 0);
    ZelFreeDescr(&hello);
    ZelFreeDescr(&name);
    ZelFreeDescr(&result);
}

TEST_F(InterpreterTest, DynamicArraysOfModuleDataAreBoundChecked) {
    image::ModuleImage m;
    m.moduleStorageSize = 8;
    m.moduleVariables = {{kInt | 0x400, 0, 0}};
    m.moduleVariableNames = {"squares"};
    Code c;   // ReDim squares(1 To 10): squares(7) = 49: Element = squares(i)
    c.Enter(0, 0, 4, 0).Statement(0);
    c.Op(OPC_PUSHI_1).Op(OPC_PUSHI_10).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_REDIM).W(1);
    c.Op(OPC_PUSHI2).W(49).Op(OPC_PUSHI_7).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_ARRAY_INDEX).Op(OPC_STORE2);
    c.Statement(1).Op(OPC_PUSH_LOC2_B).SB(-52).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_ARRAY_INDEX).Op(OPC_DEREF2);
    c.Op(OPC_STORE_LOC2).SW(-56).Leave();
    pasm::AddProcedure(&m, "Element", c, {kInt, kInt | kByVal});
    uint32_t module = Load("arrays.zex", m);

    int16_t value = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&value), 7};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    EXPECT_EQ(value, 49);
    args[1] = 3;
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    EXPECT_EQ(value, 0);
    for (uintptr_t outside : {uintptr_t(0), uintptr_t(11)}) {
        args[1] = outside;
        EXPECT_EQ(CallStoppedOnError(module, 0, args).code, 9) << outside;
    }
}

// Code can write an array descriptor of its own: here one naming a block the code built
// in its frame, with bounds that reach far past the stack. An element inside the stack is
// stored and read as any element; one in the guard zone past the stack's end is refused
// (error 51) before anything is written, and a subscript past the bounds is error 9.
TEST_F(InterpreterTest, ElementsOfAnArrayTheCodeBuiltAreCheckedAgainstTheStack) {
    image::ModuleImage m;
    Code c;   // Forged(ByVal k&) As Long: a(k) = 77: Forged = a(k)
    c.Enter(0, 48, 4, 0).Statement(0);
    c.Op(OPC_PUSHI4).L(4 | 1 << 24).Op(OPC_STORE_LOC4).SW(4);        // Long elements, one dimension
    c.Op(OPC_PUSHI4).L(1 | 30000 << 16).Op(OPC_STORE_LOC4).SW(12);   // bounds 1 To 30000
    c.Op(OPC_PUSHI4).L(0x4200 | 30000 << 16).Op(OPC_STORE_LOC4).SW(40);
    c.Op(OPC_PUSHA_LOC_W).SW(0).Op(OPC_STORE_LOC4).SW(44);            // the block: the frame's start
    c.Statement(1).Op(OPC_PUSHI4).L(77).Op(OPC_PUSH_LOC4_W).SW(-52).Op(OPC_CVT_L_I);
    c.Op(OPC_PUSHA_LOC_W).SW(40).Op(OPC_ARRAY_INDEX).Op(OPC_STORE4);
    c.Statement(2).Op(OPC_PUSH_LOC4_W).SW(-52).Op(OPC_CVT_L_I).Op(OPC_PUSHA_LOC_W).SW(40).Op(OPC_ARRAY_INDEX);
    c.Op(OPC_DEREF4).Op(OPC_STORE_LOC4).SW(-56).Leave();
    pasm::AddProcedure(&m, "Forged", c, {kLong, kLong | kByVal});
    uint32_t module = Load("forged.zex", m);

    int32_t value = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&value), 3};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    EXPECT_EQ(value, 77);
    // Element 20000 lies about 80 KB past the frame: past the 64 KB stack, in its guard zone.
    for (auto [k, error] : {std::pair<int32_t, int32_t>{20000, 51}, {30001, 9}}) {
        args[1] = uintptr_t(k);
        ZEL_ERROR_INFO info = CallStoppedOnError(module, 0, args);
        EXPECT_EQ(info.code, error) << k;
        EXPECT_EQ(info.line, 2) << k << ": the store's statement";
    }
}

TEST_F(InterpreterTest, OnErrorHandlersResumeAndCatchAcrossProcedures) {
    image::ModuleImage m;
    Code divide;   // SafeDivide(a%, b%): On Error GoTo h: r = a \ b: Exit; h: r = 99: Resume Next
    divide.Enter(0, 0, 8, 0).Op(OPC_ON_ERROR).TargetW("h", 0);
    divide.Statement(1).Op(OPC_PUSH_LOC2_B).SB(-52).Op(OPC_PUSH_LOC2_B).SB(-56).Op(OPC_DIV_I).Op(OPC_STORE_LOC2).SW(-60);
    divide.Statement(2).Leave();
    divide.Label("h").Statement(3).Op(OPC_PUSHI2).W(99).Op(OPC_STORE_LOC2).SW(-60).Op(OPC_RESUME_NEXT);
    pasm::AddProcedure(&m, "SafeDivide", divide, {kInt, kInt | kByVal, kInt | kByVal});
    Code inner;    // Inner: Error 5
    inner.Enter(0, 0, 0, 0).Statement(1).Op(OPC_PUSHI_5).Op(OPC_ERROR).Statement(2).Leave();
    pasm::AddProcedure(&m, "Inner", inner, {kVoid}, 3);   // its failing statement is line 4
    Code outer;    // Outer%: On Error GoTo h: Inner: Exit; h: Outer = 77: Resume Next
    outer.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).TargetW("h", 0);
    outer.Statement(1).Op(OPC_CALL_B).B(1).Statement(2).Leave();
    // h: Outer = Err * 10 + Erl (the built-ins ERR, id 63, and ERL, id 62)
    outer.Label("h").Statement(3).Op(OPC_PUSHZ4).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(63).Op(OPC_PUSHI_10).Op(OPC_MUL_I);
    outer.Op(OPC_PUSHZ4).Op(OPC_PUSH_CONTEXT).Op(OPC_BUILTIN_B).B(62).Op(OPC_CVT_L_I).Op(OPC_ADD_I);
    outer.Op(OPC_STORE_LOC2).SW(-52).Op(OPC_RESUME_NEXT);
    pasm::AddProcedure(&m, "Outer", outer, {kInt});
    Code asserts;  // On Error Resume Next does not catch an engine code
    asserts.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).W(0x7FFE).Statement(1).Op(OPC_PUSHI_0).Op(OPC_ASSERT).Statement(2).Leave();
    pasm::AddProcedure(&m, "Asserts", asserts);
    Code resumeNext;  // On Error Resume Next: 1 \ 0: r = 5
    resumeNext.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).W(0x7FFE);
    resumeNext.Statement(1).Op(OPC_PUSHI_1).Op(OPC_PUSHI_0).Op(OPC_DIV_I).Op(OPC_STORE_LOC2).SW(-52);
    resumeNext.Statement(2).Op(OPC_PUSHI_5).Op(OPC_STORE_LOC2).SW(-52).Leave();
    pasm::AddProcedure(&m, "ResumeNext", resumeNext, {kInt});
    Code noResume;  // a handler that leaves without Resume: error 19
    noResume.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).TargetW("h", 0).Statement(1).Op(OPC_PUSHI_5).Op(OPC_ERROR);
    noResume.Label("h").Statement(2).Leave();
    pasm::AddProcedure(&m, "NoResume", noResume);
    uint32_t module = Load("errors.zex", m);

    int16_t r = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r), 7, 2};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    EXPECT_EQ(r, 3);
    args[2] = 0;
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    EXPECT_EQ(r, 99);

    uintptr_t resultOnly[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, module, 2, resultOnly), 0);
    EXPECT_EQ(r, 54) << "the caller's handler takes the callee's error, with Err 5 and Erl 4";
    EXPECT_EQ(ZelCallProc(thread_, module, 4, resultOnly), 0);
    EXPECT_EQ(r, 5);

    EXPECT_EQ(ZelCallProc(thread_, module, 3, nullptr), -1098);
    EXPECT_EQ(ErrorInfo().code, uint16_t(-1098));
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    EXPECT_EQ(ZelCallProc(thread_, module, 5, nullptr), -1003);
    EXPECT_EQ(ErrorInfo().code, 19);
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
}

TEST_F(InterpreterTest, AStoppedThreadResumesAfterTheFailingStatement) {
    image::ModuleImage m;
    Code c;   // r = 1 \ 0: r = 5
    c.Enter(0, 0, 0, 0).Statement(1).Op(OPC_PUSHI_1).Op(OPC_PUSHI_0).Op(OPC_DIV_I).Op(OPC_STORE_LOC2).SW(-52);
    c.Statement(2).Op(OPC_PUSHI_5).Op(OPC_STORE_LOC2).SW(-52).Leave();
    pasm::AddProcedure(&m, "Fails", c, {kInt}, 10);
    uint32_t module = Load("resume.zex", m);

    EXPECT_EQ(ZelResumeThread(thread_, 2), 20) << "an idle thread has nothing to resume";
    EXPECT_EQ(ZelGetErrorInfo(thread_, nullptr, 0), -1028);
    int16_t r = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), -1003);
    ZEL_ERROR_INFO info{};
    EXPECT_EQ(ZelGetErrorInfo(thread_, &info, 10), 0);
    EXPECT_EQ(info.code, 11);
    EXPECT_EQ(info.line, 11);
    EXPECT_EQ(info.text, nullptr) << "a 10-byte buffer receives module, procedure, line and code only";
    EXPECT_STREQ(ErrorInfo().text, "Division by zero");
    EXPECT_EQ(ZelResumeThread(thread_, 2), 0);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(ThreadInfo().runState, 0);
}

int g_statements = 0;
int16_t g_suspendAt = 0;
void* g_haltThread = nullptr;
int16_t CountingCallback(int16_t code, ZEL_CONTEXT) {
    if (code != 0) return code;
    ++g_statements;
    if (g_haltThread && g_statements == 2) ZelThreadHalt(g_haltThread);
    return g_statements == g_suspendAt ? -1083 : 0;
}

TEST_F(InterpreterTest, TheStatementCallbackSuspendsAndTheHostResumesOrHalts) {
    image::ModuleImage m;
    Code c;   // r = 1: r = r + 1: r = r + 1
    c.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI_1).Op(OPC_STORE_LOC2).SW(-52);
    for (uint8_t line = 1; line <= 2; ++line)
        c.Statement(line).Op(OPC_PUSH_LOC2_W).SW(-52).Op(OPC_INC_I).Op(OPC_STORE_LOC2).SW(-52);
    c.Leave();
    pasm::AddProcedure(&m, "Counts", c, {kInt}, 5);
    uint32_t module = Load("suspend.zex", m);
    ASSERT_EQ(ZelSetCallBackEx(instance_, CountingCallback, 1, 0), 0);

    g_statements = 0;
    g_suspendAt = 2;
    int16_t r = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), -1083);
    ZEL_THREAD_INFO info = ThreadInfo();
    EXPECT_EQ(info.runState, 3);
    EXPECT_EQ(info.line, 6) << "suspended at relative line 1";
    EXPECT_EQ(info.depth, 1);
    EXPECT_EQ(ZelResumeThread(thread_, 1), 0);
    EXPECT_EQ(r, 3) << "the result reaches the address given to the call";
    EXPECT_EQ(g_statements, 3) << "the statement where the thread stopped does not call the host again";

    g_statements = 0;
    g_suspendAt = 0;
    g_haltThread = thread_;
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), -1005);
    g_haltThread = nullptr;
    EXPECT_EQ(ThreadInfo().runState, 0);
    EXPECT_EQ(ThreadInfo().depth, 0);
}

TEST_F(InterpreterTest, MalformedCodeIsRefusedBeforeItRuns) {
    struct Case { const char* what; std::vector<uint8_t> code; int16_t status; };
    auto enter = std::vector<uint8_t>{0x96, 0, 0, 0, 0, 0};   // ENTER_B 0, 0, 0, 0
    auto with = [&](std::vector<uint8_t> tail) { std::vector<uint8_t> c = enter; c.insert(c.end(), tail.begin(), tail.end()); return c; };
    const Case cases[] = {
        {"unknown opcode", with({0xFF, 0x01, 0x98, 0x00, 0x00, 0x00}), -1013},
        {"jump out of the procedure", with({0x8D, 0x00, 0x40, 0x00, 0x98, 0x00, 0x00, 0x00}), -1013},
        {"jump into an operand", with({0x8D, 0x00, 0x01, 0x00, 0x98, 0x00, 0x00, 0x00}), -1013},
        {"no ENTER first", {0x06, 0x00, 0x00, 0x98, 0x00, 0x00, 0x00}, -1013},
        {"cut instruction", with({0x0B, 0x00, 0x01, 0x02}), -1013},
        {"falls off the end", with({0x06, 0x00, 0x00}), -1013},
        {"HALT", with({0x00, 0x00}), -1004},
        {"frame offset outside the frame", with({0x15, 0x00, 0x00, 0x80, 0x98, 0x00, 0x00, 0x00}), -1013},
        {"pop below the evaluation stack", with({0x92, 0x01, 0x43, 0x00, 0x98, 0x00, 0x00, 0x00}), -1013},
        {"address that is no variable", with({0x0B, 0x00, 0x10, 0x00, 0x00, 0x70, 0x40, 0x00, 0x98, 0x00, 0x00, 0x00}), -1003},
        {"call of a missing procedure", with({0x92, 0x00, 0x30, 0x98, 0x00, 0x00, 0x00}), -1017},
        {"frame larger than its data", {0x96, 0x00, 0x04, 0x08, 0x00, 0x00, 0x98, 0x00, 0x00, 0x00}, -1013},
    };
    image::ModuleImage m;
    for (const Case& c : cases) {
        image::Procedure p;
        p.code = c.code;
        m.procedures.push_back(p);
        m.procedureNames.push_back("P" + std::to_string(m.procedures.size()));
    }
    uint32_t module = Load("bad.zex", m);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ZelCallProc(thread_, module, uint16_t(i), nullptr), cases[i].status) << cases[i].what;
        if (cases[i].status == -1003) { EXPECT_EQ(ErrorInfo().code, 51) << cases[i].what; }
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
        EXPECT_EQ(ThreadInfo().runState, 0) << cases[i].what;
    }
}

TEST_F(InterpreterTest, AFrameRecordTheCodeOverwroteEndsTheRunWithItsError) {
    // The callee reaches a word of its own call record or frame header through an address
    // it computed (the verifier refuses a plain frame offset there), stores to it and
    // leaves: the machine puts back what it wrote, the return goes where the call came
    // from, the run ends with error 51 and the thread runs sound code afterwards.
    struct Case { const char* what; int8_t offset; int32_t value; };
    const Case cases[] = {
        {"the caller's frame", -16, 0x00100000},
        {"the caller's module", -44, 0x00100000},
        {"the caller's procedure", -40, 0x7777},
        {"the return offset, into an operand", -38, 0x0003},
        {"the end of the frame data", -24, 0x41414141},
        {"the lock table", -12, 0x41414141},
        {"the temporaries size", -4, 0x7FFF0000},
    };
    for (const Case& c : cases) {
        image::ModuleImage m;
        Code caller;
        caller.Enter(0, 0, 0, 0).Statement(0).Op(OPC_CALL_B).B(1).Statement(1).Leave();
        pasm::AddProcedure(&m, "Caller", caller);
        Code callee;
        callee.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI4).L(c.value).Op(OPC_PUSHA_LOC_B).SB(0);
        callee.Op(OPC_PUSHI4).L(c.offset).Op(OPC_ADD_L).Op(OPC_STORE4).Leave();
        pasm::AddProcedure(&m, "Callee", callee);
        Code sound;
        sound.Enter(0, 0, 0, 0).Statement(0).Leave();
        pasm::AddProcedure(&m, "Sound", sound);
        uint32_t module = Load("record" + std::to_string(-c.offset) + ".zex", m);

        EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), -1003) << c.what;
        ZEL_ERROR_INFO info{};
        EXPECT_EQ(ZelGetErrorInfo(thread_, &info, sizeof info), 0);
        EXPECT_EQ(info.code, 51) << c.what;
        EXPECT_EQ(info.procedure, 0) << c.what << ": raised in the caller the return went back to";
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
        EXPECT_EQ(ThreadInfo().depth, 0) << c.what << ": no frame is left to follow";
        EXPECT_EQ(ZelCallProc(thread_, module, 2, nullptr), 0) << c.what << ": the thread runs sound code afterwards";
        ZelUnload(instance_, module);
    }
}

TEST_F(InterpreterTest, AFrameHeaderWrittenInTheStatementIsNotUsedByTheMachine) {
    // The code points its frame's end of data at the module's data and, in the same
    // statement, makes a String copy the frame's temporaries list must hold; or it points
    // its link to the caller at itself and raises an error the caller would handle. The
    // machine neither writes the entry where the code chose nor follows the link: the run
    // ends with error 51 and the module's data stays as it was.
    image::ModuleImage m;
    m.moduleStorageSize = 16;
    m.constantData = {3, 0, 'a', 'b', 'c'};
    auto writeOwnFrame = [](Code& c, int8_t offset) {   // stores the value on the stack at fp + offset
        c.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSHI4).L(offset).Op(OPC_ADD_L).Op(OPC_STORE4);
    };
    Code temporary;   // the list (12 bytes under the end of data) lands on the module data
    temporary.Enter(0, 24, 0, 12).Statement(0).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_PUSHI4).L(12).Op(OPC_ADD_L);
    writeOwnFrame(temporary, -24);
    temporary.Op(OPC_CONST_STRING_B).SB(0).B(0).Op(OPC_PUSHI4).L(8 | 0x4000).Op(OPC_CVT_BYREF_V).W(0);
    temporary.Op(OPC_POP_V).Statement(1).Leave();
    pasm::AddProcedure(&m, "Temporary", temporary);
    Code peek;        // r = the module data's three first Longs, or-ed
    peek.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSH_MD4_B).B(0).Op(OPC_PUSH_MD4_B).B(4).Op(OPC_OR_L);
    peek.Op(OPC_PUSH_MD4_B).B(8).Op(OPC_OR_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "Peek", peek, {kLong});
    Code handles;     // On Error GoTo h: Raises: Exit; h: r = 5: Resume Next
    handles.Enter(0, 0, 0, 0).Op(OPC_ON_ERROR).TargetW("h", 0).Statement(1).Op(OPC_CALL_B).B(3);
    handles.Statement(2).Leave();
    handles.Label("h").Statement(3).Op(OPC_PUSHI_5).Op(OPC_STORE_LOC2).SW(-52).Op(OPC_RESUME_NEXT);
    pasm::AddProcedure(&m, "Handles", handles, {kInt});
    Code raises;      // its link to the caller points at itself, then Error 5
    raises.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHA_LOC_B).SB(0);
    writeOwnFrame(raises, -16);
    raises.Op(OPC_PUSHI_5).Op(OPC_ERROR).Statement(1).Leave();
    pasm::AddProcedure(&m, "Raises", raises);
    uint32_t module = Load("written.zex", m);

    EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), -1003);
    EXPECT_EQ(ErrorInfo().code, 51) << "the temporary";
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    int32_t data = -1;
    uintptr_t peekArgs[] = {reinterpret_cast<uintptr_t>(&data)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, peekArgs), 0);
    EXPECT_EQ(data, 0) << "no list entry reached the module data";

    int16_t r = 0;
    uintptr_t handlerArgs[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, module, 2, handlerArgs), -1003);
    EXPECT_EQ(ErrorInfo().code, 51) << "the handler search";
    EXPECT_EQ(r, 0) << "no handler takes the error";
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    EXPECT_EQ(ThreadInfo().depth, 0);
}

TEST_F(InterpreterTest, AFrameWrittenAfterItsStatementMadeATemporaryFailsAtTheNextStatement) {
    // The callee makes a String copy its temporaries list holds, then writes a word of its
    // own call record or header: the next statement releases the copy through the header,
    // puts the words back and ends the run with error 51 in the callee, the module's data
    // as it was.
    const FrameWrite cases[] = {
        {"the return offset, into an operand", -38, false, 0x0003},
        {"the caller's frame", -16, false, 0x00100000},
        {"the end of the frame data, at the module's data", -24, true, 12},
    };
    for (const FrameWrite& c : cases) {
        image::ModuleImage m = FrameWriteModule();
        Code caller;
        caller.Enter(0, 0, 0, 0).Statement(0).Op(OPC_CALL_B).B(1).Statement(1).Leave();
        pasm::AddProcedure(&m, "Caller", caller);
        Code callee;
        callee.Enter(0, 24, 0, 12).Statement(0).Op(OPC_CONST_STRING_B).SB(0).B(0).Op(OPC_PUSHI4).L(8 | 0x4000);
        callee.Op(OPC_CVT_BYREF_V).W(0).Op(OPC_POP_V);
        PushWrittenValue(callee, c);
        callee.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSHI4).L(c.offset).Op(OPC_ADD_L).Op(OPC_STORE4);
        callee.Statement(1).Leave();
        pasm::AddProcedure(&m, "Callee", callee);
        uint16_t peek = AddDataPeek(&m);
        uint32_t module = Load("released" + std::to_string(-c.offset) + ".zex", m);
        ExpectWrittenFrameFails(module, 1, peek, c.what);   // at the callee's next statement
        ZelUnload(instance_, module);
    }
}

TEST_F(InterpreterTest, AVariantResultTheCallersFullListCannotHoldFailsTheReturn) {
    // The caller writes its temporaries list's count through an address it computed, then
    // calls a Variant function: the return cannot enter the result in the list, so the run
    // ends with error 51 in the caller, whose next statement does not run.
    struct Case { const char* what; int32_t count; };
    const Case cases[] = {
        {"a list that is full", 1},
        {"a count whose next entry's place lies past 4 GB", 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        image::ModuleImage m;
        Code caller;   // data: a Variant at 0, the list (room for one entry) at 16
        caller.Enter(0, 28, 0, 12).Statement(0).Op(OPC_PUSHI4).L(c.count).Op(OPC_PUSHA_LOC_B).SB(0);
        caller.Op(OPC_PUSHI4).L(16).Op(OPC_ADD_L).Op(OPC_STORE4).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_CALL_B).B(1);
        caller.Op(OPC_POP).Statement(1).Op(OPC_PUSHI_5).Op(OPC_STORE_LOC2).SW(-52).Leave();
        pasm::AddProcedure(&m, "Caller", caller, {kInt});
        Code variant;   // a Variant function that leaves its result Empty
        variant.Enter(0, 0, 0, 0).Statement(0).Op(OPC_LEAVE).W(1);
        pasm::AddProcedure(&m, "Variant", variant, {7});
        uint32_t module = Load("fulllist" + std::to_string(c.count) + ".zex", m);

        int16_t r = 0;
        uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
        EXPECT_EQ(ZelCallProc(thread_, module, 0, args), -1003) << c.what;
        ZEL_ERROR_INFO info = ErrorInfo();
        EXPECT_EQ(info.code, 51) << c.what;
        EXPECT_EQ(info.procedure, 0) << c.what << ": raised in the caller the return went back to";
        EXPECT_EQ(r, 0) << c.what << ": the caller's next statement did not run";
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
        EXPECT_EQ(ThreadInfo().depth, 0) << c.what;
        ZelUnload(instance_, module);
    }
}

TEST_F(InterpreterTest, ACallersFrameItsCalleeWroteFailsTheRunInTheCaller) {
    // The callee follows its link to the caller's frame and writes a word of that frame's
    // header, then returns with its own frame intact. The caller goes on to a statement
    // that makes a String copy for its temporaries list and leaves: the run ends with
    // error 51 in the caller, and nothing reached the module's data.
    const FrameWrite cases[] = {
        {"the caller's end of data, at the module's data", -24, true, 12},
        {"the caller's link to its own caller", -16, false, 0x00100000},
        {"the caller's lock table", -12, true, 0},
        {"the caller's temporaries size", -4, false, 0x7FFF},
    };
    for (const FrameWrite& c : cases) {
        image::ModuleImage m = FrameWriteModule();
        Code caller;
        caller.Enter(0, 24, 0, 12).Statement(0).Op(OPC_CALL_B).B(1).Statement(1).Op(OPC_CONST_STRING_B).SB(0).B(0);
        caller.Op(OPC_PUSHI4).L(8 | 0x4000).Op(OPC_CVT_BYREF_V).W(0).Op(OPC_POP_V).Statement(2).Leave();
        pasm::AddProcedure(&m, "Caller", caller);
        Code callee;   // the value, then the caller's frame (its own link) plus the offset
        callee.Enter(0, 0, 0, 0).Statement(0);
        PushWrittenValue(callee, c);
        callee.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSHI4).L(-16).Op(OPC_ADD_L).Op(OPC_DEREF4);
        callee.Op(OPC_PUSHI4).L(c.offset).Op(OPC_ADD_L).Op(OPC_STORE4).Statement(1).Leave();
        pasm::AddProcedure(&m, "Callee", callee);
        uint16_t peek = AddDataPeek(&m);
        uint32_t module = Load("callerwritten" + std::to_string(-c.offset) + ".zex", m);
        ExpectWrittenFrameFails(module, 0, peek, c.what);   // in the caller
        ZelUnload(instance_, module);
    }
}

TEST_F(InterpreterTest, ALockTableTheCodeWroteIntoItsFrameIsNotFollowed) {
    // The code makes the module's data look like a lock table whose first entry is a lock
    // record at its byte 16, points its frame's lock table word at it and takes the
    // lock of parameter 0: the machine goes by its own record (no table), so nothing is
    // taken or written there, and the frame's word ends the run with error 51.
    image::ModuleImage m;
    m.moduleStorageSize = 96;   // room for a lock record from byte 16
    Code forged;
    forged.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHA_MD_B).B(16).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_STORE4);
    forged.Op(OPC_PUSHA_MD_B).B(0).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSHI4).L(-12).Op(OPC_ADD_L).Op(OPC_STORE4);
    forged.Op(OPC_LOCK_PARAM).W(0).Op(OPC_UNLOCK).Statement(1).Leave();
    pasm::AddProcedure(&m, "Forged", forged);
    Code peek;   // r = the module data's bytes 16 to 31, or-ed
    peek.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSH_MD4_B).B(16).Op(OPC_PUSH_MD4_B).B(20).Op(OPC_OR_L);
    peek.Op(OPC_PUSH_MD4_B).B(24).Op(OPC_OR_L).Op(OPC_PUSH_MD4_B).B(28).Op(OPC_OR_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "Peek", peek, {kLong});
    uint32_t module = Load("forgedlocks.zex", m);

    EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), -1003);
    EXPECT_EQ(ErrorInfo().code, 51);
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    int32_t data = -1;
    uintptr_t peekArgs[] = {reinterpret_cast<uintptr_t>(&data)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, peekArgs), 0);
    EXPECT_EQ(data, 0) << "no lock was taken in the module's data";
}

TEST_F(InterpreterTest, ALockAddressTheCodeWroteIntoModuleDataIsNeitherTakenNorFreed) {
    // The module's lock word holds a number the code put there: Lock refuses it with error
    // 51, and unloading the module leaves that address alone.
    image::ModuleImage m;
    m.moduleStorageSize = 8;
    m.moduleVariables = {{kLock, 0, 0}};
    Code forged;
    forged.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI4).L(0x4202).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_STORE4);
    forged.Op(OPC_LOCK_MODULEVAR).Op(OPC_UNLOCK).Statement(1).Leave();
    pasm::AddProcedure(&m, "Forged", forged);
    uint32_t module = Load("forgedmodulelock.zex", m);

    EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), -1003);
    EXPECT_EQ(ErrorInfo().code, 51);
    EXPECT_EQ(ZelThreadHalt(thread_), 0);
    EXPECT_EQ(ZelUnload(instance_, module), 0);
}

TEST_F(InterpreterTest, AVariantTheCodeMadeOfNumbersIsNeitherFreedNorReleased) {
    // The code writes a Variant's type and value as numbers into a frame slot: a whole
    // array, or an object, at address 5. A store over the slot refuses it with error 51
    // instead of freeing the array or releasing the object there.
    for (const auto& [what, type] : {std::pair<const char*, int32_t>{"array", 0x2003}, {"object", 9}}) {
        image::ModuleImage m;
        Code forged;
        forged.Enter(0, 16, 0, 0).Statement(0).Op(OPC_PUSHI4).L(type).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_STORE4);
        forged.Op(OPC_PUSHI4).L(5).Op(OPC_PUSHA_LOC_B).SB(8).Op(OPC_STORE4);
        forged.Op(OPC_PUSHI2).W(1).Op(OPC_CVT_I_V).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_STORE_V).Statement(1).Leave();
        pasm::AddProcedure(&m, "Forged", forged);
        uint32_t module = Load(std::string("forgedvariant") + what + ".zex", m);
        EXPECT_EQ(CallStoppedOnError(module, 0, nullptr).code, 51) << what;
        EXPECT_EQ(ZelUnload(instance_, module), 0) << what;
    }
}

// A host object whose class finds `_decRef` in the object's first table slot, as classes
// bound virtually do; the member counts the releases it saw.
struct VirtualObject { void* const* table; int released; };
void VirtualRelease(VirtualObject* object) { ++object->released; }
void* const kVirtualTable[] = {reinterpret_cast<void*>(&VirtualRelease)};

TEST_F(InterpreterTest, AnObjectIsReleasedOnlyAsAnObjectOfTheClassTheHostGaveItAs) {
    // The code writes a Variant of a virtually bound class as numbers into a frame slot,
    // its reference naming engine memory the code filled (a table address 0x41414141),
    // the host's object it gave as an object of the class, that handle once released, a
    // live handle of the host's object of another class, or the start of a live heap block
    // (a text's, say) filled with 0x41 bytes. A store over the slot releases the object of
    // the class alone; everything else is refused with error 51 before the class reads a
    // table there.
    ZEL_METHOD_DESC decRef{};
    decRef.name = "_decRef";
    decRef.invokeKind = ZELINVOKE_FUNC;
    decRef.resultType = kVoid;
    decRef.binding = 0;   // virtual: the entry is the object's table slot 0
    decRef.convention = 27;
    uint16_t failed = 0;
    int16_t memberStatus = 0;
    uint32_t type = ZelRegisterClass(instance_, "VirtualObject", 1, 0, 0, nullptr, 1, &decRef, nullptr, nullptr, 0,
                                     &failed, &memberStatus);
    ASSERT_EQ(memberStatus, 0);
    uint32_t otherType = ZelRegisterClass(instance_, "PlainObject", 1, 0, 0, nullptr, 0, nullptr, nullptr, nullptr, 0,
                                          &failed, &memberStatus);
    ASSERT_EQ(memberStatus, 0);
    VirtualObject object{kVirtualTable, 0};
    uintptr_t plainObject[2] = {0x4141414141414141ull, 0};
    const uint32_t handle = ZelPointerToEngineAddress(&object);
    const uint32_t plainHandle = ZelPointerToEngineAddress(plainObject);
    // The host gives each as an object of its own class.
    ASSERT_EQ(ZelCreateGlobalEx(instance_, "Held", type, const_cast<uint32_t*>(&handle), 2), 0);
    ASSERT_EQ(ZelCreateGlobalEx(instance_, "Plain", otherType, const_cast<uint32_t*>(&plainHandle), 2), 0);
    const uint32_t released = ZelPointerToEngineAddress(&failed);
    ZelReleaseEngineHandle(released);
    ZEL_HEAP heap = ZelCreateHeap(0);
    void* text = ZelAllocMem(heap, 32);
    memset(text, 0x41, 32);
    struct Row { const char* what; bool inFrame; uint32_t reference; int32_t code; int releases; };
    for (const Row& row : {Row{"engine memory", true, 0, 51, 0}, Row{"the object of the class", false, handle, 0, 1},
                           Row{"released handle", false, released, 51, 0},
                           Row{"an object of another class", false, plainHandle, 51, 0},
                           Row{"a live block of no object", false, ZelPointerToEngineAddress(text), 51, 0}}) {
        object.released = 0;
        image::ModuleImage m;
        Code forged;
        forged.Enter(0, 24, 0, 0).Statement(0);
        forged.Op(OPC_PUSHI4).L(9).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_STORE4);   // Object, then its class word
        forged.Op(OPC_PUSHI4).L(int32_t(type & 0xFFFF0000u)).Op(OPC_PUSHA_LOC_B).SB(4).Op(OPC_STORE4);
        forged.Op(OPC_PUSHI4).L(0x41414141).Op(OPC_PUSHA_LOC_B).SB(16).Op(OPC_STORE4);
        forged.Op(OPC_PUSHZ4).Op(OPC_PUSHA_LOC_B).SB(20).Op(OPC_STORE4);
        if (row.inFrame) forged.Op(OPC_PUSHA_LOC_B).SB(16);
        else forged.Op(OPC_PUSHI4).L(int32_t(row.reference));
        forged.Op(OPC_PUSHA_LOC_B).SB(8).Op(OPC_STORE4);
        forged.Op(OPC_PUSHI2).W(1).Op(OPC_CVT_I_V).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_STORE_V).Statement(1).Leave();
        pasm::AddProcedure(&m, "Forged", forged);
        uint32_t module = Load("forgedobject.zex", m);
        if (row.code) EXPECT_EQ(CallStoppedOnError(module, 0, nullptr).code, row.code) << row.what;
        else EXPECT_EQ(ZelCallProc(thread_, module, 0, nullptr), 0) << row.what;
        EXPECT_EQ(object.released, row.releases) << row.what;
        EXPECT_EQ(ZelUnload(instance_, module), 0) << row.what;
    }
    EXPECT_EQ(ZelFreeGlobal(instance_, "Held"), 0);
    EXPECT_EQ(ZelFreeGlobal(instance_, "Plain"), 0);
    ZelDestroyHeap(heap);
    ZelReleaseEngineHandle(plainHandle);
    ZelReleaseEngineHandle(handle);
}

TEST_F(InterpreterTest, AnObjectSlotOfOneClassRefusesTheObjectOfAnother) {
    // The code stores the host's object of one class into an object slot of another class
    // (as Set does after the compiler found the classes related): the slot's class would
    // count an object that is not its own, so the store is refused with error 51 and
    // neither class is called.
    ZEL_METHOD_DESC members[2] = {};
    members[0].name = "_addRef";
    members[1].name = "_decRef";
    for (ZEL_METHOD_DESC& d : members) {
        d.invokeKind = ZELINVOKE_FUNC;
        d.resultType = kVoid;
        d.binding = 0;   // virtual: slot 0 of the object's table
        d.convention = 27;
    }
    uint16_t failed = 0;
    int16_t memberStatus = 0;
    ZelRegisterClass(instance_, "VirtualObject", 1, 0, 0, nullptr, 2, members, nullptr, nullptr, 0, &failed,
                     &memberStatus);
    ASSERT_EQ(memberStatus, 0);
    uint32_t otherType = ZelRegisterClass(instance_, "PlainObject", 1, 0, 0, nullptr, 0, nullptr, nullptr, nullptr, 0,
                                          &failed, &memberStatus);
    ASSERT_EQ(memberStatus, 0);
    uintptr_t plainObject[2] = {0x4141414141414141ull, 0};
    const uint32_t plainHandle = ZelPointerToEngineAddress(plainObject);
    ASSERT_EQ(ZelCreateGlobalEx(instance_, "Plain", otherType, const_cast<uint32_t*>(&plainHandle), 2), 0);
    image::ModuleImage m;   // class operand 1 is VirtualObject
    m.hasClassUse = true;
    m.highestClassIndex = 1;
    m.classUse = {{"VirtualObject", 1, 1}};
    Code forged;
    forged.Enter(0, 8, 0, 0).Statement(0).Op(OPC_PUSHI4).L(int32_t(plainHandle)).Op(OPC_PUSHA_LOC_B).SB(0);
    forged.Op(OPC_STORE_OBJ_W).W(1).Statement(1).Leave();
    pasm::AddProcedure(&m, "Forged", forged);
    uint32_t module = Load("forgedslot.zex", m);
    EXPECT_EQ(CallStoppedOnError(module, 0, nullptr).code, 51);
    EXPECT_EQ(ZelUnload(instance_, module), 0);
    EXPECT_EQ(ZelFreeGlobal(instance_, "Plain"), 0);
    ZelReleaseEngineHandle(plainHandle);
}

TEST_F(InterpreterTest, EraseRefusesAnArrayBlockTheCodeMade) {
    // The code writes an array descriptor into its frame: a dynamic array's block at an
    // address outside the engine's memory, or a static array of 65,535 elements whose
    // header (16-byte elements) lies in the frame, so its elements run far past the stack. Erase refuses both with error 51
    // instead of reading the block or clearing its elements.
    struct Row { const char* what; bool inFrame; };
    for (const Row& row : {Row{"outside", false}, Row{"past the stack", true}}) {
        image::ModuleImage m;
        Code forged;
        forged.Enter(0, 24, 0, 0).Statement(0);
        forged.Op(OPC_PUSHI4).L(row.inFrame ? int32_t(0xFFFF0000u) : 0x40002).Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_STORE4);
        if (row.inFrame) forged.Op(OPC_PUSHA_LOC_B).SB(8);
        else forged.Op(OPC_PUSHI4).L(0x4242);
        forged.Op(OPC_PUSHA_LOC_B).SB(4).Op(OPC_STORE4);
        forged.Op(OPC_PUSHI4).L(0x01000010).Op(OPC_PUSHA_LOC_B).SB(12).Op(OPC_STORE4);   // 16-byte elements, 1 dimension
        forged.Op(OPC_PUSHI4).L(int32_t(kLong)).Op(OPC_PUSHA_LOC_B).SB(16).Op(OPC_STORE4);
        forged.Op(OPC_PUSHI4).L(0x30000).Op(OPC_PUSHA_LOC_B).SB(20).Op(OPC_STORE4);   // bounds 0 To 3
        forged.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_ERASE).Statement(1).Leave();
        pasm::AddProcedure(&m, "Forged", forged);
        uint32_t module = Load("forgederase.zex", m);
        EXPECT_EQ(CallStoppedOnError(module, 0, nullptr).code, 51) << row.what;
        EXPECT_EQ(ZelUnload(instance_, module), 0) << row.what;
    }
}

// A library module with Twice(n) (interface checksum 0x5EED), and a module whose Run
// returns the library's Twice(21), checked against `crc`.
image::ModuleImage TwiceLibrary() {
    image::ModuleImage lib;
    Code twice;
    twice.Enter(0, 0, 4, 0).Statement(0).Op(OPC_PUSH_LOC2_B).SB(-52).Op(OPC_PUSHI_2).Op(OPC_MUL_I);
    twice.Op(OPC_STORE_LOC2).SW(-56).Leave();
    pasm::AddProcedure(&lib, "Twice", twice, {kInt, kInt | kByVal});
    lib.procedures[0].prototypeCrc = 0x5EED;
    return lib;
}
image::ModuleImage TwiceCaller(const char* library, uint32_t crc) {
    image::ModuleImage m;
    Code c;
    c.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSHI2).W(21).Op(OPC_CALLX_B).B(0);
    c.Op(OPC_STORE_LOC2).SW(-52).Leave();
    pasm::AddProcedure(&m, "Run", c, {kInt});
    m.externalProcedures = {{crc, 0}};
    m.externalModuleNames = {library};
    m.externalProcedureNames = {"twice"};
    return m;
}

TEST_F(InterpreterTest, CallsIntoAnotherModuleAreCheckedAgainstTheirInterface) {
    Load("libmod.zex", TwiceLibrary());
    auto app = [](uint32_t crc) { return TwiceCaller("LIBMOD", crc); };
    uint32_t good = Load("app.zex", app(0x5EED));
    int16_t r = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, good, 0, args), 0);
    EXPECT_EQ(r, 42);
    uint32_t stale = Load("stale.zex", app(0xBAD));
    EXPECT_EQ(ZelCallProc(thread_, stale, 0, args), -1003);
    EXPECT_EQ(ErrorInfo().code, 906);
}

TEST_F(InterpreterTest, UnloadingSweepsModulesOnlyCallsLoaded) {
    image::ModuleImage lib = TwiceLibrary(), caller = TwiceCaller("SWEEPLIB", 0x5EED);
    std::string libPath = folder_.Save("sweeplib.zex", lib);
    ASSERT_EQ(ZelSetBinaryPath(instance_, libPath.substr(0, libPath.rfind('\\')).c_str()), 0);
    int16_t r = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
    auto libLoaded = [&] {
        uint32_t found = 0;
        return ZelFindModule(instance_, "SWEEPLIB", &found) == 0;
    };

    // One caller: the library it brought in goes with it.
    uint32_t a = Load("sweepa.zex", caller);
    ASSERT_EQ(ZelCallProc(thread_, a, 0, args), 0);
    EXPECT_EQ(r, 42);
    EXPECT_TRUE(libLoaded());
    EXPECT_EQ(ZelUnload(instance_, a), 0);
    EXPECT_FALSE(libLoaded()) << "no host-loaded module reaches it";

    // Two callers: it stays while one of them is loaded.
    a = Load("sweepa.zex", caller);
    uint32_t b = Load("sweepb.zex", caller);
    ASSERT_EQ(ZelCallProc(thread_, a, 0, args), 0);
    ASSERT_EQ(ZelCallProc(thread_, b, 0, args), 0);
    EXPECT_EQ(ZelUnload(instance_, a), 0);
    EXPECT_TRUE(libLoaded()) << "the other caller still reaches it";
    EXPECT_EQ(ZelUnload(instance_, b), 0);
    EXPECT_FALSE(libLoaded());

    // Loaded by the host itself, it stays whatever its callers do.
    uint32_t own = Load("sweeplib.zex", lib);
    a = Load("sweepa.zex", caller);
    ASSERT_EQ(ZelCallProc(thread_, a, 0, args), 0);
    EXPECT_EQ(ZelUnload(instance_, a), 0);
    EXPECT_TRUE(libLoaded());
    EXPECT_EQ(ZelUnload(instance_, own), 0);
}

TEST_F(InterpreterTest, RunStartsMainAndUnloadsTheModuleAfterwards) {
    image::ModuleImage m;
    Code main;
    main.Enter(0, 0, 0, 0).Statement(0).Leave();
    pasm::AddProcedure(&m, "Main", main);
    std::string path = folder_.Save("runme.zex", m);
    uint32_t found = 0;
    EXPECT_EQ(ZelRun(thread_, path.c_str(), "a b"), 0);
    EXPECT_EQ(ZelFindModule(instance_, "RUNME", &found), -1016);

    image::ModuleImage noMain;
    pasm::AddProcedure(&noMain, "Other", main);
    std::string other = folder_.Save("nomain.zex", noMain);
    EXPECT_EQ(ZelRun(thread_, other.c_str(), ""), -1017);
    EXPECT_EQ(ZelFindModule(instance_, "NOMAIN", &found), -1016);
    int dummy = 0;
    EXPECT_EQ(ZelRun(&dummy, path.c_str(), ""), -1020);
}

int16_t __stdcall Cleanup(ZEL_CONTEXT, uint32_t data) { return data == 5 ? 5 : 0; }

TEST_F(InterpreterTest, ThreadHandlesStateAndHostValues) {
    void* second = nullptr;
    ASSERT_EQ(ZelCreateThreadEx(instance_, &second, 2), 0);
    EXPECT_EQ(ZelSetThreadLong(second, 1, 77), 0);
    uint32_t value = 0;
    EXPECT_EQ(ZelGetThreadLong(second, 1, &value), 0);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(ZelGetThreadLong(second, 2, &value), -2497);
    EXPECT_EQ(ZelSetClientThreadData(second, 9), 0);
    EXPECT_EQ(ZelGetClientThreadData(second, &value), 0);
    EXPECT_EQ(value, 9u);

    ZEL_CONTEXT context = nullptr;
    ASSERT_EQ(ZelGetThreadContext(second, &context), 0);
    EXPECT_EQ(ZelPopSuspendData(context, &value), -2542);
    EXPECT_EQ(ZelPushSuspendData(context, 11, Cleanup), 0);
    EXPECT_EQ(ZelPopSuspendData(context, &value), 0);
    EXPECT_EQ(value, 11u);

    EXPECT_EQ(ZelSetCommandLine(second, "abcdef"), 0);
    char buffer[10];
    EXPECT_EQ(ZelGetCommandLine(second, buffer, 4), 0);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(ZelGetCommandLine(second, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "abcdef");

    void* current = &value;
    EXPECT_EQ(ZelGetCurrentThread(&current), -1020);
    EXPECT_EQ(current, nullptr);
    EXPECT_EQ(ZelKillThread(second), 0);
    EXPECT_EQ(ZelGetThreadInfo(second, nullptr, 0), -1020) << "a killed thread's handle is refused";
    int dummy = 0;
    EXPECT_EQ(ZelThreadHalt(&dummy), -1020);
    EXPECT_EQ(ZelCallProc(nullptr, 0, 0, nullptr), -1020);
}

}  // namespace

namespace {

image::ModuleImage WithGlobal(const char* name, uint32_t type, uint32_t signature, const Code& code,
                              std::vector<uint32_t> types) {
    image::ModuleImage m;
    m.globals = {{type, 0, 0, signature, 2}};
    m.globalNames = {name};
    pasm::AddProcedure(&m, "Proc", code, std::move(types));
    return m;
}

TEST_F(InterpreterTest, GlobalsAreSharedBetweenModulesAndCheckedByType) {
    Code set;   // SetX(ByVal v%): X = v
    set.Enter(0, 0, 4, 0).Statement(0).Op(OPC_PUSH_LOC2_B).SB(-52).Op(OPC_PUSHA_GLOBAL_B).B(0).Op(OPC_STORE2).Leave();
    Code get;   // GetX%: GetX = X
    get.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSH_GLOBAL2_B).B(0).Op(OPC_STORE_LOC2).SW(-52).Leave();
    uint32_t setter = Load("setx.zex", WithGlobal("X", kInt, 0x1111, set, {kVoid, kInt | kByVal}));
    uint32_t getter = Load("getx.zex", WithGlobal("x", kInt, 0x1111, get, {kInt}));

    uintptr_t setArgs[] = {0, 1234};
    EXPECT_EQ(ZelCallProc(thread_, setter, 0, setArgs), 0);
    int16_t value = 0;
    uintptr_t getArgs[] = {reinterpret_cast<uintptr_t>(&value)};
    EXPECT_EQ(ZelCallProc(thread_, getter, 0, getArgs), 0);
    EXPECT_EQ(value, 1234) << "both modules use one storage";

    std::string path = folder_.Save("longx.zex", WithGlobal("X", kLong, 0x2222, get, {kInt}));
    uint32_t refused = 0;
    EXPECT_EQ(ZelLoad(instance_, path.c_str(), &refused), 904);
    EXPECT_EQ(ZelCallProc(thread_, getter, 0, getArgs), 0);
    EXPECT_EQ(value, 1234) << "the refused module changed nothing";

    int16_t hostValue = 77;
    EXPECT_EQ(ZelCreateGlobal(instance_, "Count", kInt, &hostValue, 1), 0);
    EXPECT_EQ(ZelCreateGlobalEx(instance_, "When", 0x85, &hostValue, 0), -1043);
    uint32_t counter = Load("count.zex", WithGlobal("COUNT", kInt, 0x3333, get, {kInt}));
    EXPECT_EQ(ZelCallProc(thread_, counter, 0, getArgs), 0);
    EXPECT_EQ(value, 77) << "a module attaches to the host's global";

    EXPECT_EQ(ZelFreeGlobal(instance_, "x"), 1) << "a loaded module still uses it";
    EXPECT_EQ(ZelFreeGlobal(instance_, "Nothing"), -1045);
    EXPECT_EQ(ZelUnload(instance_, setter), 0);
    EXPECT_EQ(ZelUnload(instance_, getter), 0);
    EXPECT_EQ(ZelFreeGlobal(instance_, "x"), 0);
}

}  // namespace

namespace {

TEST_F(InterpreterTest, LocksPatternsReferencesAndEmptyObjects) {
    image::ModuleImage m;
    m.moduleStorageSize = 8;
    m.moduleVariables = {{14, 0, 0}};   // the module's hidden lock
    m.moduleVariableNames = {"_"};
    Code locked;  // Lock module data: r = 5: Unlock
    locked.Enter(0, 0, 0, 0).Statement(0).Op(OPC_LOCK_MODULEVAR).Op(OPC_PUSHI_5).Op(OPC_STORE_LOC2).SW(-52);
    locked.Op(OPC_UNLOCK).Leave();
    pasm::AddProcedure(&m, "Locked", locked, {kInt});
    m.constantData = {3, 0, 'a', 'B', 'c', 0, 3, 0, 'A', '*', '?'};
    Code like;    // r = "aBc" Like "A*?" (text comparison)
    like.Enter(0, 40, 0, 20).Statement(0);   // two string copies in the temporaries list
    like.Op(OPC_CONST_STRING_B).SB(0).B(0).Op(OPC_CVT_STR_V).W(0);
    like.Op(OPC_CONST_STRING_B).SB(8).B(6).Op(OPC_CVT_STR_V).W(0);
    like.Op(OPC_LIKE_V).Op(OPC_CVT_V_I).Op(OPC_STORE_LOC2).SW(-52).Leave();
    pasm::AddProcedure(&m, "Like", like, {kInt});
    Code byRef;   // a variant referring to a Long variable becomes its value
    byRef.Enter(0, 8, 0, 0).Statement(0).Op(OPC_PUSHI4).L(123456).Op(OPC_STORE_LOC4).SW(0);
    byRef.Op(OPC_PUSHA_LOC_B).SB(0).Op(OPC_PUSHI4).L(3 | 0x4000).Op(OPC_CVT_BYREF_V).W(0);
    byRef.Op(OPC_CVT_V_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "ByRef", byRef, {kLong});
    Code nothing;  // using an object variable that is Nothing
    nothing.Enter(0, 8, 0, 0).Statement(0).Op(OPC_PUSH4_NONULL_LOC_B).SB(0).Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "Nothing", nothing);
    uint32_t module = Load("misc.zex", m);

    int32_t r = 0;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    EXPECT_EQ(int16_t(r), 5);
    r = 0;
    EXPECT_EQ(ZelCallProc(thread_, module, 1, args), 0);
    EXPECT_EQ(int16_t(r), -1);
    EXPECT_EQ(ZelCallProc(thread_, module, 2, args), 0);
    EXPECT_EQ(r, 123456);
    EXPECT_EQ(ZelCallProc(thread_, module, 3, nullptr), -1003);
    EXPECT_EQ(ErrorInfo().code, 91);
}

}  // namespace

namespace {

// Currency values on the stack are 64-bit integers scaled by 10000.
Code& PushCurrency(Code& c, int64_t scaled) {
    return c.Op(OPC_PUSHI8).L(int32_t(uint64_t(scaled))).L(int32_t(uint64_t(scaled) >> 32));
}

// A procedure whose Currency expression `body` is converted to its Long result.
Code CurrencyToLong(void (*body)(Code&)) {
    Code c;
    c.Enter(0, 8, 0, 0).Statement(0);
    body(c);
    c.Op(OPC_CVT_C_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    return c;
}

TEST_F(InterpreterTest, CurrencyArithmeticConversionsAndLoops) {
    struct Case { const char* what; void (*body)(Code&); int16_t error; int32_t expected; };
    const Case cases[] = {
        {"2.5 * 1.5 * 10000", [](Code& c) { PushCurrency(c, 25000); PushCurrency(c, 15000); c.Op(OPC_MUL_C);
             PushCurrency(c, 100000000); c.Op(OPC_MUL_C); }, 0, 37500},
        {"-(1.2345) + 0.0001 - 3 as ten-thousandths", [](Code& c) { PushCurrency(c, 12345); c.Op(OPC_MINUS_C);
             PushCurrency(c, 1); c.Op(OPC_ADD_C); PushCurrency(c, 30000); c.Op(OPC_SUB_C);
             PushCurrency(c, 100000000); c.Op(OPC_MUL_C); }, 0, -42344},
        {"CLng(2.5) rounds halves to even", [](Code& c) { PushCurrency(c, 25000); }, 0, 2},
        {"CLng(3.5) rounds halves to even", [](Code& c) { PushCurrency(c, 35000); }, 0, 4},
        {"CCur(1.23456#) keeps four decimals", [](Code& c) { c.Op(OPC_PUSHI8).D(1.23456).Op(OPC_CVT_D_C);
             PushCurrency(c, 100000000); c.Op(OPC_MUL_C); }, 0, 12346},
        {"CCur(CSng(-7)) through Single", [](Code& c) { c.Op(OPC_PUSHI1N).B(0xF9).Op(OPC_CVT_I_F).Op(OPC_CVT_F_C); }, 0, -7},
        {"CInt(CCur(40000)) overflows", [](Code& c) { c.Op(OPC_PUSHI4).L(40000).Op(OPC_CVT_L_C).Op(OPC_CVT_C_I).Op(OPC_CVT_I_C); }, 6, 0},
        {"the largest Currency plus 0.0001 overflows", [](Code& c) { PushCurrency(c, INT64_MAX); PushCurrency(c, 1);
             c.Op(OPC_ADD_C); }, 6, 0},
        {"-(the smallest Currency) overflows", [](Code& c) { PushCurrency(c, INT64_MIN); c.Op(OPC_MINUS_C); }, 6, 0},
        {"CCur(1E300) overflows", [](Code& c) { c.Op(OPC_PUSHI8).D(1e300).Op(OPC_CVT_D_C); }, 6, 0},
    };
    image::ModuleImage m;
    for (const Case& k : cases) pasm::AddProcedure(&m, "C" + std::to_string(m.procedures.size()), CurrencyToLong(k.body), {kLong});
    // For c@ = 0.5 To 2 Step 0.5: s@ = s@ + c@: Next; result CLng(s@ * 10).
    Code loop;   // counter 0, counter slot 8, step 16, limit 24, sum 32
    loop.Enter(0, 40, 0, 0).Statement(0);
    PushCurrency(loop, 0).Op(OPC_PUSHA_LOC_B).SB(32).Op(OPC_STORE8);
    loop.Op(OPC_PUSHA_LOC_B).SB(8).Op(OPC_PUSHA_LOC_B).SB(0);
    PushCurrency(loop, 5000);
    PushCurrency(loop, 20000);
    PushCurrency(loop, 5000);
    loop.Op(OPC_FOR_ENTER_C).W(24).W(16).W(253).TargetW("done", 0);
    loop.Label("body").Statement(1);
    loop.Op(OPC_PUSH_LOC8_B).SB(32).Op(OPC_PUSH_LOC8_B).SB(0).Op(OPC_ADD_C).Op(OPC_PUSHA_LOC_B).SB(32).Op(OPC_STORE8);
    loop.Op(OPC_FOR_NEXT_C).W(8).W(24).W(16).W(253).TargetW("body", 0);
    loop.Label("done").Statement(2);
    loop.Op(OPC_PUSH_LOC8_B).SB(32);
    PushCurrency(loop, 100000).Op(OPC_MUL_C).Op(OPC_CVT_C_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    uint16_t loopProc = pasm::AddProcedure(&m, "Loop", loop, {kLong});
    uint32_t module = Load("currency.zex", m);

    for (size_t i = 0; i < std::size(cases); ++i) {
        int32_t r = -1;
        uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
        int16_t status = ZelCallProc(thread_, module, uint16_t(i), args);
        if (cases[i].error) {
            EXPECT_EQ(status, -1003) << cases[i].what;
            EXPECT_EQ(ErrorInfo().code, cases[i].error) << cases[i].what;
            EXPECT_EQ(ZelThreadHalt(thread_), 0);
        } else {
            EXPECT_EQ(status, 0) << cases[i].what;
            EXPECT_EQ(r, cases[i].expected) << cases[i].what;
        }
    }
    int32_t r = -1;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&r)};
    EXPECT_EQ(ZelCallProc(thread_, module, loopProc, args), 0);
    EXPECT_EQ(r, 50) << "0.5 + 1 + 1.5 + 2, the limit itself included";
}

}  // namespace

namespace {

// A record type of the module's type table: {data type, offset, size} members, then the
// member names and the type's name.
std::vector<uint8_t> RecordType(uint16_t size, const std::vector<std::tuple<uint32_t, uint16_t, uint16_t>>& members) {
    std::vector<uint8_t> r(20, 0);
    r[12] = uint8_t(size); r[13] = uint8_t(size >> 8);
    r[14] = uint8_t(members.size());
    for (auto [type, offset, bytes] : members)
        for (uint8_t b : {uint8_t(type), uint8_t(type >> 8), uint8_t(type >> 16), uint8_t(type >> 24),
                          uint8_t(offset), uint8_t(offset >> 8), uint8_t(bytes), uint8_t(bytes >> 8)}) r.push_back(b);
    for (size_t i = 0; i <= members.size(); ++i) { r.push_back('M'); r.push_back(0); }
    r.push_back(0);
    while (r.size() % 4) r.push_back(0);
    r[2] = uint8_t(r.size()); r[3] = uint8_t(r.size() >> 8);
    return r;
}

TEST_F(InterpreterTest, RecordsWithStringsAreCopiedIntoOwnStringsAndFixedArraysComeFromTheirTemplates) {
    // Type R: s As String (0), n As Long (8), t As String (16); Dim r1 As R, r2 As R, a(1 To 3) As R.
    constexpr uint32_t kRecordR = 0x2000, kArrayOfR = 0x00016000;
    image::ModuleImage m;
    m.typeRecords = {RecordType(24, {{kString, 0, 8}, {kLong, 8, 4}, {kString, 16, 8}}),
                     ArrayTemplate(kRecordR, 24, {{1, 3}})};
    m.moduleStorageSize = 56;
    m.moduleVariables = {{kRecordR, 0, 0}, {kRecordR, 24, 0}, {kArrayOfR, 48, 0}};
    m.moduleVariableNames = {"r1", "r2", "a"};
    Code copy;   // Copy(s$, other$) As String: fill r1, r2 = r1, a(2) = r2, r2 = r2, r1.s = other;
                 // result a(2).s & r2.t & r1.s
    copy.Enter(2, 16, 8, 0).Statement(0);
    copy.Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_STORE_DESCR);
    copy.Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_PUSHA_MD_B).B(16).Op(OPC_STORE_DESCR);
    copy.Op(OPC_PUSHI_7).Op(OPC_CVT_I_L).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_STORE4);
    copy.Statement(1).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_PUSHA_MD_B).B(24).Op(OPC_COPY_RECSTR_W).W(0);
    copy.Op(OPC_PUSHA_MD_B).B(24).Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(48).Op(OPC_ARRAY_INDEX).Op(OPC_COPY_RECSTR_W).W(0);
    copy.Op(OPC_PUSHA_MD_B).B(24).Op(OPC_PUSHA_MD_B).B(24).Op(OPC_COPY_RECSTR_W).W(0);
    copy.Statement(2).Op(OPC_PUSH_LOC4_B).SB(-56).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_STORE_DESCR);
    copy.Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(48).Op(OPC_ARRAY_INDEX).Op(OPC_PUSHA_MD_B).B(40).Op(OPC_STRCAT_B).B(0);
    copy.Op(OPC_PUSHA_MD_B).B(0).Op(OPC_STRCAT_B).B(8).Op(OPC_PUSH_LOC4_B).SB(-60).Op(OPC_STORE_DESCR).Leave();
    pasm::AddProcedure(&m, "Copy", copy, {kString, kString, kString});
    Code count;   // a(2).n + a(1).n + r2.n
    count.Enter(0, 0, 0, 0).Statement(0);
    count.Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(48).Op(OPC_ARRAY_INDEX).Op(OPC_PUSHI_8).Op(OPC_CVT_I_L).Op(OPC_ADD_L).Op(OPC_DEREF4);
    count.Op(OPC_PUSHI_1).Op(OPC_PUSHA_MD_B).B(48).Op(OPC_ARRAY_INDEX).Op(OPC_PUSHI_8).Op(OPC_CVT_I_L).Op(OPC_ADD_L).Op(OPC_DEREF4);
    count.Op(OPC_ADD_L).Op(OPC_PUSHA_MD_B).B(32).Op(OPC_DEREF4).Op(OPC_ADD_L).Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "Count", count, {kLong});
    Code outside;   // a(4) lies outside the template's bounds
    outside.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI_4).Op(OPC_PUSHA_MD_B).B(48).Op(OPC_ARRAY_INDEX).Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "Outside", outside);
    Code unknown;   // a record type the module does not have
    unknown.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_PUSHA_MD_B).B(24).Op(OPC_COPY_RECSTR_W).W(5).Leave();
    pasm::AddProcedure(&m, "Unknown", unknown);
    uint32_t module = Load("records.zex", m);

    ZEL_STRING_DESCR s = ZelCreateStringDescr(thread_, "ab", 2), other = ZelCreateStringDescr(thread_, "Z", 1);
    ZEL_STRING_DESCR result{};
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&result), reinterpret_cast<uintptr_t>(&s), reinterpret_cast<uintptr_t>(&other)};
    ASSERT_EQ(ZelCallProc(thread_, module, 0, args), 0);
    ASSERT_EQ(result.length, 5);
    EXPECT_EQ(std::string(ZelDescrText(result), 5), "ababZ") << "the copies keep their texts when r1.s changes";
    int32_t total = 0;
    uintptr_t countArgs[] = {reinterpret_cast<uintptr_t>(&total)};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, countArgs), 0);
    EXPECT_EQ(total, 14) << "a(2).n = 7, a(1).n = 0, r2.n = 7";
    for (auto [proc, error] : {std::pair<uint16_t, int16_t>{2, 9}, {3, 51}}) {
        EXPECT_EQ(ZelCallProc(thread_, module, proc, nullptr), -1003) << proc;
        EXPECT_EQ(ErrorInfo().code, error) << proc;
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
    }
    EXPECT_EQ(ZelUnload(instance_, module), 0) << "the module data's records and array are freed";
    ZelFreeDescr(&s);
    ZelFreeDescr(&other);
    ZelFreeDescr(&result);
}

// Type R: x(0 To 299) As Long; Dim a(1 To 3) As R, other() As Long. Main sets a(1).x(1) = 5
// and passes a(1).x(1) by reference to Bump, which erases a (the records' arrays go with
// it) and ReDims other to the same size, then reads and writes its parameter: that is
// from then on an emptied element of a block kept for the call (reading 0), not freed
// memory (the 5 that was there, or whatever the heap put there since), and the write
// lands in no other array. Main returns what Bump read plus other(1).
TEST_F(InterpreterTest, AnArrayInsideARecordKeepsTheBlockOfAnElementACallHolds) {
    constexpr uint32_t kRecordR = 0x2000, kArrayOfR = 0x00026000, kLongsOfR = 0x00014000 | kLong;
    image::ModuleImage m;
    m.typeRecords = {RecordType(8, {{kLongsOfR, 0, 8}}), ArrayTemplate(kLong, 4, {{0, 299}}),
                     ArrayTemplate(kRecordR, 8, {{1, 3}})};
    m.moduleStorageSize = 16;
    m.moduleVariables = {{kArrayOfR, 0, 0}, {kLong | 0x400, 8, 0}};
    m.moduleVariableNames = {"a", "other"};
    auto elementOfA = [](Code& c) {   // the address of a(1).x(1)
        c.Op(OPC_PUSHI_1).Op(OPC_PUSHI_1).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_ARRAY_INDEX).Op(OPC_ARRAY_INDEX);
    };
    Code bump;
    bump.Enter(0, 0, 4, 0).Statement(0).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_ERASE);
    bump.Statement(1).Op(OPC_PUSHI_0).Op(OPC_PUSHI2).W(299).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_REDIM).W(1);
    bump.Statement(2).Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_DEREF4).Op(OPC_STORE_LOC4).SW(-56);
    bump.Statement(3).Op(OPC_PUSHI4).L(77).Op(OPC_PUSH_LOC4_B).SB(-52).Op(OPC_STORE4).Leave();
    pasm::AddProcedure(&m, "Bump", bump, {kLong, kLong});
    Code main;
    main.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI4).L(5);
    elementOfA(main);
    main.Op(OPC_STORE4).Statement(1).Op(OPC_PUSHZ4);
    elementOfA(main);
    main.Op(OPC_CALL_B).B(0);
    main.Op(OPC_PUSHI_1).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_ARRAY_INDEX).Op(OPC_DEREF4).Op(OPC_ADD_L);
    main.Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "Main", main, {kLong});
    uint32_t module = Load("lentinrecord.zex", m);
    int32_t result = 12345;
    uintptr_t args[] = {reinterpret_cast<uintptr_t>(&result)};
    ASSERT_EQ(ZelCallProc(thread_, module, 1, args), 0) << ErrorInfo().code;
    EXPECT_EQ(result, 0) << "Bump read freed memory, or its store landed in other(1)";
    EXPECT_EQ(ZelUnload(instance_, module), 0);
}

// Type R: x(0 To 3) As Long (0), y() As Long (8); Type N: n As Long (0), r As R (4).
// Dim a(1 To 2) As R, b(1 To 2) As N, d() As R. Each place below gets a Set (stores
// 7 + its number) and a Get (returns it). An Erase of a fixed-size array of records, and
// a ReDim of a dynamic one, leave each record as a fresh one starts: its fixed-size
// arrays built from their templates (bounds kept, elements empty), its dynamic arrays
// without elements (error 9) until a ReDim gives them some.
TEST_F(InterpreterTest, ErasedAndRedimmedRecordsStartAgainWithTheirArrays) {
    constexpr uint32_t kRecordR = 0x2000, kRecordN = 0x00032000, kFixedLongs = 0x00014000 | kLong;
    constexpr uint32_t kDynamicLongs = kLong | 0x400, kArrayOfR = 0x00026000, kArrayOfN = 0x00046000;
    image::ModuleImage m;
    m.typeRecords = {RecordType(16, {{kFixedLongs, 0, 8}, {kDynamicLongs, 8, 8}}), ArrayTemplate(kLong, 4, {{0, 3}}),
                     ArrayTemplate(kRecordR, 16, {{1, 2}}), RecordType(20, {{kLong, 0, 4}, {kRecordR, 4, 16}}),
                     ArrayTemplate(kRecordN, 20, {{1, 2}})};
    m.moduleStorageSize = 24;
    m.moduleVariables = {{kArrayOfR, 0, 0}, {kArrayOfN, 8, 0}, {kRecordR | 0x400, 16, 0}};
    m.moduleVariableNames = {"a", "b", "d"};
    // The address of array(i) plus `member` bytes: a record's array descriptor.
    auto member = [](Code& c, uint8_t array, int16_t i, int16_t offset) {
        c.Op(OPC_PUSHI2).W(uint16_t(i)).Op(OPC_PUSHA_MD_B).B(array).Op(OPC_ARRAY_INDEX);
        if (offset) c.Op(OPC_PUSHI2).W(uint16_t(offset)).Op(OPC_CVT_I_L).Op(OPC_ADD_L);
    };
    struct Place { const char* what; uint8_t array; int16_t i, offset, j; };
    const Place places[] = {{"a(1).x(2)", 0, 1, 0, 2}, {"a(1).y(2)", 0, 1, 8, 2}, {"b(2).r.x(3)", 8, 2, 4, 3},
                            {"d(1).x(2)", 16, 1, 0, 2}, {"d(3).x(1)", 16, 3, 0, 1}};
    for (size_t k = 0; k < std::size(places); ++k) {
        const Place& p = places[k];
        Code set, get;
        set.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI4).L(int32_t(7 + k)).Op(OPC_PUSHI2).W(uint16_t(p.j));
        member(set, p.array, p.i, p.offset);
        set.Op(OPC_ARRAY_INDEX).Op(OPC_STORE4).Leave();
        get.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI2).W(uint16_t(p.j));
        member(get, p.array, p.i, p.offset);
        get.Op(OPC_ARRAY_INDEX).Op(OPC_DEREF4).Op(OPC_STORE_LOC4).SW(-52).Leave();
        pasm::AddProcedure(&m, std::string("Set") + char('0' + k), set, {kLong});
        pasm::AddProcedure(&m, std::string("Get") + char('0' + k), get, {kLong});
    }
    auto set = [](uint16_t place) { return uint16_t(2 * place); };
    auto get = [](uint16_t place) { return uint16_t(2 * place + 1); };
    Code prepare;   // ReDim d(1 To 2): ReDim a(1).y(0 To 3)
    prepare.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI_1).Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(16).Op(OPC_REDIM).W(1);
    prepare.Statement(1).Op(OPC_PUSHI_0).Op(OPC_PUSHI_3);
    member(prepare, 0, 1, 8);
    prepare.Op(OPC_REDIM).W(1).Leave();
    const uint16_t kPrepare = pasm::AddProcedure(&m, "Prepare", prepare, {kLong});
    Code erase;   // Erase a, b
    erase.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_ERASE);
    erase.Statement(1).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_ERASE).Leave();
    const uint16_t kErase = pasm::AddProcedure(&m, "EraseAB", erase, {kLong});
    Code grow;   // ReDim Preserve d(1 To 3)
    grow.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHI_1).Op(OPC_PUSHI_3).Op(OPC_PUSHA_MD_B).B(16);
    grow.Op(OPC_REDIM_PRESERVE).W(1).Leave();
    const uint16_t kGrow = pasm::AddProcedure(&m, "GrowD", grow, {kLong});
    uint32_t module = Load("recordarrays.zex", m);

    // A step: the procedure, the error it stops on (0: none) and, for a Get, what it returns.
    struct Step { const char* what; uint16_t proc; int16_t error; int32_t value; };
    constexpr int32_t kAny = -1;
    const Step steps[] = {
        {"a fresh record's dynamic array has no elements", get(1), 9, kAny},
        {"ReDim gives a record's dynamic array and d its records", kPrepare, 0, kAny},
        {"set a(1).x(2)", set(0), 0, kAny}, {"set a(1).y(2)", set(1), 0, kAny},
        {"set b(2).r.x(3)", set(2), 0, kAny}, {"set d(1).x(2)", set(3), 0, kAny},
        {"read a(1).x(2)", get(0), 0, 7}, {"read a(1).y(2)", get(1), 0, 8},
        {"read b(2).r.x(3)", get(2), 0, 9}, {"read d(1).x(2)", get(3), 0, 10},
        {"Erase a, b", kErase, 0, kAny},
        {"an erased record's fixed array keeps its bounds, emptied", get(0), 0, 0},
        {"an erased record's dynamic array has no elements", get(1), 9, kAny},
        {"so has a nested record's fixed array", get(2), 0, 0},
        {"the erased fixed arrays take stores again", set(0), 0, kAny}, {"set b(2).r.x(3) again", set(2), 0, kAny},
        {"read a(1).x(2) again", get(0), 0, 7}, {"read b(2).r.x(3) again", get(2), 0, 9},
        {"ReDim d and a(1).y again", kPrepare, 0, kAny},
        {"a ReDim's records start with their fixed arrays, emptied", get(3), 0, 0},
        {"the erased dynamic array took the ReDim", get(1), 0, 0},
        {"set d(1).x(2) again", set(3), 0, kAny},
        {"ReDim Preserve d(1 To 3)", kGrow, 0, kAny},
        {"a kept record keeps its array", get(3), 0, 10},
        {"an added record has its fixed array", get(4), 0, 0},
        {"set d(3).x(1)", set(4), 0, kAny}, {"read d(3).x(1)", get(4), 0, 11},
    };
    for (const Step& s : steps) {
        int32_t result = kAny;
        uintptr_t args[] = {reinterpret_cast<uintptr_t>(&result)};
        if (s.error) {
            EXPECT_EQ(CallStoppedOnError(module, s.proc, args).code, s.error) << s.what;
            continue;
        }
        ASSERT_EQ(ZelCallProc(thread_, module, s.proc, args), 0) << s.what << ": error " << ErrorInfo().code;
        if (s.value != kAny) EXPECT_EQ(result, s.value) << s.what;
    }
    EXPECT_EQ(ZelUnload(instance_, module), 0) << "the records' arrays are freed with the module";
}

}  // namespace

namespace {

// Module data: vals() As Variant at 0 and longs() As Long at 8, both dynamic. Each
// write-back saves the element number of vals(2) or longs(2) with an &SAVE index (frame
// offset 0) and then stores its argument back through OP_COPYBK, as after a call that
// took the element by reference.
image::ModuleImage WriteBackModule() {
    image::ModuleImage m;
    m.moduleStorageSize = 16;
    m.moduleVariables = {{0x7 | 0x400, 0, 0}, {kLong | 0x400, 8, 0}};
    m.moduleVariableNames = {"vals", "longs"};
    auto saveElement = [](Code& c, uint8_t array) {
        c.Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(array).Op(OPC_DYNARRAY_INDEX_SAVE_B).B(1).B(0).Op(OPC_POP);
    };
    auto levelAndTarget = [](Code& c, uint8_t array) {
        c.Op(OPC_PUSHZ4).Op(OPC_PUSH_LOC2_B).SB(0).Op(OPC_PUSHA_MD_B).B(array);
    };
    Code prepare;   // ReDim vals(0 To 3): ReDim longs(1 To 2)
    prepare.Enter(0, 0, 0, 0).Statement(0);
    prepare.Op(OPC_PUSHI_0).Op(OPC_PUSHI_3).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_REDIM).W(1);
    prepare.Op(OPC_PUSHI_1).Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_REDIM).W(1).Leave();
    pasm::AddProcedure(&m, "Prepare", prepare, {kVoid});

    Code backVariant;   // an Integer argument written back into a Variant element (kind 0)
    backVariant.Enter(0, 4, 4, 0).Statement(0);
    saveElement(backVariant, 0);
    backVariant.Op(OPC_PUSH_LOC2_B).SB(-52).Op(OPC_CVT_I_V);
    levelAndTarget(backVariant, 0);
    backVariant.Op(OPC_OP_COPYBK_W).B(1).B(0).W(0).W(0).Leave();
    pasm::AddProcedure(&m, "BackVariant", backVariant, {kVoid, kInt | kByVal});

    Code readVariant;   // vals(2) as an Integer
    readVariant.Enter(0, 0, 0, 0).Statement(0);
    readVariant.Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(0).Op(OPC_DYNARRAY_INDEX).W(1).Op(OPC_DEREF_V).Op(OPC_CVT_V_I);
    readVariant.Op(OPC_STORE_LOC2).SW(-52).Leave();
    pasm::AddProcedure(&m, "ReadVariant", readVariant, {kInt});

    Code backLong;   // a Long written back through the byte form (kind 4)
    backLong.Enter(0, 4, 4, 0).Statement(0);
    saveElement(backLong, 8);
    backLong.Op(OPC_PUSH_LOC4_B).SB(-52);
    levelAndTarget(backLong, 8);
    backLong.Op(OPC_OP_COPYBK_B).B(1).B(4).B(0).B(0).Leave();
    pasm::AddProcedure(&m, "BackLong", backLong, {kVoid, kLong | kByVal});

    Code readLong;   // longs(2)
    readLong.Enter(0, 0, 0, 0).Statement(0);
    readLong.Op(OPC_PUSHI_2).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_DYNARRAY_INDEX).W(1).Op(OPC_DEREF4);
    readLong.Op(OPC_STORE_LOC4).SW(-52).Leave();
    pasm::AddProcedure(&m, "ReadLong", readLong, {kLong});

    Code erased;   // the "called procedure" erases longs before the write-back
    erased.Enter(0, 4, 4, 0).Statement(0);
    saveElement(erased, 8);
    erased.Op(OPC_PUSHA_MD_B).B(8).Op(OPC_ERASE);
    erased.Op(OPC_PUSH_LOC4_B).SB(-52);
    levelAndTarget(erased, 8);
    erased.Op(OPC_OP_COPYBK_W).B(1).B(4).W(0).W(0);
    erased.Statement(1).Op(OPC_PUSHA_MD_B).B(8).Op(OPC_ADDL_CONST_B).SB(2).Op(OPC_DEREF2).Op(OPC_STORE_LOC2).SW(-56);
    erased.Leave();
    pasm::AddProcedure(&m, "EraseThenBack", erased, {kInt, kLong | kByVal});

    Code badKind;   // a value kind the machine does not know
    badKind.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_PUSHZ4).Op(OPC_PUSHZ4).Op(OPC_PUSHA_MD_B).B(8);
    badKind.Op(OPC_OP_COPYBK_W).B(1).B(9).W(0).W(0).Leave();
    pasm::AddProcedure(&m, "BadKind", badKind, {kVoid});

    Code trash;   // a record release of a type the module does not have as an abstract data type
    trash.Enter(0, 0, 0, 0).Statement(0).Op(OPC_PUSHZ4).Op(OPC_OP_TRASH_ADT_B).B(0).Op(OPC_POP).Leave();
    pasm::AddProcedure(&m, "Trash", trash, {kVoid});
    return m;
}

TEST_F(InterpreterTest, WriteBacksReachTheirElementUnlessTheArrayLostIt) {
    uint32_t module = Load("writeback.zex", WriteBackModule());
    ASSERT_EQ(ZelCallProc(thread_, module, 0, nullptr), 0);

    uintptr_t backArgs[] = {0, 1234};
    EXPECT_EQ(ZelCallProc(thread_, module, 1, backArgs), 0);
    int16_t variantValue = 0;
    uintptr_t readArgs[] = {reinterpret_cast<uintptr_t>(&variantValue)};
    EXPECT_EQ(ZelCallProc(thread_, module, 2, readArgs), 0);
    EXPECT_EQ(variantValue, 1234);

    uintptr_t longArgs[] = {0, uintptr_t(uint32_t(-70000))};
    EXPECT_EQ(ZelCallProc(thread_, module, 3, longArgs), 0);
    int32_t longValue = 0;
    uintptr_t readLongArgs[] = {reinterpret_cast<uintptr_t>(&longValue)};
    EXPECT_EQ(ZelCallProc(thread_, module, 4, readLongArgs), 0);
    EXPECT_EQ(longValue, -70000);

    int16_t countAfter = -1;
    uintptr_t erasedArgs[] = {reinterpret_cast<uintptr_t>(&countAfter), 5};
    EXPECT_EQ(ZelCallProc(thread_, module, 5, erasedArgs), 0) << "the write-back is skipped, no error";
    EXPECT_EQ(countAfter, 0) << "nothing was written into the erased array";
    EXPECT_EQ(ThreadInfo().runState, 0);

    ASSERT_EQ(ZelCallProc(thread_, module, 0, nullptr), 0);   // longs has elements again
    for (uint16_t proc : {uint16_t(6), uint16_t(7)}) {
        EXPECT_EQ(ZelCallProc(thread_, module, proc, nullptr), -1003) << proc;
        EXPECT_EQ(ErrorInfo().code, 51) << proc;
        EXPECT_EQ(ZelThreadHalt(thread_), 0);
    }
}

}  // namespace
