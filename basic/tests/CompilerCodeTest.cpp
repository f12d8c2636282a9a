// The code the compiler generates, checked through the disassembler, and the images it
// writes, checked by the module loader.
#include "CompileFixture.h"

std::vector<CompileMessage>* CompileFixture::messages = nullptr;
int16_t CompileFixture::answer = 0;

namespace {

using CompilerCode = CompileFixture;

// The listing of Sub T's statements (ENTER and LEAVE left out) for a body.
std::string Body(CompileFixture* f, const std::string& declarations, const std::string& body) {
    std::string source = declarations + "Sub T\r\n" + body + "End Sub\r\n";
    int16_t result = f->Compile(source);
    EXPECT_EQ(result, 0) << f->MessagesText();
    std::string listing = f->Listing("T");
    size_t first = listing.find('\n');
    size_t leave = listing.rfind("LEAVE");
    if (first == std::string::npos || leave == std::string::npos) return listing;
    leave = listing.rfind('\n', leave);
    return listing.substr(first + 1, leave - first);
}

TEST_F(CompilerCode, ConstantsArePushedInTheirShortestForm) {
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
        size_t store = code.rfind("PUSHA_LOC");
        EXPECT_EQ(code.substr(0, store), c.code) << c.expression;
    }
}

TEST_F(CompilerCode, BlockIfJumpsToTheEndIfMarker) {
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

}  // namespace
