// A debugging host drives compiled Basic through breakpoints and the statement callback:
// it stops, walks the call frames and the variables of each, changes a value, steps
// into, over and out of procedures, and continues.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "ProgramRunFixture.h"

namespace {

// The program under the debugger; lines are looked up by their text.
const std::vector<std::string> kProgram = {
    "Type Point",
    "  X As Integer",
    "  Y As Long",
    "End Type",
    "Dim counter As Long",
    "Dim title As String",
    "Function Twice(n As Integer) As Integer",
    "  Dim doubled As Integer",
    "  doubled = n * 2",
    "  Twice = doubled",
    "End Function",
    "Sub Show(p As Point)",
    "  counter = counter + p.X",
    "  counter = counter + Twice(p.X)",
    "End Sub",
    "Sub Main",
    "  Dim i As Integer",
    "  Dim s As String",
    "  Dim a(3) As Long",
    "  Dim pt As Point",
    "  Dim o As Object",
    "  s = \"hello\"",
    "  a(2) = 42",
    "",
    "  pt.X = 5",
    "  title = \"T\"",
    "  i = Twice(3)",
    "  Show pt",
    "  Print i; counter; s",
    "End Sub",
};

// Lines count from 1 and are matched by their whole text, leading spaces included. The first match
// wins, so a repeated text such as "End Sub" gives the line of its first occurrence. In kProgram,
// "  doubled = n * 2" stands at index 8 and gives 9. A text that is not there fails the test and
// returns one past the last line.
uint16_t LineIn(const std::vector<std::string>& program, const std::string& text) {
    auto at = std::find(program.begin(), program.end(), text);
    EXPECT_NE(at, program.end()) << text;
    return static_cast<uint16_t>(at - program.begin() + 1);
}

uint16_t LineOf(const std::string& text) { return LineIn(kProgram, text); }

// Each entry becomes exactly one source line, which keeps the positions LineIn computes equal to
// the line numbers the engine reports.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    return text;
}

// How the host's statement callback decides to stop: at its breakpoints only, or when
// stepping at the next statement (into), the next one no deeper (over), or the next one
// in a caller (out).
enum class Step { None, Into, Over, Out };

// What the test and the statement callback share: the test sets the wishes before it resumes the
// thread, and the callback reads them and records its stops.
struct DebugHost {
    ZEL_INSTANCE instance = nullptr;
    Step step = Step::None;
    // The call depth where the last step began; Over and Out are judged against it.
    uint16_t fromDepth = 0;
    // The callback's own copy of the places set in the engine. The engine's table decides when the
    // callback is called, this set whether it stops, so the two have to change together.
    std::set<std::pair<uint32_t, uint16_t>> breakpoints;   // module, line
    std::vector<uint16_t> stops;                           // lines where the thread stopped
};
// The callback receives no host data and finds the host through this pointer. It is set only while
// a fixture is up; when it is null the callback lets the program run on.
DebugHost* g_host = nullptr;

ZEL_THREAD_INFO InfoOf(void* thread) {
    ZEL_THREAD_INFO info{};
    EXPECT_EQ(ZelGetThreadInfo(thread, &info, sizeof info), 0);
    return info;
}

// Returning 0 lets the program go on, -1083 suspends it before the reported statement runs, and
// any other incoming code is handed back as it came. Stepping only adds stops: a breakpoint deeper
// in the call chain still stops a step over or out. Stepping over a call from depth 1, for
// example, passes the callee's statements at depth 2 and stops at the next one at depth 1.
int16_t StatementCallback(int16_t code, ZEL_CONTEXT) {
    if (code != 0 && code != -1100 && code != -1083) return code;   // errors stop the run
    void* thread = nullptr;
    if (!g_host || ZelGetCurrentThread(&thread) != 0) return 0;
    ZEL_THREAD_INFO info = InfoOf(thread);
    bool stop = g_host->breakpoints.count({info.module, info.line}) != 0;
    switch (g_host->step) {
    case Step::Into: stop = true; break;
    // "No deeper" also covers the caller, so a step over the last statement of a procedure stops
    // in the procedure that called it.
    case Step::Over: stop = stop || info.depth <= g_host->fromDepth; break;
    case Step::Out: stop = stop || info.depth < g_host->fromDepth; break;
    case Step::None: break;
    }
    if (!stop) return 0;
    g_host->stops.push_back(info.line);
    return -1083;   // suspend: the host inspects and resumes the thread
}

// Compiles and loads one program per test and drives it as a debugging host would. A test sets
// breakpoints, starts Main with ZelCallProc, which returns -1083 when the thread is suspended,
// inspects the stopped thread and calls Continue until it gets 0. Derived fixtures exchange only
// the program by overriding Program.
struct DebuggerTest : ProgramRunFixture {
    DebugHost host;
    uint32_t module = 0;
    uint16_t main = 0;

    virtual const std::vector<std::string>& Program() const { return kProgram; }
    void SetUp() override {
        ProgramRunFixture::SetUp();
        host.instance = instance;
        // The callback needs the host from its first call, so the pointer is set before the
        // callback is installed.
        g_host = &host;
        ASSERT_EQ(ZelSetCallBackEx(instance, StatementCallback, 0, 0), 0);
        // Program is virtual and is called here instead of in a constructor, so the derived
        // fixture's program is the one compiled.
        ASSERT_EQ(Compile(Joined(Program())), 0) << MessagesText();
        ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
        ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    }
    void TearDown() override {
        // The host is a member of the fixture and dies with it, so the callback must lose its
        // pointer to it.
        g_host = nullptr;
        ZelSetCallBackEx(instance, nullptr, 0, 0);
        ProgramRunFixture::TearDown();
    }
    // Enters the place in both the engine's table and the host's set. With only the engine's entry
    // the callback would be called, find nothing to stop for, and let the program run on.
    void SetBreak(int16_t slot, uint16_t line) {
        ZEL_BP_LOCATION where{module, line};
        ASSERT_EQ(ZelSetBreakPoint(instance, slot, &where, 0, 0), 0);
        host.breakpoints.insert({module, line});
    }
    // The slot's place is read before it is cleared, because the host's set is keyed by place and
    // an empty slot no longer tells it. The set holds a place once, even if several slots name it.
    void ClearBreak(int16_t slot) {
        ZEL_BP_LOCATION where{};
        ASSERT_EQ(ZelGetBreakPoint(instance, slot, &where), 0);
        ASSERT_EQ(ZelSetBreakPoint(instance, slot, nullptr, 0, 1), 0);
        host.breakpoints.erase({where.module, where.line});
    }
    // Resumes at the statement where the thread stopped; stepping asks the callback at
    // every statement, running on asks it at breakpoints only.
    int16_t Continue(Step step = Step::None) {
        host.step = step;
        // The depth has to be read while the thread is still suspended; once resumed, it would be
        // that of wherever the thread got to.
        host.fromDepth = InfoOf(thread).depth;
        EXPECT_EQ(ZelSetCallBackEx(instance, StatementCallback, step == Step::None ? 0 : 1, 0), 0);
        return ZelResumeThread(thread, 1);
    }
    // Gives the frames innermost first. The loop ends on any nonzero status, so the check for
    // -1072 tells the normal end of the list from an error.
    std::vector<ZEL_CALLFRAME_INFO> Frames() {
        std::vector<ZEL_CALLFRAME_INFO> frames;
        void* e = nullptr;
        EXPECT_EQ(ZelBeginEnumCallFrame(thread, &e), 0);
        ZEL_CALLFRAME_INFO f{};
        int16_t status;
        while ((status = ZelGetNextCallFrame(e, &f, sizeof f)) == 0) frames.push_back(f);
        EXPECT_EQ(status, -1072);
        EXPECT_EQ(ZelEndEnumCallFrame(e), 0);
        return frames;
    }
    // The scope bits used in these tests are 1 for locals, 16 for parameters, 2 and 32 for those
    // of the callers, 4 for module-level variables and 0x100 for static locals. Level 0 means the
    // innermost frame; other levels count from 1 at the outermost.
    std::vector<ZEL_VAR_INFO> Variables(uint32_t scopes, int16_t level) {
        std::vector<ZEL_VAR_INFO> vars;
        void* e = nullptr;
        EXPECT_EQ(ZelBeginEnumVar(thread, module, scopes, level, &e), 0);
        // When the start failed there is no enumeration to walk or to end.
        if (!e) return vars;
        ZEL_VAR_INFO v{};
        int16_t status;
        while ((status = ZelGetNextVar(e, &v, sizeof v)) == 0) vars.push_back(v);
        EXPECT_EQ(status, -1072);
        EXPECT_EQ(ZelEndEnumVar(e), 0);
        return vars;
    }
    // Looks up one variable by name, without regard to case. The defaults search the innermost
    // frame with all five low scope bits set. A failed lookup fails the test but still returns a
    // zeroed record.
    ZEL_VAR_INFO Variable(const char* name, uint32_t scopes = 0x1F, int16_t level = 0) {
        ZEL_VAR_INFO v{};
        EXPECT_EQ(ZelGetVarInfo(thread, module, name, scopes, level, &v, sizeof v), 0) << name;
        return v;
    }
    // The address is in the engine's own form and has to be converted before use. The pointer
    // leads to the live variable, so writing through it changes what the program goes on with. T
    // must suit the variable's dataType, since nothing here checks it.
    template <typename T> static T* At(const ZEL_VAR_INFO& v) { return static_cast<T*>(ZelEngineAddressToPointer(v.address)); }
    // The text is taken by its length, not up to a terminator, and an empty string's text address
    // is not followed.
    static std::string Text(const ZEL_VAR_INFO& v) {
        auto* d = At<ZEL_STRING_DESCR>(v);
        return d->length ? std::string(static_cast<const char*>(ZelEngineAddressToPointer(d->text)), d->length) : "";
    }
};

// Keeps the order of the enumeration, so comparing the result checks order as well as names.
std::string Names(const std::vector<ZEL_VAR_INFO>& vars) {
    std::string out;
    for (const auto& v : vars) out += std::string(out.empty() ? "" : " ") + v.variableName;
    return out;
}

TEST_F(DebuggerTest, StopsAtABreakpointAndShowsFramesAndVariables) {
    // This line is reached after the first addition in Show has run and before the call of Twice,
    // which fixes the values expected below.
    SetBreak(0, LineOf("  counter = counter + Twice(p.X)"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    EXPECT_EQ(host.stops, std::vector<uint16_t>{LineOf("  counter = counter + Twice(p.X)")});

    std::vector<ZEL_CALLFRAME_INFO> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_STREQ(frames[0].procedureName, "Show");
    // Levels count from the outside in, while the list runs from the inside out: Show is first
    // with level 2, Main second with level 1.
    EXPECT_EQ(frames[0].frameLevel, 2);
    EXPECT_EQ(frames[0].line, LineOf("  counter = counter + Twice(p.X)"));
    EXPECT_STREQ(frames[1].procedureName, "Main");
    EXPECT_EQ(frames[1].frameLevel, 1);
    // A calling frame reports the statement whose call is still under way.
    EXPECT_EQ(frames[1].line, LineOf("  Show pt"));
    EXPECT_STREQ(frames[1].moduleName, "m");
    EXPECT_EQ(frames[1].module, module);

    // The innermost frame: Show's parameter refers to Main's record.
    std::vector<ZEL_VAR_INFO> inner = Variables(16 | 1, 0);
    ASSERT_EQ(Names(inner), "p");
    // The low half of dataType marks a record; the high half holds the index of its type, so it is
    // masked off here.
    EXPECT_EQ(inner[0].dataType & 0xFFFF, 0x2000u);
    EXPECT_EQ(inner[0].scope, 16);
    // X is the first member, so the record's first Integer is p.X.
    EXPECT_EQ(At<int16_t>(inner[0])[0], 5) << "p.X";

    // Main's frame: names, types and values.
    std::vector<ZEL_VAR_INFO> outer = Variables(16 | 1, 1);
    EXPECT_EQ(Names(outer), "i s a pt o");
    EXPECT_STREQ(outer[0].procedureName, "Main");
    EXPECT_EQ(outer[0].frameLevel, 1);
    EXPECT_EQ(outer[0].dataType, 0x80u);
    EXPECT_EQ(*At<int16_t>(outer[0]), 6);
    EXPECT_EQ(outer[1].dataType, 4u);
    EXPECT_EQ(Text(outer[1]), "hello");
    EXPECT_NE(outer[2].dataType & 0x4000, 0u) << "an array";
    auto* array = At<ZEL_ARRAY_DESCR>(outer[2]);
    int16_t bounds[2] = {};
    ZEL_ARRAY_INFO shape{};
    ASSERT_EQ(ZelGetArrayInfo(array, &shape, sizeof shape), 0);
    EXPECT_EQ(shape.dimensions, 1);
    // Dim a(3) runs from 0 to 3, which makes four elements.
    EXPECT_EQ(shape.count, 4);
    ASSERT_EQ(ZelGetArrayBounds(array, bounds, 1), 0);
    EXPECT_EQ(bounds[0], 0);
    EXPECT_EQ(bounds[1], 3);
    int16_t index = 2;
    void* element = nullptr;
    ASSERT_EQ(ZelGetArrayElement(array, &index, 1, &element), 0);
    EXPECT_EQ(*static_cast<int32_t*>(element), 42);
    EXPECT_EQ(outer[3].dataType & 0xFFFF, 0x2000u);
    EXPECT_EQ(outer[3].address, inner[0].address) << "the parameter refers to the argument";
    EXPECT_EQ(outer[4].dataType, 7u) << "As Object is held in a Variant";

    // Going outward from the innermost frame lists each caller's variables too.
    EXPECT_EQ(Names(Variables(16 | 1 | 32 | 2, 0)), "p i s a pt o");
    // Module-level variables of the given module.
    std::vector<ZEL_VAR_INFO> moduleVars = Variables(4, 0);
    EXPECT_EQ(Names(moduleVars), "counter title");
    EXPECT_EQ(moduleVars[0].scope, 4);
    EXPECT_STREQ(moduleVars[0].procedureName, "");
    // Only the first addition has run: 0 + 5.
    EXPECT_EQ(*At<int32_t>(moduleVars[0]), 5);
    EXPECT_EQ(Text(moduleVars[1]), "T");

    // A changed value is what the program goes on with.
    *At<int16_t>(Variable("i", 1, 1)) = 40;
    EXPECT_EQ(Continue(), 0);
    ASSERT_EQ(printed.size(), 1u);
    // Main prints the changed i. Show finishes with 5 + Twice(5) = 15 for counter.
    EXPECT_EQ(printed[0], " 40  15 hello");
    EXPECT_EQ(InfoOf(thread).runState, 0);
}

TEST_F(DebuggerTest, FunctionResultAndParametersOfTheInnermostFrame) {
    SetBreak(3, LineOf("  Twice = doubled"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    std::vector<ZEL_VAR_INFO> vars = Variables(16 | 1, 0);
    // A function's result is listed first, under the function's name, then the parameters and then
    // the locals.
    ASSERT_EQ(Names(vars), "Twice n doubled");
    EXPECT_EQ(vars[0].dataType, 0x80u);
    EXPECT_STREQ(vars[0].procedureName, "Twice");
    EXPECT_EQ(vars[1].scope, 16);
    EXPECT_EQ(*At<int16_t>(vars[1]), 3);
    EXPECT_EQ(vars[2].scope, 1);
    EXPECT_EQ(*At<int16_t>(vars[2]), 6);
    *At<int16_t>(Variable("DOUBLED")) = 7;
    // Show calls Twice a second time, and that call would stop here too if the breakpoint stayed.
    ClearBreak(3);
    EXPECT_EQ(Continue(), 0);
    ASSERT_EQ(printed.size(), 1u);
    // The 7 written into doubled becomes the result of the first call only, and so the value of i.
    EXPECT_EQ(printed[0], " 7  15 hello") << "Twice(5) ran unchanged: 5 + 10";
}

TEST_F(DebuggerTest, RecordTypesOfAVariableAndOfTheModule) {
    SetBreak(0, LineOf("  Show pt"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    ZEL_VAR_INFO pt = Variable("pt");
    // The high half of a record variable's dataType is the index of its type in the module, the
    // same number ZelFindType gives for the name.
    uint16_t index = static_cast<uint16_t>(pt.dataType >> 16);
    uint16_t found = 0xFFFF;
    ASSERT_EQ(ZelFindType(instance, module, 4, "point", &found), 0);
    EXPECT_EQ(found, index) << "the variable's type is the module's Point";
    ZEL_TYPE_INFO type{};
    ASSERT_EQ(ZelGetTypeInfo(instance, module, 4, static_cast<int16_t>(index), &type, sizeof type), 0);
    EXPECT_STREQ(type.typeName, "Point");
    EXPECT_EQ(type.memberCount, 2);
    EXPECT_EQ(type.source, 4);
    EXPECT_EQ(type.module, module);

    ZEL_MEMBER_INFO members[2] = {};
    // The size is checked against the type's two members: 93 bytes are refused, and the 94 on the
    // next line are accepted.
    EXPECT_EQ(ZelGetTypeMembers(instance, module, 4, static_cast<int16_t>(index), members, 93), -1073);
    ASSERT_EQ(ZelGetTypeMembers(instance, module, 4, static_cast<int16_t>(index), members, 94), 0);
    EXPECT_STREQ(members[0].memberName, "X");
    EXPECT_EQ(members[0].dataType, 0x80u);
    EXPECT_EQ(members[0].offset, 0);
    EXPECT_STREQ(members[1].memberName, "Y");
    EXPECT_EQ(members[1].dataType, 0x81u);
    // Members are packed: the Long follows the two-byte Integer directly, without padding.
    EXPECT_EQ(members[1].offset, 2);
    auto* value = At<uint8_t>(pt);
    EXPECT_EQ(*reinterpret_cast<int16_t*>(value + members[0].offset), 5) << "pt.X through its member offset";

    // Only record types are enumerated (the array's template is not one).
    void* e = nullptr;
    ASSERT_EQ(ZelBeginEnumType(instance, module, 4 | 8, &e), 0);
    ZEL_TYPE_INFO next{};
    // A refused size does not use up the entry; the next call still gets Point.
    EXPECT_EQ(ZelGetNextType(e, &next, 52), -1074);
    ASSERT_EQ(ZelGetNextType(e, &next, sizeof next), 0);
    EXPECT_STREQ(next.typeName, "Point");
    EXPECT_EQ(ZelGetNextType(e, &next, sizeof next), -1072);
    EXPECT_EQ(ZelEndEnumType(e), 0);

    // Each kind of wrong argument has its own code: the source, the type's name and the module. An
    // index outside the module's types, below, gives the same code as an unknown name.
    EXPECT_EQ(ZelFindType(instance, module, 2, "Point", &found), -1055);
    EXPECT_EQ(ZelFindType(instance, module, 4, "Nothing", &found), -1075);
    EXPECT_EQ(ZelFindType(instance, 0xDEAD0000, 4, "Point", &found), -1053);
    EXPECT_EQ(ZelGetTypeInfo(instance, module, 4, 200, &type, sizeof type), -1075);
    EXPECT_EQ(ZelGetTypeInfo(instance, module, 4, -1, &type, sizeof type), -1075);
    ClearBreak(0);
    EXPECT_EQ(Continue(), 0);
}

TEST_F(DebuggerTest, StepsIntoOverAndOutWithTheExpectedLines) {
    SetBreak(0, LineOf("  i = Twice(3)"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    // With the breakpoint gone, every further stop comes from stepping alone.
    ClearBreak(0);
    // With the depths of these calls: Out leaves Twice at depth 2 for Main at depth 1. The last
    // Over starts in Show at depth 2, passes Twice at depth 3 and Show's end, and stops at the
    // Print in Main.
    for (Step step : {Step::Into, Step::Over, Step::Out, Step::Into, Step::Over, Step::Over})
        ASSERT_EQ(Continue(step), -1083);
    EXPECT_EQ(Continue(Step::Over), 0) << "over the last statement ends the run";
    // Only executable statements stop: declarations and End lines have none.
    std::vector<uint16_t> expected = {
        LineOf("  i = Twice(3)"),
        LineOf("  doubled = n * 2"),                  // into: the function's first statement
        LineOf("  Twice = doubled"),                  // over
        LineOf("  Show pt"),                          // out: the caller's next statement
        LineOf("  counter = counter + p.X"),          // into
        LineOf("  counter = counter + Twice(p.X)"),   // over
        LineOf("  Print i; counter; s"),              // over does not stop inside Twice
    };
    EXPECT_EQ(host.stops, expected);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0], " 6  15 hello");
}

TEST_F(DebuggerTest, BreakpointTableSlotsAndPlaces) {
    ZEL_BP_LOCATION where{module, LineOf("  pt.X = 5")};
    // Slot 100 is already too high and -1 too low; a valid place does not help.
    EXPECT_EQ(ZelSetBreakPoint(instance, 100, &where, 0, 0), -1101);
    EXPECT_EQ(ZelSetBreakPoint(instance, -1, &where, 0, 0), -1101);
    EXPECT_EQ(ZelSetBreakPoint(instance, 0, nullptr, 0, 1), -1101) << "clearing a slot of no table";
    // An unknown module and a line that can hold no breakpoint are told apart: -1053 against
    // -1102.
    ZEL_BP_LOCATION unknown{module + 1, where.line};
    EXPECT_EQ(ZelSetBreakPoint(instance, 0, &unknown, 0, 0), -1053);
    ZEL_BP_LOCATION outside{module, LineOf("Dim counter As Long")};
    EXPECT_EQ(ZelSetBreakPoint(instance, 0, &outside, 0, 0), -1102) << "no procedure holds the line";

    // A line without a statement: refused, or with flag 2 the next statement's line.
    ZEL_BP_LOCATION blank{module, static_cast<uint16_t>(LineOf("  pt.X = 5") - 1)};
    EXPECT_EQ(ZelSetBreakPoint(instance, 5, &blank, 0, 0), -1102);
    EXPECT_EQ(ZelGetBreakPoint(instance, 5, &where), -1101) << "a refused place touches no table";
    // With flag 2 the place is moved forward, and the slot then reports the line it was moved to,
    // not the one asked for.
    ASSERT_EQ(ZelSetBreakPoint(instance, 5, &blank, 0, 2), 0);
    ZEL_BP_LOCATION got{};
    ASSERT_EQ(ZelGetBreakPoint(instance, 5, &got), 0);
    EXPECT_EQ(got.module, module);
    EXPECT_EQ(got.line, LineOf("  pt.X = 5"));
    // Setting slot 5 alone gives a table of slots 0 to 5: slot 2 exists but is free (-1103), while
    // slot 6 lies beyond the table (-1101).
    EXPECT_EQ(ZelGetBreakPoint(instance, 2, &got), -1103) << "slots below the highest are free";
    EXPECT_EQ(ZelGetBreakPoint(instance, 6, &got), -1101);

    // A failed move keeps the slot's breakpoint; two slots on one statement stop there
    // until both are cleared; clearing the highest slot shrinks the table.
    EXPECT_EQ(ZelSetBreakPoint(instance, 5, &outside, 0, 0), -1102);
    ASSERT_EQ(ZelGetBreakPoint(instance, 5, &got), 0);
    ZEL_BP_LOCATION same{module, LineOf("  pt.X = 5")};
    ASSERT_EQ(ZelSetBreakPoint(instance, 1, &same, 0, 0), 0);
    ASSERT_EQ(ZelSetBreakPoint(instance, 5, nullptr, 0, 1), 0);
    // With slot 5 cleared, slot 1 is the highest in use, so slot 5 is now outside the table
    // instead of free.
    EXPECT_EQ(ZelGetBreakPoint(instance, 5, &got), -1101);
    // The slots were set by direct engine calls, so the place has to be entered in the host's set
    // by hand; otherwise the callback would not stop there.
    host.breakpoints.insert({module, same.line});
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083) << "slot 1 still stops";
    EXPECT_EQ(host.stops, std::vector<uint16_t>{same.line});
    ClearBreak(1);
    EXPECT_EQ(ZelGetBreakPoint(instance, 0, &got), -1101) << "the last one gone, the table goes";
    EXPECT_EQ(Continue(), 0);

    // Unloading drops the module's breakpoints.
    SetBreak(7, LineOf("  s = \"hello\""));
    // The slot is set again after the run has ended, and the program is not started a second time:
    // the breakpoint disappears through the unloading itself.
    ASSERT_EQ(ZelUnload(instance, module), 0);
    EXPECT_EQ(ZelGetBreakPoint(instance, 7, &got), -1101);
}

TEST_F(DebuggerTest, BreakpointWithoutAStatementCallbackEndsTheRun) {
    // Without a callback nobody can answer the breakpoint with a suspension, so the call returns
    // -1100 and leaves an error that names the line.
    ASSERT_EQ(ZelSetCallBackEx(instance, nullptr, 0, 0), 0);
    ZEL_BP_LOCATION where{module, LineOf("  a(2) = 42")};
    ASSERT_EQ(ZelSetBreakPoint(instance, 0, &where, 0, 0), 0);
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), -1100);
    ZEL_ERROR_INFO info{};
    ASSERT_EQ(ZelGetErrorInfo(thread, &info, sizeof info), 0);
    EXPECT_STREQ(info.text, "Break Point Interrupt");
    EXPECT_EQ(info.line, where.line);
    // The run was broken off inside Main, so the thread is halted before the fixture is torn down.
    ZelThreadHalt(thread);
}

TEST_F(DebuggerTest, BadArgumentsGiveTheirErrors) {
    ZEL_VAR_INFO v{};
    ZEL_CALLFRAME_INFO f{};
    void* e = nullptr;
    // An idle thread has no frames.
    EXPECT_EQ(ZelGetVarInfo(thread, module, "i", 1, 0, &v, sizeof v), -1056);
    // The address of an ordinary variable is passed where a thread is expected.
    EXPECT_EQ(ZelBeginEnumVar(&v, module, 1, 0, &e), -1020) << "not a thread";
    EXPECT_EQ(ZelBeginEnumVar(thread, 0xDEAD0000, 4, 0, &e), -1053);
    // Walking the frames of an idle thread is allowed and ends at once, whereas asking for a
    // variable in one of its frames is an error.
    ASSERT_EQ(ZelBeginEnumCallFrame(thread, &e), 0);
    EXPECT_EQ(ZelGetNextCallFrame(e, &f, sizeof f), -1072);
    EXPECT_EQ(ZelEndEnumCallFrame(e), 0);

    // Stops in Twice, called from Main, so the depth is 2 for the level checks below.
    SetBreak(0, LineOf("  doubled = n * 2"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    // A size too small for the record gives -1046, even though the variable exists.
    EXPECT_EQ(ZelGetVarInfo(thread, module, "n", 16, 0, &v, 145), -1046);
    EXPECT_EQ(ZelGetVarInfo(thread, module, "nowhere", 0x1F, 0, &v, sizeof v), -1045);
    EXPECT_EQ(ZelGetVarInfo(thread, module, "n", 16, 3, &v, sizeof v), -1056) << "depth 2: no level 3";
    EXPECT_EQ(ZelGetVarInfo(thread, module, "n", 16, -1, &v, sizeof v), -1056);
    ZEL_VAR_INFO innermost{}, level2{};
    ASSERT_EQ(ZelGetVarInfo(thread, module, "n", 16, 0, &innermost, sizeof innermost), 0);
    ASSERT_EQ(ZelGetVarInfo(thread, module, "n", 16, 2, &level2, sizeof level2), 0);
    EXPECT_EQ(innermost.address, level2.address) << "level 0 and the depth name the same frame";
    EXPECT_EQ(ZelBeginEnumVarObject(thread, module, 4, 0, &e, thread), -2455) << "an ordinary module takes no object";

    // Enumerations begun on frames the thread has since left refuse to go on.
    void* vars = nullptr;
    void* frames = nullptr;
    // Both enumerations begin while Twice is the innermost frame. The breakpoint moves to a later
    // statement of Main, so Twice has returned by the time they are used.
    ASSERT_EQ(ZelBeginEnumVar(thread, module, 16 | 1, 0, &vars), 0);
    ASSERT_EQ(ZelBeginEnumCallFrame(thread, &frames), 0);
    ClearBreak(0);
    SetBreak(1, LineOf("  Show pt"));
    ASSERT_EQ(Continue(), -1083);
    EXPECT_EQ(ZelGetNextVar(vars, &v, sizeof v), -1056);
    EXPECT_EQ(ZelGetNextCallFrame(frames, &f, sizeof f), -1056);
    // The size is checked before the frames: a short buffer gives -1048 even on an enumeration
    // that can no longer go on.
    EXPECT_EQ(ZelGetNextCallFrame(frames, &f, 97), -1048);
    // Ending such an enumeration still succeeds, and it remains the caller's duty.
    EXPECT_EQ(ZelEndEnumVar(vars), 0);
    EXPECT_EQ(ZelEndEnumCallFrame(frames), 0);
    ClearBreak(1);
    EXPECT_EQ(Continue(), 0);
}

// The machine runs a statement marker and the instruction after it as one when the
// code first runs: a breakpoint set before that stays a breakpoint, and one set on a
// marker run so since still stops there.
const std::vector<std::string> kLoopProgram = {
    "Function Total(n As Long) As Long",
    "  Dim i As Long, s As Long",
    "  For i = 1 To n",
    "    s = s + i",
    "  Next",
    "  Total = s",
    "End Function",
    "Sub Main",
    "  Print Total(3)",
    "  Print Total(2)",
    "End Sub",
};

// Takes everything from DebuggerTest except the program.
struct FusedMarkersTest : DebuggerTest {
    const std::vector<std::string>& Program() const override { return kLoopProgram; }
};

TEST_F(FusedMarkersTest, BreakpointsStopAtMarkersBeforeAndAfterTheCodeFirstRan) {
    // Set before any of the code has run, so this covers the marker in its first state. The stop
    // comes on the first turn of the loop in Total(3).
    SetBreak(0, LineIn(kLoopProgram, "  Next"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    ClearBreak(0);
    // By now the function has been entered and its loop body has run once. The breakpoint goes
    // onto the statement after the loop.
    SetBreak(1, LineIn(kLoopProgram, "  Total = s"));
    ASSERT_EQ(Continue(), -1083);
    // The loop is complete: 1 + 2 + 3 = 6.
    EXPECT_EQ(*At<int32_t>(Variable("s")), 6);
    ASSERT_EQ(Continue(), -1083) << "the second call stops there too";
    ClearBreak(1);
    EXPECT_EQ(Continue(), 0);
    std::vector<uint16_t> expected = {LineIn(kLoopProgram, "  Next"), LineIn(kLoopProgram, "  Total = s"),
                                      LineIn(kLoopProgram, "  Total = s")};
    EXPECT_EQ(host.stops, expected);
    EXPECT_EQ(printed, (std::vector<std::string>{" 6 ", " 3 "}));
}

// Once the code ran, a loop's Next and its body's first statement are counted with one
// check: a breakpoint on either, or on both, still stops there on every turn.
TEST_F(FusedMarkersTest, BreakpointsInALoopStopOnEveryTurn) {
    // Total(3) takes three turns and Total(2) two. The breakpoints are exchanged during the run so
    // that both lines are tried alone and then together.
    uint16_t body = LineIn(kLoopProgram, "    s = s + i"), next = LineIn(kLoopProgram, "  Next");
    SetBreak(0, body);
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    for (int turn = 2; turn <= 3; ++turn) ASSERT_EQ(Continue(), -1083) << "Total(3), turn " << turn;
    // The thread stands at the body of the third turn, so the next place to stop is that turn's
    // Next.
    ClearBreak(0);
    SetBreak(1, next);
    ASSERT_EQ(Continue(), -1083) << "the third turn's Next";
    ASSERT_EQ(Continue(), -1083) << "Total(2), the first turn's Next";
    // Set while the thread is stopped at the first Next of Total(2); only the second turn is left,
    // and it stops at the body and then at Next.
    SetBreak(0, body);
    ASSERT_EQ(Continue(), -1083) << "the second turn's body";
    ASSERT_EQ(Continue(), -1083) << "and its Next";
    ClearBreak(0);
    ClearBreak(1);
    EXPECT_EQ(Continue(), 0);
    // Three bodies and one Next belong to Total(3); the remaining Next, body and Next belong to
    // Total(2).
    EXPECT_EQ(host.stops, (std::vector<uint16_t>{body, body, body, next, next, body, next}));
    EXPECT_EQ(printed, (std::vector<std::string>{" 6 ", " 3 "}));
}

// Recursion whose statements start with a parameter's compare or a function's result
// place: breakpoints on those markers stop every call that passes them.
const std::vector<std::string> kRecursiveProgram = {
    "Function Fib(n As Long) As Long",
    "  If n < 2 Then",
    "    Fib = n",
    "  Else",
    "    Fib = Fib(n - 1) + Fib(n - 2)",
    "  End If",
    "End Function",
    "Sub Main",
    "  Print Fib(3)",
    "End Sub",
};

// Only the program differs, as in the other derived fixtures.
struct FusedCallMarkersTest : DebuggerTest {
    const std::vector<std::string>& Program() const override { return kRecursiveProgram; }
};

TEST_F(FusedCallMarkersTest, BreakpointsStopAtCompareAndResultMarkers) {
    uint16_t compare = LineIn(kRecursiveProgram, "  If n < 2 Then");
    uint16_t recurse = LineIn(kRecursiveProgram, "    Fib = Fib(n - 1) + Fib(n - 2)");
    // Only the recursive line is marked at first, so Fib(3) passes its compare without a stop and
    // is caught just before it calls Fib(2).
    SetBreak(0, recurse);
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    SetBreak(1, compare);
    ASSERT_EQ(Continue(), -1083) << "Fib(2) stops at its compare";
    ASSERT_EQ(Continue(), -1083) << "and at its recursion";
    // The thread is stopped in Fib(2), about to recurse. What remains is Fib(1) and Fib(0) for
    // Fib(2), then Fib(1) for Fib(3): three compares, and none of these calls reaches the
    // recursive line.
    ClearBreak(0);
    for (int call = 0; call < 3; ++call) ASSERT_EQ(Continue(), -1083) << "Fib(1), Fib(0), Fib(1) stop at their compare";
    ClearBreak(1);
    EXPECT_EQ(Continue(), 0);
    EXPECT_EQ(host.stops, (std::vector<uint16_t>{recurse, compare, recurse, compare, compare, compare}));
    // Fib(3) = Fib(2) + Fib(1) = 1 + 1.
    EXPECT_EQ(printed, (std::vector<std::string>{" 2 "}));
}

// Static locals keep their values between calls in the module's data: the enumeration
// lists them only when asked for statics, a lookup by name finds them, and a value
// changed through the reported address is what the next call sees.
const std::vector<std::string> kStaticProgram = {
    "Sub Count",
    "  Static hits As Integer",
    "  Static label As String",
    "  Dim copy As Integer",
    "  hits = hits + 1",
    "  label = label & \"x\"",
    "  copy = hits",
    "  Print hits; label",
    "End Sub",
    "Sub Main",
    "  Count",
    "  Count",
    "End Sub",
};

// Runs the debugger fixture on the program with static locals.
struct StaticLocalsTest : DebuggerTest {
    const std::vector<std::string>& Program() const override { return kStaticProgram; }
};

TEST_F(StaticLocalsTest, StaticLocalsAreInspectedInTheModulesData) {
    // The line follows the changes to hits and label but precedes the Print, so a value written
    // here shows up in the same call's output.
    SetBreak(0, LineIn(kStaticProgram, "  copy = hits"));
    ASSERT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    EXPECT_EQ(Names(Variables(1, 0)), "copy") << "statics are listed only with scope 0x100";
    std::vector<ZEL_VAR_INFO> all = Variables(1 | 0x100, 0);
    ASSERT_EQ(Names(all), "hits label copy");
    // The scope combines 0x100 for static with 1 for local.
    EXPECT_EQ(all[0].scope, 0x101);
    EXPECT_STREQ(all[0].procedureName, "Count");
    EXPECT_EQ(all[2].scope, 1);
    EXPECT_EQ(*At<int16_t>(all[0]), 1);
    EXPECT_EQ(Text(all[1]), "x");
    // Statics live in the module's data, yet asking for module-level variables does not list them.
    EXPECT_EQ(Names(Variables(4, 0)), "") << "not module-level variables by name";

    // A lookup with scope 1 alone finds the static, unlike the enumeration above, and reports the
    // same address.
    ZEL_VAR_INFO found = Variable("HITS", 1, 0);
    EXPECT_EQ(found.scope, 0x101);
    EXPECT_EQ(found.address, all[0].address);
    *At<int16_t>(found) = 10;
    ASSERT_EQ(Continue(), -1083) << "the second call stops at the same place";
    EXPECT_EQ(*At<int16_t>(Variable("hits", 1, 0)), 11) << "the second call counted on from the changed value";
    EXPECT_EQ(Text(Variable("label", 1, 0)), "xx");
    ClearBreak(0);
    EXPECT_EQ(Continue(), 0);
    // The first call prints the 10 written at the stop, and the second counts on from it to 11.
    // The untouched label grows from "x" to "xx".
    EXPECT_EQ(printed, (std::vector<std::string>{" 10 x", " 11 xx"}));
}

}  // namespace

namespace {

// -ZR enters every variable the host registered into the module, so the debugger lists
// them with the module's globals; without it only those the module names are there.
struct RegisteredNamesTest : ProgramRunFixture {
    // The callback has no parameter for host data, so it reports through this pointer. It refers
    // to a local of GlobalsSeen and is null outside that function's run.
    static inline std::vector<std::string>* seen = nullptr;
    // The module being run, which the callback needs to ask for its globals.
    static inline uint32_t running = 0;
    // Called at every statement but lists the globals only once, at the first call that can begin
    // the enumeration. It returns 0 to let the program run on, and hands any other incoming code
    // back unchanged.
    static int16_t ListModuleGlobals(int16_t code, ZEL_CONTEXT) {
        if (code != 0) return code;
        void* current = nullptr;
        ZelGetCurrentThread(&current);
        void* e = nullptr;
        // A list that already has entries means the work is done, so later statements pass
        // straight through.
        if (!seen || seen->size() || ZelBeginEnumVar(current, running, ZEL_SCOPE_MODULE_GLOBALS, 0, &e) != 0) return 0;
        ZEL_VAR_INFO v{};
        while (ZelGetNextVar(e, &v, sizeof v) == 0) seen->push_back(v.variableName);
        ZelEndEnumVar(e);
        // The filler keeps the list from staying empty; otherwise a module without globals would
        // be enumerated again at every statement.
        if (seen->empty()) seen->push_back("(none)");
        return 0;
    }
    // Compiles the same small program with the given options, runs it once and returns the names
    // the debugger saw. The program names HostUsed but not HostSpare, which is what separates the
    // two outcomes.
    std::vector<std::string> GlobalsSeen(const char* options) {
        std::vector<std::string> names;
        EXPECT_EQ(Compile("Global mine As Integer\r\nSub Main\r\n    mine = HostUsed + 1\r\n    Print mine\r\nEnd Sub\r\n",
                          options), 0) << MessagesText();
        EXPECT_EQ(ZelLoad(instance, output.c_str(), &running), 0);
        uint16_t main = 0;
        EXPECT_EQ(ZelFindProc(instance, running, "MAIN", &main), 0);
        seen = &names;
        // The 1 asks for a call at every statement, so no breakpoint is needed to reach the
        // callback.
        EXPECT_EQ(ZelSetCallBackEx(instance, ListModuleGlobals, 1, 0), 0);
        EXPECT_EQ(ZelCallProc(thread, running, main, nullptr), 0);
        ZelSetCallBackEx(instance, nullptr, 0, 0);
        // The list is about to leave this function, so the callback's pointer to it is dropped.
        seen = nullptr;
        // The module is unloaded so that the next options start with a fresh one.
        EXPECT_EQ(ZelUnload(instance, running), 0);
        return names;
    }
};

TEST_F(RegisteredNamesTest, OptionZRListsEveryRegisteredVariable) {
    ASSERT_EQ(ZelRegisterVar(instance, "HostUsed", 0x81, 1), 0);
    ASSERT_EQ(ZelRegisterVar(instance, "HostSpare", 0x84, 1), 0);
    EXPECT_EQ(GlobalsSeen(nullptr), (std::vector<std::string>{"mine", "HostUsed"}));
    EXPECT_EQ(GlobalsSeen("-Z"), (std::vector<std::string>{"mine", "HostUsed"})) << "-Z alone adds no names";
    std::vector<std::string> all = GlobalsSeen("-ZR");
    // Sorting makes the check depend on which names are there and not on their order.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"Clipboard", "HostSpare", "HostUsed", "mine"}))
        << "the instance's own Clipboard variable is registered too";
    EXPECT_EQ(printed, (std::vector<std::string>{" 1 ", " 1 ", " 1 "})) << "the module runs the same";
    // The letters run to the first other character; A holds R; I and S add no names.
    const std::pair<const char*, size_t> letterRuns[] = {
        {"-ZA", 4}, {"-ZIS", 2}, {"-ZSIR", 4}, {"-ZI R", 2}, {"-w1 -O -ZR", 4}, {"-Zr", 2},
    };
    // Two names mean only mine and HostUsed; four mean that the registered names came in too. In
    // "-ZI R" the space ends the letters before the R, and "-Zr" shows that a lower-case r does
    // not count.
    for (const auto& [options, count] : letterRuns) EXPECT_EQ(GlobalsSeen(options).size(), count) << options;
}

}  // namespace
