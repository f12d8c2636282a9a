/*
 * Converts between calendar parts and serial day numbers. Both directions pass through a day count
 * from 1970-01-01 and shift it by the same constant, so a change to one must be matched in the
 * other. BuildDate checks its parts, adds day and time, and mirrors the fraction for days before
 * 0; DissectDate undoes the mirroring, rounds to seconds and derives weekday, day of year and week
 * from the day number. Nothing is kept between calls.
 */
#include "SerialDate.h"
#include <windows.h>
#include <cmath>

namespace {

constexpr int64_t kSerialOfUnixEpoch = 25569;   // 1970-01-01
constexpr int kSecondsPerDay = 86400;

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int MonthLength(int64_t y, int m) {
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kLengths[m - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date (era arithmetic over 400-year cycles).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // The year is counted from March, which puts the leap day at its end, so January and February
    // belong to the year before.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 lies in era -1, not 0.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Days since 1 March: March starts at 0, April at (153 + 2) / 5 = 31.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = yoe + era * 400 + (*m <= 2);
}

// Sunday is 1 and Saturday 7; day 0, a Saturday, gives 7. Adding 7 before the second remainder
// keeps negative days in range.
int WeekdayOf(int64_t serialDay) { return static_cast<int>(((serialDay + 693965) % 7 + 7) % 7) + 1; }

}  // namespace

int BuildDate(int year, int month, int day, int hour, int minute, int second, double* out) {
    if (year < 100) year += 1900;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 1;
    if (month < 1 || month > 12 || day < 1 || day > MonthLength(year, month)) return 1;
    double sum = double(DaysFromCivil(year, month, day) + kSerialOfUnixEpoch) +
                 double(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
    // Mirrors the fraction of a negative serial: 1899-12-29 06:00 sums to -0.75 and is returned as
    // -1.25.
    if (sum < 0 && sum != std::floor(sum)) sum = 2 * std::floor(sum) - sum;
    if (out) *out = sum;
    return 0;
}

DateParts DissectDate(double value) {
    DateParts p;
    double whole = std::floor(value);
    int64_t n = static_cast<int64_t>(whole);
    double fraction = value - whole;
    // Undoes BuildDate's mirroring: -1.25 has floor -2 and fraction 0.75, which become day -1 and
    // 0.25, or 06:00.
    if (n < 0 && fraction != 0) { n += 1; fraction = 1 - fraction; }
    int64_t seconds = static_cast<int64_t>(fraction * kSecondsPerDay + 0.5);
    if (seconds >= kSecondsPerDay) { seconds -= kSecondsPerDay; n += 1; }
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    int64_t year = 0;
    CivilFromDays(n - kSerialOfUnixEpoch, &year, &p.month, &p.day);
    if (year < 100 || year > 9999) {
        bool low = year < 100;
        p.year = low ? 100 : 9999;
        p.month = low ? 1 : 12;
        p.day = low ? 1 : 31;
        p.weekday = 6;
        p.week = low ? 1 : 53;
        p.dayOfYear = low ? 1 : 365;
        return p;
    }
    p.year = static_cast<int>(year);
    p.weekday = WeekdayOf(n);
    int64_t january1 = DaysFromCivil(year, 1, 1) + kSerialOfUnixEpoch;
    p.dayOfYear = static_cast<int>(n - january1 + 1);
    // Weeks begin on Sunday and week 1 contains 1 January. If that is a Saturday, 2 January is
    // already in week 2: 1 / 7 + 1 is 1, plus 1 because 7 > 1.
    p.week = (p.dayOfYear - 1) / 7 + 1 + (WeekdayOf(january1) > p.weekday ? 1 : 0);
    return p;
}

int CurrentYear() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return now.wYear;
}
