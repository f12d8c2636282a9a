// Compile errors and warnings: each with its code, text and line, and no image after an
// error.
#include <atomic>
#include <float.h>
#include <thread>
#include "CompileFixture.h"
#include "ObjectTestHost.h"

namespace {

using CompilerMessages = CompileFixture;

// One message as a test expects it. The kind is left out because the error table checks it for the
// whole list at once. Codes are signed: most in the table are negative compile codes, but small
// positive ones such as 6 "Overflow" and 63 "Bad record number" occur too. Lines count from 1.
struct ExpectedMessage {
    int32_t code;
    uint32_t line;
    std::string text;
};

// One row of the error table. The length of the list does double duty: it is also the value the
// compile must return, so a follow-on message left out of a row fails both the count and the text
// comparison.
struct ErrorCase {
    const char* source;
    // Order matters, because both sides are flattened to one string before they are compared.
    std::vector<ExpectedMessage> messages;   // the complete list, in order
};

// The messages a compile reported, one per line, for comparing whole lists.
std::string Listed(const std::vector<ExpectedMessage>& messages) {
    std::string out;
    for (const auto& m : messages) out += std::to_string(m.code) + " line " + std::to_string(m.line) + ": " + m.text + "\n";
    return out;
}

// Runs each row as a compile of its own and compares the return value, the kinds and the whole
// message list. Comparing whole lists also catches an extra message that one error drags behind
// it, which a search for the expected code would miss.
TEST_F(CompilerMessages, EachErrorIsReportedWithItsCodeTextAndLine) {
    const ErrorCase cases[] = {
        {"Sub p\r\nEnd Function\r\n",
         {{-2346, 2, "p SUB/FUNCTION does not match header"}}},
        {"Sub T\r\nLoop\r\nx = 1\r\nEnd Sub\r\n",
         {{-2307, 2, "LOOP without DO"}}},
        {"Sub T\r\nWend\r\nEnd Sub\r\n",
         {{-2294, 2, "WEND without WHILE"}}},
        {"Sub T\r\nElse\r\nEnd Sub\r\n",
         {{-2297, 2, "ELSE without IF"}}},
        {"Sub T\r\nElseIf\r\nEnd Sub\r\n",
         {{-2298, 2, "ELSEIF without IF"}}},
        {"DefInt A-C\r\nDefInt B\r\n",
         {{-2402, 2, "Duplicate DEFtype statement"}}},
        {"DefInt C-A\r\n",
         {{-2401, 1, "DEFtype range must be in order"}}},
        {"DefInt AB\r\n",
         {{-2403, 1, "DEFtype expects letters ('AB')"}}},
        {"Option Base 2\r\n",
         {{-2362, 1, "Option Base must be 0 or 1"}}},
        {"Option Explicit\r\nOption Explicit\r\n",
         {{-2427, 2, "Duplicate OPTION statement"}}},
        {"Option Base 1\r\nOption Base 0\r\n",
         {{-2361, 2, "Option Base must be before any array definition"}}},
        // GoSub and Return: the reserved word's message, then the statement's.
        {"Sub T\r\nGoSub 10\r\nEnd Sub\r\n",
         {{-2350, 2, "Improper use of reserved word 'GoSub'"}, {-2107, 2, "Illegal statement"}}},
        {"GoSub\r\n",
         {{-2350, 1, "Improper use of reserved word 'GoSub'"}, {-2100, 1, "Error in statement"}}},
        {"Sub T\r\nGet #1, , 5\r\nEnd Sub\r\n",
         {{-2107, 2, "Illegal statement"}}},
        {"Sub T\r\nReturn\r\nEnd Sub\r\n",
         {{-2350, 2, "Improper use of reserved word 'Return'"}, {-2107, 2, "Illegal statement"}}},
        // An unknown line in a dialog block leaves the next line's error to be reported.
        {"Sub T\r\nBegin Dialog D 100, 60\r\nFrobnicate\r\nText 1, 2\r\nOKButton 4, 40, 40, 14\r\nEnd Dialog\r\n"
         "End Sub\r\n",
         {{-2255, 3, "Unknown dialog control type"}, {-2262, 4, "Invalid Text control"}}},
        // An unknown word with values is no line of a dialog at all.
        {"Sub T\r\nBegin Dialog D 100, 60\r\nFrobnicate 1, 2\r\nText 1, 2\r\nOKButton 4, 40, 40, 14\r\n"
         "End Dialog\r\nEnd Sub\r\n",
         {{-2393, 3, "Syntax error"}, {-2262, 4, "Invalid Text control"}}},
        {"Sub T\r\nx =\r\nEnd Sub\r\n",
         {{-2393, 2, "Syntax error"}}},
        {"Sub T\r\nExit Do\r\nEnd Sub\r\n",
         {{-2314, 2, "EXIT DO without DO"}}},
        {"Sub T\r\nExit For\r\nEnd Sub\r\n",
         {{-2323, 2, "EXIT FOR without FOR"}}},
        {"Sub T\r\nFor i = 1 To 2\r\nIf i Then\r\nNext i\r\nEnd If\r\nEnd Sub\r\n",
         {{-2413, 4, "FOR and NEXT statments must be in same block"}}},
        {"Sub T\r\nOn Error GoTo 5\r\nEnd Sub\r\n",
         {{-2100, 2, "Error in statement"}}},
        {"Sub T\r\nNext\r\nEnd Sub\r\n",
         {{-2295, 2, "NEXT without FOR"}}},
        {"Sub T\r\nFor i = 1 To 2\r\nNext j\r\nEnd Sub\r\n",
         {{-2414, 3, "NEXT j does not match FOR i"}}},
        {"Sub T\r\nFor i = 1 To 2\r\nEnd Sub\r\n",
         {{-2412, 3, "FOR i is missing NEXT statement"}}},
        {"Sub T\r\nGoTo nowhere\r\nEnd Sub\r\n",
         {{-2030, 3, "Label 'nowhere' is missing"}}},
        {"Sub T\r\nL1:\r\nL1:\r\nEnd Sub\r\n",
         {{-2122, 3, "Label L1 redefinition"}}},
        {"Sub Main(x)\r\nEnd Sub\r\n",
         {{-2348, 1, "Invalid definition for 'sub main'"}}},
        {"Sub S() As Integer\r\nEnd Sub\r\n",
         {{-2337, 1, "Subroutines have no type"}}},
        {"Function F() As Date\r\nEnd Function\r\n",
         {{-2118, 1, "Invalid function type"}}},
        {"Function F()\r\nEnd Function\r\nFunction F()\r\nEnd Function\r\n",
         {{-2344, 3, "Redefinition of procedure 'F'"}}},
        {"Declare Function F(a As Integer)\r\nFunction F(a As Long)\r\nEnd Function\r\n",
         {{-2345, 2, "'F' differs from its prototype"}}},
        {"Declare Sub F\r\n",
         {{-2349, 2, "Subprogram 'F' is forward-declared but never provided"}}},
        {"Sub S(ByVal x)\r\nEnd Sub\r\n",
         {{-2347, 1, "BYVAL is only supported in external functions (argument 'x')"}}},
        {"Sub S(Optional x As Integer)\r\nEnd Sub\r\n",
         {{-2539, 1, "Only variant parameters may be optional"}}},
        {"Sub S(ParamArray a(), b)\r\nEnd Sub\r\n",
         {{-2390, 1, "Invalid procedure definition"}}},
        {"Sub S(ParamArray a() As Integer)\r\nEnd Sub\r\n",
         {{-2390, 1, "Invalid procedure definition"}}},
        {"Sub S(ParamArray a)\r\nEnd Sub\r\n",
         {{-2390, 1, "Invalid procedure definition"}}},
        {"Sub S(ParamArray a() As Object)\r\nEnd Sub\r\n",
         {{-2390, 1, "Invalid procedure definition"}}},
        {"Declare Sub S Lib \"x.dll\" (ParamArray a())\r\n",
         {{-2390, 1, "Invalid procedure definition"}}},
        {"Declare Sub S BasicLib \"other\" (ParamArray a())\r\n",
         {{-2390, 1, "Invalid procedure definition"}}},
        {"Sub S(a, ParamArray b())\r\nEnd Sub\r\nSub T\r\nS\r\nEnd Sub\r\n",
         {{-2331, 4, "Too few arguments to subprogram 'S'"}}},
        {"Declare Sub S(ParamArray a())\r\nSub S(a())\r\nEnd Sub\r\n",
         {{-2345, 2, "'S' differs from its prototype"}}},
        {"Sub T\r\nDim x\r\nConst C = x\r\nEnd Sub\r\n",
         {{-2394, 3, "Value for C is not constant"}}},
        {"Option Explicit\r\nSub T\r\ny = 1\r\nEnd Sub\r\n",
         {{-2113, 3, "Variable y undefined"}}},
        {"Sub T\r\nDim x% As Long\r\nEnd Sub\r\n",
         {{-2109, 2, "Variable 'x' type conflict"}}},
        {"Sub T\r\nDim i As Integer\r\ni = 40000\r\nEnd Sub\r\n",
         {{6, 3, "Overflow"}}},
        {"Sub T\r\nDim s As String\r\ns = Not s\r\nEnd Sub\r\n",
         {{-2430, 3, "Illegal arguments to NOT"}}},
        {"Sub T\r\nDim s As String, i As Integer\r\ni = s + i\r\nEnd Sub\r\n",
         {{-2040, 3, "Type mismatch"}}},
        {"Sub T\r\nx = 1 ?\r\nEnd Sub\r\n",
         {{-2091, 2, "Unknown character '?'"}}},
        {"Sub T\r\nx = 32768%\r\nEnd Sub\r\n",
         {{-2000, 2, "Illegal Number"}}},
        // Currency text is read exactly: one ten-thousandth past the largest amount is out.
        {"Sub T\r\nx = 922337203685477.5808@\r\nEnd Sub\r\n",
         {{-2000, 2, "Illegal Number"}}},
        {"Sub T\r\nx = CCur(\"-922337203685477.5809\")\r\nEnd Sub\r\n",
         {{6, 2, "Overflow"}}},
        {"Sub T\r\nx = \"open\r\nEnd Sub\r\n",
         {{-2377, 2, "Missing quote at end of string open"}}},
        {"Sub T\r\nIf Then\r\nEnd If\r\nEnd Sub\r\n",
         {{-2302, 2, "Invalid conditional expression"}}},
        {"Sub T\r\nFor i = 1\r\nNext\r\nEnd Sub\r\n",
         {{-2289, 2, "FOR syntax error"}, {-2295, 3, "NEXT without FOR"}}},
        {"Sub T\r\nSelect Case 1\r\nCase 1\r\nEnd Sub\r\n",
         {{-2312, 4, "Missing END SELECT"}, {-2304, 5, "Unexpected end of file"}}},
        {"Sub T\r\nUnknownProc 1\r\nEnd Sub\r\n",
         {{-2002, 2, "Unknown function: UnknownProc"}}},
        // With arguments an unknown name is no variable to declare by its use.
        {"Sub T\r\nx = Nowhere(1, 2)\r\nEnd Sub\r\n",
         {{-2113, 2, "Variable Nowhere undefined"}}},
        {"Sub T\r\nS 1\r\nEnd Sub\r\nSub S\r\nEnd Sub\r\n",
         {{-2002, 2, "Unknown function: S"}}},
        {"Sub S(a As Integer)\r\nEnd Sub\r\nSub T\r\nS 1, 2\r\nEnd Sub\r\n",
         {{-2330, 4, "Too many arguments to subprogram 'S'"}}},
        {"Sub S(a As Integer)\r\nEnd Sub\r\nSub T\r\nS\r\nEnd Sub\r\n",
         {{-2331, 4, "Too few arguments to subprogram 'S'"}}},
        {"Sub S\r\nEnd Sub\r\nSub T\r\nx = S\r\nEnd Sub\r\n",
         {{-2004, 4, "Subprogram 'S' used incorrectly as a function"}}},
        {"Using \"x\"\r\n",
         {{-2102, 1, "USING not implemented yet"}}},
        {"'$foo\r\n",
         {{-2090, 1, "Invalid metacommand"}}},
        {"Dim a(5)\r\nSub T\r\nReDim a(10)\r\nEnd Sub\r\n",
         {{-2372, 3, "Array a is not dynamic"}}},
        {"Dim a()\r\nSub T\r\nReDim a(5, 5)\r\nReDim a(5)\r\nEnd Sub\r\n",
         {{-2365, 4, "Incorrect number of subscripts for array: a"}}},
        {"Sub T\r\nDim a(3)\r\na(1, 2) = 0\r\nEnd Sub\r\n",
         {{-2365, 3, "Incorrect number of subscripts for array: a"}}},
        {"Dim a(10, 10, 10, 100)\r\n",
         {{-2368, 1, "Size of array (a) is too large"}}},
        {"Dim a(5 To 1)\r\n",
         {{-2364, 1, "Lower bound greater than upper bound"}}},
        {"Dim a(40000)\r\n",
         {{-2363, 1, "Array subscript must be between -32,768 and 32,767"}}},
        {"Dim a(3)\r\nOption Base 1\r\n",
         {{-2361, 2, "Option Base must be before any array definition"}}},
        {"Sub T\r\nDim x\r\nReDim x(3)\r\nEnd Sub\r\n",
         {{-2366, 3, "Variable (x) is not an array"}}},
        {"Sub T\r\nDim x\r\nPrint UBound(x)\r\nEnd Sub\r\n",
         {{-2366, 3, "Variable (x) is not an array"}}},
        {"Sub T\r\nDim a() As Integer\r\nReDim a(3) As String\r\nEnd Sub\r\n",
         {{-2373, 3, "Type of array a cannot be changed"}}},
        {"Sub T\r\nDim a(3)\r\nx = a\r\nEnd Sub\r\n",
         {{-2453, 3, "Illegal use of array var in expression"}}},
        {"Sub T\r\nDim a(3)\r\nx = (a)\r\nEnd Sub\r\n",
         {{-2453, 3, "Illegal use of array var in expression"}}},
        {"Sub S(a() As Integer)\r\nEnd Sub\r\nSub T\r\nDim b(3) As Long\r\nS b\r\nEnd Sub\r\n",
         {{-2431, 5, "Can not convert from long to integer"}}},
        {"Sub T\r\nReDim\r\nEnd Sub\r\n",
         {{-2371, 2, "Bad REDIM statement"}}},
        {"Type P\r\nx As Integer\r\nEnd Type\r\nType P\r\ny As Long\r\nEnd Type\r\n",
         {{-2123, 4, "'P' TYPE redefinition"}}},
        {"Type P\r\nx As Integer\r\nx As Long\r\nEnd Type\r\n",
         {{-2124, 3, "TYPE member 'x' redefinition"}}},
        {"Type P\r\nEnd Type\r\n",
         {{-2405, 2, "Element not defined"}}},
        {"Type P\r\nx As Integer\r\ninner As P\r\nEnd Type\r\n",
         {{-2407, 3, "Recursive TYPE definition is not allowed"}}},
        {"Dim q As Nowhere\r\n",
         {{-2125, 1, "'Nowhere' is not a record type"}}},
        // A member of what is no object and no record: a number, a Variant function's result.
        {"Sub T\r\nDim i As Integer\r\nPrint i.x\r\nEnd Sub\r\n",
         {{-2125, 3, "'x' is not a record type"}}},
        {"Function F(n)\r\nEnd Function\r\nSub T\r\nPrint F(1).Count\r\nEnd Sub\r\n",
         {{-2125, 4, "'Count' is not a record type"}}},
        {"Sub T\r\nDim i As Integer\r\nWith i\r\nEnd With\r\nEnd Sub\r\n",
         {{-2511, 3, "WITH syntax error"}}},
        {"Sub T\r\n.x = 1\r\nEnd Sub\r\n",
         {{-2511, 2, "WITH syntax error"}}},
        {"Type P\r\nx As Integer\r\nEnd Type\r\nSub T\r\nDim p As P\r\nWith p\r\n.x(1) = 2\r\nEnd With\r\nEnd Sub\r\n",
         {{-2126, 7, "'x' is not a field in the record type"}}},
        {"Type P\r\nx As Integer\r\nEnd Type\r\nSub T\r\nDim p As P\r\np.z = 1\r\nEnd Sub\r\n",
         {{-2126, 6, "'z' is not a field in the record type"}}},
        {"Type P\r\nx As Integer\r\nEnd Type\r\nSub T\r\nDim p As P, n As Integer\r\np = n\r\nEnd Sub\r\n",
         {{-2040, 6, "Type mismatch"}}},
        {"Const C = 1\r\nSub T\r\nC = 2\r\nEnd Sub\r\n",
         {{-2411, 3, "Assignment to constant is illegal"}}},
        {"Const C = 1\r\nSub T\r\nSet C = Nothing\r\nEnd Sub\r\n",
         {{-2411, 3, "Assignment to constant is illegal"}}},
        {"Sub T\r\nErase 5\r\nEnd Sub\r\n",
         {{-2370, 2, "Bad ERASE statement"}}},
        {"Sub T\r\nDim n As Integer\r\nMid(n, 1) = \"a\"\r\nEnd Sub\r\n",
         {{-2040, 3, "Type mismatch"}}},
        {"Sub T\r\nDim a(2) As String\r\nRSet a = \"a\"\r\nEnd Sub\r\n",
         {{-2040, 3, "Type mismatch"}}},
        {"Sub T\r\nDim a(2) As String\r\nLet Mid(a, 1) = \"a\"\r\nEnd Sub\r\n",
         {{-2040, 3, "Type mismatch"}}},
        {"Type P\r\nn As Integer\r\nEnd Type\r\nSub T\r\nDim p As P\r\nLSet p = 5\r\nEnd Sub\r\n",
         {{-2040, 6, "Type mismatch"}}},
        {"Type S\r\nt As String\r\nEnd Type\r\nType P\r\nn As Integer\r\nEnd Type\r\nSub T\r\nDim s As S, p As P\r\n"
         "LSet p = s\r\nEnd Sub\r\n",
         {{-2469, 9, "LSET with a type containing a variant or variable-length string"}}},
        {"Sub T\r\nInput$ a\r\nEnd Sub\r\n",
         {{-2350, 2, "Improper use of reserved word 'Input$'"}}},
        {"Sub T\r\nOpen \"a\" For Input$ As 1\r\nEnd Sub\r\n",
         {{-2350, 2, "Improper use of reserved word 'Input$'"}}},
        {"Sub T\r\nError$ 5\r\nEnd Sub\r\n",
         {{-2350, 2, "Improper use of reserved word 'Error$'"}}},
        {"Sub T\r\nIf x Then Error Else x = 1\r\nEnd Sub\r\n",
         {{-2301, 2, "Invalid integer expression"}}},
        {"Sub T\r\nDim a As String, b As String\r\nLine Input #1, a, b\r\nEnd Sub\r\n",
         {{-2389, 3, "INPUT syntax error"}}},
        {"Sub T\r\nInput\r\nEnd Sub\r\n",
         {{-2389, 2, "INPUT syntax error"}}},
        {"Sub T\r\nIf x y Then\r\nx = 1\r\nElseIf z z Then\r\nEnd If\r\nEnd Sub\r\n",
         {{-2308, 2, "IF syntax error"}, {-2309, 4, "ELSEIF syntax error"}, {-2310, 5, "Missing END IF"}}},
        {"Sub T\r\nIf x y Then\r\nx = 1\r\nEnd If\r\nEnd Sub\r\n",
         {{-2308, 2, "IF syntax error"}, {-2310, 4, "Missing END IF"}}},
        {"Sub T\r\nIf x y Then\r\nElse\r\nx = 1\r\nEnd If\r\nEnd Sub\r\n",
         {{-2308, 2, "IF syntax error"}, {-2310, 5, "Missing END IF"}}},
        {"Sub T\r\nSelect x\r\nEnd Sub\r\n",
         {{-2311, 2, "SELECT syntax error"}}},
        {"Sub T\r\nSelect Case 1\r\nCase )\r\nEnd Select\r\nEnd Sub\r\n",
         {{-2313, 3, "Bad SELECT CASE expression"}}},
        {"Sub T\r\nExit While\r\nEnd Sub\r\n",
         {{-2293, 2, "EXIT syntax error"}}},
        {"Sub S\r\nExit Function\r\nEnd Sub\r\n",
         {{-2346, 2, "EXIT SUB/FUNCTION does not match header"}}},
        {"Sub T\r\nGoTo (\r\nEnd Sub\r\n",
         {{-2292, 2, "GOTO syntax error"}}},
        {"Sub T\r\nOn (\r\nEnd Sub\r\n",
         {{-2285, 2, "ON ERROR syntax error"}}},
        {"Sub T\r\nResume 5\r\nEnd Sub\r\n",
         {{-2415, 2, "Invalid numeric label for RESUME"}}},
        {"Sub T\r\nResume (\r\nEnd Sub\r\n",
         {{-2284, 2, "RESUME syntax error"}}},
        {"Sub T\r\nLet 5\r\nEnd Sub\r\n",
         {{-2299, 2, "LET syntax error"}}},
        {"Sub T\r\nCall 5\r\nEnd Sub\r\n",
         {{-2300, 2, "CALL syntax error"}}},
        {"Sub T\r\nOpen \"a\" For Bogus As 1\r\nEnd Sub\r\n",
         {{-2385, 2, "OPEN syntax error"}}},
        {"Sub T\r\nWrite 5\r\nEnd Sub\r\n",
         {{-2388, 2, "WRITE syntax error"}}},
        {"Sub T\r\nSeek\r\nEnd Sub\r\n",
         {{-2290, 2, "SEEK syntax error"}}},
        {"Sub T\r\nDialog 5\r\nEnd Sub\r\n",
         {{-2250, 2, "DIALOG syntax error"}}},
        {"Sub T\r\nDim Shared x\r\nEnd Sub\r\n",
         {{-2116, 2, "SHARED invalid in a procedure"}}},
        {"Const\r\n",
         {{-2424, 1, "CONST syntax error"}}},
        {"Const B As String * 2 = \"x\"\r\n",
         {{-2424, 1, "CONST syntax error"}}},
        {"Option Bogus\r\n",
         {{-2426, 1, "OPTION syntax error"}}},
        {"Option \"datexyz\"\r\n",
         {{-2426, 1, "OPTION syntax error"}}},
        {"Declare 5\r\n",
         {{-2105, 1, "Bad declare"}}},
        {"Declare Sub X Lib 5\r\n",
         {{-2283, 1, "Invalid library name"}}},
        {"Declare Sub X Lib \"k\" Alias 0\r\n",
         {{-2282, 1, "Invalid alias"}}},
        {"Declare Sub X BasicLib \"k\" Alias \"y\"\r\n",
         {{-2105, 1, "Bad declare"}}},
        {"Type P\r\nx\r\nEnd Type\r\n",
         {{-2287, 2, "Must be defined 'AS type'"}}},
        {"Dim s As String * 0\r\n",
         {{-2406, 1, "Fixed string length is too short"}}},
        {"Type P\r\nn As Integer\r\nEnd Type\r\nSub T\r\nDim d Dialog As P\r\nEnd Sub\r\n",
         {{-2251, 5, "'P' is not a dialog box"}}},
        {"Sub T\r\nBegin Dialog D 100, 60\r\nOKButton 4, 40, 40, 14\r\nEnd Dialog\r\nDim d(2) As D\r\nEnd Sub\r\n",
         {{-2369, 5, "Illegal definition of d, arrays not supported for this type"}}},
        {"DefInt 5\r\n",
         {{-2400, 1, "DEFtype syntax error"}}},
        {"Sub T\r\nPut #1, 0, x\r\nEnd Sub\r\n",
         {{63, 2, "Bad record number"}}},
        {"Sub T\r\nGet #1, -2, x\r\nEnd Sub\r\n",
         {{63, 2, "Bad record number"}}},
        {"Sub T\r\nDim o As Object\r\nPut #1, , o\r\nEnd Sub\r\n",
         {{-2470, 3, "Illegal use of object"}}},
        {"Sub T\r\nDim o(2) As Object\r\nGet #1, 2, o(1)\r\nEnd Sub\r\n",
         {{-2470, 3, "Illegal use of object"}}},
        {"Type H\r\nn As Integer\r\no As Object\r\nEnd Type\r\nSub T\r\nDim h As H\r\nPut #1, , h\r\nEnd Sub\r\n",
         {{-2470, 7, "Illegal use of object"}}},
        {"Type H\r\nn As Integer\r\no As Object\r\nEnd Type\r\nSub T\r\nDim h As H\r\nGet #1, , h.o\r\nEnd Sub\r\n",
         {{-2470, 7, "Illegal use of object"}}},
        // ByVal written at the call: only for a parameter that takes a value, never for an array.
        {"Sub S(n As Integer)\r\nEnd Sub\r\nSub T\r\nDim k As Integer\r\nS ByVal k\r\nEnd Sub\r\n",
         {{-2335, 5, "Type mismatch, parameter 1 in subprogram 'S'"}}},
        {"Sub S(a() As Integer)\r\nEnd Sub\r\nSub T\r\nDim b(2) As Integer\r\nS ByVal b\r\nEnd Sub\r\n",
         {{-2419, 5, "BYVAL not allowed for parameter 1 in subprogram (S)"}}},
        // Stores that cannot be made.
        {"Sub T\r\nDim o As Object\r\no = Nothing\r\nEnd Sub\r\n", {{-2467, 3, "Illegal object assignment"}}},
        {"Sub T\r\nDim a(3)\r\na = 5\r\nEnd Sub\r\n", {{-2375, 3, "Missing or incorrect subscripts for array a"}}},
        {"Sub S(o As Object)\r\nSet o = Nothing\r\nEnd Sub\r\n", {{-2468, 2, "Parameters may not be SET"}}},
        // Arguments on a Variant: no array, and no object type whose default member takes them.
        {"Sub T\r\nDim v As Variant\r\nv(1) = 2\r\nx = v(1)\r\nEnd Sub\r\n",
         {{-2422, 3, "Unknown array or function: v"}, {-2422, 4, "Unknown array or function: v"}}},
        // A second list after an element that holds no object.
        {"Sub T\r\nDim n(2) As Integer\r\nn(1)(2) = 3\r\nEnd Sub\r\n", {{-2393, 3, "Syntax error"}}},
        {"Sub S(a, b)\r\nEnd Sub\r\nSub T\r\nS(1, 2) = 3\r\nEnd Sub\r\n",
         {{-2435, 4, "Can't assign value to function: S"}}},
        {"Sub T\r\nPrint Len(5)\r\nEnd Sub\r\n", {{-2404, 2, "Variable required in LEN function"}}},
        // A type character on a built-in: only $ chooses a form.
        {"Sub T\r\nx = Sqr#(4)\r\nEnd Sub\r\n", {{-2418, 2, "Return type suffix prohibited for builtin Sqr"}}},
        {"Sub T\r\nx = Sqr%(4)\r\nEnd Sub\r\n", {{-2336, 2, "Invalid return type for function 'Sqr'"}}},
        // A built-in's argument count: fewer than every form takes, or more.
        {"Sub T\r\nx = Left(\"abc\")\r\nEnd Sub\r\n", {{-2331, 2, "Too few arguments to function 'Left'"}}},
        {"Sub T\r\nx = Sqr(1, 2)\r\nEnd Sub\r\n", {{-2330, 2, "Too many arguments to function 'Sqr'"}}},
        {"Sub T\r\nPrint Mid(\"abc\")\r\nEnd Sub\r\n", {{-2331, 2, "Too few arguments to function 'Mid'"}}},
        // A byte above 127 is part of a name only as a letter of the code page.
        {"Sub T\r\nx\xA7 = 1\r\nEnd Sub\r\n", {{-2091, 2, "Unknown character '\xA7'"}}},
    };
    // Every row here must fail to compile. A source that compiles, with or without warnings,
    // belongs in a test of its own, as the checks below demand errors and no image.
    for (const auto& c : cases) {
        // A compile that runs to its end returns the number of errors it reported. Other tests
        // below show different returns: the callback's own value after an abort, or an error code
        // such as 53 when the source cannot be found.
        int16_t result = Compile(c.source);
        // The cast gives both sides the same signed type; the list's size is an unsigned size_t.
        EXPECT_EQ(result, static_cast<int16_t>(c.messages.size())) << c.source;
        EXPECT_FALSE(ImageWritten()) << c.source;
        // Kind 30 is an error and kind 20 a warning. Warnings do not count in the result, so a
        // stray one would otherwise show up only in the text comparison, without its kind.
        for (const auto& m : collected) EXPECT_EQ(m.kind, 30) << c.source;
        // Compared as text rather than field by field, so a failure prints both lists in full and
        // a difference in length needs no separate handling.
        EXPECT_EQ(MessagesText(), Listed(c.messages)) << c.source;
    }
}

// A class performs an operator through its member for it (Gauge has ".+" for a Long, a
// ".-" that takes nothing, ".=" for a Long): operands the member cannot take, and an object
// with neither such a member nor a value, are refused.
// A token holds 1023 characters: a longer one is reported, cut there, and read as it is;
// the characters after the cut are the next token.
TEST_F(CompilerMessages, ATokenLongerThanTheBufferIsReportedAndCut) {
    // 1050 letters are 1023 and 27. The Dim therefore sees two names in a row, which is the syntax
    // error; the cut itself is the second message, and that one quotes only the first 40
    // characters of the name.
    std::string name(1050, 'a');   // the 27 after the cut make a name of their own
    EXPECT_EQ(Compile("Sub T\r\nDim " + name + "\r\nEnd Sub\r\n"), 2);
    EXPECT_EQ(MessagesText(), Listed({{-2001, 2, "Parsing error: Syntax Error"},
                                      {-2200, 2, "Name truncated: " + std::string(40, 'a')}}));
    // The same cut in a number: 1023 digits stay in the first token and the other 77 become a
    // second number straight after it. The message about the token is now "Illegal Number" instead
    // of the truncated name.
    std::string digits(1100, '1');
    EXPECT_EQ(Compile("Sub T\r\nx = " + digits + "\r\nEnd Sub\r\n"), 2);
    EXPECT_EQ(MessagesText(), Listed({{-2001, 2, "Parsing error: Syntax Error"}, {-2000, 2, "Illegal Number"}}));
}

// Gauge comes from the shared test classes. Plain is registered here with a constructor and
// nothing else, so it has no operator member and no value to fall back on. Each statement is
// compiled alone, so that one refusal cannot hide or cause another.
TEST_F(CompilerMessages, ClassOperatorsRefuseWhatTheirMembersCannotTake) {
    // Only the low word of the answer is compared; the high word may differ. The check is an
    // ASSERT because without the classes the Dim line of every source below would fail first, and
    // the test would see errors for the wrong reason.
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    // The constructor is passed as an untyped pointer, so the compiler cannot check its signature:
    // the function given here has to have the form the library calls.
    ZEL_METHOD_DESC members[] = {objecthost::Reserved("_new", reinterpret_cast<void*>(&objecthost::CounterNew))};
    uint16_t failed = 0;
    int16_t status = 0;
    // Success is read from the status written through the last argument, which is why it is
    // asserted straight after the call. The flags argument is 0, unlike the Maker class further
    // down, which passes kNewFlag.
    ZelRegisterClass(instance, "Plain", 1, 0, 0, nullptr, 1, members, nullptr, nullptr, 0, &failed, &status);
    ASSERT_EQ(status, 0);
    // Shared by six of the eight rows. An assignment of a plain value to an object variable, such
    // as p = 5, is refused with this same message, while Not p has its own code for a single
    // operand and p = New Counter is refused as an object assignment.
    const std::string binary = "-2544 line 3: Operation not supported for these datatypes\n";
    const std::pair<const char*, std::string> cases[] = {
        {"Print c - 1", binary},
        {"Print c + \"x\"", binary},
        {"c = \"x\"", binary},
        {"Print p + 1", binary},
        {"Print 1 * p", binary},
        {"p = 5", binary},
        {"Print Not p", "-2545 line 3: Operation not supported for this datatype\n"},
        {"p = New Counter", "-2467 line 3: Illegal object assignment\n"},
    };
    for (const auto& [line, messages] : cases) {
        EXPECT_EQ(Compile(std::string("Sub T\r\nDim c As Gauge, p As Plain\r\n") + line + "\r\nEnd Sub\r\n"), 1)
            << line;
        EXPECT_EQ(MessagesText(), messages) << line;
    }
}

// Blanks around a member's dot separate members only when the host set the instance's flag
// for it; without it "c . Value" is no member access.
TEST_F(CompilerMessages, SpacedMemberAccessFollowsTheInstanceFlag) {
    // Counter must be known before the first compile: that compile is expected to fail, and with
    // an unknown class it would fail even if the blanks were accepted.
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    // Covers two spacings: blanks on both sides of the dot in an assignment, and a blank only
    // before it in an expression.
    const std::string source = "Sub T\r\nDim c As Counter\r\nc . Value = 2\r\nPrint c .Value\r\nEnd Sub\r\n";
    // The order is essential. The flag is set on the instance that both compiles use, so the
    // refusal has to be seen before the flag is turned on. The source stays the same, which leaves
    // the flag as the only difference between the two results.
    EXPECT_GT(Compile(source), 0);
    ASSERT_EQ(ZelSetInstanceFlags(instance, 0x100), 0);
    EXPECT_EQ(Compile(source), 0) << MessagesText();
}

// A second argument list calls what the first call gave; a name that gave no object takes none.
TEST_F(CompilerMessages, ChainedCallsNeedAnObject) {
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    // Three lists in a row: the empty one calls Self, and (1) and (2) are each applied to what
    // came before. The test only compiles this, so it says that the form is accepted, not what it
    // prints.
    EXPECT_EQ(Compile("Sub T\r\nDim b As Bag\r\nPrint b.Self()(1)(2)\r\nEnd Sub\r\n"), 0) << MessagesText();
    EXPECT_EQ(Compile("Function F(n)\r\nEnd Function\r\nSub T\r\nPrint F(1)(2)\r\nEnd Sub\r\n"), 1);
    EXPECT_EQ(MessagesText(), "-2393 line 4: Syntax error\n");
}

// A file holds no object: a variable of a registered class, and an object made on the
// spot, are refused like an As Object variable.
TEST_F(CompilerMessages, GetAndPutRefuseObjectsOfRegisteredClasses) {
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    // The first two lines use a variable and the third an expression, so the check cannot rest on
    // finding a declared variable. All three must give the code that the As Object rows of the
    // error table give.
    for (const char* line : {"Put #1, , c", "Get #1, , c", "Put #1, 1, New Counter"}) {
        EXPECT_GT(Compile(std::string("Sub T\r\nDim c As Counter\r\n") + line + "\r\nEnd Sub\r\n"), 0) << line;
        // An ASSERT, because the next lines index the first message; with an empty list they would
        // read past its end.
        ASSERT_EQ(collected.size(), 1u) << line << "\n" << MessagesText();
        EXPECT_EQ(collected[0].code, -2470) << line;
        EXPECT_EQ(collected[0].line, 3u) << line;
    }
}

// An element of an array of class objects takes objects by Set only.
// New makes objects only of a class registered with the New flag, in an expression and in
// a declaration alike.
TEST_F(CompilerMessages, NewNeedsTheClassesNewFlag) {
    ZEL_METHOD_DESC members[] = {objecthost::Reserved("_new", reinterpret_cast<void*>(&objecthost::CounterNew))};
    uint16_t failed = 0;
    int16_t status = 0;
    ZelRegisterClass(instance, "Sealed", 1, 0, 0, nullptr, 1, members, nullptr, nullptr, 0, &failed, &status);
    ASSERT_EQ(status, 0);
    // The counterpart that must be accepted. Without it the test would also pass if New were
    // refused for every class registered this way.
    ZelRegisterClass(instance, "Maker", 1, 0, 0, nullptr, 1, members, nullptr, nullptr, objecthost::kNewFlag, &failed,
                     &status);
    ASSERT_EQ(status, 0);
    for (const char* line : {"Set o = New Sealed", "Dim c As New Sealed"}) {
        EXPECT_EQ(Compile(std::string("Sub T\r\nDim o As Object\r\n") + line + "\r\nEnd Sub\r\n"), 1) << line;
        EXPECT_EQ(MessagesText(), "-2464 line 3: This class does not support the new operator\n") << line;
    }
    for (const char* line : {"Set o = New Maker", "Dim c As New Maker"})
        EXPECT_EQ(Compile(std::string("Sub T\r\nDim o As Object\r\n") + line + "\r\nEnd Sub\r\n"), 0)
            << line << "\n" << MessagesText();
}

TEST_F(CompilerMessages, ObjectArrayElementsTakeObjectsBySetOnly) {
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    for (const char* line : {"c(1) = New Counter", "Set c(1) = 5", "Set c(1) = s"}) {
        EXPECT_GT(Compile(std::string("Sub T\r\nDim c(2) As Counter, s As String\r\n") + line + "\r\nEnd Sub\r\n"), 0)
            << line;
        ASSERT_EQ(collected.size(), 1u) << line << "\n" << MessagesText();
        EXPECT_EQ(collected[0].code, -2467) << line;
        EXPECT_EQ(collected[0].line, 3u) << line;
    }
}

// Every object is an Object: testing a class object against Object is no constant (it asks
// whether the variable holds an object), so nothing warns that the test is always false.
TEST_F(CompilerMessages, TypeOfAnObjectIsObjectIsNoConstant) {
    ASSERT_EQ(objecthost::RegisterClasses(instance) & 0xFFFF, 0x2008u);
    EXPECT_EQ(Compile("Sub T\r\nDim c As Counter, o As Object\r\nPrint TypeOf c Is Object, TypeOf o Is Object\r\n"
                      "End Sub\r\n"),
              0);
    // The result of 0 is not enough on its own: warnings leave it at zero, so only an empty list
    // shows that none was given.
    EXPECT_TRUE(collected.empty()) << MessagesText();
}

// A procedure head that cannot be read is reported once; its name stays free for a
// procedure written afterwards, and nothing reports it as never provided.
TEST_F(CompilerMessages, AnUnreadableProcedureHeadGivesItsNameUp) {
    EXPECT_EQ(Compile("Sub P(1)\r\nx = 1\r\nEnd Sub\r\nSub P\r\nEnd Sub\r\nSub Q(\r\nEnd Sub\r\n"), 2);
    ASSERT_EQ(collected.size(), 2u) << MessagesText();
    EXPECT_EQ(collected[0].code, -2390);
    EXPECT_EQ(collected[0].line, 1u);
    EXPECT_EQ(collected[0].text, "Invalid procedure definition");
    EXPECT_EQ(collected[1].code, -2390);
    EXPECT_EQ(collected[1].line, 6u);
}

// A one-line IF broken after its THEN ends with its line ("Single mode"): it is not taken
// for a block IF, so the lines after it, a FOR loop among them, compile as they are.
TEST_F(CompilerMessages, ABrokenOneLineIfEndsWithItsLine) {
    for (const char* broken : {"If x Then y = 1 Else )", "If x Then If y Then z = 1 Else )"}) {
        std::string source = std::string("Sub T\r\n") + broken + "\r\nFor i = 1 To 2\r\nNext i\r\nEnd Sub\r\nSub U\r\nEnd Sub\r\n";
        EXPECT_GT(Compile(source), 0) << broken;
        bool singleMode = false;
        for (const CompileMessage& m : collected) {
            // This is the real check. Had the IF been taken for a block, the missing END IF or the
            // NEXT inside it would be reported on a later line than 2.
            EXPECT_EQ(m.line, 2u) << broken << "\n" << MessagesText();
            // The comparison binds tighter than |=, so the flag turns true at the first match and
            // stays true whatever messages follow.
            singleMode |= m.code == -2281 && m.text == "error -> [Single mode]";
        }
        EXPECT_TRUE(singleMode) << broken << "\n" << MessagesText();
    }
}

// Only the last message is fixed, since other messages may come before it. The list is asserted
// non-empty first because back() on an empty vector is undefined.
TEST_F(CompilerMessages, AMissingEndSubStopsAtTheEndOfTheFile) {
    EXPECT_GT(Compile("Sub T\r\nx = 1\r\n"), 0);
    ASSERT_FALSE(collected.empty());
    EXPECT_EQ(collected.back().code, -2304);
    EXPECT_EQ(collected.back().text, "Unexpected end of file");
    EXPECT_FALSE(ImageWritten());
}

TEST_F(CompilerMessages, TooDeeplyNestedExpressionsOverflowTheParserStack) {
    // The parentheses balance around a valid 1, so depth is the only thing wrong with this source.
    // Each parenthesis is a token of its own, so the 1023-character token limit plays no part,
    // although the line is over 3200 characters long.
    std::string source = "Sub T\r\nx = " + std::string(1600, '(') + "1" + std::string(1600, ')') + "\r\nEnd Sub\r\n";
    EXPECT_GT(Compile(source), 0);
    bool found = false;
    // Searched for rather than compared as a whole list, because the messages that may follow an
    // overflow are not part of what is tested. The code and text are the same general ones that
    // the overlong tokens give.
    for (const auto& m : collected)
        if (m.code == -2001 && m.text == "Parsing error: Syntax Error") found = true;
    EXPECT_TRUE(found) << MessagesText();
    EXPECT_FALSE(ImageWritten());
}

// Three compiles on one fixture: a warning at level 1, the same source at a level that does not
// exist, and a variable that is read and assigned in its first statement. Each list stands for its
// own compile, as the empty one after -w7 shows.
TEST_F(CompilerMessages, WarningsReachTheHostAsKind20AndLeaveTheResultZero) {
    EXPECT_EQ(Compile("Sub T\r\nx = 1\r\nEnd Sub\r\n", "-w1"), 0);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].kind, 20);
    EXPECT_EQ(collected[0].code, -9002);
    EXPECT_EQ(collected[0].text, "No DIM statement for Variable 'x'");
    // An image is written in spite of the warning; only errors hold it back.
    EXPECT_TRUE(ImageWritten());
    EXPECT_EQ(Compile("Sub T\r\nx = 1\r\nEnd Sub\r\n", "-w7"), 0);
    EXPECT_TRUE(collected.empty()) << "a level other than 0 or 1 is level 0";
    EXPECT_EQ(Compile("Sub T\r\nx = x + 1\r\nEnd Sub\r\n", "-w1"), 0) << MessagesText();
    EXPECT_EQ(collected.size(), 1u) << "a name first used on both sides of = is declared once\n" << MessagesText();
}

// ZelCompileEx with flag 1 hands the compile's context to its callbacks: an error the
// pre-compile callback stores in it reaches the message callback and fails the compile.
std::vector<CompileMessage>* contextMessages = nullptr;

// The message callback for a compile that passes its context: the context comes first, followed by
// kind, code, line, a string this one ignores, and the message text. It is handed over as a void
// pointer, so its signature must be kept in step with the library by hand.
int16_t CollectWithContext(ZEL_CONTEXT context, uint16_t kind, int32_t code, uint32_t line, const char*,
                           const char* text) {
    // Records only when a context arrived, so a compile that passed none would leave the list
    // empty and fail the test. The null check on the text is needed because a std::string may not
    // be built from a null pointer.
    if (context) contextMessages->push_back({kind, code, line, text ? text : ""});
    // Zero lets the compile go on; any other answer would abort it and become its result.
    return 0;
}

// Stores error 5 with a text of its own. What reaches the message callback is the code with the
// text "Illegal function call", not the text stored here, and the test below checks exactly that.
// The answer of ZelContext is passed on as the callback's answer.
int16_t StoreErrorBeforeCompiling(ZEL_CONTEXT context) {
    ZEL_CONTEXT_ERROR error{5, "set-up refused", 0, 0};
    return ZelContext(context, 12, &error);
}

TEST_F(CompilerMessages, AnErrorThePreCompileCallbackStoresReachesTheMessageCallback) {
    std::vector<CompileMessage> received;
    contextMessages = &received;
    // The program itself is valid, so the one message received and the result of 1 can come only
    // from the error stored before compiling.
    std::string source = Write("m.bas", "Sub Main\r\nEnd Sub\r\n");
    output = folder + "m.zex";
    EXPECT_EQ(ZelCompileEx(instance, source.c_str(), output.c_str(), reinterpret_cast<void*>(&CollectWithContext),
                           nullptr, nullptr, reinterpret_cast<void*>(&StoreErrorBeforeCompiling), 1),
              1);
    // Cleared before the checks, because a failing ASSERT returns from the test at once and would
    // leave the global pointing at a destroyed vector.
    contextMessages = nullptr;
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, 30);
    EXPECT_EQ(received[0].code, 5);
    EXPECT_EQ(received[0].text, "Illegal function call");
    EXPECT_FALSE(ImageWritten());
}

TEST_F(CompilerMessages, ANonZeroCallbackAnswerAbortsWithThatValue) {
    answer = 42;
    EXPECT_EQ(Compile("Sub T\r\nx =\r\ny =\r\nEnd Sub\r\n"), 42);
    EXPECT_EQ(collected.size(), 1u);
    EXPECT_FALSE(ImageWritten());
}

// Checks the bytes and not merely that a file exists, since after the first compile an image is
// there either way. A failing compile that emptied or half rewrote it would be caught only by this
// comparison.
TEST_F(CompilerMessages, AFailedCompileLeavesTheEarlierImageAlone) {
    ASSERT_EQ(Compile("Sub T\r\nx = 1\r\nEnd Sub\r\n"), 0);
    // Binary mode matters on Windows: in text mode carriage returns would be dropped and a 0x1A
    // byte would end the reading early, so two different images could compare equal.
    std::ifstream before(output, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    // Closed before the second compile, because an open stream could itself keep the file from
    // being replaced, and the test would then pass for the wrong reason.
    before.close();
    EXPECT_GT(Compile("Sub T\r\nx = \r\nEnd Sub\r\n"), 0);
    std::ifstream after(output, std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(after)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, good);
}

TEST_F(CompilerMessages, LineEndsOfEveryKindCountAlike) {
    EXPECT_GT(Compile("Sub T\rx = 1\nDim y\r\ny =\rEnd Sub\n"), 0);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].code, -2393);
    EXPECT_EQ(collected[0].line, 4u);
}

TEST_F(CompilerMessages, TheSourceMustExist) {
    // Emptied by hand, here and in the other tests that call the library directly and not through
    // Compile.
    collected.clear();
    std::string missing = folder + "missing.bas";
    // The result is the error's code, 53, and not the number of messages, although one message is
    // delivered as well.
    EXPECT_EQ(ZelCompile(instance, missing.c_str(), (folder + "m.zex").c_str(), reinterpret_cast<void*>(&Collect),
                         nullptr, nullptr, nullptr), 53);
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0].code, 53);
}

TEST_F(CompilerMessages, AClassKindWithoutItsClassIsRefusedBeforeAnyMessage) {
    std::string source = Write("m.bas", "Sub T\r\nx =\r\nEnd Sub\r\n");
    collected.clear();
    // The low word is the same 0x2008 that registering the classes returns, but the high word asks
    // for 77, and this test registers no class. The second call passes 6, which does not have that
    // low word at all. Both get the same code back.
    EXPECT_EQ(ZelCompileClass(instance, source.c_str(), nullptr, reinterpret_cast<void*>(&Collect), nullptr, nullptr,
                              nullptr, (77u << 16) | 0x2008), -2454);
    EXPECT_EQ(ZelCompileClass(instance, source.c_str(), nullptr, reinterpret_cast<void*>(&Collect), nullptr, nullptr,
                              nullptr, 6), -2454);
    EXPECT_TRUE(collected.empty());
}

// Global for the same reason as contextMessages: the callback receives only a string and has no
// way to be given the answer for the current round.
int16_t unknownAnswer = 30;
int16_t AnswerUnknown(const char*) { return unknownAnswer; }

// One unknown name, three answers: 10 accepts it silently, 20 turns it into warning -9001 and 30
// into error -2002. Only 30 makes the result 1; the warning leaves it 0.
TEST_F(CompilerMessages, TheUnknownProcedureCallbackDecides) {
    std::string source = Write("m.bas", "Sub T\r\nOther\r\nEnd Sub\r\n");
    for (int16_t a : {10, 20, 30}) {
        unknownAnswer = a;
        // Needed in each round, or the message from answer 20 would still be there when answer 30
        // expects exactly one.
        collected.clear();
        int16_t result = ZelCompile(instance, source.c_str(), nullptr, reinterpret_cast<void*>(&Collect),
                                    reinterpret_cast<void*>(&AnswerUnknown), nullptr, nullptr);
        EXPECT_EQ(result, a == 30 ? 1 : 0);
        int32_t expected = a == 10 ? 0 : a == 20 ? -9001 : -2002;
        if (expected == 0) {
            EXPECT_TRUE(collected.empty());
        } else {
            ASSERT_EQ(collected.size(), 1u);
            EXPECT_EQ(collected[0].code, expected);
        }
    }
}

// Two levels deep: the main source includes inc1.zel, which includes inc2.zel. An include is
// compiled where it stands, so the error in the innermost file is reported before the one in the
// main source.
TEST_F(CompilerMessages, IncludeFilesNestAndCountTheirOwnLines) {
    Write("inc2.zel", "Sub B\r\ny =\r\nEnd Sub\r\n");
    Write("inc1.zel", "'$include: 'inc2.zel'\r\nSub A\r\nEnd Sub\r\n");
    std::string main = "'$include: '" + folder + "inc1.zel'\r\nSub T\r\nz =\r\nEnd Sub\r\n";
    std::string inc1 = folder + "inc1.zel";
    Write("inc1.zel", "'$include: '" + folder + "inc2.zel'\r\nSub A\r\nEnd Sub\r\n");
    EXPECT_EQ(Compile(main), 2);
    ASSERT_EQ(collected.size(), 2u) << MessagesText();
    EXPECT_EQ(collected[0].line, 2u) << "line 2 of inc2.zel";
    EXPECT_EQ(collected[1].line, 3u) << "line 3 of the main source";
    // A missing include ends the compile with its negative code as the result, so a caller cannot
    // read every non-zero result as a number of errors.
    EXPECT_EQ(Compile("'$include: 'missing.zel'\r\n"), -2241);
}

}  // namespace

namespace {

// How many threads are inside the callback at this moment. Atomic because, if compiles did
// overlap, two threads would change it at once, and that is the very case to be detected.
std::atomic<int> insideCompiles{0};
std::atomic<bool> overlapped{false};

// Runs as the callback before compiling, while the compile is under way. The increment returns the
// new count in one step, so the second of two overlapping threads is sure to see more than 1. The
// 150 ms keep the first compile open long enough for the other thread to arrive; a much shorter
// wait could let an overlap go unnoticed.
void HoldTheCompile() {
    if (++insideCompiles > 1) overlapped = true;
    Sleep(150);
    --insideCompiles;
}

TEST_F(CompilerMessages, CompilesOnTwoThreadsTakeTurns) {
    std::string source = Write("m.bas", "Sub T\r\nEnd Sub\r\n");
    // Both threads compile the same file, which is written before they start. No message callback
    // is passed, so neither thread touches the fixture's collected list, which has no lock, and no
    // output path is given either.
    auto run = [&] {
        EXPECT_EQ(ZelCompile(instance, source.c_str(), nullptr, nullptr, nullptr, nullptr,
                             reinterpret_cast<void*>(&HoldTheCompile)), 0);
    };
    std::thread a(run), b(run);
    // Both threads are joined before the flag is read, so it covers the whole of both compiles.
    // The joins are also required because destroying a running std::thread ends the process.
    a.join();
    b.join();
    EXPECT_FALSE(overlapped);
}

TEST_F(CompilerMessages, TheCallersFloatingPointModeIsKept) {
    // A mask of 0 reads the control word without changing it.
    unsigned int before = _controlfp(0, 0);
    // Rounding down differs from the usual round to nearest, so a compile that set its own mode
    // and did not put back the caller's would be noticed. With the default mode such a change
    // could go unseen.
    _controlfp(_RC_DOWN, _MCW_RC);
    unsigned int changed = _controlfp(0, 0);
    // The source holds a floating-point division of constants, so the compile has real arithmetic
    // to deal with. The checks from here on are EXPECTs: a fatal one would return before the mode
    // is restored.
    EXPECT_EQ(Compile("Sub T\r\nDim d As Double\r\nd = 1 / 3\r\nEnd Sub\r\n"), 0);
    // The whole control word is compared, so a changed precision or exception mask is caught as
    // well as a changed rounding mode.
    EXPECT_EQ(_controlfp(0, 0), changed);
    // Puts back every field of the word; otherwise rounding down would stay in force for the tests
    // that run later on this thread.
    _controlfp(before, 0xFFFFFFFF);
}

}  // namespace
