// Errors, math, conversions and type tests of the built-ins, called as the interpreter
// calls them.
#include <cmath>
#include <limits>
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "NumberText.h"

namespace {

// Calls the built-ins directly with a context and checks the returned value together with the
// error left behind. A failing call does not throw: it records a code, which the test reads with
// Raised() right after the call. Arguments and results travel in variants and string descriptors
// that the tests release themselves, through Text(), ZelVariantClear or ZelFreeDescr. The number
// text helpers and the parser for Input items are tested alongside, since they apply related rules
// for reading and writing numbers.
struct MathBuiltins : BuiltinFixture {
    std::string Text(ZEL_VARIANT* v) { std::string s = ::TextOf(*v); ZelVariantClear(v); return s; }
};

TEST_F(MathBuiltins, DomainChecksRaiseIllegalFunctionCall) {
    EXPECT_DOUBLE_EQ(Sqr(Ctx(), 16), 4);
    Sqr(Ctx(), -1);
    EXPECT_EQ(Raised(), 5);
    Log(Ctx(), 0);
    EXPECT_EQ(Raised(), 5);
    // The cutoff lies just below the real limit: e^709.782712893 would still fit a Double, yet it
    // is refused, while 709.78 gives about 1.79e308 and passes.
    Exp(Ctx(), 709.782712893);
    EXPECT_EQ(Raised(), 5);
    EXPECT_GT(Exp(Ctx(), 709.78), 1e308);
    double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Log(Ctx(), -inf), -inf);   // non-finite values pass unchanged
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(Sgn(Ctx(), -inf), -1);
    EXPECT_EQ(Sgn(Ctx(), 0), 0);
    // NaN is neither below nor equal to zero, and the expected sign for it is 1.
    EXPECT_EQ(Sgn(Ctx(), std::nan("")), 1);
}

TEST_F(MathBuiltins, AbsOverflowsOnlyWhereTheTypeHasNoPositiveCounterpart) {
    EXPECT_EQ(AbsInteger(Ctx(), -32767), 32767);
    // A 16-bit integer ends at 32767, so 32768 cannot be returned. The Long and Currency forms
    // meet the same limit at their own minimum.
    AbsInteger(Ctx(), -32768);
    EXPECT_EQ(Raised(), 6);
    AbsLong(Ctx(), INT32_MIN);
    EXPECT_EQ(Raised(), 6);
    AbsCurrency(Ctx(), INT64_MIN);
    EXPECT_EQ(Raised(), 6);
    ZEL_VARIANT r, v = VInt(-32768);
    AbsVariant(&r, Ctx(), &v);   // the Variant form widens instead
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(r.type, kVtLong);
    EXPECT_EQ(r.value.i4, 32768);
}

TEST_F(MathBuiltins, IntFloorsAndFixTruncatesForEveryVariantType) {
    EXPECT_EQ(IntDouble(Ctx(), -2.5), -3);
    EXPECT_EQ(FixDouble(Ctx(), -2.5), -2);
    // Currency is an integer scaled by 10000, so -25000 is -2.5. Int goes down to -3 (-30000) and
    // Fix goes toward zero to -2 (-20000).
    ZEL_VARIANT r, v = VCurrency(-25000);
    IntVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.value.cy, -30000);
    FixVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.value.cy, -20000);
    // The lowest Currency is -922337203685477.5808. Its floor, ...478, scales to a number below
    // INT64_MIN and overflows, while Fix only drops the fraction and still fits.
    v = VCurrency(INT64_MIN);
    IntVariant(&r, Ctx(), &v);
    EXPECT_EQ(Raised(), 6);
    FixVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.value.cy, -9223372036854770000LL);
    v = VEmpty();
    IntVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.type, kVtLong);
    v = VNull();
    FixVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.type, kVtNull);
    v = VString("-7.5");
    IntVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.type, kVtDouble);
    EXPECT_EQ(r.value.r8, -8);
    ZelVariantClear(&v);
    // A negative date goes down under Fix as well: -1.25 gives -2, not -1, and the result keeps
    // the Date type.
    v = VDate(-1.25);
    FixVariant(&r, Ctx(), &v);
    EXPECT_EQ(r.type, kVtDate);
    EXPECT_EQ(r.value.r8, -2);
}

TEST_F(MathBuiltins, HexAndOctWriteTheUnsignedPattern) {
    struct Case { ZEL_VARIANT v; const char* hex; const char* oct; };
    // The width follows the type: -1 is 16 bits as an Integer and 32 bits as a Long. Other numbers
    // are rounded to a Long first, so 255.5 becomes 256, which is 100 in hex and 400 in octal, and
    // Currency -10000 is -1.
    Case cases[] = {{VInt(-1), "FFFF", "177777"}, {VLong(-1), "FFFFFFFF", "37777777777"}, {VInt(8), "8", "10"},
                    {VEmpty(), "0", "0"}, {VDouble(255.5), "100", "400"}, {VCurrency(-10000), "FFFFFFFF", "37777777777"}};
    for (Case& c : cases) {
        EXPECT_EQ(Take(HexString(Ctx(), &c.v)), c.hex);
        EXPECT_EQ(Take(OctString(Ctx(), &c.v)), c.oct);
    }
    ZEL_VARIANT v = VNull(), r;
    HexString(Ctx(), &v);
    EXPECT_EQ(Raised(), 94);
    v = VDouble(std::numeric_limits<double>::infinity());
    OctVariant(&r, Ctx(), &v);
    EXPECT_EQ(Raised(), 6);
    // 3e9 would fit 32 unsigned bits but exceeds 2147483647, so the range check is that of a
    // signed Long even though the output is an unsigned pattern.
    v = VDouble(3e9);
    HexString(Ctx(), &v);
    EXPECT_EQ(Raised(), 6);
    v = VString("zz");
    HexString(Ctx(), &v);
    EXPECT_EQ(Raised(), 13);
    ZelVariantClear(&v);
}

TEST_F(MathBuiltins, ValReadsTheNumberAtTheStartOfTheText) {
    struct Case { const char* text; double value; };
    // Blanks inside a number are skipped and reading stops at the first character that does not
    // fit. Hex or octal that fills exactly 16 bits is taken as a signed Integer, so &H8000 is
    // -32768 and &HFFFF is -1, not 65535.
    const Case cases[] = {{"  12abc", 12}, {"&H10", 16}, {"&HFFFF", -1}, {"&H8000", -32768}, {"&HFFFFFFFF", -1},
                          {"&17", 0}, {"1 000", 1000}, {"&H 1F", 31}, {"&O177777", -1}, {"&o17", 15}, {"", 0},
                          {"-1.5e3x", -1500}, {"1d2", 100}, {".5", 0.5}, {"abc", 0}, {"\t 7", 7},
                          {"12345678901234567890123456789012345678901234567890", 1.2345678901234568e49}};
    for (const Case& c : cases) {
        ZEL_STRING_DESCR d = Descr(c.text);
        EXPECT_DOUBLE_EQ(Val(Ctx(), &d), c.value) << c.text;
        ZelFreeDescr(&d);
        EXPECT_EQ(Raised(), 0) << c.text;
    }
    // Nine hex digits need more than 32 bits, so this overflows instead of dropping the high
    // digits.
    ZEL_STRING_DESCR d = Descr("&H123456789");
    Val(Ctx(), &d);
    EXPECT_EQ(Raised(), 6);
    ZelFreeDescr(&d);
}

TEST_F(MathBuiltins, StrWritesTheEngineNumberText) {
    struct Case { ZEL_VARIANT v; const char* text; };
    // Numbers that are not negative get a blank in the place of the sign, except Currency, and the
    // zero before the decimal point is dropped. A Single is written with fewer digits than a
    // Double, so 0.1f shows .1 and not the digits of its widened value.
    Case cases[] = {{VDouble(0.5), " .5"}, {VDouble(-1e20), "-1E+20"}, {VSingle(1e8f), " 1E+08"}, {VInt(-3), "-3"},
                    {VLong(42), " 42"}, {VEmpty(), " 0"}, {VCurrency(15000), "1.5"}, {VCurrency(-2500), "-.25"},
                    {VSingle(0.1f), " .1"}, {VDouble(1.0 / 3), " .333333333333333"}};
    for (Case& c : cases) EXPECT_EQ(Take(StrString(Ctx(), &c.v)), c.text);
    ZEL_VARIANT date = VDate(1), null = VNull(), r;
    StrVariant(&r, Ctx(), &date);
    EXPECT_EQ(Raised(), 13);
    StrString(Ctx(), &null);
    EXPECT_EQ(Raised(), 94);
}

TEST(NumberTextRules, CurrencyAndNumberTextReadAndWriteTheEngineForms) {
    EXPECT_EQ(CurrencyToText(INT64_MAX), "922337203685477.5807");
    // INT64_MIN has no positive counterpart in 64 bits, so its digits cannot come from simply
    // negating the value.
    EXPECT_EQ(CurrencyToText(INT64_MIN), "-922337203685477.5808");
    EXPECT_EQ(CurrencyToText(0), "0");
    EXPECT_EQ(CurrencyToText(5000), ".5");
    EXPECT_EQ(CurrencyToText(1000000), "100");
    EXPECT_TRUE(IsNumberText(" -1.5E+3 "));
    EXPECT_TRUE(IsNumberText("1d5"));
    EXPECT_TRUE(IsNumberText("+.5"));
    EXPECT_TRUE(IsNumberText("5."));
    // A trailing blank is accepted after " -1.5E+3 " but not after a bare decimal point.
    EXPECT_FALSE(IsNumberText("5. "));
    EXPECT_FALSE(IsNumberText("1e"));
    EXPECT_FALSE(IsNumberText("1,000"));
    double d = 0;
    EXPECT_EQ(TextToDouble("1d5", &d), 0);
    EXPECT_EQ(d, 100000);
    struct Case { const char* text; int16_t status; int64_t scaled; };
    // The fifth decimal rounds halves away from zero: -1.00005 scales to -10000.5 and becomes
    // -10001. A comma ends the number without an error, so "12,34" is 12, while a letter or a
    // leading plus is refused.
    const Case cases[] = {{"1.23456", 0, 12346}, {"1.23455", 0, 12346}, {"-1.00005", 0, -10001}, {"12,34", 0, 120000},
                          {"1.5x", kErrIllegalNumber, 0}, {"+1", kErrIllegalNumber, 0}, {"922337203685478", 6, 0}};
    for (const Case& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(ParseCurrencyText(c.text, &v), c.status) << c.text;
        if (c.status == 0) EXPECT_EQ(v, c.scaled) << c.text;
    }
}

TEST_F(MathBuiltins, TypeTestsAndVarType) {
    ZEL_VARIANT empty = VEmpty(), null = VNull(), number = VString(" 1.5e2 "), word = VString("x1"), dbl = VDouble(2);
    ZEL_VARIANT date = VString("Jan 5, 1995"), missing{};
    missing.type = kVtMissing;
    missing.value.i4 = static_cast<int32_t>(0x80020004);
    // True is -1 in Basic, and an Empty variant counts as numeric.
    EXPECT_EQ(IsNumeric(Ctx(), &empty), -1);
    EXPECT_EQ(IsNumeric(Ctx(), &number), -1);
    EXPECT_EQ(IsNumeric(Ctx(), &word), 0);
    EXPECT_EQ(IsDate(Ctx(), &dbl), 0);
    EXPECT_EQ(IsDate(Ctx(), &date), -1);
    EXPECT_EQ(IsDate(Ctx(), &word), 0);
    EXPECT_EQ(IsNull(Ctx(), &null), -1);
    EXPECT_EQ(IsEmpty(Ctx(), &empty), -1);
    EXPECT_EQ(IsMissing(Ctx(), &missing), -1);
    EXPECT_EQ(IsMissing(Ctx(), &empty), 0);
    EXPECT_EQ(VarType(Ctx(), &dbl), kVtDouble);
    for (ZEL_VARIANT* v : {&number, &word, &date}) ZelVariantClear(v);
}

TEST_F(MathBuiltins, ErrorStateOfTheThread) {
    ErrStatement(Ctx(), 11);
    EXPECT_EQ(Err(Ctx()), 11);
    EXPECT_EQ(Take(ErrorString(Ctx())), "Division by zero");
    // A refused code raises error 5 but leaves the previous Err value, 11, in place.
    ErrStatement(Ctx(), -1);
    EXPECT_EQ(Raised(), 5);
    EXPECT_EQ(Err(Ctx()), 11);
    // Text stored in the thread's state replaces the table text for the current error only; asking
    // for code 13 by number still gives the table's text.
    strcpy(ownState.errorText, "My own text");
    EXPECT_EQ(Take(ErrorString(Ctx())), "My own text");
    EXPECT_EQ(Take(ErrorStringOf(Ctx(), 13)), "Type mismatch");
    // The callback is a lambda without captures so that it converts to a plain function pointer,
    // hence the counter has to be static.
    static int asked = 0;
    ZelSetErrorTextCallBack(handle, [](int16_t code, char* buffer, uint16_t size) -> int16_t {
        ++asked;
        if (code != 30000) return 0;
        snprintf(buffer, size, "host text");
        return 1;
    });
    EXPECT_EQ(Take(ErrorStringOf(Ctx(), 30000)), "host text");
    EXPECT_EQ(Take(ErrorStringOf(Ctx(), 6)), "Overflow");
    EXPECT_EQ(asked, 1);   // asked only for codes the string table does not have
    ZEL_VARIANT r;
    // The callback answers 0 for 30001, and a code nobody has text for still yields a String
    // variant.
    ErrorVariantOf(&r, Ctx(), 30001);
    EXPECT_EQ(r.type, kVtString);
    EXPECT_EQ(Text(&r), "");
    // 40000 does not fit a signed 16-bit integer, where it would read as -25536, so Erl has to
    // return a wider or unsigned value.
    ownState.errorLine = 40000;
    EXPECT_EQ(Erl(Ctx()), 40000);
}

TEST_F(MathBuiltins, BoundsOfEachDimension) {
    ZEL_ARRAY_DESCR* d = nullptr;
    ASSERT_EQ(ZelAllocDynArrayParameter(handle, kDtLong, &d), 0);
    arrays.push_back(d);
    // Bounds come in lower, upper pairs: -2 to 3 and then 5 to 9. Dimensions count from 1, so 0
    // and 3 both raise error 9.
    int16_t bounds[] = {-2, 3, 5, 9};
    ASSERT_EQ(ZelRedim(handle, d, bounds, 2, 0), 0);
    EXPECT_EQ(LowerBound(Ctx(), d, 1), -2);
    EXPECT_EQ(UpperBound(Ctx(), d, 2), 9);
    LowerBound(Ctx(), d, 0);
    EXPECT_EQ(Raised(), 9);
    UpperBound(Ctx(), d, 3);
    EXPECT_EQ(Raised(), 9);
    ZEL_ARRAY_DESCR* never = nullptr;
    ASSERT_EQ(ZelAllocDynArrayParameter(handle, kDtLong, &never), 0);
    arrays.push_back(never);
    UpperBound(Ctx(), never, 1);   // never dimensioned
    EXPECT_EQ(Raised(), 9);
}

}  // namespace

#include "InputText.h"

namespace {

TEST_F(MathBuiltins, InputItemsTakeTheNarrowestType) {
    struct Case { const char* text; uint16_t type; };
    // Whole numbers take Integer up to 32767 and then Long. Up to four decimals fit Currency, and
    // a fifth forces Double. A type suffix counts only if the number suits it, so "1.5%" stays a
    // string with its sign.
    const Case cases[] = {{"123", kVtInteger}, {"40000", kVtLong}, {"1.25", kVtCurrency}, {"1.23456", kVtDouble},
                          {"12%", kVtInteger}, {"1.5%", kVtString}, {"2.5!", kVtSingle}, {"#NULL#", kVtNull},
                          {"#1995-01-02#", kVtDate}, {"#1/2/95#", kVtString}, {"abc", kVtString}, {"", kVtEmpty}};
    for (const Case& c : cases) {
        ZEL_VARIANT v;
        InputTextToVariant(Ctx(), &v, c.text);
        EXPECT_EQ(v.type, c.type) << c.text;
        if (c.type == kVtString) EXPECT_EQ(Text(&v), c.text);
        // For strings Text() has already cleared the variant, so this relies on a cleared variant
        // being clearable again.
        ZelVariantClear(&v);
    }
    EXPECT_EQ(Raised(), 0);
}

}  // namespace
