// Arguments for by-reference parameters: a variable of the parameter's type goes by its
// address; a variable of another numeric type is refused when compiling (the callee would
// change a copy); a typed variable for a Variant parameter and a Variant for a typed one
// go through a converted copy that is assigned back; an expression or a value written in
// parentheses goes as a converted temporary. A text for a number and a number for a text
// are type mismatches of the parameter.
#include <gtest/gtest.h>
#include "ObjectTestHost.h"
#include "ProgramRunFixture.h"

namespace {

using ByRefArguments = ProgramRunFixture;

const char* const kProcedures =
    "Declare Sub Grow Lib \"x.dll\" (n As Long)\r\n"
    "Declare Sub GrowBy Lib \"x.dll\" (ByVal n As Long)\r\n"
    "Declare Sub Far BasicLib \"other\" (x As Long)\r\n"
    "Type R\r\nn As Integer\r\nEnd Type\r\n"
    "Sub S(x As Long)\r\nx = x + 1\r\nEnd Sub\r\n"
    "Function F(a As Integer, b As Double) As Integer\r\nb = a\r\nEnd Function\r\n"
    "Sub Txt(t As String)\r\nEnd Sub\r\n";   // 14 lines

TEST_F(ByRefArguments, MisfitArgumentsAreCompileErrorsWithTheirPositionKindAndLine) {
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    const struct { const char* statement; int32_t code; const char* text; } cases[] = {
        {"S i", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"S d", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"k = F(i, k)", -2391, "Parameter 2 of function F is of invalid type"},
        {"S r.n", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"S a(1)", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"Grow i", -2391, "Parameter 1 of subprogram Grow is of invalid type"},
        {"Far i", -2391, "Parameter 1 of external subprogram Far is of invalid type"},
        {"c.Twice i", -2391, "Parameter 1 of member subprogram Twice is of invalid type"},
        {"S \"7\"", -2335, "Type mismatch, parameter 1 in subprogram 'S'"},
        {"S t", -2335, "Type mismatch, parameter 1 in subprogram 'S'"},
        {"Txt k", -2335, "Type mismatch, parameter 1 in subprogram 'Txt'"},
        {"Txt 5", -2335, "Type mismatch, parameter 1 in subprogram 'Txt'"},
        {"GrowBy \"7\"", -2335, "Type mismatch, parameter 1 in subprogram 'GrowBy'"},
        {"k = c.Add(t)", -2335, "Type mismatch, parameter 1 in member function 'Add'"},
    };
    for (const auto& c : cases) {
        std::string source = std::string(kProcedures) +
                             "Sub Main\r\nDim i As Integer, k As Long, d As Double, t As String, r As R\r\n"
                             "Dim a(3) As Single, c As New Counter\r\n" +
                             c.statement + "\r\nEnd Sub\r\n";
        EXPECT_NE(Compile(source), 0) << c.statement;
        ASSERT_EQ(collected.size(), 1u) << c.statement << "\n" << MessagesText();
        EXPECT_EQ(collected[0].code, c.code) << c.statement;
        EXPECT_EQ(collected[0].line, 18u) << c.statement;
        EXPECT_EQ(collected[0].text, c.text) << c.statement;
    }
}

// A by-reference parameter of the caller stands for the caller's caller's variable: passing
// it on to another numeric type is refused as well.
TEST_F(ByRefArguments, AReferenceParameterPassedOnKeepsItsType) {
    Compile(std::string(kProcedures) + "Sub U(j As Integer)\r\nS j\r\nEnd Sub\r\n");
    ASSERT_EQ(collected.size(), 1u) << MessagesText();
    EXPECT_EQ(collected[0].code, -2391);
    EXPECT_EQ(collected[0].line, 16u);
}

// Another module's procedure (Declare ... BasicLib) runs in that module, which the call
// finds by its name, and changes the caller's variable through its reference parameter.
TEST_F(ByRefArguments, AnotherModulesProcedureTakesTheVariableByReference) {
    ASSERT_EQ(Compile("Sub Far(x As Long)\r\nx = x * 10\r\nEnd Sub\r\nSub Main\r\nEnd Sub\r\n"), 0) << MessagesText();
    std::string other = folder + "other.zex";
    ASSERT_TRUE(MoveFileA(output.c_str(), other.c_str()));
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, other.c_str(), &module), 0);
    const std::string source = "Declare Sub Far BasicLib \"other\" (x As Long)\r\n" +
                               Main("Dim k As Long\r\nk = 4\r\nFar k\r\nFar k + 1\r\nPrint k");
    EXPECT_EQ(Run(source), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 40 "}));
    EXPECT_NE(Listing("Main").find("CALLX_W"), std::string::npos) << Listing("Main");
    EXPECT_EQ(ZelUnload(instance, module), 0);
}

// What passes and what the caller sees afterwards is shown by programs/byref_copies.bas,
// with and without -O. The value assigned back is converted to the place's own type:
// a text the called procedure left in the Variant is a type mismatch for an Integer.
TEST_F(ByRefArguments, TheValueAssignedBackIsConvertedToTheVariablesType) {
    int code = 0;
    std::string text;
    ASSERT_NE(Run("Sub Text(x)\r\nx = \"abc\"\r\nEnd Sub\r\n" + Main("Dim i As Integer\r\nText i"), &code, &text), 0);
    EXPECT_EQ(code, 13);
    EXPECT_EQ(text, "Type mismatch");
}

// A variable of the parameter's own type goes by its address, a converted copy through a
// hidden local, never a temporary that nobody reads back; an element's number is saved
// before the call so that the write-back finds the element again.
TEST_F(ByRefArguments, TheListingPassesAddressesAndCopies) {
    const std::string procedures = "Sub S(x As Long)\r\nEnd Sub\r\nSub V(x)\r\nEnd Sub\r\n";
    ASSERT_EQ(Compile(procedures + Main("Dim k As Long\r\nS k")), 0) << MessagesText();
    std::string code = Listing("Main");
    EXPECT_EQ(code.find("GENREF"), std::string::npos) << code;
    ASSERT_EQ(Compile(procedures + Main("Dim i As Integer\r\nS i + 1")), 0) << MessagesText();
    code = Listing("Main");
    EXPECT_NE(code.find("GENREF4_W"), std::string::npos) << code;
    ASSERT_EQ(Compile(procedures + Main("Dim i As Integer\r\nV i")), 0) << MessagesText();
    code = Listing("Main");
    EXPECT_EQ(code.find("GENREF"), std::string::npos) << code;
    size_t call = code.find("CALL_W");
    ASSERT_NE(call, std::string::npos) << code;
    EXPECT_NE(code.find("STORE2", call), std::string::npos) << "the copy is assigned back after the call\n" << code;
    ASSERT_EQ(Compile(procedures + Main("Dim b() As Integer\r\nV b(2)")), 0) << MessagesText();
    code = Listing("Main");
    size_t index = code.find("DYNARRAY_INDEX&SAVE_W");
    call = code.find("CALL_W");
    ASSERT_NE(index, std::string::npos) << code;
    EXPECT_LT(index, call) << code;
    EXPECT_NE(code.find("OP_COPYBK_W", call), std::string::npos) << code;
    // A module variable other threads may share is assigned back under its lock.
    ASSERT_EQ(Compile("Dim m As Double\r\n" + procedures + Main("V m")), 0) << MessagesText();
    code = Listing("Main");
    call = code.find("CALL_W");
    size_t lock = code.find("LOCK_MODULEVAR", call);
    ASSERT_NE(lock, std::string::npos) << code;
    EXPECT_LT(lock, code.find("STORE8", call)) << code;
    EXPECT_NE(code.find("UNLOCK", lock), std::string::npos) << code;
}

}  // namespace
