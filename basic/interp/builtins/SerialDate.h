// Serial dates: a Double counting days from 1899-12-30, the fraction the time of day.
// Before day 0 the time is stored as a negative fraction: -1.25 is 1899-12-29 06:00.
#pragma once
#include <cstdint>

struct DateParts {
    int year = 0, month = 0, day = 0, weekday = 0, dayOfYear = 0, week = 0, hour = 0, minute = 0, second = 0;
};

// 0 and the serial; 1 when a part is out of range. A year below 100 means 1900 + year.
int BuildDate(int year, int month, int day, int hour, int minute, int second, double* out);
// The calendar parts of a serial. The time is rounded to whole seconds before the day is
// split off, so 23:59:59.6 is midnight of the next day, never hour 24. Years outside 100
// to 9999 are reported as 100-01-01 and 9999-12-31.
DateParts DissectDate(double serial);
// The calendar year of the current local time.
int CurrentYear();

constexpr double kFirstSerialOfYear100 = -657434;
constexpr double kFirstSerialOfYear10000 = 2958466;
