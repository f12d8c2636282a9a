// Declare ... Lib: what the compiler writes into the module's DLL tables and code, the
// checks of declarations and calls, and loading with the security callback asked for
// every library. The calls themselves run in declared_procedures.bas.
#include <gtest/gtest.h>
#include <cstdio>
#include <vector>
#include "CompileFixture.h"
#include "ProgramRunFixture.h"
#include "BasicThread.h"

namespace {

struct DeclaredProcedures : CompileFixture {
    static std::vector<int32_t> asked;
    static int16_t answerSecurity;
    static int16_t Security(ZEL_CONTEXT, int32_t code) {
        asked.push_back(code);
        return answerSecurity;
    }
    // Loads m.zex; the status of ZelLoad.
    int16_t Load(uint32_t* module) {
        asked.clear();
        return ZelLoad(instance, output.c_str(), module);
    }
};
std::vector<int32_t> DeclaredProcedures::asked;
int16_t DeclaredProcedures::answerSecurity = 1;

TEST_F(DeclaredProcedures, EnterLibrariesEntriesAndCallSitesInTheImage) {
    ASSERT_EQ(Compile("Declare Function Ticks Lib \"kernel32\" Alias \"GetTickCount\" () As Long\r\n"
                      "Declare Sub ByOrdinal Lib \"Other.Lib\" Alias \"#7\" (ByVal a As Integer, s As String)\r\n"
                      "Declare Function lstrlenA Lib \"KERNEL32\" (ByVal s As String) As Long\r\n"
                      "Declare Sub NeverCalled Lib \"unused\" ()\r\n"
                      "Sub Main\r\n"
                      "Dim k As Long, t As String\r\n"
                      "k = Ticks()\r\nTicks\r\nByOrdinal 3, t\r\nk = lstrlenA(t) + lstrlenA(\"ab\")\r\n"
                      "End Sub\r\n"),
              0)
        << MessagesText();
    image::ModuleImage m = Image();
    // Libraries once each, completed with the default extension; unused declarations leave nothing.
    EXPECT_EQ(m.dllLibraries, (image::NameList{"kernel32.DLL", "Other.Lib"}));
    EXPECT_EQ(m.dllEntryNames, (image::NameList{"GetTickCount", "lstrlenA"}));
    EXPECT_EQ(m.dllDeclaredNames, (image::NameList{"Ticks", "ByOrdinal", "lstrlenA"}));
    ASSERT_EQ(m.dllProcedures.size(), 3u);
    EXPECT_TRUE(m.dllProcedures[1].byOrdinal);
    EXPECT_EQ(m.dllProcedures[1].ordinalOrName, 7);
    EXPECT_EQ(m.dllProcedures[2].library, 0);
    ASSERT_EQ(m.references.size(), 3u);
    EXPECT_EQ(m.references[0].resultType, 0x81);
    EXPECT_EQ(m.references[1].resultType, 5);
    EXPECT_EQ(m.references[2].locator, 2);
    std::string code = Listing("Main");
    EXPECT_NE(code.find("OP_CALL_NOARGS"), std::string::npos) << code;
    EXPECT_NE(code.find("CALL_NOARGS_FS"), std::string::npos) << code;   // the result not wanted
    EXPECT_NE(code.find("OP_CALL "), std::string::npos) << code;
    // ByOrdinal's call site: reference 1, 8 argument bytes, an Integer by value, a String by reference.
    const std::vector<uint8_t> site = {1, 0, 8, 2, 0x85};
    EXPECT_NE(std::search(m.constantData.begin(), m.constantData.end(), site.begin(), site.end()), m.constantData.end());
}

TEST_F(DeclaredProcedures, ReportWhatOnlyALibraryDeclarationAllowsAndMisfitArguments) {
    struct Case {
        const char* source;
        int32_t code;
    } cases[] = {
        {"Sub S(ByVal x As Integer)\r\nEnd Sub\r\n", -2347},
        {"Declare Sub F(p As Any)\r\nSub F(p As Any)\r\nEnd Sub\r\n", -2420},
        {"Declare Sub D Lib \"x\" (a() As Any)\r\n", -2420},
        {"Declare Sub D Lib \"x\" ()\r\nSub Main\r\nDim k As Long\r\nk = D()\r\nEnd Sub\r\n", -2004},
        {"Type R\r\na As Long\r\nEnd Type\r\nDeclare Sub D Lib \"x\" (ByVal r As R)\r\n"
         "Sub Main\r\nDim v As R\r\nD v\r\nEnd Sub\r\n", -2335},
        {"Declare Sub D Lib \"x\" (ByVal a As Long)\r\nSub Main\r\nD 1, 2\r\nEnd Sub\r\n", -2330},
        {"Declare Function D Lib \"x\" () As String * 4\r\n", -2118},
    };
    for (const auto& c : cases) {
        Compile(c.source);
        bool found = false;
        for (const auto& m : collected) found = found || m.code == c.code;
        EXPECT_TRUE(found) << c.source << "\n" << MessagesText();
    }
    Compile("Declare Sub D Lib \"x\" (ByVal a As Long)\r\nSub Main\r\nD \"no number\"\r\nEnd Sub\r\n");
    ASSERT_FALSE(collected.empty());
    EXPECT_NE(collected[0].text.find("parameter 1 in subprogram 'D'"), std::string::npos) << MessagesText();
}

TEST_F(DeclaredProcedures, AskTheSecurityCallbackForEveryLibraryTheEnginesOwnIncluded) {
    ZelSetSecurityCallBack(instance, Security);
    ASSERT_EQ(Compile("Declare Function Ticks Lib \"kernel32\" Alias \"GetTickCount\" () As Long\r\n"
                      "Declare Sub Engine Lib \"kvvb.dll\" Alias \"ZelHeapSize\" ()\r\n"
                      "Sub Main\r\nTicks\r\nEngine\r\nEnd Sub\r\n"),
              0)
        << MessagesText();
    uint32_t module = 0;
    answerSecurity = 0;
    EXPECT_EQ(Load(&module), 70);
    EXPECT_EQ(asked, (std::vector<int32_t>{10}));   // refused at the first library, nothing loaded after it
    answerSecurity = 1;
    ASSERT_EQ(Load(&module), 0);
    EXPECT_EQ(asked, (std::vector<int32_t>{10, 10}));
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "Main", &main), 0);
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), 0);
    EXPECT_EQ(ZelUnload(instance, module), 0);
}

// A host may register a library procedure under a built-in's name (the forms engine's
// MsgBox): where its parameters fit, calls reach the host's procedure; where they do not,
// the built-in. The host vouches for its own entries, so loading their library asks no
// one, while another entry of the same library declared by the script is asked about.
struct HostProcedures : ProgramRunFixture {
    static inline std::vector<int32_t> asked;
    static int16_t RefuseLibraries(ZEL_CONTEXT, int32_t code) {
        if (code != 10) return 1;
        asked.push_back(code);
        return 0;
    }
};

TEST_F(HostProcedures, ABuiltinsNameRegisteredByTheHostCallsTheHostsProcedureAndLoadsUnasked) {
    const uint32_t types[] = {0x81};   // a Long result, no parameters
    ASSERT_EQ(ZelRegisterDLLProcEx2(instance, 0, "Sgn", 0, types, "kernel32.dll",
                                    reinterpret_cast<uintptr_t>("GetCurrentProcessId"), nullptr),
              0);
    ZelSetSecurityCallBack(instance, RefuseLibraries);
    asked.clear();
    int code = 0;
    ASSERT_EQ(Run(Main("Print Sgn()\r\nPrint Sgn(-5)"), &code), 0) << MessagesText() << " error " << code;
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], " " + std::to_string(GetCurrentProcessId()) + " ");
    EXPECT_EQ(printed[1], "-1 ");

    ASSERT_EQ(Compile("Declare Function GetTickCount Lib \"kernel32.dll\" () As Long\r\n" +
                      Main("Print Sgn()\r\nPrint GetTickCount()")),
              0)
        << MessagesText();
    uint32_t module = 0;
    EXPECT_EQ(ZelLoad(instance, output.c_str(), &module), 70);
    EXPECT_EQ(asked, (std::vector<int32_t>{10}));
}

TEST_F(DeclaredProcedures, RefuseToLoadAModuleWhoseLibraryOrEntryIsMissing) {
    uint32_t module = 0;
    ASSERT_EQ(Compile("Declare Sub D Lib \"no_such_library_here\" ()\r\nSub Main\r\nD\r\nEnd Sub\r\n"), 0);
    EXPECT_EQ(Load(&module), 48);
    ASSERT_EQ(Compile("Declare Sub D Lib \"kernel32\" Alias \"NoSuchEntryAnywhere\" ()\r\nSub Main\r\nD\r\nEnd Sub\r\n"), 0);
    EXPECT_EQ(Load(&module), 35);
}

}  // namespace

namespace {

TEST_F(CompileFixture, NamedArgumentsThatDoNotFitTheParametersAreReported) {
    const std::string head = "Sub S(a As Integer, Optional b, Optional c)\r\nEnd Sub\r\nSub Main\r\n";
    struct Case {
        const char* call;
        int32_t code;
        const char* text;
    } cases[] = {
        {"S b:=1, 2", -2513, "Named parameters specified before unnamed parameters"},
        {"S 1, d:=2", -2514, "Procedure does not have parameter 'd'"},
        {"S 1, a:=2", -2515, "Parameter 'a' already has value"},
        {"S c:=2", -2518, "Parameter 'a' is not optional"},
        {"Dim x(3) As Integer\r\nx(i:=1) = 2", -2517, "This procedure has no named parameters"},
        {"Print UCase(s:=\"x\")", -2514, "Procedure does not have parameter 's'"},
        {"Print DlgControlId(id:=1)", -2517, "This procedure has no named parameters"},
        {"Print Mid(\"abc\", length:=1)", -2518, "Parameter 'start' is not optional"},
        {"Print Left(string:=\"abc\", string:=\"d\")", -2515, "Parameter 'string' already has value"},
        {"S 1, string:=2", -2514, "Procedure does not have parameter 'string'"},
        {"S date:=1, time:=2", -2514, "Procedure does not have parameter 'date'"},
    };
    for (const auto& c : cases) {
        Compile(head + c.call + "\r\nEnd Sub\r\n");
        ASSERT_FALSE(collected.empty()) << c.call;
        EXPECT_EQ(collected[0].code, c.code) << c.call << "\n" << MessagesText();
        EXPECT_EQ(collected[0].text, c.text) << c.call;
    }
}

}  // namespace

namespace {

// Library routines run from Basic: a host's procedure registered several times under one
// name (each call takes the record the overload scores prefer, the module's Option Compare
// among them), a routine that suspends the thread, and one that faults.
struct LibraryRoutines : ProgramRunFixture {
    void Register(uint16_t flags, const char* name, std::vector<uint32_t> types, const char* entry) {
        ASSERT_EQ(ZelRegisterDLLProcEx(instance, flags, name, static_cast<uint16_t>(types.size() - 1), types.data(),
                                       "elvane_declare_test", reinterpret_cast<uintptr_t>(entry)),
                  0);
    }
};

TEST_F(LibraryRoutines, TheArgumentsTypesChooseTheRecord) {
    Register(0, "Combine", {0x80, 0x180, 0x180}, "AddIntegers");
    Register(0, "Combine", {0x81, 0x181, 0x181}, "MultiplyLongs");
    // Integers score 100 for the Integer record and 80 for the Long one; Longs 40 and 100.
    ASSERT_EQ(Run(Main("Dim a As Integer, b As Long\r\na = 2: b = 5\r\nPrint Combine(a, 3); Combine(b, 3); Combine(a, b)\r\n"
                       "Combine b, 2")),
              0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 5  15  10 "}));
    image::ModuleImage m = Image();
    EXPECT_EQ(m.dllEntryNames, (image::NameList{"AddIntegers", "MultiplyLongs"}));
}

// A routine registered for one Option Compare alone is refused where the module compares
// the other way, and called where it fits.
TEST_F(LibraryRoutines, ARoutineForOneOptionCompareIsRefusedUnderTheOther) {
    Register(64, "Strict", {0x81, 0x181, 0x181}, "MultiplyLongs");
    Register(128, "Textual", {0x81, 0x181, 0x181}, "SubtractLongs");
    struct Case {
        const char* source;
        const char* messages;
    } cases[] = {
        {"Option Compare Text\r\nSub Main\r\nPrint Strict(7, 2)\r\nEnd Sub\r\n",
         "-2532 line 3: Function Strict not compatible with current OPTION COMPARE setting\n"},
        {"Sub Main\r\nPrint Textual(7, 2)\r\nEnd Sub\r\n",
         "-2532 line 2: Function Textual not compatible with current OPTION COMPARE setting\n"},
        {"Option Compare Binary\r\nSub Main\r\nTextual 7, 2\r\nEnd Sub\r\n",
         "-2532 line 3: Function Textual not compatible with current OPTION COMPARE setting\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compile(c.source), 1) << c.source;
        EXPECT_EQ(MessagesText(), c.messages) << c.source;
    }
    ASSERT_EQ(Run("Option Compare Text\r\n" + Main("Print Textual(7, 2)")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 5 "}));
    ASSERT_EQ(Run(Main("Print Strict(7, 2)")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 14 "}));
}

// Registered with flags 3 (convention 4) a routine takes up to 31 arguments past its
// parameters, each by reference as it is; with flags 7 (convention 5) their count and a table
// of their types come first.
TEST_F(LibraryRoutines, ConventionsFourAndFiveTakeArgumentsPastTheParameters) {
    const uint32_t one[] = {0x81, 0x181}, two[] = {0x81, 0x181, 0x181};
    auto exported = [](const char* name) { return reinterpret_cast<uintptr_t>(name); };
    ASSERT_EQ(ZelRegisterDLLProcEx(instance, 3, "SumExtras", 1, one, "basic_tests.exe", exported("KvvbTestSumExtras")), 0);
    ASSERT_EQ(ZelRegisterDLLProcEx(instance, 7, "DescribeExtras", 1, one, "basic_tests.exe",
                                   exported("KvvbTestDescribeExtras")),
              0);
    ASSERT_EQ(ZelRegisterDLLProcEx(instance, 0, "Plain", 2, two, "basic_tests.exe", exported("KvvbTestSumExtras")), 0);
    ASSERT_EQ(Run(Main("Dim a As Long, b As Long\r\na = 20: b = 300\r\nPrint SumExtras(1, a, b, 4000); a; "
                       "DescribeExtras(5, b, 2.5)")),
              0)
        << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{" 4321  99  53001125 "}));
    std::string many = "1";
    for (int i = 0; i < 32; ++i) many += ", 1";
    struct Case {
        std::string call;
        const char* messages;
    } cases[] = {
        {"x = SumExtras(" + many + ")", "-2330 line 2: Too many arguments to function 'SumExtras'\n"},
        // 30 arguments past the parameter: 33 values for the routine with the count and table.
        {"x = DescribeExtras(" + many.substr(0, 1 + 3 * 30) + ")",
         "-2330 line 2: Too many arguments to function 'DescribeExtras'\n"},
        {"x = SumExtras(1, ByVal 2)", "-2419 line 2: BYVAL not allowed for parameter 2 in function (SumExtras)\n"},
        {"x = Plain(1, 2, 3)", "-2330 line 2: Too many arguments to function 'Plain'\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compile(Main(c.call)), 1) << c.call;
        EXPECT_EQ(MessagesText(), c.messages) << c.call;
    }
}

TEST_F(LibraryRoutines, OptionCompareChoosesBetweenTextAndBinaryRecords) {
    Register(64, "Measure", {0x81, 0x181, 0x181}, "MultiplyLongs");   // for Option Compare Binary
    Register(128, "Measure", {0x81, 0x181, 0x181}, "SubtractLongs");  // for Option Compare Text
    for (const char* option : {"", "Option Compare Binary\r\n", "Option Compare Text\r\n"}) {
        ASSERT_EQ(Run(option + Main("Print Measure(7, 2)")), 0) << option;
        EXPECT_EQ(printed, (std::vector<std::string>{*option && option[15] == 'T' ? " 5 " : " 14 "})) << option;
    }
}

}  // namespace

// Routines that take arguments past their parameters, each by reference: SumExtras adds
// three (and sets the first to 99); DescribeExtras also gets their count and types.
extern "C" __declspec(dllexport) int32_t KvvbTestSumExtras(int32_t first, int32_t* a, int32_t* b, int32_t* c) {
    int32_t sum = first + *a + *b + *c;
    *a = 99;
    return sum;
}
extern "C" __declspec(dllexport) int32_t KvvbTestDescribeExtras(int32_t first, int16_t count, const uint32_t* types,
                                                                int32_t* e1, double* e2) {
    return first + 10 * count + 100 * (types[0] == 0x81) + 1000 * (types[1] == 0x83) + 10000 * *e1 +
           10000000 * static_cast<int32_t>(*e2 * 2);
}

// A library routine that allocates on the instance heap its context names and answers
// 1 when the block belongs to that heap, the heap the instance itself names.
ZEL_HEAP expectedInstanceHeap = nullptr;
extern "C" __declspec(dllexport) int32_t KvvbTestHeapOfContext(ZEL_CONTEXT context) {
    ZEL_HEAP heap = ZelGetInstanceHeap(context);
    void* block = heap ? ZelAllocMem(heap, 24) : nullptr;
    ZEL_HEAP owner = nullptr;
    bool owned = block && ZelQueryHeap(block, &owner) && owner == heap && heap == expectedInstanceHeap;
    if (block) ZelFreeMem(block);
    return owned ? 1 : 0;
}

// A library routine that suspends its Basic thread the first time and answers 42 when
// the thread resumes it; the test program exports it, so the engine loads it as a library.
int suspendingCalls = 0;
extern "C" __declspec(dllexport) int32_t KvvbTestSuspendOnce(ZEL_CONTEXT context) {
    ++suspendingCalls;
    uint16_t flags = 0;
    ZelGetSuspend(context, &flags);
    if (flags & 1) {   // resuming
        ZelClrResuming(context);
        return 42;
    }
    uint32_t thread = 0;
    ZelContext(context, 1, &thread);
    ZelThreadSuspend(ZelEngineAddressToPointer(thread));
    return 0;
}

namespace {

TEST_F(LibraryRoutines, TheContextARoutineReceivesNamesTheInstanceHeap) {
    const uint32_t types[] = {0x81, 9};
    ASSERT_EQ(ZelRegisterDLLProcEx(instance, 0, "HeapOfContext", 1, types, "basic_tests.exe",
                                   reinterpret_cast<uintptr_t>("KvvbTestHeapOfContext")),
              0);
    expectedInstanceHeap = ZelGetInstanceHeap(instance);
    ASSERT_NE(expectedInstanceHeap, nullptr);
    ASSERT_EQ(Run(Main("Print HeapOfContext()")), 0) << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{" 1 "}));
}

TEST_F(LibraryRoutines, ARoutineThatSuspendsTheThreadIsCalledAgainOnResumption) {
    const uint32_t types[] = {0x81, 9};
    ASSERT_EQ(ZelRegisterDLLProcEx(instance, 0, "Pause", 1, types, "basic_tests.exe",
                                   reinterpret_cast<uintptr_t>("KvvbTestSuspendOnce")),
              0);
    ASSERT_EQ(Compile(Main("Dim n As Long\r\nn = Pause() + 1\r\nPrint n")), 0) << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    printed.clear();
    suspendingCalls = 0;
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), -1083);
    EXPECT_EQ(suspendingCalls, 1);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(ZelResumeThread(thread, 1), 0);
    EXPECT_EQ(suspendingCalls, 2);
    EXPECT_EQ(printed, (std::vector<std::string>{" 43 "}));
    EXPECT_EQ(ZelUnload(instance, module), 0);
}

}  // namespace

namespace {

TEST_F(LibraryRoutines, AFaultingRoutineStopsTheThreadWithAnErrorTheHostCanRead) {
    ASSERT_EQ(Compile("Declare Function ReadAt Lib \"elvane_declare_test\" (ByVal address As Long) As Long\r\n" +
                      Main("Print ReadAt(0)")),
              0)
        << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t main = 0;
    ASSERT_EQ(ZelFindProc(instance, module, "MAIN", &main), 0);
    EXPECT_EQ(ZelCallProc(thread, module, main, nullptr), -1003);
    ZEL_ERROR_INFO info{};
    ASSERT_EQ(ZelGetErrorInfo(thread, &info, sizeof info), 0);
    EXPECT_EQ(info.code, 51);
    EXPECT_STREQ(info.text, "Internal error: the native routine stopped with exception 0xC0000005");
    EXPECT_EQ(ZelThreadHalt(thread), 0);
    EXPECT_EQ(ZelUnload(instance, module), 0);
}

}  // namespace

namespace {

// A routine that writes a word of its caller's frame header and returns; a Variant result
// of the next call cannot be entered in the frame's temporaries list then: the run stops
// with error 51 before the next statement, and the thread runs on afterwards.
TEST_F(LibraryRoutines, AVariantResultAfterARoutineWroteTheFrameHeaderStopsTheRun) {
    ASSERT_EQ(Compile("Declare Sub PokeLong Lib \"elvane_declare_test\" (place As Any, ByVal offset As Long, "
                      "ByVal value As Long)\r\n"
                      "Declare Function MakeVariant Lib \"elvane_declare_test\" Alias \"MakeVariantLong\" "
                      "(ByVal value As Long) As Variant\r\n" +
                      Main("Dim a As Long, v As Variant\r\nPokeLong a, -12, &H41414141\r\nv = MakeVariant(3)\r\n"
                           "Print \"not reached\"")),
              0)
        << MessagesText();
    int code = 0;
    EXPECT_EQ(RunModule(output, &code), -1003);
    EXPECT_EQ(code, 51);
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(Run(Main("Print \"still running\"")), 0);
    EXPECT_EQ(printed, std::vector<std::string>{"still running"});
}

// A routine that overwrites the caller's frame past its argument and then faults: the run
// stops with error 51, and halting the thread releases the frame's Strings, Variants and
// arrays as far as they are sound, never following what the routine wrote there.
TEST_F(LibraryRoutines, HaltingAfterARoutineRuinedItsFrameAndFaultedIsSafe) {
    const char* head =
        "Declare Sub ScribbleAndFault Lib \"elvane_declare_test\" (place As Any, ByVal count As Long, ByVal fill As Long)\r\n";
    struct Case { const char* what; int32_t fill; };
    const Case cases[] = {{"bytes of 0x41", 0x41}, {"bytes of 0xFF", 0xFF}, {"zero bytes", 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(Compile(std::string(head) +
                          "Sub Inner(k As Long)\r\nDim a As Long, s As String, v As Variant, t(3) As String, o As Object\r\n"
                          "s = \"text\": v = \"variant text\": t(1) = \"element\"\r\n"
                          "ScribbleAndFault a, 160, " + std::to_string(c.fill) + "\r\nEnd Sub\r\n" +
                          Main("Dim w As String, x As Variant\r\nw = \"outer\": x = 12.5\r\nInner 3")),
                  0)
            << MessagesText();
        int code = 0;
        EXPECT_EQ(RunModule(output, &code), -1003) << c.what;
        EXPECT_EQ(code, 51) << c.what;
        EXPECT_EQ(Run(Main("Print \"still running\"")), 0) << c.what;
        EXPECT_EQ(printed, std::vector<std::string>{"still running"}) << c.what;
    }
}

// A routine that overwrites the thread's own context (its table and its thread) and then
// faults inside a Print statement: the run stops with error 51, and halting the thread
// neither follows what the routine wrote nor hands the unfinished statement to the host.
TEST_F(LibraryRoutines, HaltingAfterARoutineOverwroteTheThreadsContextIsSafe) {
    auto* t = static_cast<zelThread*>(thread);
    const auto place = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&t->context));
    ASSERT_EQ(uintptr_t(place), reinterpret_cast<uintptr_t>(&t->context)) << "the thread lies in engine memory";
    char address[16];
    snprintf(address, sizeof address, "&H%08X&", place);
    for (int32_t fill : {0x41, 0}) {
        ASSERT_EQ(Compile("Declare Function Scribble Lib \"elvane_declare_test\" Alias \"ScribbleAndFault\" "
                          "(ByVal place As Long, ByVal count As Long, ByVal fill As Long) As Long\r\n" +
                          Main("Print \"before\"; Scribble(" + std::string(address) + ", 16, " + std::to_string(fill) + ")")),
                  0)
            << MessagesText();
        printed.clear();
        int code = 0;
        EXPECT_EQ(RunModule(output, &code), -1003) << fill;
        EXPECT_EQ(code, 51) << fill;
        EXPECT_TRUE(printed.empty()) << printed[0];
        EXPECT_EQ(Run(Main("Print \"still running\"")), 0) << fill;
        EXPECT_EQ(printed, std::vector<std::string>{"still running"}) << fill;
    }
}

}  // namespace
