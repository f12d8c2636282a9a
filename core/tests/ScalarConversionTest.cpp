// The scalar converter table: a sweep of every source and destination code over the
// range bounds of every cell, the cases users meet, and what is refused.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "kv/ScalarConversion.h"

namespace {
// A cell big enough for any number; text cells are handled apart.
struct Cell {
    alignas(8) unsigned char bytes[8] = {};
};

bool IsWhole(int32_t code) { return code != KvTypeSingle && code != KvTypeDouble && code != KvTypeString; }

// The range of each whole-number cell: the 16-bit group shares the int16 range.
void RangeOf(int32_t code, double* low, double* high) {
    switch (code) {
    case KvTypeUShort: *low = 0; *high = 65535; return;
    case KvTypeLong: *low = -2147483648.0; *high = 2147483647.0; return;
    case KvTypeULong: *low = 0; *high = 4294967295.0; return;
    default: *low = -32768; *high = 32767; return;
    }
}

// The number a cell of the code holds, widened to double.
double ValueOf(int32_t code, const void* cell) {
    switch (code) {
    case KvTypeUShort: return *static_cast<const uint16_t*>(cell);
    case KvTypeLong: return *static_cast<const int32_t*>(cell);
    case KvTypeULong: return *static_cast<const uint32_t*>(cell);
    case KvTypeSingle: return *static_cast<const float*>(cell);
    case KvTypeDouble: return *static_cast<const double*>(cell);
    default: return *static_cast<const int16_t*>(cell);
    }
}

// Makes the source cell of `code` for `value`; false when the code cannot hold it.
bool MakeSource(int32_t code, double value, Cell* cell, std::string* text) {
    if (code == KvTypeString) {
        char buffer[64];
        snprintf(buffer, sizeof buffer, value == std::trunc(value) ? "%.0f" : "%g", value);
        *text = buffer;
        return true;
    }
    if (IsWhole(code)) {
        double low = 0, high = 0;
        RangeOf(code, &low, &high);
        if (value != std::trunc(value) || value < low || value > high) return false;
    }
    switch (code) {
    case KvTypeUShort: *reinterpret_cast<uint16_t*>(cell->bytes) = static_cast<uint16_t>(value); break;
    case KvTypeLong: *reinterpret_cast<int32_t*>(cell->bytes) = static_cast<int32_t>(value); break;
    case KvTypeULong: *reinterpret_cast<uint32_t*>(cell->bytes) = static_cast<uint32_t>(value); break;
    case KvTypeSingle: *reinterpret_cast<float*>(cell->bytes) = static_cast<float>(value); break;
    case KvTypeDouble: *reinterpret_cast<double*>(cell->bytes) = value; break;
    default: *reinterpret_cast<int16_t*>(cell->bytes) = static_cast<int16_t>(value); break;
    }
    return true;
}

std::string TextOf(int32_t srcType, double value) {
    char buffer[400];
    if (IsWhole(srcType)) snprintf(buffer, sizeof buffer, "%.0f", value);
    else snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// Converts with a fresh cell; the status and the cell (freed by the caller).
KvStatus Fresh(int32_t dstType, const void* src, int32_t srcType, void** out) {
    *out = reinterpret_cast<void*>(0x1);
    KvStatus status = ConvertScalar(out, dstType, src, srcType);
    if (status != 0) {
        EXPECT_EQ(*out, reinterpret_cast<void*>(0x1)) << "a refused conversion leaves the destination alone";
        *out = nullptr;
    }
    return status;
}
}

TEST(ScalarConversionTest, EveryPairKeepsTheNumberOrRefusesIt) {
    const double samples[] = {
        -4294967296.0, -2147483649.0, -2147483648.0, -65536, -32769, -32768, -129, -128, -2.5, -1, -0.75, 0,
        0.999, 1, 2.5, 127, 128, 255, 256, 32767, 32768, 65535, 65536, 16777217, 2147483647.0, 2147483648.0,
        4294967295.0, 4294967296.0, 1.0e20,
    };
    int checked = 0;
    for (int32_t src = 0; src < KvTypeCodeCount; ++src) {
        for (double sample : samples) {
            Cell source;
            std::string sourceText;
            if (!MakeSource(src, sample, &source, &sourceText)) continue;
            const void* sourceCell = src == KvTypeString ? static_cast<const void*>(sourceText.c_str()) : source.bytes;
            double value = src == KvTypeString ? sample : ValueOf(src, source.bytes);
            for (int32_t dst = 0; dst < KvTypeCodeCount; ++dst) {
                SCOPED_TRACE(testing::Message() << "from " << src << " to " << dst << " value " << sample);
                void* result = nullptr;
                KvStatus status = Fresh(dst, sourceCell, src, &result);
                ++checked;
                if (dst == KvTypeString) {
                    ASSERT_EQ(status, 0);
                    EXPECT_STREQ(static_cast<char*>(result), src == KvTypeString ? sourceText.c_str() : TextOf(src, value).c_str());
                } else if (IsWhole(dst)) {
                    double low = 0, high = 0;
                    RangeOf(dst, &low, &high);
                    double cut = std::trunc(value);
                    if (cut < low || cut > high) {
                        EXPECT_EQ(status, -1) << "out of range";
                    } else {
                        ASSERT_EQ(status, 0);
                        EXPECT_EQ(ValueOf(dst, result), cut);
                    }
                } else {
                    ASSERT_EQ(status, 0);
                    double expected = dst == KvTypeSingle ? static_cast<double>(static_cast<float>(value)) : value;
                    EXPECT_EQ(ValueOf(dst, result), expected);
                }
                FreeScalarCell(result);
            }
        }
    }
    EXPECT_GT(checked, 1500);
}

TEST(ScalarConversionTest, CasesUsersMeet) {
    struct Case { const char* what; int32_t src; double number; const char* text; int32_t dst; KvStatus status; double expected; const char* expectedText; };
    const Case cases[] = {
        {"double cut toward zero", KvTypeDouble, 3.99, nullptr, KvTypeShort, 0, 3, nullptr},
        {"negative double cut toward zero", KvTypeDouble, -3.99, nullptr, KvTypeShort, 0, -3, nullptr},
        {"long beyond 16 bits", KvTypeLong, 70000, nullptr, KvTypeShort, -1, 0, nullptr},
        {"short -1 has no unsigned value", KvTypeShort, -1, nullptr, KvTypeULong, -1, 0, nullptr},
        {"short -1 sign-extends", KvTypeShort, -1, nullptr, KvTypeLong, 0, -1, nullptr},
        {"ushort zero-extends", KvTypeUShort, 65535, nullptr, KvTypeLong, 0, 65535, nullptr},
        {"ulong exactly to double", KvTypeULong, 4294967295.0, nullptr, KvTypeDouble, 0, 4294967295.0, nullptr},
        {"ulong to nearest float", KvTypeULong, 4294967295.0, nullptr, KvTypeSingle, 0, 4294967296.0, nullptr},
        {"long to nearest float", KvTypeLong, 16777217, nullptr, KvTypeSingle, 0, 16777216, nullptr},
        {"boolean true to long", KvTypeBoolean, -1, nullptr, KvTypeLong, 0, -1, nullptr},
        {"byte and char share the 16-bit cell", KvTypeByte, 300, nullptr, KvTypeChar, 0, 300, nullptr},
        {"text number then letters", KvTypeString, 0, " -42abc", KvTypeLong, 0, -42, nullptr},
        {"text that is not a number", KvTypeString, 0, "abc", KvTypeLong, -1, 0, nullptr},
        {"empty text", KvTypeString, 0, "", KvTypeShort, -1, 0, nullptr},
        {"sign without digits", KvTypeString, 0, " -x", KvTypeDouble, -1, 0, nullptr},
        {"text to ulong", KvTypeString, 0, "70000", KvTypeULong, 0, 70000, nullptr},
        {"text beyond 32 bits", KvTypeString, 0, "4294967296", KvTypeULong, -1, 0, nullptr},
        {"text of many digits", KvTypeString, 0, "99999999999999999999999", KvTypeLong, -1, 0, nullptr},
        {"text real read as integer stops at the point", KvTypeString, 0, "12.75e1", KvTypeLong, 0, 12, nullptr},
        {"text real with exponent", KvTypeString, 0, "\t12.75e1xyz", KvTypeDouble, 0, 127.5, nullptr},
        {"text exponent without digits", KvTypeString, 0, "2e+", KvTypeDouble, 0, 2, nullptr},
        {"text beyond any double", KvTypeString, 0, "1e999", KvTypeDouble, -1, 0, nullptr},
        {"hexadecimal is not a decimal real", KvTypeString, 0, "0x1p3", KvTypeDouble, 0, 0, nullptr},
        {"inf is not a number", KvTypeString, 0, "inf", KvTypeDouble, -1, 0, nullptr},
        {"double beyond float", KvTypeDouble, 1.0e300, nullptr, KvTypeSingle, -1, 0, nullptr},
        {"nan has no whole value", KvTypeDouble, NAN, nullptr, KvTypeLong, -1, 0, nullptr},
        {"infinity has no whole value", KvTypeDouble, INFINITY, nullptr, KvTypeULong, -1, 0, nullptr},
        {"double to text", KvTypeDouble, 1.5, nullptr, KvTypeString, 0, 0, "1.500000"},
        {"float widened to text", KvTypeSingle, 0.1, nullptr, KvTypeString, 0, 0, "0.100000"},
        {"boolean true to text", KvTypeBoolean, -1, nullptr, KvTypeString, 0, 0, "-1"},
        {"ulong to text", KvTypeULong, 4294967295.0, nullptr, KvTypeString, 0, 0, "4294967295"},
        {"text copied", KvTypeString, 0, "same text", KvTypeString, 0, 0, "same text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Cell source;
        std::string text = c.text ? c.text : "";
        if (c.src == KvTypeSingle) *reinterpret_cast<float*>(source.bytes) = static_cast<float>(c.number);
        else if (c.src == KvTypeDouble) *reinterpret_cast<double*>(source.bytes) = c.number;
        else if (c.src != KvTypeString) { ASSERT_TRUE(MakeSource(c.src, c.number, &source, &text)); }
        void* result = nullptr;
        KvStatus status = Fresh(c.dst, c.src == KvTypeString ? static_cast<const void*>(text.c_str()) : source.bytes, c.src, &result);
        ASSERT_EQ(status, c.status);
        if (status == 0 && c.expectedText) { EXPECT_STREQ(static_cast<char*>(result), c.expectedText); }
        else if (status == 0) { EXPECT_EQ(ValueOf(c.dst, result), c.expected); }
        FreeScalarCell(result);
    }
}

TEST(ScalarConversionTest, TypeCodesOutsideTheTableAndNullArgumentsAreRefused) {
    int16_t one = 1;
    for (int32_t code : {-1, static_cast<int32_t>(KvTypeNone), 13}) {
        void* result = nullptr;
        EXPECT_EQ(Fresh(code, &one, KvTypeShort, &result), -1) << code;
        EXPECT_EQ(Fresh(KvTypeShort, &one, code, &result), -1) << code;
        int16_t cell = 7;
        EXPECT_EQ(ConvertScalarInto(&cell, sizeof cell, code, &one, KvTypeShort), -1);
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
    ASSERT_EQ(ConvertScalarInto(&wide, sizeof wide, KvTypeDouble, &seventy, KvTypeLong), 0);
    EXPECT_EQ(wide, 70000.0);

    int16_t small = 5;
    EXPECT_EQ(ConvertScalarInto(&small, sizeof small, KvTypeLong, &seventy, KvTypeLong), -1) << "a 4-byte value in 2 bytes";
    EXPECT_EQ(small, 5);

    char text[6] = "xxxxx";
    EXPECT_EQ(ConvertScalarInto(text, sizeof text, KvTypeString, &seventy, KvTypeLong), 0);
    EXPECT_STREQ(text, "70000");
    char tight[5] = "yyyy";
    EXPECT_EQ(ConvertScalarInto(tight, sizeof tight, KvTypeString, &seventy, KvTypeLong), -1) << "no room for the terminator";
    EXPECT_EQ(std::string(tight, 4), "yyyy");
}

TEST(ScalarConversionTest, TextsAreCutAtTheLongestText) {
    std::string huge(40000, 'a');
    void* result = nullptr;
    ASSERT_EQ(Fresh(KvTypeString, huge.c_str(), KvTypeString, &result), 0);
    EXPECT_EQ(strlen(static_cast<char*>(result)), 32767u);
    FreeScalarCell(result);
    EXPECT_EQ(ScalarCellWidth(KvTypeByte), 2u);
    EXPECT_EQ(ScalarCellWidth(KvTypeULong), 4u);
    EXPECT_EQ(ScalarCellWidth(KvTypeDouble), 8u);
    EXPECT_EQ(ScalarCellWidth(KvTypeString), 0u);
    EXPECT_EQ(ScalarCellWidth(KvTypeNone), 0u);
}
