// Format: named formats, text, number and date formatting with settings set explicitly.
#include <windows.h>
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "Format.h"
#include "IntlSettings.h"
#include "SerialDate.h"

namespace {

struct FormatBuiltins : BuiltinFixture {
    void SetUp() override {
        BuiltinFixture::SetUp();
        ApplyIntlSettings(IntlSettings{});
    }
    // Format(value, format) as the String record gives it; "error N" for a raised error.
    std::string F(ZEL_VARIANT value, const char* format) {
        ZEL_VARIANT f = format ? VString(format) : VNull();
        std::string out = Take(FormatString(Ctx(), &value, &f));
        if (int16_t e = Raised()) out = "error " + std::to_string(e);
        ZelVariantClear(&f);
        ZelVariantClear(&value);
        return out;
    }
    ZEL_VARIANT Date(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
        double v = 0;
        BuildDate(y, m, d, h, n, s, &v);
        return VDate(v);
    }
};

TEST_F(FormatBuiltins, NumberFormats) {
    struct Case { ZEL_VARIANT v; const char* format; const char* text; };
    Case cases[] = {
        {VDouble(1234.5), "#,##0.00", "1,234.50"}, {VDouble(0.125), "0.00%", "12.50%"},
        {VLong(1234567), "#,##0,", "1,235"}, {VInt(-5), "0;(0)", "(5)"}, {VInt(-5), "0", "-5"},
        {VInt(0), "0;(0);nil", "nil"}, {VDouble(0.001), "0.0;(0.0);nil", "nil"}, {VLong(12345), "0.00E+00", "1.23E+04"},
        {VLong(12345), "0.00E-00", "1.23E04"}, {VDouble(0.5), "#.##", ".5"}, {VDouble(5), "00.0", "05.0"},
        {VCurrency(123456789), "#,##0.0000", "12,345.6789"}, {VDouble(-0.004), "0.00", "0.00"},
        {VDouble(9.995), "0.00", "10.00"}, {VLong(1000000), "#,##0", "1,000,000"}, {VDouble(0.0001234), "0.00E+00", "1.23E-04"},
        {VString("12.5"), "0.0", "12.5"}, {VString("abc"), "0.0", "abc"}, {VDouble(1.5), "\"$\"0.00", "$1.50"},
        {VDouble(3), "0 \\k\\g", "3 kg"}, {VInt(5), ",0", ",5"}, {VLong(1234), ",#,##0", ",1,234"}};
    for (Case& c : cases) EXPECT_EQ(F(c.v, c.format), c.text) << c.format;
    EXPECT_EQ(F(VDouble(1), "0.0;(0.0);e"), "error 5");
    EXPECT_EQ(F(VDouble(1), "0E0"), "error 5");
    EXPECT_EQ(F(VDouble(1), "0\"x"), "error 5");
    EXPECT_EQ(F(VNull(), "0;0;0;null"), "null");
}

// Values whose exact decimal digits are few (halves, eighths, whole numbers) and values just
// past that (16 digits, integers from 10^15 on): each is its 15-digit rounding, then
// rounded half up to the picture's places.
TEST_F(FormatBuiltins, NumberFormatsRoundTheFifteenDigitValue) {
    struct Case { double v; const char* format; const char* text; };
    Case cases[] = {
        {0.125, "0.00", "0.13"}, {-2.5, "0", "-3"}, {2.5, "0", "3"}, {0.5, "0.00", "0.50"}, {1536, "0", "1536"},
        {999999999999999.0, "0", "999999999999999"}, {1e15, "0", "1000000000000000"},
        {123456789012345.5, "0.0", "123456789012346.0"}, {4294967296.0 * 4294967296.0, "0", "18446744073709600000"},
        {1.0 / 2097152, "0.00000000000000000000", "0.00000047683715820313"},
        {1.005, "0.00", "1.01"}};
    for (Case& c : cases) EXPECT_EQ(F(VDouble(c.v), c.format), c.text) << c.v << " " << c.format;
}

// A host formats the values it holds through ZelFormat: the result replaces what the result
// variant held, and a format Format refuses is its error with the result left alone.
TEST_F(FormatBuiltins, AHostFormatsItsValuesThroughZelFormat) {
    ZEL_VARIANT value = VDouble(1234.5), format = VString("#,##0.00"), result = VString("held before");
    ASSERT_EQ(ZelFormat(handle, &value, &format, &result), 0);
    EXPECT_EQ(result.type, kVtString);
    EXPECT_EQ(TextOf(result), "1,234.50");
    ZEL_VARIANT bad = VString("0.0;(0.0);e");
    EXPECT_EQ(ZelFormat(handle, &value, &bad, &result), 5);
    EXPECT_EQ(TextOf(result), "1,234.50");
    ZEL_VARIANT none = VNull(), nullFormat = VString("0;0;0;null");
    ASSERT_EQ(ZelFormat(handle, &none, &nullFormat, &result), 0);
    EXPECT_EQ(TextOf(result), "null");
    EXPECT_EQ(ZelFormat(handle, &value, nullptr, &result), 5);
    EXPECT_EQ(ZelFormat(nullptr, &value, &format, &result), 5);
    for (ZEL_VARIANT* v : {&format, &bad, &nullFormat, &result}) ZelVariantClear(v);
}

TEST_F(FormatBuiltins, NumberFormatsUseTheSeparatorsOfTheSettings) {
    IntlSettings european;
    european.sThousand = '.';
    european.sDecimal = ',';
    ApplyIntlSettings(european);
    EXPECT_EQ(F(VDouble(1234.5), "#,##0.00"), "1.234,50");
}

TEST_F(FormatBuiltins, TextFormats) {
    EXPECT_EQ(F(VString("abc"), ">@@@@@"), "  ABC");
    EXPECT_EQ(F(VString("abc"), "!@@@@@"), "abc  ");
    EXPECT_EQ(F(VString("abcdef"), "@@@"), "abcdef");
    EXPECT_EQ(F(VString("abc"), "&&&&&"), "abc");
    EXPECT_EQ(F(VString("ABC"), "<@"), "abc");
    EXPECT_EQ(F(VString(""), "@;empty"), "empty");
    EXPECT_EQ(F(VLong(42), "(@@@)"), "( 42)");
}

TEST_F(FormatBuiltins, DateFormats) {
    ZEL_VARIANT t = Date(1995, 1, 2, 14, 5, 9);
    EXPECT_EQ(F(t, "hh:nn AM/PM"), "02:05 PM");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "h:mm:s"), "14:05:9");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "h:m"), "14:1");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "AM/PM hh"), "A1/P1 14");   // not at the end: letters and months
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "dddd, mmmm d, yyyy"), "Monday, January 2, 1995");
    EXPECT_EQ(F(Date(1995, 1, 2), "ddd dd-mmm-yy q w ww y"), "Mon 02-Jan-95 1 2 1 2");
    EXPECT_EQ(F(Date(1995, 1, 2, 9), "h a/p"), "9 a");
    EXPECT_EQ(F(Date(1995, 1, 2, 9), "hh ampm"), "09 AM");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "ttttt"), "2:05:09 PM");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "tt"), "error 5");
    EXPECT_EQ(F(Date(1995, 1, 2), "\"day\" d"), "day 2");
    EXPECT_EQ(F(VString("soon"), "dd/mm"), "soon");
}

TEST_F(FormatBuiltins, NamedFormatsAndTheDefault) {
    EXPECT_EQ(F(VDouble(1234.5), "Currency"), "$1,234.50");
    EXPECT_EQ(F(VDouble(-1234.5), "currency"), "($1,234.50)");
    EXPECT_EQ(F(VDouble(3.14159), "Fixed"), "3.14");
    EXPECT_EQ(F(VDouble(0.5), "Percent"), "50.00%");
    EXPECT_EQ(F(VDouble(12345), "Scientific"), "1.23E+04");
    EXPECT_EQ(F(VInt(2), "Yes/No"), "Yes");
    EXPECT_EQ(F(VInt(0), "True/False"), "False");
    EXPECT_EQ(F(VString("maybe"), "On/Off"), "maybe");
    EXPECT_EQ(F(VNull(), "General Number"), "");
    EXPECT_EQ(F(VDouble(0.5), "General Number"), ".5");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "Short Date"), "1/2/95");
    EXPECT_EQ(F(Date(2026, 1, 2), "Short Date"), "1/2/26");   // the pattern as a format of its own
    EXPECT_EQ(F(Date(2026, 1, 2), "ddddd"), "1/2/2026");       // yy of the settings: four digits outside the 1900s
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "Medium Date"), "02-Jan-95");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "Long Date"), "Monday, January 02, 1995");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "Short Time"), "14:05");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "Medium Time"), "02:05 PM");
    EXPECT_EQ(F(Date(1995, 1, 2, 14, 5, 9), "General Date"), "1/2/95 2:05:09 PM");
    EXPECT_EQ(F(Date(1995, 1, 2), nullptr), "error 94");
    ZEL_VARIANT missing{};
    missing.type = kVtMissing;
    missing.value.i4 = static_cast<int32_t>(0x80020004);
    ZEL_VARIANT midnight = Date(1995, 1, 2), noon = Date(1995, 1, 2, 12), timeOnly = VDate(0.25);
    EXPECT_EQ(Take(FormatString(Ctx(), &midnight, &missing)), "1/2/95");
    EXPECT_EQ(Take(FormatString(Ctx(), &noon, &missing)), "1/2/95 12:00:00 PM");
    EXPECT_EQ(Take(FormatString(Ctx(), &timeOnly, &missing)), "6:00:00 AM");
    ZEL_VARIANT r;
    FormatVariant(&r, Ctx(), &noon, &missing);
    EXPECT_EQ(r.type, kVtString);
    ZelVariantClear(&r);
}

// A date pattern of the settings that itself holds "ddddd" cannot name a pattern again:
// five or more d there read as the day's name.
TEST_F(FormatBuiltins, DatePatternsOfTheSettingsNeverNameThemselves) {
    IntlSettings odd;
    odd.sShortDate = "ddddd M/d";
    odd.sLongDate = "dddddd, MMMM d";
    ApplyIntlSettings(odd);
    EXPECT_EQ(F(Date(1995, 1, 2), "ddddd"), "Monday 1/2");
    EXPECT_EQ(F(Date(1995, 1, 2), "dddddd"), "Monday, January 2");
    EXPECT_EQ(F(Date(1995, 1, 2, 14), "c"), "Monday 1/2 2:00:00 PM");
}

TEST_F(FormatBuiltins, TheLongTimeFollowsTheClockSettings) {
    IntlSettings clock;
    clock.iTime = 1;
    clock.iTLZero = 1;
    clock.sTime = '.';
    ApplyIntlSettings(clock);
    EXPECT_EQ(F(Date(1995, 1, 2, 9, 5, 9), "ttttt"), "09.05.09");
    EXPECT_EQ(F(VDouble(1234), "0:00"), "12.34");
}

// The settings come from the user's [intl] profile section, values cut to 79 characters and
// single-character keys to their first character. Only keys that nothing formats with are
// changed, and they are put back, so tests running beside this one are not disturbed.
TEST_F(FormatBuiltins, SettingsAreReadFromTheUsersIntlProfile) {
    const char* keys[] = {"sCountry", "iDigits", "sList"};
    std::string saved[3];
    for (int i = 0; i < 3; ++i) {
        char value[256] = "";
        GetProfileStringA("intl", keys[i], "", value, sizeof value);
        saved[i] = value;
    }
    ASSERT_TRUE(WriteProfileStringA("intl", "sCountry", std::string(100, 'x').c_str()));
    ASSERT_TRUE(WriteProfileStringA("intl", "iDigits", "7"));
    ASSERT_TRUE(WriteProfileStringA("intl", "sList", "; and more"));
    ReadIntlSettings();
    IntlSettings read = Intl();
    for (int i = 0; i < 3; ++i) WriteProfileStringA("intl", keys[i], saved[i].empty() ? nullptr : saved[i].c_str());
    EXPECT_EQ(read.sCountry, std::string(79, 'x'));
    EXPECT_EQ(read.iDigits, 7);
    EXPECT_EQ(read.sList, ';');
    // The keys left alone carry the platform's own regional settings.
    char shortDate[80] = "", decimal[8] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate, sizeof shortDate);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
    EXPECT_EQ(read.sShortDate, shortDate);
    EXPECT_EQ(read.sDecimal, decimal[0]);
    ApplyIntlSettings(IntlSettings{});
}

}  // namespace
