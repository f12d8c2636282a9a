/*
 * Checks the text made from a module image: disassembled instructions, a hex dump of constant
 * data, name lists, and source lines with the code that belongs to them. The first tests call
 * listing::Disassemble and listing::ListModule directly on bytes built in memory. The later ones
 * go through ZelDumpModule, which takes the path of a .zex module, reads the source from the .ZEL
 * file beside it and writes the listing to .ZEM. Those files share one base name and must be
 * written and closed before the dump runs.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <sstream>
#include "CompileFixture.h"
#include "ImageFixtures.h"
#include "ModuleListing.h"
#include "kvvb.h"

using fixtures::Hex;

namespace {

// Goes before an instruction's offset, which sets code apart from the source lines at the left
// edge.
const std::string kMargin = "              |     ";

TEST(ModuleListing, DisassemblyOfInstructionForms) {
    // Opcodes are two bytes, low byte first. A jump target counts from the byte after its own
    // operand: JUMP_B with 4 ends at 3, so it goes to 7, and JUMP_W with -4 ends at 4 and goes to
    // 0. In ON_GOTO the two words end at 6 and 8, which makes 2 and -1 the targets 8 and 7.
    const struct { const char* code; std::string listing; } cases[] = {
        {"00 00", "0  HALT (0)"},
        {"08 00 80", "0  PUSHI1 (8) 128"},
        {"0B 00 FE FF FF FF", "0  PUSHI4 (11) -2"},
        {"0C 00 00 00 00 00 00 00 F8 3F", "0  PUSHI8 (12) 1.5"},
        {"8C 00 04", "0  JUMP_B (140) [7 ]"},
        {"8D 00 FC FF", "0  JUMP_W (141) [0 ]"},
        {"65 00 07", "0  BUILTIN_B (101) [7 ] ASC"},
        {"66 00 9A 02", "0  BUILTIN_W (102) [666 ] Illegal Builtin"},
        {"0C 01 06 00 02 00 FF FF", "0  ON_GOTO (268) 6 [8 ] [7 ]"},
        {"C0 00 01 02 0A 00 0B 00", "0  OP_COPYBK_W (192) 1 2 10 11"},
        {"35 01 03 09", "0  CONST_STRING_B (309) 3 9"},
        {"5E 01 01 00 02 00 03 00 04 00", "0  FOR_ENTER_I (350) 1 2 3 4"},
        {"91 01 9A 01", "0  PUSHI_0 (401)\r\n" + kMargin + "2  PUSHI_9 (410)"},
        {"C3 01", "0  Illegal OpCode (451)"},
        {"0B 00 01", "0  PUSHI4 (11)"},                 // cut off: listed as far as it goes, then stop
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> code = Hex(c.code);
        std::string listing = listing::Disassemble(code.data(), static_cast<uint32_t>(code.size()));
        EXPECT_EQ(listing, kMargin + c.listing + "\r\n") << c.code;
    }
}

TEST(ModuleListing, ConstantDumpNameListsAndProceduresInLineOrder) {
    image::ModuleImage m;
    // Seventeen bytes fill one row of 16 and start a second, whose 15 empty places are padded with
    // 45 spaces so that the text column stays aligned.
    for (int i = 0; i < 17; ++i) m.constantData.push_back(static_cast<uint8_t>('A' + i));
    // An unprintable byte, shown as a dot in the text column.
    m.constantData[1] = 7;
    image::Procedure b, a;
    b.firstLine = 4; b.code = Hex("00 00 06 00 01 00 00");   // HALT; STATEMENT_B 1 (line 5); HALT
    a.firstLine = 2; a.code = Hex("07 00 00 00");            // STATEMENT_W 0 (line 2)
    // B comes first in the table but later in the source. The name list keeps table order, while
    // the code is listed by first line, so A's code appears before B's.
    m.procedures = {b, a};
    m.procedureNames = {"B", "A"};
    m.dllLibraries = {"USER32.DLL"};
    std::string source = "' one\r\nSub A\r\nEnd Sub\r\nSub B\r\n  Beep\r\nEnd Sub\r\n";
    std::string expected =
        "--- Constant Data ---\r\n"
        "00|  41 07 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50   | A.CDEFGHIJKLMNOP\r\n"
        "10|  51" + std::string(45, ' ') + "   | Q\r\n"
        "\r\n"
        "--- DLLs ---\r\nUSER32.DLL\r\n\r\n"
        "--- Procedures ---\r\nB\r\nA\r\n\r\n"
        "' one\r\nSub A\r\n" +
        kMargin + "0  STATEMENT_W (7) 0\r\n"
        "End Sub\r\nSub B\r\n" +
        kMargin + "0  HALT (0)\r\n"
        "  Beep\r\n" +
        kMargin + "2  STATEMENT_B (6) 1\r\n" +
        kMargin + "5  HALT (0)\r\n";
    EXPECT_EQ(listing::ListModule(m, source), expected);
}

TEST(ModuleListing, DumpWritesTheListingBesideTheModule) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test processes that run at the same time from sharing files.
    std::string base = std::string(temp) + "kvvb_dump_" + std::to_string(GetCurrentProcessId());
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image::WriteModuleImage(fixtures::SmallModule(), &bytes), 0);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // dump opens the file.
    std::ofstream(base + ".zex", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::ofstream(base + ".ZEL", std::ios::binary) << "Sub Main\r\n";
    ZEL_INSTANCE instance = nullptr;
    ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
    EXPECT_EQ(ZelDumpModule((base + ".zex").c_str(), instance), 0);
    uint32_t handle = 0;
    // Dumping a module does not load it into the instance.
    EXPECT_EQ(ZelFindModule(instance, "x", &handle), -1016);
    ZelTerminate(instance);
    std::ifstream in(base + ".ZEM", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Windows refuses to delete a file that this stream still holds open, so it is closed before
    // the deletions below.
    in.close();
    EXPECT_NE(text.str().find("00|  48 69"), std::string::npos);
    EXPECT_NE(text.str().find("--- Module Vars ---\r\n_\r\n"), std::string::npos);
    EXPECT_NE(text.str().find("Sub Main\r\n" + kMargin + "0  STATEMENT_B (6) 0\r\n" + kMargin + "3  HALT (0)\r\n"),
              std::string::npos);
    for (const char* ext : {".zex", ".ZEL", ".ZEM"}) DeleteFileA((base + ext).c_str());
}

using CompiledModuleListing = CompileFixture;

TEST_F(CompiledModuleListing, NamesBuiltinsAndListsTheProcedures) {
    ASSERT_EQ(Compile("Function Code(s As String) As Integer\r\n  Code = Asc(s)\r\nEnd Function\r\n"
                      "Sub Main\r\n  Print Code(\"A\")\r\nEnd Sub\r\n"), 0) << MessagesText();
    // Cuts the four characters of the extension to get the base name that the .ZEL and .ZEM files
    // share with the compiled module.
    std::string base = output.substr(0, output.size() - 4);
    std::ofstream(base + ".ZEL", std::ios::binary) << "Function Code(s As String) As Integer\r\n";
    ASSERT_EQ(ZelDumpModule(output.c_str(), instance), 0);
    std::ifstream in(base + ".ZEM", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("--- Procedures ---\r\nCode\r\nMain\r\n\r\n"), std::string::npos) << text.str();
    // Compiling Asc must give the built-in number 7 that the listing names ASC, so compiler and
    // listing have to agree on the numbering.
    EXPECT_NE(text.str().find("BUILTIN_B (101) [7 ] ASC\r\n"), std::string::npos) << text.str();
}

}  // namespace
