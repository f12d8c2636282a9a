// Dates, times, the clock statements, Timer and random numbers.
#include <cmath>
#include <cstring>
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "DateText.h"
#include "IntlSettings.h"
#include "RandomNumbers.h"
#include "SerialDate.h"

namespace {

// The fixture gives each test the default international settings, because the reading of date text
// depends on shared settings that some tests replace. Serial builds expected values from parts and
// Read parses text, so many checks compare two routes to the same number. A text that is no date
// becomes NAN, which equals nothing, not even itself: a failed parse cannot satisfy an EXPECT_EQ,
// and refusals are checked with isnan.
struct DateBuiltins : BuiltinFixture {
    void SetUp() override {
        BuiltinFixture::SetUp();
        ApplyIntlSettings(IntlSettings{});   // month-day-year, "/" and ":"
    }
    double Serial(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
        double v = 0;
        EXPECT_EQ(BuildDate(y, m, d, h, n, s, &v), 0);
        return v;
    }
    // The serial the text reads as, or NAN when it is not a date.
    double Read(const char* text, DateTextMode mode = DateTextMode::Conversion) {
        double v = 0;
        return ParseDateText(text, &v, mode) ? v : NAN;
    }
};

TEST_F(DateBuiltins, SerialsCountDaysFromTheEndOf1899) {
    EXPECT_EQ(Serial(1899, 12, 30), 0);
    EXPECT_EQ(Serial(1900, 1, 1), 2);
    EXPECT_EQ(Serial(95, 1, 2), Serial(1995, 1, 2));
    // The whole part names the day and the fraction counts forward from that day's midnight even
    // below zero, so 6:00 on the day before the origin is -1.25, not -0.75.
    EXPECT_EQ(Serial(1899, 12, 29, 6), -1.25);
    // A status of 1 means refused parts: 1995 has no 29 February, and hours end at 23.
    EXPECT_EQ(BuildDate(1995, 2, 29, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(BuildDate(1995, 1, 1, 24, 0, 0, nullptr), 1);
    DateParts p = DissectDate(-1.25);
    EXPECT_EQ(p.day, 29);
    EXPECT_EQ(p.hour, 6);
    // 0.999999 of a day is about 86399.91 seconds; rounded to 86400 it has to carry into the date,
    // here from 30 to 31 December.
    p = DissectDate(0.999999);   // rounds up to midnight of the next day, never hour 24
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 0);
    // Serial 2 is 1 January 1900, a Monday; weekdays count from Sunday as 1.
    p = DissectDate(2.0);
    EXPECT_EQ(p.weekday, 2);
    EXPECT_EQ(p.week, 1);
}

TEST_F(DateBuiltins, DateTextFollowsTheDateOrder) {
    int year = CurrentYear();
    EXPECT_EQ(Read("1/2/95"), Serial(1995, 1, 2));
    EXPECT_TRUE(std::isnan(Read("13/2/95")));
    EXPECT_EQ(Read("95/1/2"), Serial(1995, 1, 2));
    EXPECT_EQ(Read("1995-1-2"), Serial(1995, 1, 2));
    EXPECT_EQ(Read("1/2"), Serial(year, 1, 2));
    // 25 can be no month, so the pair is taken as year and month, and the day becomes 1.
    EXPECT_EQ(Read("25/12"), Serial(1925, 12, 1));
    EXPECT_EQ(Read("Jan 5, 1995"), Serial(1995, 1, 5));
    EXPECT_EQ(Read("5-Jan-95"), Serial(1995, 1, 5));
    EXPECT_EQ(Read("september 9 1999"), Serial(1999, 9, 9));
    EXPECT_TRUE(std::isnan(Read("1.2.95")));
    EXPECT_TRUE(std::isnan(Read("1/2-95")));
    EXPECT_TRUE(std::isnan(Read("Monday 1/2/95")));
    // "Ma" begins both March and May.
    EXPECT_TRUE(std::isnan(Read("Ma 5")));
    EXPECT_EQ(Read("10:30 PM"), Serial(1899, 12, 30, 22, 30));
    EXPECT_EQ(Read("12:30:15 am"), Serial(1899, 12, 30, 0, 30, 15));
    EXPECT_TRUE(std::isnan(Read("24:00")));
    EXPECT_TRUE(std::isnan(Read("13:00 PM")));
    EXPECT_EQ(Read("10:30 1/2/95"), Read("1/2/95 10:30"));
    EXPECT_EQ(Read("1/2/95 10:30"), Serial(1995, 1, 2, 10, 30));
    // Only the short date pattern changes; the separator stays "/", so the same texts can be read
    // again with day and month exchanged.
    IntlSettings dayFirst;
    dayFirst.sShortDate = "dd.MM.yyyy";
    ApplyIntlSettings(dayFirst);
    EXPECT_EQ(Read("1/2/95"), Serial(1995, 2, 1));
    EXPECT_EQ(Read("13/2/95"), Serial(1995, 2, 13));
}

TEST_F(DateBuiltins, FileDataModeReadsYearMonthDay) {
    auto file = DateTextMode::FileData;
    EXPECT_EQ(Read("1995-01-02 10:30:00", file), Serial(1995, 1, 2, 10, 30));
    EXPECT_EQ(Read("1/2", file), Serial(CurrentYear(), 1, 2));
    EXPECT_EQ(Read("1995 Jan 5", file), Serial(1995, 1, 5));
    // The year comes first in this mode, which makes this year 1, month 2 and day 95, and no such
    // day exists.
    EXPECT_TRUE(std::isnan(Read("1/2/95", file)));
    EXPECT_TRUE(std::isnan(Read("Jan 5, 1995", file)));
    EXPECT_TRUE(std::isnan(Read("10:30 1/2/95", file)));
}

TEST_F(DateBuiltins, SettingsGiveTheDateOrderAndSeparators) {
    EXPECT_FALSE(DateOrderOf("yyyy-MM-dd").monthBeforeDay == false);
    EXPECT_TRUE(DateOrderOf("yyyy-MM-dd").yearFirst);
    EXPECT_FALSE(DateOrderOf("dd.MM.yyyy").monthBeforeDay);
    EXPECT_FALSE(DateOrderOf("YYYY-MM-DD").yearFirst);   // the upper-case Y is not looked at
    IntlSettings dashes;
    dashes.sDate = '-';
    ApplyIntlSettings(dashes);
    EXPECT_EQ(Read("1-2-95"), Serial(1995, 1, 2));
    SetDateOrder(DateOrder{true, true});
    EXPECT_EQ(Read("95-1-2"), Serial(1995, 1, 2));
}

TEST_F(DateBuiltins, DatePartsAndBuilders) {
    ZEL_VARIANT r, null = VNull(), empty = VEmpty(), text = VString("1/2/95 10:30"), word = VString("soon");
    EXPECT_EQ(Day(&r, Ctx(), &null)->type, kVtNull);
    // Empty counts as serial 0, which is Saturday 30 December 1899: day 30, weekday 7. Null, in
    // contrast, passes through as Null.
    EXPECT_EQ(Day(&r, Ctx(), &empty)->value.i2, 30);
    EXPECT_EQ(Weekday(&r, Ctx(), &empty)->value.i2, 7);
    EXPECT_EQ(Hour(&r, Ctx(), &text)->value.i2, 10);
    EXPECT_EQ(r.type, kVtInteger);
    Month(&r, Ctx(), &word);
    EXPECT_EQ(Raised(), 13);
    // The value is numeric but far beyond any date serial, so it gives overflow (6) instead of the
    // type mismatch (13) of unreadable text.
    ZEL_VARIANT big = VCurrency(INT64_MAX);
    Year(&r, Ctx(), &big);
    EXPECT_EQ(Raised(), 6);
    DateSerial(&r, Ctx(), 9999, 12, 31);
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(r.type, kVtDate);
    DateSerial(&r, Ctx(), 10000, 1, 1);
    EXPECT_EQ(Raised(), 5);
    DateSerial(&r, Ctx(), -1, 1, 1);
    EXPECT_EQ(Raised(), 5);
    // Hours are not limited to one day here: 36 / 24 = 1.5.
    EXPECT_EQ(TimeSerial(&r, Ctx(), 36, 0, 0)->value.r8, 1.5);
    // One text serves both functions: TimeValue keeps only the fraction, 18 / 24 = 0.75, and
    // DateValue only the whole day.
    ZEL_STRING_DESCR d = Descr("1/2/95 18:00");
    EXPECT_EQ(TimeValue(&r, Ctx(), &d)->value.r8, 0.75);
    EXPECT_EQ(DateValue(&r, Ctx(), &d)->value.r8, Serial(1995, 1, 2));
    // The descriptor is freed before the variable is used again for the next text.
    ZelFreeDescr(&d);
    d = Descr("later");
    DateValue(&r, Ctx(), &d);
    EXPECT_EQ(Raised(), 5);
    ZelFreeDescr(&d);
    ZelVariantClear(&text);
    ZelVariantClear(&word);
}

TEST_F(DateBuiltins, ClockReadingsAgree) {
    // The day is read before and after the moment: a run across midnight sees both days.
    ZEL_VARIANT today, now, after;
    DateVariant(&today, Ctx());
    Now(&now, Ctx());
    DateVariant(&after, Ctx());
    EXPECT_TRUE(std::floor(now.value.r8) == today.value.r8 || std::floor(now.value.r8) == after.value.r8)
        << now.value.r8 << " on " << today.value.r8 << " or " << after.value.r8;
    // The lengths are asserted first, so that the index checks below do not read past a shorter
    // string.
    std::string date = Take(DateString(Ctx())), time = Take(TimeString(Ctx()));
    ASSERT_EQ(date.size(), 10u);
    EXPECT_EQ(date[2], '-');
    ASSERT_EQ(time.size(), 8u);
    EXPECT_EQ(time[5], ':');
    ZEL_VARIANT t;
    TimeVariant(&t, Ctx());
    EXPECT_GE(t.value.r8, 0);
    EXPECT_LT(t.value.r8, 1);
    EXPECT_GE(Timer(Ctx()), 0);
}

// The callback is a plain function without host data, so its count lives outside the fixture and
// is not reset between tests.
int allowedCalls = 0;
// Returning 0 denies the request; despite its name the counter records how often permission for
// the clock was asked for, not how often it was given.
int16_t Refuse(ZEL_CONTEXT, int32_t code) { if (code == kClockSecurityCode) ++allowedCalls; return 0; }

TEST_F(DateBuiltins, TheClockIsNotSetWithoutTheHostsPermission) {
    ZEL_STRING_DESCR good = Descr("01-02-1995"), nine = Descr("01-02-199"), dots = Descr("01.02.95"),
                     time = Descr("12");
    // The text is checked before permission: a malformed date raises 5 even though setting the
    // clock would be refused anyway.
    DateStatement(Ctx(), &nine);
    EXPECT_EQ(Raised(), 5);
    DateStatement(Ctx(), &dots);
    EXPECT_EQ(Raised(), 5);
    DateStatement(Ctx(), &good);   // no security callback: refused
    EXPECT_EQ(Raised(), 70);
    TimeStatement(Ctx(), &time);
    EXPECT_EQ(Raised(), 70);
    // The error stays 70 with a callback that refuses, so only the count shows that the host was
    // really asked, and just once.
    ZelSetSecurityCallBack(handle, Refuse);
    TimeStatement(Ctx(), &time);
    EXPECT_EQ(Raised(), 70);
    EXPECT_EQ(allowedCalls, 1);
    // A number is rejected by its type (13) before permission matters; otherwise the refusing
    // callback would lead to 70 again.
    ZEL_VARIANT number = VLong(5);
    TimeStatementVariant(Ctx(), &number);
    EXPECT_EQ(Raised(), 13);
    for (auto* d : {&good, &nine, &dots, &time}) ZelFreeDescr(d);
}

TEST_F(DateBuiltins, RandomSequencesBelongToTheThread) {
    // The missing variant stands for Rnd called without an argument, which draws the next number.
    ZEL_VARIANT five = VInt(5), minusOne = VInt(-1), zero = VInt(0), missing{};
    missing.type = kVtMissing;
    missing.value.i4 = static_cast<int32_t>(0x80020004);
    Randomize(Ctx(), &five);
    // Randomize takes the bits of its argument as a Single for the seed and advances the generator
    // once, which is repeated here by hand.
    int32_t seeded = 0x40A00000;   // the bit pattern of the Single 5
    NextRandomState(&seeded);
    EXPECT_EQ(ownState.randomState, seeded);
    float a1 = Rnd(Ctx(), &missing), a2 = Rnd(Ctx(), &missing);
    BuiltinThreadState other;
    state = &other;   // a second thread
    Randomize(Ctx(), &five);
    EXPECT_EQ(Rnd(Ctx(), &missing), a1);
    EXPECT_EQ(Rnd(Ctx(), &missing), a2);
    float first = Rnd(Ctx(), &zero);   // the first Rnd(0) of a thread draws
    EXPECT_NE(first, a2);
    EXPECT_EQ(Rnd(Ctx(), &zero), first);
    // A negative argument fixes the result, so repeating it gives the same number instead of the
    // next one in the sequence.
    float r1 = Rnd(Ctx(), &minusOne);
    EXPECT_EQ(Rnd(Ctx(), &minusOne), r1);
    // The fixture must have its own state back before the local one goes out of scope.
    state = &ownState;
    EXPECT_LT(RandomValue(2147483646), 1.0f);   // rounding never gives 1.0
    for (int i = 0; i < 1000; ++i) {
        float v = Rnd(Ctx(), &missing);
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

}  // namespace

namespace {

TEST_F(DateBuiltins, DateSerialRefusesEveryPartOutOfRange) {
    // Error 5 rows carry no serial. 1900 is refused 29 February as a century year that is no leap
    // year, while 2000 has one. Years below 100 count from 1900, so 95 means 1995 and 0 means
    // 1900, but 100 is taken literally and gives the lowest serial in the table.
    struct Case { int32_t year, month, day; int16_t error; double serial; } cases[] = {
        {1995, 13, 1, 5, 0},  {1995, 0, 1, 5, 0},   {1995, 1, 0, 5, 0},     {1995, 4, 31, 5, 0},
        {1995, 2, 29, 5, 0},  {1900, 2, 29, 5, 0},  {-1, 12, 31, 5, 0},     {10000, 1, 1, 5, 0},
        {1996, 2, 29, 0, 35124}, {2000, 2, 29, 0, 36585}, {95, 1, 2, 0, 34701}, {0, 1, 1, 0, 2},
        {100, 1, 1, 0, -657434}, {9999, 12, 31, 0, 2958465},
    };
    for (const Case& c : cases) {
        ZEL_VARIANT r{};
        DateSerial(&r, Ctx(), c.year, c.month, c.day);
        EXPECT_EQ(Raised(), c.error) << c.year << "-" << c.month << "-" << c.day;
        if (c.error == 0) {
            EXPECT_EQ(r.type, kVtDate) << c.year << "-" << c.month << "-" << c.day;
            EXPECT_EQ(r.value.r8, c.serial) << c.year << "-" << c.month << "-" << c.day;
        }
    }
}

}  // namespace
