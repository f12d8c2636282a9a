// Members of classes imported from type information, called as the type information
// declares them: the Recorder's dispatch interface by member ids with typed arguments,
// and its interface of plain methods through the object's method table with BSTRs,
// VARIANTs and HRESULTs. The results must be those of the late-bound path.
#include <gtest/gtest.h>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>
#include "OleAutomationFixture.h"
#include "TypeInfoImport.h"

namespace {

using namespace oletest;

struct ImportedMembers : OleAutomation {
    ServerTypes* types = nullptr;
    CurrentFolder* here = nullptr;   // the imports' log goes to the test's own folder
    void SetUp() override {
        OleAutomation::SetUp();
        here = new CurrentFolder(folder);
        types = new ServerTypes;
        ASSERT_TRUE(types->Complete());
    }
    void TearDown() override {
        delete types;
        delete here;
        OleAutomation::TearDown();
    }
    // Runs MAIN with the declaration before the body, after the Recorder's records were
    // cleared.
    std::string RunAs(const std::string& declaration, const std::string& body) {
        RecorderReset();
        return Outcome(Main(declaration + "\r\n" + body));
    }
};

const char* const kTyped = "Dim r As RecorderItf\r\nSet r = New RecorderItf";
const char* const kLate = "Dim r As Object\r\nSet r = CreateObject(\"Elvane.Recorder\")";

TEST_F(ImportedMembers, DispatchMembersAreCalledByTheirIdsAndGiveTheLateBoundResults) {
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->recorderItf, 0, nullptr, 0), 0);
    const std::string body =
        "r.Name = \"typed\"\r\nPrint r.Name\r\nPrint r.Echo(1, \"two\")\r\n"
        "Dim n As Long, s As String\r\nn = 21: s = \"abc\"\r\nr.Twice n\r\nr.Append s\r\nPrint n; s\r\n"
        "Print r.Child\r\nPrint r.Child.Name\r\nPrint r.Flag\r\n";
    const std::string expected = "typed|1,two| 42 abc!|value of child|child|-1 |";
    EXPECT_EQ(RunAs(kLate, body), expected);
    EXPECT_EQ(RunAs(kTyped, body), expected);
    // Child gives a RecorderItf (its type's own class), so Name is bound on it too.
    EXPECT_EQ(Recorded().nameLookups, 0) << "every member was bound by its id";
    ASSERT_GE(Recorded().calls.size(), 2u);
    EXPECT_EQ(Recorded().calls[0].flags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(Recorded().calls[0].named, (std::vector<DISPID>{DISPID_PROPERTYPUT}));
    EXPECT_EQ(Recorded().calls[1].flags, DISPATCH_PROPERTYGET);
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(ImportedMembers, DeclaredParameterTypesConvertTheArguments) {
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->recorderItf, 0, nullptr, 0), 0);
    // Strict takes only a Long: late-bound, the literal goes as an Integer and is refused.
    EXPECT_EQ(RunAs(kLate, "Print r.Strict(5)").substr(0, 11), "error 439: ");
    EXPECT_EQ(RunAs(kTyped, "Dim i As Integer, v\r\ni = 5: v = \"7\"\r\nPrint r.Strict(5); r.Strict(i); r.Strict(v)"),
              " 6  6  8 |");
    ASSERT_EQ(Recorded().calls.size(), 3u);
    for (const recorder::Call& call : Recorded().calls) EXPECT_EQ(call.types, (std::vector<VARTYPE>{VT_I4}));
    // A left-out optional argument goes as missing.
    EXPECT_EQ(RunAs(kTyped, "Print r.Optional(1)"), "missing|");
    // An expression for a Long reference parameter is passed as a converted copy.
    EXPECT_EQ(RunAs(kTyped, "Dim i As Integer\r\ni = 4\r\nr.Twice i + 1\r\nPrint i"), " 4 |");
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(ImportedMembers, DeclaredMembersRefuseWhatTheirDeclarationsDoNotAllow) {
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->recorderItf, 0, nullptr, 0), 0);
    struct Case { const char* statement; const char* expected; };
    const Case cases[] = {
        // A Variant that holds no number is converted when the call runs.
        {"x = \"seven\"\r\nx = r.Strict(x)", "error 13: "},
        {"r.Fail", "error 440: Recorder: it failed"},
        {"r.Missing 1", "error 438: "},                 // not declared: bound late, unknown to the server
    };
    for (const Case& c : cases) {
        std::string out = RunAs(kTyped, std::string("Dim x\r\n") + c.statement);
        EXPECT_EQ(out.substr(0, strlen(c.expected)), c.expected) << c.statement;
    }
    EXPECT_EQ(Recorded().live, 0);
}

TEST_F(ImportedMembers, ArgumentCountsAndObjectParametersOfDeclaredMembersAreCheckedWhenCompiling) {
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->recorderItf, 0, nullptr, 0), 0);
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->calc, 0, nullptr, 0), 0);
    struct Case { const char* statement; const char* message; };
    const Case cases[] = {
        {"x = r.Strict(1, 2)", "-2330 line 3: Too many arguments to member function 'Strict'\n"},
        {"x = r.Strict()", "-2331 line 3: Too few arguments to member function 'Strict'\n"},
        {"r.Twice", "-2331 line 3: Too few arguments to member subprogram 'Twice'\n"},
        {"x = c.Add(1)", "-2331 line 3: Too few arguments to member function 'Add'\n"},
        {"x = r.Optional(1, 2, 3)", "-2330 line 3: Too many arguments to member function 'Optional'\n"},
        // A number or a text never becomes an object.
        {"x = r.Adopt(5)", "-2335 line 3: Type mismatch, parameter 1 in member function 'Adopt'\n"},
        {"x = r.Adopt(\"child\")", "-2335 line 3: Type mismatch, parameter 1 in member function 'Adopt'\n"},
        // A text for a number, and a variable of another numeric type for a reference.
        {"x = r.Strict(\"7\")", "-2335 line 3: Type mismatch, parameter 1 in member function 'Strict'\n"},
        {"Dim i As Integer\r\nr.Twice i", "-2391 line 4: Parameter 1 of member subprogram Twice is of invalid type\n"},
        // A read-only property (no put was registered) takes no assignment.
        {"r.Flag = 0", "-2478 line 3: Flag is not a member of the class RecorderItf\n"},
    };
    for (const Case& c : cases) {
        collected.clear();
        EXPECT_NE(Compile(Main(std::string("Dim r As RecorderItf, c As RecorderCalc, x\r\n") + c.statement)), 0) << c.statement;
        EXPECT_EQ(MessagesText(), c.message) << c.statement;
    }
    // Within the counts, and names the type information lacks (bound late), compile.
    collected.clear();
    EXPECT_EQ(Compile(Main("Dim r As RecorderItf, c As RecorderCalc, x\r\nx = r.Optional(1)\r\nx = r.Optional(1, 2)\r\n"
                           "x = r.Unknown(1, 2, 3)\r\nx = c.Add(1, 2)\r\nr.Twice x\r\nx = r.Adopt(r)\r\nx = r.Adopt(x)\r\n")), 0)
        << MessagesText();
}

TEST_F(ImportedMembers, FlagBit0RegistersEveryMemberAtOnceAndLogsTheOnesBasicCannotTake) {
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->recorderItf, ole::kImportAllMembers | 4, nullptr, 0), 0);
    std::ifstream log(folder + "regmsg.dat");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    const std::vector<std::string> expected = {
        "Registering <All>",
        "Registering method Echo in class _ZELRecorderItf",
        "Registering method Wide in class _ZELRecorderItf",
        "Parameter 1 has an unsupported type",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // Registered at import: naming a member asks the type information no more.
    size_t before = lines.size();
    EXPECT_EQ(RunAs("Dim r As RecorderItf\r\nSet r = CreateObject(\"Elvane.Recorder\")", "Print r.Strict(1)"), " 2 |");
    std::ifstream again(folder + "regmsg.dat");
    size_t after = 0;
    for (std::string line; std::getline(again, line);) ++after;
    EXPECT_EQ(after, before);
}

TEST_F(ImportedMembers, InterfaceMethodsAreCalledThroughTheMethodTableWithBstrsAndVariants) {
    ASSERT_EQ(__ZelRegisterTypeInfo(instance, types->calc, 0, nullptr, 0), 0);
    EXPECT_EQ(RunAs("Dim c As RecorderCalc\r\nSet c = CreateObject(\"Elvane.Recorder\")",
                  "Print c.Add(2, 40)\r\nPrint c.Greet(\"ann\")\r\nDim s As String, v\r\ns = \"abc\"\r\nc.Shout s\r\n"
                  "Print s\r\nPrint c.Kind(2.5); \" \"; c.Kind(\"x\"); \" \"; c.Kind(s); \" \"; c.Kind(c.Add(1, 1))\r\n"
                  "v = 3\r\nc.Swap v\r\nPrint v\r\nPrint c.Self.Name\r\nc.Fail\r\n"),
              " 42 |hello ann|ABC!!!|5:2.5 8:x 8:ABC!!! 3:2|swapped 3|recorder|error 16389: the calculation failed");
    EXPECT_EQ(Recorded().badBstrs, 0);
    EXPECT_EQ(Recorded().live, 0);
}

}  // namespace
