// Sources the compiler must refuse without harm: each is compiled twice in one instance
// (a freed symbol or a corrupted heap shows on the second compile), and each gives its
// errors and no image.
#include "CompileFixture.h"

namespace {

using CompilerRecovery = CompileFixture;

struct RecoveryCase {
    const char* source;
    std::vector<int32_t> codes;   // the complete message list, in order
};

TEST_F(CompilerRecovery, BadSourcesGiveTheirErrorsOnEveryCompile) {
    const RecoveryCase cases[] = {
        {"Function Code(CInt As String) As Integer\r\n", {-2390}},
        {"Sub P(1)\r\nDim x As Integer\r\nPrint x + 1\r\nIf x Then\r\nEnd If\r\nEnd Sub\r\nSub Q\r\nx = 2 +\r\nEnd Sub\r\n",
         {-2390, -2393}},
        {"Function T&(x As Long, 5)\r\nT& = x * 2\r\nSelect Case x\r\nCase 1\r\nEnd Select\r\nEnd Function\r\n", {-2390}},
        {"Sub P(1)\r\nDim x\r\n", {-2390}},
        {"Sub Main\r\nIf 1 Then Do\r\nLoop\r\nEnd Sub\r\n", {-2281}},
        {"x = 1", {-2100}},
        {"x = 1\r\n", {-2100}},
        {"Sub T\r\nCall 5\r\nEnd Sub\r\n", {-2300}},
        {"Sub T\r\nLet 5\r\nEnd Sub\r\n", {-2299}},
        {"Sub T\r\nExit While\r\nEnd Sub\r\n", {-2293}},
        {"Sub T\r\nGoSub 10\r\nEnd Sub\r\n", {-2350, -2107}},
        {"Sub T\r\nReturn\r\nEnd Sub\r\n", {-2350, -2107}},
        {"Return\r\nGoSub 10\r\n", {-2350, -2100, -2350, -2100}},
    };
    for (const auto& c : cases) {
        for (int round = 0; round < 2; ++round) {
            EXPECT_GT(Compile(c.source), 0) << c.source;
            EXPECT_FALSE(ImageWritten()) << c.source;
            std::vector<int32_t> codes;
            for (const auto& m : collected) codes.push_back(m.code);
            EXPECT_EQ(codes, c.codes) << c.source << "\n" << MessagesText();
        }
    }
}

// Constants folded from constants: doubling a two-character text stops with one error
// where the text would outgrow a String, and a long run of literals folds in one piece.
TEST_F(CompilerRecovery, FoldedTextsStopAtTheLongestString) {
    std::string source = "Const c0 = \"ab\"\r\n";
    for (int i = 1; i <= 29; ++i)
        source += "Const c" + std::to_string(i) + " = c" + std::to_string(i - 1) + " & c" + std::to_string(i - 1) + "\r\n";
    EXPECT_GT(Compile(source), 0);
    ASSERT_FALSE(collected.empty());
    EXPECT_EQ(collected[0].code, -2392) << MessagesText();
    EXPECT_EQ(collected[0].line, 15u) << MessagesText();   // c14 would hold 32,768 characters

    std::string terms = "\"x\"";
    for (int i = 1; i < 10000; ++i) terms += " & \"x\"";
    EXPECT_EQ(Compile("Sub Main\r\nPrint Len(" + terms + ")\r\nEnd Sub\r\n"), 0) << MessagesText();
    terms.clear();
    for (int i = 0; i < 400; ++i) terms += (i ? " & \"" : "\"") + std::string(100, 'y') + "\"";
    EXPECT_GT(Compile("Sub Main\r\nPrint " + terms + "\r\nEnd Sub\r\n"), 0);
    ASSERT_EQ(collected.size(), 1u) << MessagesText();
    EXPECT_EQ(collected[0].code, -2392);
}

// Records nested by doubling: the member that carries a record past 32K is refused where
// it is declared (its size once wrapped to 0).
TEST_F(CompilerRecovery, NestedRecordsStayWithinTheirLimits) {
    std::string source = "Type T0\r\na As Long\r\nEnd Type\r\n";
    for (int i = 1; i <= 16; ++i)
        source += "Type T" + std::to_string(i) + "\r\nx As T" + std::to_string(i - 1) + "\r\ny As T" +
                  std::to_string(i - 1) + "\r\nEnd Type\r\n";
    source += "Sub Main\r\nDim t As T16\r\nPrint Len(t)\r\nEnd Sub\r\n";
    EXPECT_GT(Compile(source), 0);
    ASSERT_FALSE(collected.empty());
    EXPECT_EQ(collected[0].code, -2417) << MessagesText();
    EXPECT_EQ(collected[0].line, 4u * 13 + 2) << MessagesText();   // y of T13: 2 x 16K

}

// The status counts the errors and stays positive past 65,535 of them.
TEST_F(CompilerRecovery, TheErrorCountDoesNotWrap) {
    std::string source = "Sub Main\r\n";
    for (int i = 0; i < 65536; ++i) source += "Next\r\n";
    source += "End Sub\r\n";
    EXPECT_EQ(Compile(source), 0x7FFF);
    EXPECT_GE(collected.size(), 65536u);
}

// Lines are numbered in 16 bits in images, Erl and the debugger: code past line 65,535 is
// one compile error at the first line it reaches there, declarations need no number.
TEST_F(CompilerRecovery, CodePastLine65535IsACompileError) {
    auto after = [](int lines, const std::string& tail) {
        std::string source;
        for (int i = 0; i < lines; ++i) source += "'\r\n";
        return source + tail;
    };
    struct Case { const char* what; std::string source; uint32_t line; };
    const Case cases[] = {
        {"a procedure that ends on line 65,535", after(65531, "Sub Main\r\nx = 1\r\nx = 2\r\nEnd Sub\r\n"), 0},
        {"declarations further down", after(65540, "Dim z As Long\r\nConst c = 3\r\n"), 0},
        {"a procedure that crosses the line", after(65532, "Sub Main\r\nx = 1\r\nx = 2\r\nx = 3\r\nx = 4\r\nEnd Sub\r\n"),
         65536},
        {"an empty procedure beyond it", after(65600, "Sub Main\r\nEnd Sub\r\n"), 65602},
        {"two procedures beyond it", after(65600, "Sub A\r\nx = 1\r\nEnd Sub\r\nSub B\r\nx = 1\r\nEnd Sub\r\n"), 65602},
    };
    for (const Case& c : cases) {
        int16_t status = Compile(c.source);
        if (c.line == 0) {
            EXPECT_EQ(status, 0) << c.what << "\n" << MessagesText();
            continue;
        }
        EXPECT_EQ(status, 1) << c.what << "\n" << MessagesText();
        ASSERT_EQ(collected.size(), 1u) << c.what << "\n" << MessagesText();
        EXPECT_EQ(collected[0].code, -2305) << c.what;
        EXPECT_EQ(collected[0].text, "Procedure is too large") << c.what;
        EXPECT_EQ(collected[0].line, c.line) << c.what;
    }
}

// A last statement that carries the procedure's code past what a jump spans is refused
// at the procedure's end (no later statement marker sees it).
TEST_F(CompilerRecovery, ALastStatementPast32KOfCodeIsRefused) {
    std::string sum = "x = y";
    for (int i = 0; i < 7000; ++i) sum += " + y";
    EXPECT_EQ(Compile("Sub Main\r\nDim x As Long, y As Long\r\n" + sum + "\r\nEnd Sub\r\n"), 1);
    ASSERT_EQ(collected.size(), 1u) << MessagesText();
    EXPECT_EQ(collected[0].code, -2305);
    EXPECT_EQ(collected[0].line, 4u);
    EXPECT_FALSE(ImageWritten());
}

}  // namespace
