// Compiled images mutated to reach the engine heap's own records: a store through an
// address the code computed next to a block of module data, and a String whose text the
// code pointed into the middle of a block before assigning it. Each run fails with error
// 51 and leaves the heap whole: no assertion box now or when the module goes, and the
// thread runs the sound image afterwards.
#include <fstream>
#include <optional>
#include "AssertionBoxWatcher.h"
#include "ProgramRunFixture.h"
#include "pcode/OpcodeTables.h"

namespace {

using HeapGuards = ProgramRunFixture;

// The fixed-length String makes the module data larger than a block the heap's cache
// serves, so the data's size gives its block's size.
const char* kSource =
    "Dim m As Long\r\nDim s As String\r\nDim pad As String * 120\r\n"
    "Sub Main\r\ns = \"abc\"\r\nm = &H41414141\r\ns = \"xyz\"\r\nEnd Sub\r\n";

// The code of MAIN with the statement `m = &H41414141` (its constant and its store, or with
// `wholeStatement` everything up to the next statement marker) replaced by `replacement`.
std::vector<uint8_t> Spliced(const std::vector<uint8_t>& code, const std::vector<uint8_t>& replacement,
                             bool wholeStatement = false) {
    for (uint32_t at = 0; at < code.size();) {
        uint32_t length = MeasureInstruction(code.data(), uint32_t(code.size()), at);
        if (length == 0) break;
        uint16_t op = uint16_t(code[at] | code[at + 1] << 8);
        if (op == OPC_PUSHI4 && length == 6 && code[at + 2] == 0x41 && code[at + 5] == 0x41) {
            uint32_t end = at + length + MeasureInstruction(code.data(), uint32_t(code.size()), at + length);
            while (wholeStatement && end < code.size()) {
                uint16_t next = uint16_t(code[end] | code[end + 1] << 8);
                uint32_t size = MeasureInstruction(code.data(), uint32_t(code.size()), end);
                if (next == OPC_STATEMENT_W || next == OPC_STATEMENT_B || size == 0) break;
                end += size;
            }
            std::vector<uint8_t> out(code.begin(), code.begin() + at);
            out.insert(out.end(), replacement.begin(), replacement.end());
            out.insert(out.end(), code.begin() + end, code.end());
            return out;
        }
        at += length;
    }
    ADD_FAILURE() << "no store of &H41414141 in MAIN";
    return code;
}

struct Bytes {
    std::vector<uint8_t> b;
    Bytes& Op(uint16_t op) { b.push_back(uint8_t(op)); b.push_back(uint8_t(op >> 8)); return *this; }
    Bytes& U8(uint8_t v) { b.push_back(v); return *this; }
    Bytes& W(int16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(uint16_t(v) >> 8)); return *this; }
    Bytes& L(int32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i))); return *this; }
};

// The frame offset of the descriptor of the first local array the code indexes, if any.
std::optional<int16_t> FirstIndexedArray(const std::vector<uint8_t>& code) {
    for (uint32_t at = 0; at < code.size();) {
        uint32_t length = MeasureInstruction(code.data(), uint32_t(code.size()), at);
        if (length == 0 || at + length + 2 > code.size()) break;
        uint16_t op = uint16_t(code[at] | code[at + 1] << 8), next = uint16_t(code[at + length] | code[at + length + 1] << 8);
        if (op == OPC_PUSHA_LOC_W && next == OPC_ARRAY_INDEX) return int16_t(code[at + 2] | code[at + 3] << 8);
        at += length;
    }
    return std::nullopt;
}

TEST_F(HeapGuards, ImagesThatReachTheHeapsRecordsFailWithoutHarm) {
    ASSERT_EQ(Compile(kSource), 0) << MessagesText();
    image::ModuleImage sound = Image();
    uint16_t main = 0;
    while (main < sound.procedureNames.size() && _stricmp(sound.procedureNames[main].c_str(), "MAIN") != 0) ++main;
    ASSERT_LT(main, sound.procedures.size());
    ASSERT_GE(sound.moduleVariables.size(), 2u);
    uint8_t sAt = uint8_t(sound.moduleVariables[1].offset);
    // The module data is one heap block: its header lies 12 bytes before it, the trailing
    // guard of the block before it 16 bytes before, its own trailing guard at its end.
    int32_t blockEnd = int32_t((sound.moduleStorageSize + 31) & ~15u) - 16;
    auto storeAt = [&](int32_t fromData) {
        return Bytes().Op(OPC_PUSHI4).L(0x41414141).Op(OPC_PUSHA_MD_B).U8(0).Op(OPC_PUSHI4).L(fromData)
            .Op(OPC_ADD_L).Op(OPC_STORE4).b;
    };
    struct Case { const char* what; std::vector<uint8_t> statement; };
    const Case cases[] = {
        {"the block's leading guard", storeAt(-12)},
        {"the block's free-list link", storeAt(-8)},
        {"the block's size", storeAt(-4)},
        {"the trailing guard of the block before", storeAt(-16)},
        {"the block's trailing guard", storeAt(blockEnd)},
        // s's text made the address of s itself, inside the module data block; assigning
        // s again frees that text.
        {"a String text inside a block",
         Bytes().Op(OPC_PUSHA_MD_B).U8(sAt).Op(OPC_PUSHA_MD_B).U8(sAt).Op(OPC_PUSHI4).L(4).Op(OPC_ADD_L).Op(OPC_STORE4).b},
    };
    AssertionBoxWatcher boxes;
    int round = 0;
    for (const Case& c : cases) {
        image::ModuleImage mutant = sound;
        mutant.procedures[main].code = Spliced(sound.procedures[main].code, c.statement);
        std::vector<uint8_t> bytes;
        ASSERT_EQ(image::WriteModuleImage(mutant, &bytes), 0) << c.what;
        std::string path = folder + "mutant" + std::to_string(round++) + ".zex";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        int code = 0;
        EXPECT_EQ(RunModule(path, &code), -1003) << c.what;
        EXPECT_EQ(code, 51) << c.what;
        EXPECT_TRUE(boxes.Texts().empty()) << c.what << ": " << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
    }
    // The heap serves the sound image as before.
    EXPECT_EQ(Run(kSource), 0);
    EXPECT_TRUE(boxes.Texts().empty());
}

// An array whose elements were just found clear (the fill loop) has its upper bound and
// its descriptor's count raised past its block by code: the elements past the block are
// not served as the known array's, and the one on the block's trailing guard fails with
// error 51, the heap left whole. The block (176 bytes of data) ends with its guard at
// element 41 or soon after; elements 41 to 48 reach past it.
TEST_F(HeapGuards, AnArrayWhoseCountTheCodeRaisedIsCheckedAgainItsBlock) {
    const char* source =
        "Dim m As Long\r\nSub Main\r\nDim a(1 To 40) As Long, i As Long\r\n"
        "For i = 1 To 40\r\na(i) = i\r\nNext\r\nm = &H41414141\r\n"
        "For i = 41 To 48\r\nm = m + a(i)\r\nNext\r\nEnd Sub\r\n";
    ASSERT_EQ(Compile(source), 0) << MessagesText();
    image::ModuleImage sound = Image();
    uint16_t main = 0;
    while (main < sound.procedureNames.size() && _stricmp(sound.procedureNames[main].c_str(), "MAIN") != 0) ++main;
    ASSERT_LT(main, sound.procedures.size());
    std::optional<int16_t> found = FirstIndexedArray(sound.procedures[main].code);
    ASSERT_TRUE(found) << "no element of a local array in MAIN";
    int16_t descriptor = *found;
    // The upper bound (the block's address is the descriptor's second word; the bounds
    // follow the block's 12-byte header) and the count (the descriptor's second half-word).
    std::vector<uint8_t> forge = Bytes().Op(OPC_PUSHI4).L(48).Op(OPC_PUSHA_LOC_W).W(descriptor).Op(OPC_PUSHI4).L(4)
        .Op(OPC_ADD_L).Op(OPC_DEREF4).Op(OPC_PUSHI4).L(14).Op(OPC_ADD_L).Op(OPC_STORE2)
        .Op(OPC_PUSHI4).L(48).Op(OPC_PUSHA_LOC_W).W(descriptor).Op(OPC_PUSHI4).L(2).Op(OPC_ADD_L).Op(OPC_STORE2).b;
    image::ModuleImage mutant = sound;
    mutant.procedures[main].code = Spliced(sound.procedures[main].code, forge, true);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(image::WriteModuleImage(mutant, &bytes), 0);
    std::string path = folder + "raised.zex";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    AssertionBoxWatcher boxes;
    int code = 0;
    EXPECT_EQ(RunModule(path, &code), -1003);
    EXPECT_EQ(code, 51);
    EXPECT_TRUE(boxes.Texts().empty()) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
    // Unforged, the same loops end in error 9 at element 41.
    EXPECT_EQ(Run(source, &code), -1003);
    EXPECT_EQ(code, 9);
    EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
