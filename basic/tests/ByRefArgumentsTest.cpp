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
    "Type R\r\nn As Integer\r\nEnd Type\r\n"
    "Sub S(x As Long)\r\nx = x + 1\r\nEnd Sub\r\n"
    "Function F(a As Integer, b As Double) As Integer\r\nb = a\r\nEnd Function\r\n"
    "Sub Txt(t As String)\r\nEnd Sub\r\n";   // 13 lines

TEST_F(ByRefArguments, MisfitArgumentsAreCompileErrorsWithTheirPositionKindAndLine) {
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    const struct { const char* statement; int32_t code; const char* text; } cases[] = {
        {"S i", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"S d", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"k = F(i, k)", -2391, "Parameter 2 of function F is of invalid type"},
        {"S r.n", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"S a(1)", -2391, "Parameter 1 of subprogram S is of invalid type"},
        {"Grow i", -2391, "Parameter 1 of subprogram Grow is of invalid type"},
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
        EXPECT_EQ(collected[0].line, 17u) << c.statement;
        EXPECT_EQ(collected[0].text, c.text) << c.statement;
    }
}

// A by-reference parameter of the caller stands for the caller's caller's variable: passing
// it on to another numeric type is refused as well.
TEST_F(ByRefArguments, AReferenceParameterPassedOnKeepsItsType) {
    Compile(std::string(kProcedures) + "Sub U(j As Integer)\r\nS j\r\nEnd Sub\r\n");
    ASSERT_EQ(collected.size(), 1u) << MessagesText();
    EXPECT_EQ(collected[0].code, -2391);
    EXPECT_EQ(collected[0].line, 15u);
}

TEST_F(ByRefArguments, WhatPassesAndWhatTheCallerSeesAfterwards) {
    const char* const procedures =
        "Sub S(x As Long)\r\nx = x + 1\r\nEnd Sub\r\n"
        "Sub V(x)\r\nx = x * 2\r\nEnd Sub\r\n"
        "Sub N(n As Integer)\r\nn = n + 1\r\nEnd Sub\r\n"
        "Sub Bang(s As String)\r\ns = s & \"!\"\r\nEnd Sub\r\n"
        "Sub Text(x)\r\nx = \"abc\"\r\nEnd Sub\r\n";
    const struct { const char* what; const char* body; const char* expected; } cases[] = {
        {"a variable of the parameter's type is changed",
         "Dim k As Long\r\nk = 1\r\nS k\r\nPrint k", " 2 |"},
        {"an expression of another type goes as a temporary",
         "Dim i As Integer\r\ni = 1\r\nS i + 1\r\nS 2.5\r\nPrint i", " 1 |"},
        {"a value in parentheses goes as a temporary",
         "Dim i As Integer, k As Long\r\ni = 1: k = 1\r\nS (i)\r\nS (k)\r\nPrint i; k", " 1  1 |"},
        {"typed variables for a Variant parameter are assigned back",
         "Dim i As Integer, d As Double, t As String\r\ni = 21: d = 1.25: t = \"5\"\r\nV i\r\nV d\r\nV t\r\n"
         "Print i; d; t",
         " 42  2.5 10|"},
        {"a Variant for a typed parameter is assigned back and keeps its own type",
         "Dim v As Variant, w As Variant\r\nv = 5: w = \"ab\"\r\nN v\r\nBang w\r\nPrint v; VarType(v); w",
         " 6  2 ab!|"},
        {"the value assigned back is converted to the variable's type",
         "Dim i As Integer\r\nText i", "error 13: Type mismatch"},
    };
    for (const auto& c : cases) {
        int code = 0;
        std::string text;
        bool failed = Run(std::string(procedures) + Main(c.body), &code, &text) != 0;
        std::string out;
        for (const std::string& line : printed) out += line + "|";
        if (failed) out += "error " + std::to_string(code) + ": " + text;
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

// A variable of the parameter's own type goes by its address, a converted copy through a
// hidden local, never a temporary that nobody reads back.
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
}

}  // namespace
