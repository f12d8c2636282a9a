// The scalar converter table: every source and destination code over a sweep of values
// whose results make_scalar_conversions.py computed on its own, the cases users meet,
// the range check that refusing callers use, and what is refused.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "kv/ScalarConversion.h"

namespace {
using Bytes = std::vector<unsigned char>;

// Two digits make one byte, so "0a1f" gives 0x0A and 0x1F. An empty text is written as "-" because
// the fields are split at blanks, where an empty field would vanish.
Bytes FromHex(const std::string& hex) {
    Bytes bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The bytes of a converted cell: a text without its terminator.
Bytes CellBytes(int32_t code, const void* cell) {
    const auto* bytes = static_cast<const unsigned char*>(cell);
    // A text has to be measured, since ScalarCellWidth answers 0 for it.
    size_t length = code == KvTypeString ? strlen(static_cast<const char*>(cell)) : ScalarCellWidth(code);
    return Bytes(bytes, bytes + length);
}

// Converts with a fresh cell; the status and the cell (freed by the caller).
KvStatus Fresh(int32_t dstType, const void* src, int32_t srcType, void** out) {
    *out = reinterpret_cast<void*>(0x1);
    // The dummy address in the output shows whether a refusal wrote to it. It is replaced by null
    // afterwards, so a caller never receives it as a cell to free.
    KvStatus status = ConvertScalar(out, dstType, src, srcType);
    if (status != 0) {
        EXPECT_EQ(*out, reinterpret_cast<void*>(0x1)) << "a refused conversion leaves the destination alone";
        *out = nullptr;
    }
    return status;
}

// A source cell: the bytes of a number, or a text with its terminator.
struct Source {
    // Aligned for the widest number, a double of 8 bytes, because the converter gets this address
    // as if it were a number's own.
    alignas(8) unsigned char bytes[8] = {};
    std::string text;
    // The code decides which field is used, so it must match the one that was filled. The pointer
    // is good only while this Source lives and its text is unchanged.
    const void* Cell(int32_t code) const { return code == KvTypeString ? static_cast<const void*>(text.c_str()) : bytes; }
};

// Copies the value's bytes unchanged, so T must have the layout of the source code used with it:
// int32_t for KvTypeLong, int16_t for KvTypeBoolean. A plain 3.99 deduces double; a float has to
// be asked for by name. T may take at most 8 bytes.
template <class T> Source Holding(T value) {
    Source source;
    memcpy(source.bytes, &value, sizeof value);
    return source;
}

Source Text(const char* text) {
    Source source;
    source.text = text;
    return source;
}
}

// Each data line holds a source code, a destination code, the source bytes and the expected bytes,
// the last two in hex. Every sample is converted twice, into a newly allocated cell and into an
// existing buffer, and both must give the same bytes.
TEST(ScalarConversionTest, EveryPairGivesWhatTheIndependentTableSays) {
    std::ifstream fixture(KV_CORE_TEST_DATA "/scalar-conversions.txt");
    ASSERT_TRUE(fixture) << "scalar-conversions.txt";
    bool sourceSeen[KvTypeCodeCount] = {}, destinationSeen[KvTypeCodeCount] = {};
    std::string line;
    while (std::getline(fixture, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int32_t src = -1, dst = -1;
        std::string sourceHex, expectedHex;
        ASSERT_TRUE(fields >> src >> dst >> sourceHex >> expectedHex) << line;
        // Has to come before the codes are used as indexes into the two arrays.
        ASSERT_TRUE(src >= 0 && src < KvTypeCodeCount && dst >= 0 && dst < KvTypeCodeCount) << line;
        sourceSeen[src] = destinationSeen[dst] = true;
        SCOPED_TRACE(line);
        Bytes sourceBytes = FromHex(sourceHex), expected = FromHex(expectedHex);
        Source source;
        // A text goes in by its length from the table and gets its terminator from c_str; a number
        // fills the start of the zeroed bytes.
        if (src == KvTypeString) source.text.assign(sourceBytes.begin(), sourceBytes.end());
        else memcpy(source.bytes, sourceBytes.data(), std::min(sourceBytes.size(), sizeof source.bytes));

        void* fresh = nullptr;
        ASSERT_EQ(Fresh(dst, source.Cell(src), src, &fresh), 0);
        EXPECT_EQ(CellBytes(dst, fresh), expected) << "new cell";
        FreeScalarCell(fresh);
        // Room for the longest finite double as text: a sign, 309 digits, a point and 6 decimals
        // are 317 characters, plus the terminator. ConvertScalarInto refuses what does not fit, so
        // longer samples would need a larger buffer.
        alignas(8) char existing[400] = {};
        ASSERT_EQ(ConvertScalarInto(existing, sizeof existing, dst, source.Cell(src), src), 0);
        EXPECT_EQ(CellBytes(dst, existing), expected) << "existing cell";
    }
    // Without this, a table that had lost its samples of some type would still pass. Each code
    // must have appeared at least once as a source and once as a destination.
    for (int32_t code = 0; code < KvTypeCodeCount; ++code) {
        EXPECT_TRUE(sourceSeen[code]) << "no sample of source " << code;
        EXPECT_TRUE(destinationSeen[code]) << "no sample into " << code;
    }
}

// Readable cases of the rules; the sweep above checks them all in bytes.
TEST(ScalarConversionTest, NumbersWrapAndUnreadableTextsGiveZero) {
    // A non-null expectedText selects the text comparison and leaves expected unused. A double can
    // hold every 32-bit whole number, signed or unsigned, and every float exactly, so one field
    // serves all numeric destinations.
    struct Case { const char* what; int32_t src; Source source; int32_t dst; double expected; const char* expectedText; };
    // Wrapping keeps the low bits: 70000 - 65536 = 4464 in a short, and 4294967297 is 2^32 + 1,
    // which leaves 1 in a ulong. A short -1 widens to all 32 bits set, read as 4294967295 when
    // unsigned. Boolean true is a 16-bit -1, hence "-1" as text.
    const Case cases[] = {
        {"double cut toward zero", KvTypeDouble, Holding(3.99), KvTypeShort, 3, nullptr},
        {"negative double cut toward zero", KvTypeDouble, Holding(-3.99), KvTypeShort, -3, nullptr},
        {"long keeps its low 16 bits", KvTypeLong, Holding<int32_t>(70000), KvTypeShort, 4464, nullptr},
        {"short -1 sign-extends into 32 bits", KvTypeShort, Holding<int16_t>(-1), KvTypeULong, 4294967295.0, nullptr},
        {"ushort zero-extends", KvTypeUShort, Holding<uint16_t>(65535), KvTypeLong, 65535, nullptr},
        {"long -1 copies its bits to ulong", KvTypeLong, Holding<int32_t>(-1), KvTypeULong, 4294967295.0, nullptr},
        {"ulong copies its bits to long", KvTypeULong, Holding<uint32_t>(4294967295u), KvTypeLong, -1, nullptr},
        {"ulong exactly to double", KvTypeULong, Holding<uint32_t>(4294967295u), KvTypeDouble, 4294967295.0, nullptr},
        {"boolean true to long", KvTypeBoolean, Holding<int16_t>(-1), KvTypeLong, -1, nullptr},
        {"text number then letters", KvTypeString, Text(" -42abc"), KvTypeLong, -42, nullptr},
        {"text that is not a number", KvTypeString, Text("abc"), KvTypeLong, 0, nullptr},
        {"text to ulong", KvTypeString, Text("70000"), KvTypeULong, 70000, nullptr},
        {"text wraps modulo 2^32", KvTypeString, Text("4294967297"), KvTypeULong, 1, nullptr},
        {"nan has no whole value", KvTypeDouble, Holding<double>(NAN), KvTypeLong, 0, nullptr},
        {"a real beyond 64 bits has no whole value", KvTypeDouble, Holding(1.0e20), KvTypeLong, 0, nullptr},
        {"double beyond float", KvTypeDouble, Holding(1.0e300), KvTypeSingle, INFINITY, nullptr},
        {"double to text", KvTypeDouble, Holding(1.5), KvTypeString, 0, "1.500000"},
        {"boolean true to text", KvTypeBoolean, Holding<int16_t>(-1), KvTypeString, 0, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        void* result = nullptr;
        ASSERT_EQ(Fresh(c.dst, c.source.Cell(c.src), c.src, &result), 0);
        if (c.expectedText) {
            EXPECT_STREQ(static_cast<char*>(result), c.expectedText);
        } else {
            double value = 0;
            // The cell must be read with the destination's own type: the bits of 4294967295 read
            // as a signed long would give -1. The default branch reads 16 bits, which suits the
            // short cases here.
            switch (c.dst) {
            case KvTypeLong: value = *static_cast<int32_t*>(result); break;
            case KvTypeULong: value = *static_cast<uint32_t*>(result); break;
            case KvTypeSingle: value = *static_cast<float*>(result); break;
            case KvTypeDouble: value = *static_cast<double*>(result); break;
            default: value = *static_cast<int16_t*>(result); break;
            }
            EXPECT_EQ(value, c.expected);
        }
        FreeScalarCell(result);
    }
}

// The check of callers that refuse a number the destination cannot hold.
TEST(ScalarConversionTest, FitsOnlyWhenTheNumberIsKept) {
    struct Case { const char* what; int32_t src; Source source; int32_t dst; bool fits; };
    // A real is judged after its fraction is cut: -32768.9 becomes -32768 and fits a short. Lost
    // precision is no reason to refuse, so 16777217 (2^24 + 1) fits a float that can only hold
    // 16777216. NaN fits another real type but no whole one. A text needs a readable number at its
    // start: " -12x" counts as -12, while "abc" is refused here although the conversion itself
    // gives 0.
    const Case cases[] = {
        {"short range", KvTypeLong, Holding<int32_t>(32767), KvTypeShort, true},
        {"beyond short", KvTypeLong, Holding<int32_t>(32768), KvTypeShort, false},
        {"beyond short below", KvTypeLong, Holding<int32_t>(-32769), KvTypeShort, false},
        {"ushort above the integer range", KvTypeUShort, Holding<uint16_t>(40000), KvTypeShort, false},
        {"negative to ulong", KvTypeShort, Holding<int16_t>(-1), KvTypeULong, false},
        {"ulong above long", KvTypeULong, Holding<uint32_t>(3000000000u), KvTypeLong, false},
        {"real cut into range", KvTypeDouble, Holding(-32768.9), KvTypeShort, true},
        {"real beyond range", KvTypeDouble, Holding(1e10), KvTypeShort, false},
        {"nan", KvTypeDouble, Holding<double>(NAN), KvTypeLong, false},
        {"infinity", KvTypeSingle, Holding<float>(INFINITY), KvTypeULong, false},
        {"double beyond float", KvTypeDouble, Holding(1e300), KvTypeSingle, false},
        {"nan stays a real", KvTypeDouble, Holding<double>(NAN), KvTypeSingle, true},
        {"whole to nearest float", KvTypeLong, Holding<int32_t>(16777217), KvTypeSingle, true},
        {"text number", KvTypeString, Text(" -12x"), KvTypeShort, true},
        {"text without digits", KvTypeString, Text("abc"), KvTypeShort, false},
        {"text beyond 32 bits", KvTypeString, Text("4294967296"), KvTypeULong, false},
        {"text of many digits", KvTypeString, Text("99999999999999999999999"), KvTypeLong, false},
        {"text real", KvTypeString, Text("2.5"), KvTypeDouble, true},
        {"text beyond any double", KvTypeString, Text("1e999"), KvTypeDouble, false},
        {"text without a real", KvTypeString, Text("-x"), KvTypeDouble, false},
        {"any number as text", KvTypeDouble, Holding<double>(NAN), KvTypeString, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ScalarValueFits(c.dst, c.source.Cell(c.src), c.src), c.fits) << c.what;
    int16_t one = 1;
    // A bad code or a null source answers false, so a caller needs no separate check before
    // asking.
    EXPECT_FALSE(ScalarValueFits(KvTypeNone, &one, KvTypeShort));
    EXPECT_FALSE(ScalarValueFits(KvTypeShort, nullptr, KvTypeShort));
}

TEST(ScalarConversionTest, TypeCodesOutsideTheTableAndNullArgumentsAreRefused) {
    int16_t one = 1;
    // Each code is tried as destination and as source, since either side alone must be enough to
    // refuse.
    for (int32_t code : {-1, static_cast<int32_t>(KvTypeNone), 13}) {
        void* result = nullptr;
        EXPECT_EQ(Fresh(code, &one, KvTypeShort, &result), -1) << code;
        EXPECT_EQ(Fresh(KvTypeShort, &one, code, &result), -1) << code;
        int16_t cell = 7;
        EXPECT_EQ(ConvertScalarInto(&cell, sizeof cell, code, &one, KvTypeShort), -1);
        // A refusal must leave the caller's cell untouched.
        EXPECT_EQ(cell, 7);
    }
    void* result = nullptr;
    EXPECT_EQ(Fresh(KvTypeLong, nullptr, KvTypeShort, &result), -1);
    EXPECT_EQ(ConvertScalar(nullptr, KvTypeLong, &one, KvTypeShort), -1);
    EXPECT_EQ(ConvertScalarInto(nullptr, 4, KvTypeLong, &one, KvTypeShort), -1);
}

TEST(ScalarConversionTest, IntoAnExistingCellOnlyWhatFits) {
    int32_t seventy = 70000;
    double wide = 0;
    // The size is the room available and may exceed what is needed; for a number, the cell width
    // of the destination type is what counts.
    ASSERT_EQ(ConvertScalarInto(&wide, sizeof wide, KvTypeDouble, &seventy, KvTypeLong), 0);
    EXPECT_EQ(wide, 70000.0);

    int16_t small = 5;
    // The value needs no conversion, but its 4 bytes would run past the 2-byte variable, so the
    // size check must come before any write.
    EXPECT_EQ(ConvertScalarInto(&small, sizeof small, KvTypeLong, &seventy, KvTypeLong), -1) << "a 4-byte value in 2 bytes";
    EXPECT_EQ(small, 5);

    // "70000" takes 5 characters and a terminator, exactly the 6 bytes here; the 5-byte buffer
    // below is one short and must keep its old content rather than get a cut text.
    char text[6] = "xxxxx";
    EXPECT_EQ(ConvertScalarInto(text, sizeof text, KvTypeString, &seventy, KvTypeLong), 0);
    EXPECT_STREQ(text, "70000");
    char tight[5] = "yyyy";
    EXPECT_EQ(ConvertScalarInto(tight, sizeof tight, KvTypeString, &seventy, KvTypeLong), -1) << "no room for the terminator";
    EXPECT_EQ(std::string(tight, 4), "yyyy");
}

TEST(ScalarConversionTest, TextsAreCutAtTheLongestText) {
    // Longer than the limit of 32767: the conversion still succeeds and drops the rest.
    std::string huge(40000, 'a');
    void* result = nullptr;
    ASSERT_EQ(Fresh(KvTypeString, huge.c_str(), KvTypeString, &result), 0);
    EXPECT_EQ(strlen(static_cast<char*>(result)), 32767u);
    FreeScalarCell(result);
    // A byte occupies a 2-byte cell. Width 0 covers two different cases, a text, which has no
    // fixed width, and a code without a type, so 0 alone does not mean an invalid code.
    EXPECT_EQ(ScalarCellWidth(KvTypeByte), 2u);
    EXPECT_EQ(ScalarCellWidth(KvTypeULong), 4u);
    EXPECT_EQ(ScalarCellWidth(KvTypeDouble), 8u);
    EXPECT_EQ(ScalarCellWidth(KvTypeString), 0u);
    EXPECT_EQ(ScalarCellWidth(KvTypeNone), 0u);
}
