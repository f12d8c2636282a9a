// The serial-date conversions exported for other modules: the engine's own BuildDate and
// DissectDate behind the library's interface.
#include <utility>
#include "SerialDate.h"
#include "kvvb.h"

extern "C" {

// Thin C wrappers that narrow the engine's date results to int16_t. ZelBuildDate hands its
// arguments to BuildDate and returns the status; ZelDissectDate takes a serial apart once and
// spreads the fields over the caller's pointers.
int16_t ZelBuildDate(int16_t year, int16_t month, int16_t day, int16_t hour, int16_t minute, int16_t second,
                     double* out) {
    return static_cast<int16_t>(BuildDate(year, month, day, hour, minute, second, out));
}

void ZelDissectDate(double serial, int16_t* year, int16_t* month, int16_t* day, int16_t* weekday,
                    int16_t* dayOfYear, int16_t* week, int16_t* hour, int16_t* minute, int16_t* second) {
    DateParts p = DissectDate(serial);
    const std::pair<int16_t*, int> parts[] = {{year, p.year},           {month, p.month}, {day, p.day},
                                              {weekday, p.weekday},     {dayOfYear, p.dayOfYear},
                                              {week, p.week},           {hour, p.hour},   {minute, p.minute},
                                              {second, p.second}};
    // A null pointer skips its field, so a caller that wants just the year can pass null for the
    // other eight.
    for (const auto& [target, value] : parts)
        if (target) *target = static_cast<int16_t>(value);
}

}  // extern "C"
