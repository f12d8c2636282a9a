/*
 * Checks the module image writer and reader down to single bytes. Fixture modules pass through
 * image::WriteModuleImage into a byte vector, which is compared with hex or a stored file, or read
 * back through image::ReadModuleImage, in some tests after chosen bytes were changed. Both
 * functions return 0 or a negative status code, and the codes themselves are under test. Many
 * tests address fields by raw file offset (a 24-byte header, then the load part's fields, with the
 * load part's end at 28), so a change of layout means changing those numbers too.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <functional>
#include <iterator>
#include "ImageFixtures.h"

using fixtures::Hex;

namespace {

// The status is checked with EXPECT, not ASSERT, which could not be used in a function that
// returns a value. A failed write is therefore recorded and the caller still gets whatever the
// vector holds.
std::vector<uint8_t> Written(const image::ModuleImage& m) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(image::WriteModuleImage(m, &bytes), 0);
    return bytes;
}

// An image made by data/make_module_images.py from the format's description.
std::vector<uint8_t> Fixture(const char* name) {
    // Binary mode matters on Windows, where a text stream would turn CR LF pairs into LF and stop
    // at a 1A byte. A missing file gives a recorded failure and an empty vector, so callers that
    // index into the result need the file to be there.
    std::ifstream in(std::string(KVVB_TEST_DATA) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ModuleImageWriter, SmallModuleHasTheDocumentedBytes) {
    // Offsets in the header and load part count from the start of the file: 24 header bytes and 18
    // + 26 bytes of fields put the constants at 68, and code at 120 with 5 bytes puts the shared
    // data at 125. Offsets inside the shared data count from that block instead, so variables at
    // 12 lie at file offset 137.
    const std::vector<uint8_t> expected = Hex(
        // header: mark, 7 unused, shared 125, debug 157, no class use, no prototypes
        "03 00 00 00 00 00 00 00  7D 00 00 00 9D 00 00 00  00 00 00 00 00 00 00 00"
        // magic, version, L 120, constants at 68 (2 bytes), storage 8, 0 slots, procedures 72, names 104
        "ED FE 13 04 78 00 44 00  02 00 08 00 00 00 48 00  68 00"
        // no externals, references or DLL procedures; load data 8 bytes at 112; shared 32, debug 4
        "00 00 00 00 00 00 00 00  00 00 08 00 70 00 20 00  04 00 00 00 00 00 00 00 00 00"
        // constant data, padded
        "48 69 00 00"
        // procedure table: one entry, code at 120, crc, no locals, line 1, 5 bytes of code
        "01 00 00 00  78 00 00 00 44 33 22 11 00 00 00 00 00 00 00 00 00 00 01 00 00 00 05 00 00 00 00 00"
        // procedure names
        "4D 41 49 4E 00 00 00 00"
        // load data directory, all empty
        "00 00 00 00 00 00 00 00"
        // code: STATEMENT_B 0, HALT
        "06 00 00 00 00"
        // shared data: variables at 12, names at 24, signatures at 28, no types
        "0C 00 18 00 00 00 00 00 1C 00 00 00"
        "01 00 00 00 0E 00 00 00 00 00 00 00"
        "5F 00 00 00"
        "00 00 00 00"
        // debug data
        "00 00 00 00");
    EXPECT_EQ(Written(fixtures::SmallModule()), expected);
}

TEST(ModuleImageWriter, FullModuleHasTheIndependentlyMadeBytes) {
    std::vector<uint8_t> golden = Fixture("full-module.zex");
    // Stops here if the file is missing or was made anew with another size; the fixed offsets that
    // other tests use in this file hold only for this layout.
    ASSERT_EQ(golden.size(), 494u);
    EXPECT_EQ(Written(fixtures::FullModule()), golden);
}

TEST(ModuleImageReader, OrderPaddingUnusedWordsAndTrailingBytesDoNotMatter) {
    std::vector<uint8_t> golden = Fixture("full-module.zex");
    for (const char* name : {"full-module.zex", "full-module-loose.zex"}) {
        std::vector<uint8_t> bytes = Fixture(name);
        image::ModuleImage read;
        ASSERT_EQ(image::ReadModuleImage(bytes.data(), bytes.size(), &read), 0) << name;
        // Modules are compared by writing them again: the writer has one layout for a given
        // module, so a loosely laid out file must come back as the compact bytes.
        EXPECT_EQ(Written(read), golden) << name << " holds the same module";
        EXPECT_EQ(read.procedures[1].code, fixtures::FullModule().procedures[1].code) << name;
        EXPECT_EQ(read.globalNames, image::NameList{"Counter"}) << name;
    }
}

TEST(ModuleImageReader, InconsistentPiecesAreStillRefused) {
    const std::vector<uint8_t> golden = Fixture("full-module.zex");
    // Stores the low byte first, as the image does; put32 builds on it with the low word first.
    auto put16 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { b[at] = uint8_t(v); b[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](std::vector<uint8_t>& b, size_t at, uint32_t v) { put16(b, at, v); put16(b, at + 2, v >> 16); };
    const uint32_t size = static_cast<uint32_t>(golden.size());
    // The offsets belong to the 494-byte fixture: 8 holds the shared data's position, 38 and 40
    // the procedure table's and names', 256 is the load data directory and 337 the shared data. A
    // piece that runs off the file gives -1012, as with code placed at 492 or shared data at 486;
    // a piece missing or out of place within its block gives -1013. std::function is needed
    // because the lambdas capture put16, put32 and size.
    const struct { const char* what; std::function<void(std::vector<uint8_t>&)> change; int16_t code; } cases[] = {
        {"code past the end", [&](std::vector<uint8_t>& b) { put32(b, 76 + 4, size - 2); }, -1012},
        {"no procedure names for two procedures", [&](std::vector<uint8_t>& b) { put16(b, 40, 0); }, -1013},
        {"load directory piece beyond the load part", [&](std::vector<uint8_t>& b) { put16(b, 256, 324 - 256); }, -1013},
        {"shared data past the end", [&](std::vector<uint8_t>& b) { put32(b, 8, size - 8); }, -1012},
        {"no signature table", [&](std::vector<uint8_t>& b) { put16(b, 337 + 8, 0); }, -1013},
        {"type record shorter than its fixed part", [&](std::vector<uint8_t>& b) { b[337 + 36 + 2] = 19; }, -1013},
        {"procedure table beyond the load part", [&](std::vector<uint8_t>& b) { put16(b, 38, 324); }, -1013},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> changed = golden;
        c.change(changed);
        image::ModuleImage m;
        EXPECT_EQ(image::ReadModuleImage(changed.data(), changed.size(), &m), c.code) << c.what;
    }
}

TEST(ModuleImageWriter, PiecesStartOnFourByteBoundariesOfTheirBlock) {
    std::vector<uint8_t> bytes = Written(fixtures::FullModule());
    auto word = [&](size_t at) { return bytes[at] | bytes[at + 1] << 8; };
    // These are the 16-bit offset fields of the load part. An absent piece has offset 0, which
    // passes the check as well.
    for (size_t field : {30, 38, 40, 42, 44, 46, 48, 50, 54}) EXPECT_EQ(word(field) % 4, 0) << field;
    size_t shared = word(8);
    // Alignment is relative to the block, not to the file: the shared data follows the code
    // without padding and may start at an odd offset, as at 125 in the small module.
    for (size_t field : {0, 2, 8, 10}) EXPECT_EQ(word(shared + field) % 4, 0) << field;
    EXPECT_EQ(word(62 + 0) > 0, true);
    size_t prototypes = bytes[20] | bytes[21] << 8;
    // The full module has two prototypes, hence 2 + 1 = 3.
    EXPECT_EQ(word(prototypes), 3) << "the prototype list starts with the number of entries plus one";
}

TEST(ModuleImageWriter, LimitsAreReportedWithTheirCodes) {
    struct Case { const char* what; void (*change)(image::ModuleImage&); int16_t code; };
    // Most sizes are one above a round limit, such as 20480 + 1 constant bytes or 512 + 1
    // procedures. The others overflow 16 bits by their sum: 800 names of 90 characters are 72000
    // bytes before terminators, and 700 prototypes of 40 + 56 bytes are 67200.
    const Case cases[] = {
        {"constant data", [](image::ModuleImage& m) { m.constantData.assign(20481, 1); }, -2153},
        {"procedures", [](image::ModuleImage& m) {
             m.procedures.resize(513); m.procedureNames.resize(513); }, -2154},
        {"DLL libraries", [](image::ModuleImage& m) { m.dllLibraries.assign(129, "A.DLL"); }, -2151},
        {"module variables", [](image::ModuleImage& m) { m.moduleVariables.resize(1025); }, -2159},
        {"locals", [](image::ModuleImage& m) { m.procedures[0].hasLocals = true; m.procedures[0].locals.resize(1025); }, -2161},
        {"globals", [](image::ModuleImage& m) { m.globals.resize(1025); }, -2162},
        {"type records", [](image::ModuleImage& m) { m.typeRecords.assign(513, fixtures::TypeRecord("T")); }, -2150},
        {"load part", [](image::ModuleImage& m) { m.dllEntryNames.assign(800, std::string(90, 'x')); }, -2155},
        // Limits that once ended in "Internal error": the messages name what to cut down.
        {"procedure code", [](image::ModuleImage& m) { m.procedures[0].code.resize(0x10000); }, -2305},
        {"prototypes of bound references",
         [](image::ModuleImage& m) { m.prototypes.assign(700, image::Prototype{std::string(40, 'p'), 1, std::vector<uint8_t>(56)}); },
         -2152},
    };
    for (const auto& c : cases) {
        image::ModuleImage m = fixtures::SmallModule();
        c.change(m);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(image::WriteModuleImage(m, &bytes), c.code) << c.what;
        // A refused module must leave no partial image in the output vector.
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

TEST(ModuleImageWriter, LoadPartReaching65536WithTheRunTimeAreaIsRefused) {
    // One DLL entry name of n characters takes n + 2 bytes, rounded up to 4.
    auto loadEnd = [](size_t nameLength, int16_t* status) {
        image::ModuleImage m;
        m.dllEntryNames = {std::string(nameLength, 'n')};
        std::vector<uint8_t> bytes;
        *status = image::WriteModuleImage(m, &bytes);
        // Returns the load part's end from offset 28, or 0 when the write was refused and there
        // are no bytes to read.
        return bytes.size() < 30 ? 0u : static_cast<uint32_t>(bytes[28] | bytes[29] << 8);
    };
    int16_t status = 0;
    // A two-character name takes 2 + 2 = 4 bytes, so subtracting 4 leaves the size of a load part
    // without the name list.
    uint32_t base = loadEnd(2, &status) - 4;
    // The name list then takes fits + 2 = 65360 - base bytes, with no padding because both numbers
    // are multiples of 4.
    size_t fits = 65360 - base - 2;                          // load part ends at 65360: 65532 with the area
    EXPECT_EQ(loadEnd(fits, &status) + 172, 65532u);
    EXPECT_EQ(status, 0);
    // Four more characters are the smallest step that survives the rounding to 4.
    loadEnd(fits + 4, &status);                              // 65364 + 172 = 65536
    EXPECT_EQ(status, -2157);
}

TEST(ModuleImageReader, RoundTripGivesTheSameBytesAndTheSameModule) {
    // The empty ModuleImage covers the case where all lists are empty. The list's elements live
    // until the loop ends, so the reference stays valid.
    for (const image::ModuleImage& original : {fixtures::SmallModule(), fixtures::FullModule(), image::ModuleImage{}}) {
        std::vector<uint8_t> first = Written(original);
        image::ModuleImage read;
        ASSERT_EQ(image::ReadModuleImage(first.data(), first.size(), &read), 0);
        EXPECT_EQ(Written(read), first);
        EXPECT_EQ(read.procedureNames, original.procedureNames);
        EXPECT_EQ(read.constantData, original.constantData);
        EXPECT_EQ(read.dllDeclaredNames, original.dllDeclaredNames);
        EXPECT_EQ(read.classUse.size(), original.classUse.size());
    }
    image::ModuleImage full;
    std::vector<uint8_t> bytes = Written(fixtures::FullModule());
    ASSERT_EQ(image::ReadModuleImage(bytes.data(), bytes.size(), &full), 0);
    EXPECT_EQ(full.procedures[1].localNames, (image::NameList{"i", "s"}));
    // As a signed 16-bit number this is -8, an offset below the frame's base; the reader keeps it
    // unsigned.
    EXPECT_EQ(full.procedures[1].locals[0].offset, 0xFFF8);
    EXPECT_EQ(full.signatures[1].types, (std::vector<uint32_t>{2, 8}));
    EXPECT_TRUE(full.dllProcedures[0].byOrdinal);
    EXPECT_EQ(full.dllProcedures[0].ordinalOrName, 12);
    EXPECT_EQ(full.globals[0].typeCrc, 0xABCDEF01u);
    EXPECT_EQ(full.prototypes[1].record, std::vector<uint8_t>{9});
}

TEST(ModuleImageReader, EveryTruncationIsRefused) {
    std::vector<uint8_t> bytes = Written(fixtures::FullModule());
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);   // own buffer: no byte beyond n
        image::ModuleImage m;
        int16_t status = image::ReadModuleImage(cut.data(), cut.size(), &m);
        // Either code will do, since the cut may fall inside a piece or before a field that is
        // needed to find one.
        EXPECT_TRUE(status == -1012 || status == -1013) << n << " bytes gave " << status;
    }
}

TEST(ModuleImageReader, HeaderChecksGiveTheirCodes) {
    std::vector<uint8_t> bytes = Written(fixtures::SmallModule());
    // With the 172-byte area, a load part ending at 0xFF54 (65364) reaches 65536 and gives -2157.
    // One byte less passes that check and then fails with -1012, because the file is far shorter.
    // An end of 0x40 lies before offset 68, where the fixed fields stop.
    const struct { size_t at; uint16_t value; int16_t code; } cases[] = {
        {24, 0xFEEE, -1013}, {26, 0x0412, -1013}, {28, 0xFF54, -2157}, {28, 0x0044 - 4, -1013},
        {28, 0xFF53, -1012},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> changed = bytes;
        changed[c.at] = static_cast<uint8_t>(c.value);
        changed[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        image::ModuleImage m;
        EXPECT_EQ(image::ReadModuleImage(changed.data(), changed.size(), &m), c.code) << c.at;
    }
}

TEST(ModuleImageReader, BitFlipsNeverCrashAndUnreadBytesChangeNothing) {
    std::vector<uint8_t> bytes = Written(fixtures::FullModule());
    for (size_t at = 0; at < bytes.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::vector<uint8_t> changed = bytes;
            changed[at] ^= static_cast<uint8_t>(1 << bit);
            image::ModuleImage m;
            int16_t status = image::ReadModuleImage(changed.data(), changed.size(), &m);
            bool magicOrVersion = at >= 24 && at < 28;
            if (magicOrVersion) EXPECT_EQ(status, -1013) << "flip at " << at << " bit " << bit;
            // Byte 1's bit 0 is the module's Option Compare Text; the rest of bytes 1 to 7 are unread.
            bool unread = (at < 8 && !(at == 1 && bit == 0)) || at == 52 || at == 53 || at == 66 || at == 67;
            // For the other bytes a flip may be accepted or refused; the call only has to return.
            if (!unread) continue;
            ASSERT_EQ(status, 0) << "the reader ignores byte " << at;
            // Unread bytes are not carried into the module, so writing it again restores their
            // usual values.
            EXPECT_EQ(Written(m), bytes) << "byte " << at;
        }
    }
}

}  // namespace
