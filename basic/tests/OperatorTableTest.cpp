// The operator table and the conversion matrix: range sweeps against an independent
// reference, the type rules, and the evaluators' Null, widening and error paths.
#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include "EngineFixture.h"
#include "FloatFaults.h"
#include "NameList.h"
#include "OperatorTable.h"
#include "TypeRules.h"
#include "Variant.h"
#include "VariantHelpers.h"

namespace {

// Reference for conversions to Integer and Long: round half to even, range checked.
int16_t ReferenceToInteger(double v, double lo, double hi, int64_t* out) {
    // This test comes first because a NaN compares false with both bounds and would slip through
    // the range check into the cast. Such input has a status of its own, apart from the overflow
    // error 6.
    if (!std::isfinite(v)) return -2496;
    double r = std::nearbyint(v);   // the default rounding mode is to nearest, ties to even
    // The range is checked after rounding, which matters at the edges. For Integer, 32767.5 rounds
    // to 32768 and overflows, while -32768.5 rounds to the even -32768 and is accepted.
    if (r < lo || r > hi) return 6;
    *out = static_cast<int64_t>(r);
    return 0;
}

// The step of 1237.25 moves the fraction by a quarter each time, so the sweep meets whole numbers,
// quarters and exact halves on both sides of zero and beyond both ends of the Integer range.
std::vector<double> SweepValues() {
    std::vector<double> values;
    for (double v = -40000.5; v <= 40000.5; v += 1237.25) values.push_back(v);
    // The added edges are the ties at the limits of Integer and Long, small ties such as 0.5, 1.5
    // and 2.5, which round to 0, 2 and 2, and values far outside Long.
    for (double edge : {-32768.5, -32768.0, -32767.5, 32766.5, 32767.0, 32767.5, 0.5, 1.5, 2.5, -0.5, -2.5,
                        2147483647.0, 2147483647.5, -2147483648.0, -2147483648.5, 1e10, -1e10})
        values.push_back(edge);
    return values;
}

struct ConversionFixture : EngineFixture {
    // Takes over v: the source is cleared once converted, whether or not the conversion worked, so
    // a caller must not use or clear it again. The returned Variant belongs to the caller, who has
    // to clear it when it holds a string.
    ZEL_VARIANT Convert(ZEL_VARIANT v, uint16_t vt, int16_t* status) {
        ZEL_VARIANT out{};
        *status = ChangeVariantType(instance, &out, &v, 0, vt);
        ClearVariant(instance, &v);
        return out;
    }
};

}  // namespace

TEST_F(ConversionFixture, DoublesToIntegerAndLongRoundHalfToEvenAndCheckRange) {
    // The bounds are inclusive and are handed to ReferenceToInteger, so both targets share one
    // reference and differ only in range.
    struct Target { uint16_t vt; double lo, hi; } targets[] = {{kVtInteger, -32768, 32767}, {kVtLong, -2147483648.0, 2147483647.0}};
    for (const Target& t : targets) {
        for (double v : SweepValues()) {
            int64_t expected = 0;
            int16_t expectedStatus = ReferenceToInteger(v, t.lo, t.hi, &expected);
            int16_t status;
            ZEL_VARIANT out = Convert(VDouble(v), t.vt, &status);
            ASSERT_EQ(status, expectedStatus) << v << " to " << t.vt;
            // The reference writes its output only on success, so the values are compared only
            // then. The result is read from the union member that belongs to the target type.
            if (status == 0) EXPECT_EQ(t.vt == kVtInteger ? out.value.i2 : out.value.i4, expected) << v;
        }
    }
}

TEST_F(ConversionFixture, EveryNumericPairRoundTripsSmallWholeNumbers) {
    const uint16_t numeric[] = {kVtInteger, kVtLong, kVtSingle, kVtDouble, kVtCurrency, kVtDate};
    for (uint16_t from : numeric) {
        for (uint16_t to : numeric) {
            // The range stays small so that each of the six types holds the values exactly, and
            // the way back to Integer must then return n unchanged. Pairs of a type with itself
            // are included.
            for (int n = -300; n <= 300; n += 7) {
                int16_t status;
                // The Integer is first turned into the source type, so the conversion under test
                // starts from a genuine value of that type.
                ZEL_VARIANT start = Convert(VInt(static_cast<int16_t>(n)), from, &status);
                ASSERT_EQ(status, 0);
                ZEL_VARIANT there = Convert(start, to, &status);
                ASSERT_EQ(status, 0) << from << "->" << to << " " << n;
                ASSERT_EQ(there.type, to);
                ZEL_VARIANT back = Convert(there, kVtInteger, &status);
                ASSERT_EQ(status, 0);
                EXPECT_EQ(back.value.i2, n) << from << "->" << to;
            }
        }
    }
}

TEST_F(ConversionFixture, CurrencyScalesByTenThousandAndRoundsHalfToEven) {
    // The second column is the stored integer, the amount times 10000. 0.00005 scales to 0.5 and
    // rounds to 0, 0.00025 scales to 2.5 and rounds to 2, and 123.45678 scales to 1234567.8 and
    // rounds to 1234568.
    struct Case { double in; int64_t scaled; } cases[] = {{1.5, 15000}, {0.00005, 0}, {0.00025, 2}, {-2.5, -25000}, {123.45678, 1234568}};
    for (const Case& c : cases) {
        int16_t status;
        ZEL_VARIANT out = Convert(VDouble(c.in), kVtCurrency, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(out.value.cy, c.scaled) << c.in;
    }
    int16_t status;
    ZEL_VARIANT i = Convert(VCurrency(25000), kVtInteger, &status);   // 2.5 -> 2
    EXPECT_EQ(i.value.i2, 2);
    i = Convert(VCurrency(35000), kVtInteger, &status);   // 3.5 -> 4
    EXPECT_EQ(i.value.i2, 4);
    // A Double far beyond the 64-bit scaled range must report overflow instead of wrapping.
    Convert(VDouble(1e300), kVtCurrency, &status);
    EXPECT_EQ(status, 6);
}

TEST_F(ConversionFixture, StringsConvertBothWays) {
    // Currency inputs are given in their scaled form, so 12345 prints as 1.2345 and 5000 as .5.
    struct ToText { ZEL_VARIANT v; const char* text; } toText[] = {
        {VInt(-42), "-42"}, {VLong(2147483647), "2147483647"}, {VSingle(3.5f), "3.5"}, {VDouble(0.1), ".1"},
        {VDouble(1e20), "1E+20"}, {VCurrency(12345), "1.2345"}, {VCurrency(-50000), "-5"},
        // The digits Print writes: no zero before the point, the exponent as it is.
        {VDouble(-0.25), "-.25"}, {VDouble(0.00001), ".00001"}, {VSingle(1e8f), "1E+8"}, {VCurrency(5000), ".5"},
        {VDouble(1e-20), "1E-20"}};
    for (ToText& c : toText) {
        int16_t status;
        ZEL_VARIANT out = Convert(c.v, kVtString, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(TextOf(out), c.text);
        ClearVariant(instance, &out);
    }
    // Blanks around a number are ignored and an empty string converts to 0. Text that is no number
    // gives 13, whereas a number too large for the target gives 6. The expected Currency value is
    // the scaled one, 15000 for "1.5".
    struct FromText { const char* text; uint16_t vt; int16_t status; double value; } fromText[] = {
        {"12", kVtInteger, 0, 12}, {" 7.25 ", kVtDouble, 0, 7.25}, {"", kVtLong, 0, 0}, {"abc", kVtInteger, 13, 0},
        {"40000", kVtInteger, 6, 0}, {"1.5", kVtCurrency, 0, 15000}, {"x", kVtCurrency, 13, 0}};
    for (const FromText& c : fromText) {
        int16_t status;
        ZEL_VARIANT out = Convert(VString(c.text), c.vt, &status);
        EXPECT_EQ(status, c.status) << c.text;
        // After a failure there is no value to compare, and the value column of those rows is just
        // a filler.
        if (status != 0) continue;
        double got = c.vt == kVtInteger ? out.value.i2 : c.vt == kVtLong ? out.value.i4
                   : c.vt == kVtCurrency ? double(out.value.cy) : out.value.r8;
        EXPECT_EQ(got, c.value) << c.text;
    }
}

TEST_F(ConversionFixture, DatesGoThroughThePlatformsDateText) {
    int16_t status;
    ZEL_VARIANT date = Convert(VString("2001-02-03"), kVtDate, &status);
    ASSERT_EQ(status, 0);
    // Dates count days, with 2000-01-01 as 36526. The 366 days of 2000 lead to 36892 for
    // 2001-01-01, and 33 more reach February 3, 36925.
    EXPECT_DOUBLE_EQ(date.value.r8, 36925.0);
    ZEL_VARIANT text = Convert(date, kVtString, &status);
    EXPECT_EQ(status, 0);
    // Only the year is looked for, which leaves the order and the separators of the date text free
    // to vary.
    EXPECT_NE(TextOf(text).find("2001"), std::string::npos) << TextOf(text);
    ClearVariant(instance, &text);
    Convert(VString("no date"), kVtDate, &status);
    EXPECT_EQ(status, 13);
}

// The guard reads the faults of both units from their own registers: an SSE overflow, an
// x87 division by zero and an SSE invalid operation are each seen, none outlives the watch
// that saw it, and the rounding mode is left as it was.
TEST(FloatFaults, SeeBothUnitsAndLeaveNoFlagBehind) {
    // The operands are volatile so that the compiler cannot work out the results in advance; the
    // operations have to run and set the flags of their unit.
    volatile double big = 1e308, zero = 0;
    volatile long double one = 1;
    // The status flags are masked out, which leaves the control part of the register, the rounding
    // mode among it, for the comparison at the end.
    unsigned controlBefore = _mm_getcsr() & ~floatfaults::kStatusFlags;
    struct Case {
        const char* name;
        void (*raise)(volatile double&, volatile double&, volatile long double&);
        unsigned expected;
    } cases[] = {
        {"nothing", [](volatile double&, volatile double&, volatile long double&) {}, 0},
        {"SSE overflow", [](volatile double& b, volatile double&, volatile long double&) { b = b * 10; },
         floatfaults::kOverflow},
        {"SSE invalid", [](volatile double&, volatile double& z, volatile long double&) { z = z / z; },
         floatfaults::kInvalid},
        {"x87 division by zero", [](volatile double&, volatile double& z, volatile long double& o) { o = o / z; },
         floatfaults::kDivideByZero},
    };
    for (const Case& c : cases) {
        // The operands are set again for each case because the cases overwrite them: the overflow
        // leaves infinity in big and the invalid operation leaves a NaN in zero.
        big = 1e308, zero = 0, one = 1;
        // The watch must exist before the operation runs, and each case has its own, so a fault
        // left by one case would show up in the next.
        floatfaults::Watch watch;
        c.raise(big, zero, one);
        EXPECT_EQ(watch.Faults(), c.expected) << c.name;
        uint16_t x87 = 0;
        // The x87 status word is read with the form that does not wait for pending exceptions, so
        // looking at the flags cannot itself raise one.
        __asm__ volatile("fnstsw %0" : "=am"(x87));
        // Both units keep their exception flags in the same low bits, so the two registers can be
        // merged and tested together. Bit 0x20 is the inexact flag, which ordinary rounding sets,
        // so it is left out.
        EXPECT_EQ((_mm_getcsr() | x87) & floatfaults::kStatusFlags & ~0x20u, 0u) << c.name << ": a flag was left behind";
    }
    EXPECT_EQ(_mm_getcsr() & ~floatfaults::kStatusFlags, controlBefore);
}

TEST(TypeRules, PickTheOperationTypeOfEveryPair) {
    // (rule, left, right, expected) for the pairs the rules single out.
    struct Case { TypeRule rule; uint16_t a, b, expected; } cases[] = {
        {rules::Addition, kVtString, kVtString, kVtString}, {rules::Addition, kVtEmpty, kVtString, kVtString},
        {rules::Addition, kVtString, kVtInteger, kVtDouble}, {rules::Addition, kVtLong, kVtSingle, kVtDouble},
        {rules::Addition, kVtEmpty, kVtEmpty, kVtInteger}, {rules::Addition, kVtNull, kVtInteger, kVtNull},
        {rules::Subtraction, kVtString, kVtCurrency, kVtCurrency}, {rules::Subtraction, kVtDate, kVtDate, kVtDate},
        {rules::Multiplication, kVtInteger, kVtCurrency, kVtCurrency}, {rules::Multiplication, kVtDate, kVtInteger, kVtDouble},
        {rules::Multiplication, kVtCurrency, kVtSingle, kVtDouble}, {rules::Multiplication, kVtDate, kVtDate, kVtDate},
        {rules::Division, kVtInteger, kVtInteger, kVtSingle}, {rules::Division, kVtLong, kVtInteger, kVtDouble},
        {rules::Division, kVtString, kVtInteger, kVtDouble}, {rules::IntegerDivision, kVtInteger, kVtEmpty, kVtInteger},
        {rules::IntegerDivision, kVtInteger, kVtDouble, kVtLong}, {rules::Logical, kVtNull, kVtInteger, kVtLong},
        {rules::Logical, kVtNull, kVtNull, kVtNull}, {rules::Power, kVtInteger, kVtInteger, kVtDouble},
        {rules::Concatenation, kVtNull, kVtInteger, kVtString}, {rules::Comparison, kVtSingle, kVtDouble, kVtSingle},
        {rules::Comparison, kVtString, kVtInteger, kVtString}, {rules::Negation, kVtEmpty, 0, kVtInteger},
        {rules::Negation, kVtString, 0, kVtDouble}, {rules::Not, kVtString, 0, kVtDouble}, {rules::Not, kVtDate, 0, kVtLong},
        {rules::Conversion, kVtEmpty, 0, kVtInteger}, {rules::Addition, kVtVariant, kVtInteger, kVtVariant}};
    // The first argument is null, so these pairs must be decided from the two types alone. The
    // one-operand rules, Negation, Not and Conversion, share the signature and get 0 as the right
    // type.
    for (const Case& c : cases) EXPECT_EQ(c.rule(nullptr, c.a, c.b), c.expected) << c.a << "," << c.b;
}

TEST_F(EngineFixture, BinaryOperatorsOnVariants) {
    // Rows that expect an error carry 0 for type and value. Comparisons yield the Integers -1 and
    // 0, and Currency values are scaled by 10000, so 2 times 15000 is 30000, that is 3. And with
    // Null gives 0 when the other side is 0, since the unknown side cannot change the outcome, but
    // stays Null against -1. Or and Imp follow the same reasoning.
    struct Case { OperatorId op; ZEL_VARIANT a, b; int16_t status; uint16_t type; double value; } cases[] = {
        {kOpAdd, VInt(32767), VInt(1), 0, kVtLong, 32768},                 // widened after the overflow
        {kOpAdd, VLong(2147483647), VLong(1), 0, kVtDouble, 2147483648.0},
        {kOpIntDiv, VInt(-32768), VInt(-1), 0, kVtLong, 32768},          // the Integer overflow widens
        {kOpDiv, VInt(7), VInt(2), 0, kVtSingle, 3.5},
        {kOpIntDiv, VInt(7), VInt(2), 0, kVtInteger, 3},
        {kOpMod, VInt(-7), VInt(2), 0, kVtInteger, -1},
        {kOpDiv, VDouble(0), VDouble(0), 6, 0, 0},
        {kOpDiv, VDouble(1), VDouble(0), 11, 0, 0},
        {kOpIntDiv, VInt(5), VInt(0), 11, 0, 0},
        {kOpAnd, VNull(), VInt(0), 0, kVtLong, 0},
        {kOpAnd, VNull(), VInt(-1), 0, kVtNull, 0},
        {kOpOr, VNull(), VInt(-1), 0, kVtLong, -1},
        {kOpOr, VNull(), VInt(0), 0, kVtNull, 0},
        {kOpImp, VInt(-1), VNull(), 0, kVtNull, 0},
        {kOpImp, VInt(0), VNull(), 0, kVtLong, -1},
        {kOpAdd, VNull(), VInt(1), 0, kVtNull, 0},
        {kOpPow, VDouble(-8), VDouble(1.0 / 3), 5, 0, 0},
        {kOpPow, VInt(0), VInt(0), 0, kVtDouble, 1},
        {kOpMul, VDouble(1e308), VDouble(10), 6, 0, 0},                    // a floating-point fault
        {kOpLt, VSingle(0.1f), VDouble(0.1), 0, kVtInteger, 0},            // compared in Single
        {kOpEq, VInt(3), VCurrency(30000), 0, kVtInteger, -1},
        {kOpMul, VInt(2), VCurrency(15000), 0, kVtCurrency, 30000},
    };
    for (Case& c : cases) {
        ZEL_VARIANT result{};
        int16_t status = ApplyBinaryVariantOp(instance, OperatorRow(c.op), &result, &c.a, &c.b);
        EXPECT_EQ(status, c.status) << OperatorRow(c.op).name;
        // A failed operation must leave the result Empty, so that no half-made value reaches the
        // caller.
        if (status != 0) { EXPECT_EQ(result.type, kVtEmpty); continue; }
        EXPECT_EQ(result.type, c.type) << OperatorRow(c.op).name;
        // The chain picks the union member by the expected type. A Null result ends up in the
        // Double branch too, which is harmless because its value is not compared.
        double got = c.type == kVtInteger ? result.value.i2 : c.type == kVtLong ? result.value.i4
                   : c.type == kVtSingle ? result.value.r4 : c.type == kVtCurrency ? double(result.value.cy) : result.value.r8;
        if (c.type != kVtNull) EXPECT_EQ(got, c.value) << OperatorRow(c.op).name;
    }
}

TEST_F(EngineFixture, StringOperandsConvertOrJoin) {
    ZEL_VARIANT twelve = VString("12"), three = VInt(3), letters = VString("ab"), result{};
    // A String with an Integer is added as Double, so "12" + 3 gives 15 and not the joined text
    // "123". Letters cannot be converted, so the same operator then reports an error.
    EXPECT_EQ(ApplyBinaryVariantOp(instance, OperatorRow(kOpAdd), &result, &twelve, &three), 0);
    EXPECT_EQ(result.type, kVtDouble);
    EXPECT_EQ(result.value.r8, 15);
    EXPECT_EQ(ApplyBinaryVariantOp(instance, OperatorRow(kOpAdd), &result, &letters, &three), kErrIllegalArguments);
    ZEL_VARIANT null = VNull();
    // Concatenation treats a single Null as empty text and gives Null only when both sides are
    // Null.
    EXPECT_EQ(ApplyBinaryVariantOp(instance, OperatorRow(kOpCat), &result, &letters, &null), 0);
    EXPECT_EQ(TextOf(result), "ab");
    // The joined text belongs to this test and is freed before the same variable receives the next
    // result.
    ClearVariant(instance, &result);
    EXPECT_EQ(ApplyBinaryVariantOp(instance, OperatorRow(kOpCat), &result, &null, &null), 0);
    EXPECT_EQ(result.type, kVtNull);
    EXPECT_EQ(ApplyUnaryVariantOp(instance, OperatorRow(kOpNot), &result, &letters), kErrIllegalArguments);
    // Unlike the binary operators above, which pass Null on as a result, Not refuses a Null
    // operand here.
    EXPECT_EQ(ApplyUnaryVariantOp(instance, OperatorRow(kOpNot), &result, &null), kErrIllegalArguments);
    ClearVariant(instance, &twelve);
    ClearVariant(instance, &letters);
}

TEST_F(EngineFixture, StringComparisonsFollowTheCompareMode) {
    ZEL_VARIANT a = VString("abc"), b = VString("ABC"), result{};
    // The mode is state outside the call: the same operands and the same table row give a
    // different answer once it changes. Mode 2 finds "abc" equal to "ABC", mode 1 does not. The
    // test ends with mode 1 set.
    SetStringCompareMode(2);
    EXPECT_EQ(ApplyBinaryVariantOp(instance, OperatorRow(kOpEq), &result, &a, &b), 0);
    EXPECT_EQ(result.value.i2, -1);
    // The mode also decides which opcode the row offers for Strings, so an entry looked up under
    // one mode must not be reused after a switch.
    EXPECT_EQ(OperatorEntryFor(OperatorRow(kOpLt), kVtString)->opcode, 114);   // LT_STR
    SetStringCompareMode(1);
    EXPECT_EQ(ApplyBinaryVariantOp(instance, OperatorRow(kOpEq), &result, &a, &b), 0);
    EXPECT_EQ(result.value.i2, 0);
    EXPECT_EQ(OperatorEntryFor(OperatorRow(kOpLt), kVtString)->opcode, 1);     // LT_STR_BIN
    ClearVariant(instance, &a);
    ClearVariant(instance, &b);
}

TEST_F(EngineFixture, ConversionRowsAndUnaryOperators) {
    // CInt rounds ties to even, so 2.5 gives 2 and 3.5 gives 4, and it reports 6 for 32767.5,
    // which rounds to 32768. Negation widens instead: the negative of -32768 does not fit an
    // Integer and comes back as a Long.
    struct Case { OperatorId op; ZEL_VARIANT a; int16_t status; uint16_t type; double value; } cases[] = {
        {kOpCInt, VDouble(2.5), 0, kVtInteger, 2}, {kOpCInt, VDouble(3.5), 0, kVtInteger, 4},
        {kOpCInt, VDouble(-2.5), 0, kVtInteger, -2}, {kOpCInt, VDouble(32767.5), 6, 0, 0},
        {kOpNeg, VInt(-32768), 0, kVtLong, 32768}, {kOpNeg, VEmpty(), 0, kVtInteger, 0},
        {kOpCLng, VInt(5), 0, kVtLong, 5}, {kOpNot, VInt(0), 0, kVtInteger, -1}};
    for (Case& c : cases) {
        ZEL_VARIANT result{};
        int16_t status = ApplyUnaryVariantOp(instance, OperatorRow(c.op), &result, &c.a);
        EXPECT_EQ(status, c.status) << OperatorRow(c.op).name;
        if (status) continue;
        EXPECT_EQ(result.type, c.type);
        // Successful rows yield only Integer or Long, so two union members are enough here. A row
        // with another result type would need a longer chain.
        EXPECT_EQ(c.type == kVtInteger ? result.value.i2 : result.value.i4, c.value) << OperatorRow(c.op).name;
    }
    // The lookup returns the shared table row itself, so the addresses are compared. A type
    // without a conversion row, such as an object, gives null.
    EXPECT_EQ(ConversionRowByType(kVtInteger), &OperatorRow(kOpCInt));
    EXPECT_EQ(ConversionRowByType(kVtObject), nullptr);
}
