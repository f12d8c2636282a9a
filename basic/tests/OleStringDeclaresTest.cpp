// Declared procedures under an OLE-string convention (the host maps the Declare
// convention 1 to 21): Strings travel as BSTRs in both directions, a String result comes
// back as a BSTR, and Variants as OLE VARIANTs, by value and by reference.
#include <gtest/gtest.h>
#include <string>
#include "ObjectTestHost.h"
#include "OleAutomationFixture.h"

namespace {

using namespace oletest;

// Two of the declarations alias the same export, OleVariantKind, so one function reports what it
// receives when a Variant is passed by reference and when it is passed by value. BstrShout takes
// its String without ByVal and can therefore replace the caller's text.
const char* const kDeclarations =
    "Declare Function BstrLength Lib \"elvane_declare_test\" (ByVal s As String) As Long\r\n"
    "Declare Sub BstrShout Lib \"elvane_declare_test\" (s As String)\r\n"
    "Declare Function BstrGreeting Lib \"elvane_declare_test\" (ByVal s As String) As String\r\n"
    "Declare Function KindByReference Lib \"elvane_declare_test\" Alias \"OleVariantKind\" (v As Variant) As Long\r\n"
    "Declare Function KindByValue Lib \"elvane_declare_test\" Alias \"OleVariantKind\" (ByVal v As Variant) As Long\r\n"
    "Declare Sub OleVariantAppend Lib \"elvane_declare_test\" (v As Variant)\r\n";

TEST_F(OleAutomation, DeclaredProceduresUnderAnOleStringConventionTakeAndGiveBstrs) {
    const ZEL_CONVENTION_PAIR toOleStrings{1, 21};
    uint32_t bad = 0;
    ASSERT_EQ(ZelCallingConventionMap(instance, 1, &toOleStrings, &bad), 0);
    // The copy t is taken before BstrShout runs, so "ABC, LOUDER!" next to "abc" shows that the
    // write back reaches s alone. BstrGreeting is also called as a statement, where its String
    // result is dropped. The kinds 8, 8, 5 and 1 are the OLE types of a BSTR, a BSTR, a Double and
    // Null. OleVariantAppend receives the Integer 7 and hands back text, hence VarType 8 at the
    // end.
    EXPECT_EQ(Outcome(std::string(kDeclarations) +
                      Main("Dim s As String, t As String, v\r\ns = \"abc\": t = s\r\n"
                           "Print BstrLength(s); BstrLength(\"\"); BstrLength(String$(300, \"x\"))\r\n"
                           "BstrShout s\r\nPrint s; \" \"; t\r\n"
                           "Print BstrGreeting(\"ann\")\r\nBstrGreeting \"dropped\"\r\n"
                           "v = \"x\"\r\nPrint KindByReference(v); KindByValue(v); KindByValue(2.5); KindByValue(Null)\r\n"
                           "v = 7\r\nOleVariantAppend v\r\nPrint v; VarType(v)\r\n")),
              " 3  0  300 |ABC, LOUDER! abc|hi ann| 8  8  5  1 |7? 8 |");
}

TEST_F(OleAutomation, AVariantHoldingAnObjectOfNoOleClassIsRefusedWithItsClassName) {
    const ZEL_CONVENTION_PAIR toOleStrings{1, 21};
    uint32_t bad = 0;
    ASSERT_EQ(ZelCallingConventionMap(instance, 1, &toOleStrings, &bad), 0);
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    // The count starts from zero so that the last check measures this run alone.
    objecthost::g_liveObjects = 0;
    EXPECT_EQ(Outcome(std::string(kDeclarations) +
                      Main("Dim c As Counter, v\r\nSet c = New Counter\r\nSet v = c\r\nPrint KindByValue(v)\r\n")),
              "error 5: A variant contained an object of class Counter, which is not an Ole2 class");
    // The Counter was held by both c and v when the call failed, so a zero count means that error
    // unwinding released both references.
    EXPECT_EQ(objecthost::g_liveObjects, 0);
}

}  // namespace
