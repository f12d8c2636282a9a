// Date and time built-ins: the clock, date parts, building dates from parts and text.
#include <windows.h>
#include <cmath>
#include <cstdio>
#include <ctime>
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "DateText.h"
#include "SerialDate.h"
#include "VariantArguments.h"

namespace {

ZEL_VARIANT* DateResult(ZEL_VARIANT* result, double serial) {
    VariantResult(result, kVtDate)->value.r8 = serial;
    return result;
}

struct tm LocalNow() {
    time_t now = time(nullptr);
    struct tm local {};
    // The Windows localtime_s takes the result first and the time second, the reverse of the C11
    // order.
    localtime_s(&local, &now);
    return local;
}

// The serial of a date-part argument; false after raising.
bool SerialOf(zelContext* context, const ZEL_VARIANT* argument, double* serial) {
    ZEL_VARIANT v = ValueOf(argument);
    // Numbers are taken as serials directly, with no range check. Null has no case here because
    // DatePart answers it before calling.
    switch (v.type) {
    case kVtEmpty: *serial = 0; return true;
    case kVtInteger: *serial = v.value.i2; return true;
    case kVtLong: *serial = v.value.i4; return true;
    case kVtSingle: *serial = v.value.r4; return true;
    case kVtDouble:
    case kVtDate: *serial = v.value.r8; return true;
    default: break;
    }
    ZEL_VARIANT d;
    int16_t status = ConvertVariant(context, &d, &v, kVtDate);
    if (status != 0) {
        // A Currency that cannot be converted is a number out of range, hence overflow; for other
        // types the value is no date at all, hence mismatch.
        RaiseError(context, v.type == kVtCurrency ? kErrOverflow : kErrMismatch);
        return false;
    }
    *serial = d.value.r8;
    // Only Currency is held to these limits; the lower one is included and the upper one is not.
    if (v.type == kVtCurrency && !(*serial >= kFirstSerialOfYear100 && *serial < kFirstSerialOfYear10000)) {
        RaiseError(context, kErrOverflow);   // an amount too large to be a date
        return false;
    }
    return true;
}

using PartOf = int DateParts::*;

// Shared by Year to Second: part is a pointer to the DateParts field that becomes the Integer
// result. Null gives Null, and an argument that cannot be read as a date gives Empty after the
// error is raised.
ZEL_VARIANT* DatePart(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* argument, PartOf part) {
    ZEL_VARIANT v = ValueOf(argument);
    if (v.type == kVtNull) return VariantResult(result, kVtNull);
    bool real = v.type == kVtSingle || v.type == kVtDouble || v.type == kVtDate;
    double serial = 0;
    // Infinity and NaN have no date parts, so the argument comes back unchanged, type included.
    // This must precede SerialOf, which would let them through to DissectDate.
    if (real && !std::isfinite(v.type == kVtSingle ? double(v.value.r4) : v.value.r8)) { *result = v; return result; }
    if (!SerialOf(context, argument, &serial)) return VariantResult(result, kVtEmpty);
    VariantResult(result, kVtInteger)->value.i2 = static_cast<int16_t>(DissectDate(serial).*part);
    return result;
}

}  // namespace

ZEL_STRING_DESCR DateString(zelContext* context) {
    struct tm now = LocalNow();
    char text[16];
    // tm_mon counts from 0 and tm_year from 1900, so month 0, day 5, year 100 is written as
    // "01-05-2000".
    snprintf(text, sizeof text, "%02d-%02d-%04d", now.tm_mon + 1, now.tm_mday, now.tm_year + 1900);
    return StringResult(context, text);
}

ZEL_STRING_DESCR TimeString(zelContext* context) {
    struct tm now = LocalNow();
    char text[16];
    snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return StringResult(context, text);
}

ZEL_VARIANT* DateVariant(ZEL_VARIANT* result, zelContext*) {
    struct tm now = LocalNow();
    double serial = 0;
    // The time parts are 0, so the result stands for the start of today.
    BuildDate(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, 0, 0, 0, &serial);
    return DateResult(result, serial);
}

ZEL_VARIANT* TimeVariant(ZEL_VARIANT* result, zelContext*) {
    struct tm now = LocalNow();
    double serial = 0;
    // December 30, 1899 is day zero of Automation dates, so only the time fraction remains:
    // 06:00:00 is 0.25.
    BuildDate(1899, 12, 30, now.tm_hour, now.tm_min, now.tm_sec, &serial);
    return DateResult(result, serial);
}

ZEL_VARIANT* Now(ZEL_VARIANT* result, zelContext*) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    double serial = 0;
    // The milliseconds of the clock are left out, so the result is in whole seconds.
    BuildDate(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, &serial);
    return DateResult(result, serial);
}

ZEL_VARIANT* DateSerial(ZEL_VARIANT* result, zelContext* context, int32_t year, int32_t month, int32_t day) {
    double serial = 0;
    // Only the low 16 bits of each argument count, read with their sign: 67536 becomes the year
    // 2000.
    auto y = static_cast<int16_t>(year), m = static_cast<int16_t>(month), d = static_cast<int16_t>(day);
    // BuildDate must run before the last test, which reads the serial it fills in. A negative year
    // is refused before that call.
    if (y < 0 || BuildDate(y, m, d, 0, 0, 0, &serial) != 0 || serial >= kFirstSerialOfYear10000) {
        RaiseError(context, kErrIllegalCall);
        return VariantResult(result, kVtEmpty);
    }
    return DateResult(result, serial);
}

ZEL_VARIANT* DateValue(ZEL_VARIANT* result, zelContext* context, ZEL_STRING_DESCR* text) {
    double serial = 0;
    if (!ParseDateText(TextOf(text), &serial, DateTextMode::Conversion)) {
        RaiseError(context, kErrIllegalCall);
        return VariantResult(result, kVtEmpty);
    }
    // Drops the time of day: 36526.75 becomes 36526.
    return DateResult(result, std::floor(serial));
}

ZEL_VARIANT* TimeSerial(ZEL_VARIANT* result, zelContext*, int32_t hour, int32_t minute, int32_t second) {
    // Parts may be negative or exceed their usual range, as they are simply added up: 1 hour and
    // -15 minutes make 2700 seconds, or 0.03125. With 16-bit parts the sum stays below 120 million
    // in size, well within 32 bits.
    int32_t seconds = int16_t(hour) * 3600 + int16_t(minute) * 60 + int16_t(second);
    // The cast comes before the division, which would otherwise drop the fraction.
    return DateResult(result, double(seconds) / 86400);
}

ZEL_VARIANT* TimeValue(ZEL_VARIANT* result, zelContext* context, ZEL_STRING_DESCR* text) {
    double serial = 0;
    if (!ParseDateText(TextOf(text), &serial, DateTextMode::Conversion)) {
        RaiseError(context, kErrIllegalCall);
        return VariantResult(result, kVtEmpty);
    }
    // Keeps what DateValue drops: 36526.75 gives 0.75, which is 18:00.
    return DateResult(result, serial - std::floor(serial));
}

// This and the six functions below differ only in the field they name, so a change to Null or
// error handling in DatePart reaches them all.
ZEL_VARIANT* Year(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::year); }
ZEL_VARIANT* Month(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::month); }
ZEL_VARIANT* Day(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::day); }
ZEL_VARIANT* Weekday(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::weekday); }
ZEL_VARIANT* Hour(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::hour); }
ZEL_VARIANT* Minute(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::minute); }
ZEL_VARIANT* Second(ZEL_VARIANT* r, zelContext* c, ZEL_VARIANT* v) { return DatePart(r, c, v, &DateParts::second); }
