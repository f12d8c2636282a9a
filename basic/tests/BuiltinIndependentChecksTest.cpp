// The built-ins against expectations computed by other tools: serial dates by Python's
// datetime, number digits by printf's %e, half-even rounding and Currency text by
// Python's decimal, the financial functions by @formulajs/formulajs, and Rnd by the
// C++ library's minimal standard generator.
#include <cmath>
#include <cstdlib>
#include <random>
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "NumberText.h"
#include "RandomNumbers.h"
#include "SerialDate.h"
#include "Variant.h"

namespace {

// Runs the built-ins' own routines on the inputs in each table row and compares the results with
// the values that row expects. Fields arrive as text, which Number and List turn into doubles.
// Each table test first asserts a minimum row count, since ReadTable gives no rows for a file it
// cannot open and the loop would then pass without checking anything. The financial entries need a
// fixture, as they take a context and report errors on the thread.
double Number(const std::string& s) { return strtod(s.c_str(), nullptr); }

// A list is one table field with commas and no blanks, because ReadTable splits rows at blanks:
// 5,-2,3 gives three values.
std::vector<double> List(const std::string& s) {
    std::vector<double> values;
    std::istringstream in(s);
    for (std::string item; std::getline(in, item, ',');) values.push_back(Number(item));
    return values;
}

TEST(BuiltinIndependentChecks, SerialDatesAreBuiltAsPythonsCalendarCountsDays) {
    auto rows = ReadTable("serial-build.txt");
    ASSERT_GT(rows.size(), 400u);
    for (const auto& r : rows) {
        double serial = 0;
        ASSERT_EQ(BuildDate(atoi(r[0].c_str()), atoi(r[1].c_str()), atoi(r[2].c_str()), atoi(r[3].c_str()),
                            atoi(r[4].c_str()), atoi(r[5].c_str()), &serial), 0) << r[0] << "-" << r[1] << "-" << r[2];
        // The tolerance is relative with a floor of 1e-9: a serial of 36526 may be off by 3.7e-5
        // of a day, about three seconds.
        EXPECT_NEAR(serial, Number(r[6]), 1e-9 * std::max(1.0, std::fabs(serial))) << r[0] << "-" << r[1] << "-" << r[2];
    }
}

TEST(BuiltinIndependentChecks, SerialDatesDissectIntoPythonsCalendarPartsAndWeekRules) {
    auto rows = ReadTable("serial-dissect.txt");
    ASSERT_GT(rows.size(), 400u);
    for (const auto& r : rows) {
        DateParts p = DissectDate(Number(r[0]));
        // The order here is the table's column order after the serial, so part i is checked
        // against field i + 1.
        int got[] = {p.year, p.month, p.day, p.weekday, p.dayOfYear, p.week, p.hour, p.minute, p.second};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], atoi(r[i + 1].c_str())) << "serial " << r[0] << " part " << i;
    }
}

TEST(BuiltinIndependentChecks, NumberTextHasTheDigitsPrintfGives) {
    auto rows = ReadTable("number-text.txt");
    ASSERT_GT(rows.size(), 300u);
    for (const auto& r : rows) EXPECT_EQ(NumberToText(Number(r[1]), atoi(r[0].c_str())), r[2]) << r[1];
}

TEST(BuiltinIndependentChecks, ConversionsRoundHalvesToEvenAsDecimalDoes) {
    auto rows = ReadTable("rounding.txt");
    ASSERT_GT(rows.size(), 200u);
    for (const auto& r : rows) {
        ZEL_VARIANT source = VDouble(Number(r[0])), out{};
        int16_t status = ChangeVariantType(nullptr, &out, &source, 0, kVtInteger);
        // An overflowing Integer is expected as status 6, and out is then not read; the Long and
        // Currency conversions below must succeed even for such a row.
        if (r[1] == "overflow") EXPECT_EQ(status, 6) << r[0];
        else { EXPECT_EQ(status, 0); EXPECT_EQ(out.value.i2, atoi(r[1].c_str())) << r[0]; }
        ASSERT_EQ(ChangeVariantType(nullptr, &out, &source, 0, kVtLong), 0);
        EXPECT_EQ(out.value.i4, atoi(r[2].c_str())) << r[0];
        ASSERT_EQ(ChangeVariantType(nullptr, &out, &source, 0, kVtCurrency), 0);
        EXPECT_EQ(CurrencyToText(out.value.cy), r[3]) << r[0];
    }
}

struct FinancialCheck : BuiltinFixture {};

TEST_F(FinancialCheck, FinancialFunctionsAgreeWithTheSpreadsheetLibrary) {
    auto rows = ReadTable("financial.txt");
    ASSERT_GT(rows.size(), 700u);
    for (const auto& r : rows) {
        const std::string& f = r[0];
        // Field 0 is the function name, so arguments count from 1; the result is the last field
        // because the functions take different numbers of arguments.
        auto a = [&](size_t i) { return Number(r[i]); };
        double got = 0, expected = Number(r.back());
        if (f == "FV") got = FutureValue(Ctx(), a(1), a(2), a(3), a(4), a(5));
        else if (f == "PV") got = PresentValue(Ctx(), a(1), a(2), a(3), a(4), a(5));
        else if (f == "PMT") got = Payment(Ctx(), a(1), a(2), a(3), a(4), a(5));
        else if (f == "IPMT") got = InterestPayment(Ctx(), a(1), a(2), a(3), a(4), a(5), a(6));
        else if (f == "PPMT") got = PrincipalPayment(Ctx(), a(1), a(2), a(3), a(4), a(5), a(6));
        else if (f == "RATE") got = Rate(Ctx(), a(1), a(2), a(3), a(4), a(5), a(6));
        else if (f == "NPV") got = NetPresentValue(Ctx(), a(1), DoubleArray(List(r[2])));
        else if (f == "IRR") got = InternalRateOfReturn(Ctx(), DoubleArray(List(r[1])), a(2));
        else ADD_FAILURE() << "unknown function " << f;
        // Raised also clears the error, so a failing row does not mark the rows after it.
        EXPECT_EQ(Raised(), 0) << f << " " << r[1];
        // Interest and principal of late periods are differences of terms near pv (1 + rate)^nper,
        // so both implementations carry rounding noise of that size; the tolerance allows it.
        double noise = 0;
        // At a rate of 0.5 over 60 periods, with a(4) 1000, a(5) 0 and 1 expected, the growth
        // factor is about 3.7e10 and the noise about 0.016, far above the plain 1e-7.
        if (f == "IPMT" || f == "PPMT")
            noise = 4e-16 * (std::fabs(a(4)) + std::fabs(a(5)) + std::fabs(expected) * a(3)) * std::pow(1 + std::fabs(a(1)), a(3));
        EXPECT_NEAR(got, expected, 1e-7 * std::max(1.0, std::fabs(expected)) + noise) << f << " " << r[1] << " " << r[2];
    }
}

TEST(BuiltinIndependentChecks, RndFollowsTheMinimalStandardGenerator) {
    int32_t state = 1;
    // This makes 9999 steps, so the line below checks the 10000th value from state 1, the check
    // value the C++ standard gives for minstd_rand0.
    for (int i = 1; i < 10000; ++i) NextRandomState(&state);
    EXPECT_EQ(NextRandomState(&state), 1043618065);
    for (int32_t seed : {1, 42, 2147483646, 123456789}) {
        std::minstd_rand0 reference(static_cast<uint32_t>(seed));
        int32_t s = seed;
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(static_cast<uint32_t>(NextRandomState(&s)), reference()) << seed;
    }
}

}  // namespace
