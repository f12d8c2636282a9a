// The code the compiler generates, checked through the disassembler, and the images it
// writes, checked by the module loader.
#include "CompileFixture.h"

// The header only declares these two statics. The program needs exactly one definition of each, so
// another test file that includes the header must not repeat them.
std::vector<CompileMessage>* CompileFixture::messages = nullptr;
int16_t CompileFixture::answer = 0;

namespace {

using CompilerCode = CompileFixture;

// The listing of Sub T's statements (ENTER and LEAVE left out) for a body.
std::string Body(CompileFixture* f, const std::string& declarations, const std::string& body) {
    // The texts are joined as they are, so declarations and body must each end in CR LF when not
    // empty; otherwise "End Sub" would run into the last statement.
    std::string source = declarations + "Sub T\r\n" + body + "End Sub\r\n";
    int16_t result = f->Compile(source);
    EXPECT_EQ(result, 0) << f->MessagesText();
    std::string listing = f->Listing("T");
    size_t first = listing.find('\n');
    size_t leave = listing.rfind("LEAVE");
    if (first == std::string::npos || leave == std::string::npos) return listing;
    // Moves back to the line break before LEAVE, so the result keeps the final line break of the
    // last statement. An empty body gives an empty string, because this is then the break that
    // ends the ENTER line.
    leave = listing.rfind('\n', leave);
    return listing.substr(first + 1, leave - first);
}

TEST_F(CompilerCode, ConstantsArePushedInTheirShortestForm) {
    // Integers up to 31 have an opcode of their own: 31 takes 2 bytes (14 to 16), while 32 needs a
    // word operand and takes 4 (26 to 30). -1 is listed as the unsigned word 65535. Zero has short
    // forms for 4 and 8 bytes, and 32767 + 1 is folded into one Long constant instead of
    // overflowing as an Integer. The marker numbers count lines from the Sub line as 0, so the
    // first statement after Dim is 2.
    EXPECT_EQ(Body(this, "", "Dim i As Integer, l As Long, d As Double\r\n"
                             "i = 31\r\ni = 32\r\ni = -1\r\nl = 0\r\nd = 0\r\nl = 32767 + 1\r\n"),
              "10  STATEMENT_W (7) 2\n14  PUSHI_31 (432)\n16  PUSHA_LOC_W (24) 0\n20  STORE2 (56)\n"
              "22  STATEMENT_W (7) 3\n26  PUSHI2 (10) 32\n30  PUSHA_LOC_W (24) 0\n34  STORE2 (56)\n"
              "36  STATEMENT_W (7) 4\n40  PUSHI2 (10) 65535\n44  PUSHA_LOC_W (24) 0\n48  STORE2 (56)\n"
              "50  STATEMENT_W (7) 5\n54  PUSHZ4 (13)\n56  PUSHA_LOC_W (24) 4\n60  STORE4 (57)\n"
              "62  STATEMENT_W (7) 6\n66  PUSHZ8 (14)\n68  PUSHA_LOC_W (24) 8\n72  STORE8 (58)\n"
              "74  STATEMENT_W (7) 7\n78  PUSHI4 (11) 32768\n84  PUSHA_LOC_W (24) 4\n88  STORE4 (57)\n");
}

TEST_F(CompilerCode, OperatorsChooseTheirOperationType) {
    // The operation's type need not be that of the operands or the target: Long with Single
    // compares as Single but adds as Double, / on two Integers divides as Single, and ^ works in
    // Double. A left operand is converted before the right one is pushed, since the conversion
    // works on the top of the stack. In -b * b the product comes first and is then negated.
    const struct { const char* expression; const char* code; } cases[] = {
        {"b = l < f", "PUSH_LOC4_W (21) 4\nCVT_L_F (202)\nPUSH_LOC4_W (21) 8\nLT_F (112)\n"},
        {"d = l + f", "PUSH_LOC4_W (21) 4\nCVT_L_D (203)\nPUSH_LOC4_W (21) 8\nCVT_F_D (209)\nADD_D (69)\n"},
        {"c = b * c", "PUSH_LOC2_W (20) 0\nCVT_I_C (198)\nPUSH_LOC8_W (22) 20\nMUL_C (249)\n"},
        {"f = b / b", "PUSH_LOC2_W (20) 0\nCVT_I_F (196)\nPUSH_LOC2_W (20) 0\nCVT_I_F (196)\nDIV_F (80)\n"},
        {"b = b \\ b", "PUSH_LOC2_W (20) 0\nPUSH_LOC2_W (20) 0\nDIV_I (78)\n"},
        {"d = b ^ b", "PUSH_LOC2_W (20) 0\nCVT_I_D (197)\nPUSH_LOC2_W (20) 0\nCVT_I_D (197)\nPOW_D (84)\n"},
        {"s = s + s", "PUSHA_LOC_DESCR_W (26) 0\nPUSHA_LOC_DESCR_W (26) 0\nSTRCAT_W (154) 8\n"},
        {"v = s & b", "PUSHA_LOC_DESCR_W (26) 0\nCVT_STR_V (246) 44\nPUSH_LOC2_W (20) 0\nCVT_I_V (240)\nCAT_V (277) 60\n"},
        {"b = -b * b", "PUSH_LOC2_W (20) 0\nPUSH_LOC2_W (20) 0\nMUL_I (74)\nMINUS_I (97)\n"},
    };
    const char* declarations = "Dim b As Integer, l As Long, f As Single, d As Double, c As Currency, s As String, "
                               "v As Variant\r\n";
    for (const auto& c : cases) {
        std::string listing = Body(this, "", std::string(declarations) + c.expression + "\r\n");
        std::string code;
        std::istringstream lines(listing);
        std::string line;
        std::getline(lines, line);   // the statement marker
        while (std::getline(lines, line)) code += line.substr(line.find(' ') + 2) + "\n";
        // The last PUSHA_LOC starts the store into the target and is cut off with what follows.
        // The prefix also matches PUSHA_LOC_DESCR_W, the form a String target takes. A conversion
        // of the result would stand before it and so be compared.
        size_t store = code.rfind("PUSHA_LOC");
        EXPECT_EQ(code.substr(0, store), c.code) << c.expression;
    }
}

// The instruction names of a listing, one per line (statement markers left out).
std::string Instructions(const std::string& listing) {
    std::string names;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // The name lies between the two spaces after the offset and the bracketed opcode number:
        // "20  STORE2 (56)" gives STORE2. Lines without both marks are skipped.
        size_t start = line.find("  ");
        size_t end = line.find(" (");
        if (start == std::string::npos || end == std::string::npos) continue;
        std::string name = line.substr(start + 2, end - start - 2);
        if (name.rfind("STATEMENT", 0) != 0) names += name + "\n";
    }
    return names;
}

// Module variables and globals that another thread could see half-written are read
// (Single and wider numbers, Variants, fixed-length Strings) and written (those and
// Strings) under their lock; Integer and Long ones, and locals, take none.
TEST_F(CompilerCode, SharedVariablesAreAccessedUnderTheirLock) {
    // Each access has a lock of its own: in d = d + i the read is unlocked before i is pushed, and
    // the store locks again once the sum is ready. So no lock is held while an expression is
    // evaluated, and the statement as a whole is not one locked step. Module variables and globals
    // use different lock instructions.
    std::string code = Instructions(Body(this, "Dim d As Double, i As Integer, s As String\r\nGlobal g As Variant\r\n",
                                         "Dim mine As Double\r\nd = d + i\r\ns = \"x\"\r\ng = mine\r\ni = 1\r\n"));
    EXPECT_EQ(code,
              "LOCK_MODULEVAR\nPUSH_MD8_W\nUNLOCK\nPUSH_MD2_W\nCVT_I_D\nADD_D\n"
              "LOCK_MODULEVAR\nPUSHA_MD_W\nSTORE8\nUNLOCK\n"
              "CONST_STRING_W\nLOCK_MODULEVAR\nPUSHA_MD_DESCR_W\nSTORE_DESCR\nUNLOCK\n"
              "PUSH_LOC8_W\nCVT_D_V\nLOCK_GLOBALVAR\nPUSHA_GLOBAL_W\nSTORE_V\nUNLOCK\n"
              "PUSHI_1\nPUSHA_MD_W\nSTORE2\n");
}

// A shared variable passed by reference hands its lock to the parameter of its position
// (MAKE_LOCKLIST: the globals' 255, module data 254, none 253, a parameter its number),
// the callee takes it around its reads and writes (LOCK_PARAM with the parameter's number),
// and a shared record is copied under the locks of both records.
TEST_F(CompilerCode, ByReferenceArgumentsAndRecordCopiesTakeTheirSharedLocks) {
    std::string declarations = "Type R\r\ns As String\r\nEnd Type\r\nGlobal g As Double\r\n"
                               "Dim d As Double, s As String, i As Integer, r As R, q As R\r\n"
                               "Sub Two(a As Double, b As String, c As Integer)\r\nb = \"x\"\r\na = a + c\r\nEnd Sub\r\n";
    // The three calls cover the cases: a global with a module String, a local with a literal, and
    // two module variables with a constant. The middle one hands over nothing shared and so gets
    // no MAKE_LOCKLIST. The Integer i is shared too, but takes no lock and adds no selector.
    std::string body = Body(this, declarations, "Dim mine As Double\r\nTwo g, s, i\r\nTwo mine, \"t\", i\r\n"
                                                "Two d, s, 3\r\nr = q\r\n");
    EXPECT_EQ(Instructions(body),
              "PUSHA_MD_W\nPUSHA_MD_DESCR_W\nPUSHA_GLOBAL_W\nMAKE_LOCKLIST\nCALL_W\n"
              "PUSHA_MD_W\nCONST_STRING_W\nGENREF_DESCR_W\nPUSHA_LOC_W\nCALL_W\n"
              "PUSHI_3\nGENREF2_W\nPUSHA_MD_DESCR_W\nPUSHA_MD_W\nMAKE_LOCKLIST\nCALL_W\n"
              "PUSHA_MD_W\nLOCK_TWO_B\nPUSHA_MD_W\nCOPY_RECSTR_W\nUNLOCK\n");
    EXPECT_NE(body.find("98  LOCK_TWO_B (442) 254 254\n"), std::string::npos) << body;
    // The selectors of each MAKE_LOCKLIST (length 6: two selectors), parameter by parameter.
    image::ModuleImage m = Image();
    // Two is declared first and has index 0, so T is 1. The size is asserted before the slices
    // below, which would otherwise run past the end.
    const std::vector<uint8_t>& code = m.procedures[1].code;
    ASSERT_EQ(m.procedureNames[1], "T");
    ASSERT_GE(code.size(), 86u);
    // ENTER_W takes 10 bytes, the marker and three address pushes 4 each, and the opcode of
    // MAKE_LOCKLIST 2, which makes 28. There the length word 6 follows, low byte first: 2 for the
    // opcode, 2 for itself and 2 selectors, 255 for g and 254 for s.
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 28, code.begin() + 32), (std::vector<uint8_t>{6, 0, 255, 254}));
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 82, code.begin() + 86), (std::vector<uint8_t>{6, 0, 254, 254}));
    std::string two = Listing("Two");
    // The lock's operand counts parameters from 0, so b is 1. Parameter places are negative
    // offsets shown as unsigned words: a is 65484 (-52), b 65480 (-56) and c 65476 (-60), each 4
    // bytes below the one before.
    EXPECT_NE(two.find("LOCK_PARAM (441) 1\n24  PUSH_ADDR_W (164) 65480\n28  STORE_DESCR"), std::string::npos) << two;
    EXPECT_NE(two.find("LOCK_PARAM (441) 0\n40  PUSH_PARAM8_W"), std::string::npos) << two;
    EXPECT_NE(two.find("LOCK_PARAM (441) 0\n58  PUSH_ADDR_W (164) 65484\n62  STORE8"), std::string::npos) << two;
    EXPECT_NE(two.find("44  UNLOCK (443)\n46  PUSH_PARAM2_W (334) 65476\n"), std::string::npos)
        << "an Integer parameter is read without a lock";
    // A library routine and a built-in hold the lock of a shared variable they are handed
    // by reference for their whole call.
    EXPECT_EQ(Instructions(Body(this, "Declare Sub Scale Lib \"x\" (v As Double, ByVal f As Double)\r\nDim d As Double\r\n",
                                "Scale d, 2\r\n")),
              "PUSHI8\nPUSHA_MD_W\nMAKE_LOCKLIST\nOP_CALL\n");
    // Each Line Input makes three built-in calls, and only the one that receives the address of s
    // is preceded by a lock list. The same statement with the local variable has none.
    EXPECT_EQ(Instructions(Body(this, "Dim s As String\r\n", "Dim mine As String\r\nLine Input #1, s\r\nLine Input #1, mine\r\n")),
              "PUSHI_1\nPUSH_CONTEXT\nBUILTIN_B\nPUSHA_MD_DESCR_W\nPUSH_CONTEXT\nMAKE_LOCKLIST\nBUILTIN_B\nPUSH_CONTEXT\nBUILTIN_B\n"
              "PUSHI_1\nPUSH_CONTEXT\nBUILTIN_B\nPUSHA_LOC_DESCR_W\nPUSH_CONTEXT\nBUILTIN_B\nPUSH_CONTEXT\nBUILTIN_B\n");
}

TEST_F(CompilerCode, BlockIfJumpsToTheEndIfMarker) {
    // A failed test jumps past the marker of the next branch: from 18 to 46, not to the ElseIf
    // marker at 42. Each taken branch except the last ends in a jump to 90, the End If marker; the
    // Else branch simply runs into it. A change in the length of any instruction shifts these
    // targets.
    EXPECT_EQ(Body(this, "", "Dim b As Integer\r\nIf b Then\r\nb = 1\r\nElseIf b > 2 Then\r\nb = 2\r\nElse\r\nb = 3\r\n"
                             "End If\r\n"),
              "10  STATEMENT_W (7) 2\n14  PUSH_LOC2_W (20) 0\n18  JUMPIF_FALSE_W (145) [46 ]\n"
              "22  STATEMENT_W (7) 3\n26  PUSHI_1 (402)\n28  PUSHA_LOC_W (24) 0\n32  STORE2 (56)\n"
              "34  STATEMENT_W (7) 4\n38  JUMP_W (141) [90 ]\n42  STATEMENT_W (7) 4\n"
              "46  PUSH_LOC2_W (20) 0\n50  PUSHI_2 (403)\n52  GT_I (115)\n54  JUMPIF_FALSE_W (145) [78 ]\n"
              "58  STATEMENT_W (7) 5\n62  PUSHI_2 (403)\n64  PUSHA_LOC_W (24) 0\n68  STORE2 (56)\n"
              "70  STATEMENT_W (7) 6\n74  JUMP_W (141) [90 ]\n78  STATEMENT_W (7) 7\n82  PUSHI_3 (404)\n"
              "84  PUSHA_LOC_W (24) 0\n88  STORE2 (56)\n90  STATEMENT_W (7) 8\n");
}

// The listing of Sub T with the offsets left out, one instruction a line.
std::string Code(CompileFixture* f, const std::string& declarations, const std::string& body) {
    // Jump targets such as [36 ] are operands and stay in the text, still counted from the
    // procedure's start. An added or dropped instruction therefore shows in them even though the
    // line offsets are gone.
    std::istringstream lines(Body(f, declarations, body));
    std::string line, code;
    while (std::getline(lines, line)) code += line.substr(line.find(' ') + 2) + "\n";
    return code;
}

TEST_F(CompilerCode, SelectCaseTestsEachListInOrder) {
    // The value is copied to a hidden local at offset 4 and each test reads that copy, so x = 0 in
    // a branch cannot affect the choice. With x = 4 the test for 1 fails, then 4 >= 3 and 4 <= 5
    // are both evaluated and joined by AND_I, and control falls into the first branch at 70. A
    // value that fits no list reaches Case Else at 130. The other branches end by jumping to 142,
    // behind the Select.
    EXPECT_EQ(Code(this, "", "Dim x As Integer\r\nSelect Case x\r\nCase 1, 3 To 5\r\nx = 0\r\nCase Is > 10\r\n"
                             "x = 1\r\nCase Else\r\nx = 2\r\nEnd Select\r\n"),
              "STATEMENT_W (7) 2\nPUSH_LOC2_W (20) 0\nPUSHA_LOC_W (24) 4\nSTORE2 (56)\nJUMP_W (141) [36 ]\n"
              "STATEMENT_W (7) 3\nSTATEMENT_W (7) 3\n"
              "PUSH_LOC2_W (20) 4\nPUSHI_1 (402)\nEQ_I (130)\nJUMPIF_TRUE_W (143) [70 ]\n"
              "PUSH_LOC2_W (20) 4\nPUSHI_3 (404)\nGE_I (125)\nPUSH_LOC2_W (20) 4\nPUSHI_5 (406)\nLE_I (120)\n"
              "AND_I (85)\nJUMPIF_FALSE_W (145) [94 ]\n"
              "STATEMENT_W (7) 4\nPUSHI_0 (401)\nPUSHA_LOC_W (24) 0\nSTORE2 (56)\n"
              "STATEMENT_W (7) 5\nJUMP_W (141) [142 ]\nSTATEMENT_W (7) 5\n"
              "PUSH_LOC2_W (20) 4\nPUSHI_10 (411)\nGT_I (115)\nJUMPIF_FALSE_W (145) [130 ]\n"
              "STATEMENT_W (7) 6\nPUSHI_1 (402)\nPUSHA_LOC_W (24) 0\nSTORE2 (56)\n"
              "STATEMENT_W (7) 7\nJUMP_W (141) [142 ]\nSTATEMENT_W (7) 7\n"
              "STATEMENT_W (7) 8\nPUSHI_2 (403)\nPUSHA_LOC_W (24) 0\nSTORE2 (56)\n");
}

TEST_F(CompilerCode, LoopsJumpBackToTheirFirstStatement) {
    // The jumps back land on a statement marker, Wend's on 14 and Loop's on 10, so each turn
    // passes one. Exit Do inside the While leaves both loops, going to 54 behind the Loop, while a
    // false While test goes to 42, the marker of the Loop line. Until jumps back while its
    // condition is false.
    EXPECT_EQ(Code(this, "", "Dim x As Integer\r\nDo\r\nWhile x\r\nExit Do\r\nWend\r\nLoop Until x\r\n"),
              "STATEMENT_W (7) 2\n"
              "STATEMENT_W (7) 3\nPUSH_LOC2_W (20) 0\nJUMPIF_FALSE_W (145) [42 ]\n"
              "STATEMENT_W (7) 4\nJUMP_W (141) [54 ]\n"
              "STATEMENT_W (7) 5\nJUMP_W (141) [14 ]\n"
              "STATEMENT_W (7) 6\nPUSH_LOC2_W (20) 0\nJUMPIF_FALSE_W (145) [10 ]\n");
}

TEST_F(CompilerCode, JumpsErrorHandlersAndExits) {
    // The three labels stand in a row without code between them, so all three targets are 28, the
    // next statement's marker. A handler's place is relative to the end of its instruction: the
    // ON_ERROR for label a ends at 52, and 28 - 52 = -24 is listed as 65512. The words 32767 and
    // 32766 are the two forms without a label. Resume and Resume 0 give the same code, and Exit
    // Sub clears the error before it jumps to LEAVE at 90.
    EXPECT_EQ(Code(this, "", "Dim n As Integer\r\nOn n GoTo a, b, c\r\na:\r\nb:\r\nc:\r\nOn Error GoTo 0\r\n"
                             "On Error Resume Next\r\nOn Error GoTo a\r\nResume\r\nResume Next\r\nResume 0\r\n"
                             "Stop\r\nExit Sub\r\n"),
              "STATEMENT_W (7) 2\nPUSH_LOC2_W (20) 0\nON_GOTO (268) 8 [28 ] [28 ] [28 ]\n"
              "STATEMENT_W (7) 6\nON_ERROR (160) 32767\nSTATEMENT_W (7) 7\nON_ERROR (160) 32766\n"
              "STATEMENT_W (7) 8\nON_ERROR (160) 65512\nSTATEMENT_W (7) 9\nRESUME (161) 65535\n"
              "STATEMENT_W (7) 10\nRESUME_NEXT (162)\nSTATEMENT_W (7) 11\nRESUME (161) 65535\n"
              "STATEMENT_W (7) 12\nSTOP (3)\nSTATEMENT_W (7) 13\nCLEAR_ERROR (308)\nJUMP_W (141) [90 ]\n");
}

TEST_F(CompilerCode, CallsPushTheResultSlotThenTheArgumentsRightToLeft) {
    std::string source =
        "Function J(a As String, n As Long) As String\r\n  J = a\r\nEnd Function\r\n"
        "Sub T\r\nDim s As String, l As Long\r\ns = J(s, l + 1)\r\nJ \"x\", l\r\nEnd Sub\r\n";
    ASSERT_EQ(Compile(source), 0) << MessagesText();
    // The String result is stored through an address in the caller's frame: a is at 65484 (-52), n
    // lies 4 bytes below it, and the result's place is at 65476 (-60), under both arguments.
    EXPECT_EQ(Listing("J"),
              "0  ENTER_W (151) 0 4 8 4\n10  STATEMENT_W (7) 1\n14  PUSH_ADDR_W (164) 65484\n"
              "18  PUSH_ADDR_W (164) 65476\n22  STORE_DESCR (156)\n24  LEAVE (152) 0\n");
    // Both calls share the hidden descriptor at 8 for their result, which is why it is freed
    // before each one. The sum l + 1 has no address, so GENREF4_W puts it in a temporary at 4,
    // while s and l go by their own addresses. When J is called as a statement, POP4 drops the
    // result's address that the call leaves on the stack. Descriptors are numbered apart from
    // other locals: s and l are both 0.
    EXPECT_EQ(Listing("T"),
              "0  ENTER_W (151) 3 44 0 4\n10  STATEMENT_W (7) 2\n"
              "14  PUSHA_LOC_DESCR_W (26) 8\n18  FREE_DESCR (155)\n"
              "20  PUSH_LOC4_W (21) 0\n24  PUSHI4 (11) 1\n30  ADD_L (67)\n"
              "32  GENREF4_W (172) 4\n36  PUSHA_LOC_DESCR_W (26) 0\n40  CALL_W (147) 0\n"
              "44  PUSHA_LOC_DESCR_W (26) 0\n48  STORE_DESCR (156)\n50  STATEMENT_W (7) 3\n"
              "54  PUSHA_LOC_DESCR_W (26) 8\n58  FREE_DESCR (155)\n60  PUSHA_LOC_W (24) 0\n"
              "64  CONST_STRING_W (310) 8 0\n70  GENREF_DESCR_W (174) 16\n74  CALL_W (147) 0\n78  POP4 (60)\n"
              "80  LEAVE (152) 0\n");
}

// The instructions of a listing without their offsets.
std::string WithoutOffsets(const std::string& listing) {
    std::string out;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        std::string line = listing.substr(at, end - at);
        // Digits and spaces are stripped from the front up to the instruction's name; operands
        // stay. Joined instructions shift the offsets behind them, so the plain and the optimised
        // listing can be searched for the same texts only without offsets.
        size_t text = line.find_first_not_of("0123456789 ");
        out += (text == std::string::npos ? line : line.substr(text)) + "\n";
        at = end == std::string::npos ? listing.size() : end + 1;
    }
    return out;
}

TEST_F(CompilerCode, TheOptimiserJoinsLocalStoresAndIncrementsOutsideJumps) {
    std::string source = "Sub T\r\nDim i As Integer, l As Long\r\nl = 5\r\ni = i + 1\r\n"
                         "If l Then i = 2\r\nEnd Sub\r\n";
    // The first compile, without options, shows the long form of the same source, so the joined
    // forms found below come from -O.
    ASSERT_EQ(Compile(source), 0) << MessagesText();
    std::string plain = WithoutOffsets(Listing("T"));
    EXPECT_NE(plain.find("PUSHI4 (11) 5\nPUSHA_LOC_W (24) 4\nSTORE4 (57)\n"), std::string::npos) << plain;
    ASSERT_EQ(Compile(source, "-O"), 0) << MessagesText();
    std::string optimised = WithoutOffsets(Listing("T"));
    EXPECT_NE(optimised.find("PUSHI4 (11) 5\nSTORE_LOC4 (450) 4\n"), std::string::npos) << optimised;
    EXPECT_NE(optimised.find("PUSH_LOC2_W (20) 0\nINC_I (448)\nSTORE_LOC2 (449) 0\n"), std::string::npos) << optimised;
    // The statement a jump of the single-line If ends at keeps its code.
    EXPECT_NE(optimised.find("PUSHI_2 (403)\nPUSHA_LOC_W (24) 0\nSTORE2 (56)\n"), std::string::npos) << optimised;
}

TEST_F(CompilerCode, ArrayElementsAreAddressedThroughTheirDescriptor) {
    // A fixed array's subscript count is known (ARRAY_INDEX); a dynamic one's block is
    // checked against the count given (DYNARRAY_INDEX); ReDim pushes each lower and upper
    // bound, Option Base for a lower bound not written.
    EXPECT_EQ(Body(this, "", "Dim a(1 To 3) As Integer, d() As Double, i As Integer\r\n"
                             "a(2) = a(i) + 1\r\nReDim Preserve d(i, 5 To 6)\r\nd(1, 5) = 2\r\nErase d\r\n"),
              "10  STATEMENT_W (7) 2\n14  PUSH_LOC2_W (20) 16\n18  PUSHA_LOC_W (24) 0\n22  ARRAY_INDEX (180)\n"
              "24  DEREF2 (63)\n26  PUSHI_1 (402)\n28  ADD_I (66)\n30  PUSHI_2 (403)\n32  PUSHA_LOC_W (24) 0\n"
              "36  ARRAY_INDEX (180)\n38  STORE2 (56)\n40  STATEMENT_W (7) 3\n44  PUSHI_0 (401)\n"
              "46  PUSH_LOC2_W (20) 16\n50  PUSHI_5 (406)\n52  PUSHI_6 (407)\n54  PUSHA_LOC_W (24) 8\n"
              "58  REDIM_PRESERVE (193) 2\n62  STATEMENT_W (7) 4\n66  PUSHI8 (12) 2\n76  PUSHI_1 (402)\n"
              "78  PUSHI_5 (406)\n80  PUSHA_LOC_W (24) 8\n84  DYNARRAY_INDEX (181) 2\n88  STORE8 (58)\n"
              "90  STATEMENT_W (7) 5\n94  PUSHA_LOC_W (24) 8\n98  ERASE (183)\n");
}

TEST_F(CompilerCode, RecordMembersAreReachedByTheirOffsetAndRecordsCopiedWhole) {
    // Member y lies 2 bytes in; a record holding a String is copied with COPY_RECSTR_W and
    // its type index, one of numbers only with COPY_REC_W and its size.
    EXPECT_EQ(Body(this, "Type P\r\nx As Integer\r\ny As Integer\r\nEnd Type\r\n"
                         "Type N\r\ns As String\r\np As P\r\nEnd Type\r\n",
                   "Dim a As P, b As P, m As N, k As N\r\na.y = 1\r\nb = a\r\nk = m\r\nm.p.y = a.x\r\n"),
              "10  STATEMENT_W (7) 2\n14  PUSHI_1 (402)\n16  PUSHA_LOC_W (24) 0\n20  ADDL_CONST_W (317) 2\n"
              "24  STORE2 (56)\n26  STATEMENT_W (7) 3\n30  PUSHA_LOC_W (24) 0\n34  PUSHA_LOC_W (24) 4\n"
              "38  COPY_REC_W (175) 4\n42  STATEMENT_W (7) 4\n46  PUSHA_LOC_W (24) 8\n50  PUSHA_LOC_W (24) 20\n"
              "54  COPY_RECSTR_W (184) 1\n58  STATEMENT_W (7) 5\n62  PUSHA_LOC_W (24) 0\n66  DEREF2 (63)\n"
              "68  PUSHA_LOC_W (24) 8\n72  ADDL_CONST_W (317) 10\n76  STORE2 (56)\n");
}

// LSet of records copies the smaller record's size, under the lock of a shared record on
// either side; LSet of a text field hands the built-in the field's address.
TEST_F(CompilerCode, LSetCopiesTheSmallerRecordAndWritesFieldsInPlace) {
    std::string declarations = "Type S\r\nn As Integer\r\nEnd Type\r\nType W\r\nn As Integer\r\nx As Long\r\n"
                               "t As String * 3\r\nEnd Type\r\nDim ws As W\r\n";
    // The first LSet reads the module's record and so runs under its lock; the second has two
    // locals and takes none. S has 2 bytes and W 2 + 4 + 3 = 9, so both directions copy 2. Members
    // are packed without padding: x begins at 2 and t at 6.
    std::string body = Body(this, declarations, "Dim s As S, w As W\r\nLSet s = ws\r\nLSet w = s\r\nLSet w.t = \"a\"\r\n");
    EXPECT_EQ(Instructions(body),
              "LOCK_MODULEVAR\nPUSHA_MD_W\nPUSHA_LOC_W\nCOPY_REC_W\nUNLOCK\n"
              "PUSHA_LOC_W\nPUSHA_LOC_W\nCOPY_REC_W\n"
              "PUSHA_LOC_W\nADDL_CONST_W\nPUSHI_3\nCONST_STRING_W\nGENREF_DESCR_W\nPUSH_CONTEXT\nBUILTIN_B\n");
    EXPECT_NE(body.find("COPY_REC_W (175) 2\n"), std::string::npos) << body;
    EXPECT_EQ(body.find("COPY_REC_W (175) 9\n"), std::string::npos) << body;
    EXPECT_NE(body.find("ADDL_CONST_W (317) 6\n"), std::string::npos) << "the field t lies 6 bytes in\n" << body;
}

// Alias with a number (or a constant naming one) imports the export by its ordinal.
TEST_F(CompilerCode, ADeclareAliasNumberImportsByOrdinal) {
    ASSERT_EQ(Compile("Const Third = 3\r\nDeclare Function ByNumber Lib \"lib\" Alias 7 () As Long\r\n"
                      "Declare Function ByConstant Lib \"lib\" Alias Third () As Long\r\n"
                      "Declare Function ByName Lib \"lib\" Alias \"Entry\" () As Long\r\n"
                      "Sub T\r\nx = ByNumber() + ByConstant() + ByName()\r\nEnd Sub\r\n"),
              0)
        << MessagesText();
    image::ModuleImage m = Image();
    // The entries follow the order of the Declare lines. For an import by ordinal the number is
    // the ordinal itself; for one by name it is an index into dllEntryNames, hence the bounds
    // check before it is used.
    ASSERT_EQ(m.dllProcedures.size(), 3u);
    EXPECT_TRUE(m.dllProcedures[0].byOrdinal);
    EXPECT_EQ(m.dllProcedures[0].ordinalOrName, 7);
    EXPECT_TRUE(m.dllProcedures[1].byOrdinal);
    EXPECT_EQ(m.dllProcedures[1].ordinalOrName, 3);
    EXPECT_FALSE(m.dllProcedures[2].byOrdinal);
    ASSERT_LT(m.dllProcedures[2].ordinalOrName, m.dllEntryNames.size());
    EXPECT_EQ(m.dllEntryNames[m.dllProcedures[2].ordinalOrName], "Entry");
}

TEST_F(CompilerCode, TheLoaderAcceptsTheImage) {
    std::string source =
        "Option Compare Text\r\nDefInt I-N\r\nConst Greeting = \"Hello\"\r\nDim counter As Long, nm$\r\n"
        "Declare Function Fib(n As Integer) As Long\r\n"
        "Function Fib(n As Integer) As Long\r\n  If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)\r\n"
        "End Function\r\n"
        "Sub Main\r\n  Dim total As Double, v As Variant\r\n  For i = 10 To 1 Step -1\r\n"
        "    total = total + Fib(i) * 1.5\r\n  Next\r\n  v = Greeting & total\r\n"
        "  Do While counter < 3: counter = counter + 1: Loop\r\n  nm$ = UCaseName(Greeting)\r\nEnd Sub\r\n"
        "Function UCaseName(s As String) As String\r\n  Select Case s\r\n  Case \"hello\": UCaseName = \"HELLO\"\r\n"
        "  Case Else: UCaseName = s\r\n  End Select\r\nEnd Function\r\n";
    // Main calls UCaseName before the compiler has seen its parameters. The Declare inserted
    // before Sub Main cures this, and the same source then compiles.
    EXPECT_EQ(Compile(source), 1) << "UCaseName is used before it is declared";
    source.insert(source.find("Sub Main"), "Declare Function UCaseName(s As String) As String\r\n");
    ASSERT_EQ(Compile(source), 0) << MessagesText();
    uint32_t module = 0;
    ASSERT_EQ(ZelLoad(instance, output.c_str(), &module), 0);
    uint16_t number = 0;
    EXPECT_EQ(ZelFindProc(instance, module, "Fib", &number), 0);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(ZelFindProc(instance, module, "UCaseName", &number), 0);
    uint16_t line = 0;
    EXPECT_EQ(ZelGetProcLine(instance, module, number, &line), 0);
    EXPECT_EQ(line, 19);
    uint32_t types[4] = {};
    // Fib has one parameter and a result: the call answers 1 but fills two entries. The array
    // starts zeroed, so the values checked were written by the call.
    EXPECT_EQ(ZelGetProcPrototype(instance, module, 0, types, 4), 1);
    EXPECT_EQ(types[0], 0x81u);
    EXPECT_EQ(types[1], 0x80u);
}

}  // namespace

namespace {

TEST_F(CompilerCode, DynamicArraysAreWalkedInFilesDimensionByDimension) {
    // Put of d(,): nothing when the descriptor counts no element; else an Integer loop
    // over the second dimension around one over the first, each from LBound to UBound,
    // and each element's two bytes through DYNARRAY_INDEX.
    std::string listing = Body(this, "", "Dim d() As Integer\r\nReDim d(2, 3)\r\nPut #1, , d\r\n");
    std::string code;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) code += line.substr(line.find(' ') + 2) + "\n";
    // Skips the code of the ReDim: the search starts where Put reads the word 2 bytes into the
    // array's descriptor, the count that lets it jump over both loops when it is zero.
    size_t put = code.find("ADDL_CONST_B (316) 2\n");
    ASSERT_NE(put, std::string::npos) << listing;
    // The pieces leave out the built-in calls' details between them. The first subscript varies
    // fastest: d(0, 0), d(1, 0), d(2, 0), then d(0, 1). For d(2, 3) that makes 3 * 4 = 12 elements
    // of 2 bytes, 24 in all, followed by a single OP_PUT_TERM after both loops.
    const char* expected[] = {
        "DEREF2 (63)\nJUMPIF_FALSE_W (145)",
        // outer loop over dimension 2: counter slot, index, LBound(d, 2), UBound(d, 2), step 1
        "PUSHA_LOC_W (24) 12\nPUSHA_LOC_W (24) 8\nPUSHI_0 (401)\nPUSHI_2 (403)\nPUSHA_LOC_W (24) 0\n",
        "BUILTIN_B (101)", "PUSHI_2 (403)\nPUSHA_LOC_W (24) 0\n", "BUILTIN_B (101)",
        "PUSHI_1 (402)\nFOR_ENTER_I (350) 16 20 253",
        // inner loop over dimension 1
        "PUSHA_LOC_W (24) 28\nPUSHA_LOC_W (24) 24\nPUSHI_0 (401)\nPUSHI_1 (402)\n",
        "PUSHI_1 (402)\nFOR_ENTER_I (350) 32 36 253",
        // the element d(i1, i2) and its two bytes for file 1
        "PUSHI_1 (402)\nPUSH_LOC2_W (20) 24\nPUSH_LOC2_W (20) 8\nPUSHA_LOC_W (24) 0\nDYNARRAY_INDEX (181) 2\n"
        "PUSHI_2 (403)\nOP_PUT_BYTES (389)\nFOR_NEXT_I (356) 28 32 36 253",
        "FOR_NEXT_I (356) 12 16 20 253", "PUSHI_1 (402)\nOP_PUT_TERM (392)\n"};
    size_t at = put;
    for (const char* piece : expected) {
        // Each search starts behind the previous match, so the pieces must come in this order,
        // while the code between them is not compared.
        size_t found = code.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\nafter " << at << " in\n" << code;
        at = found + strlen(piece);
    }
}

}  // namespace
