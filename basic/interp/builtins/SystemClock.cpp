// The Date and Time statements. Setting the machine clock changes the time of every
// program, so it happens only when the host's security callback explicitly allows it
// (code kClockSecurityCode); without a callback, or refused, the statement raises 70.
// The engine never enables a privilege to get its way.
#include <windows.h>
#include <cmath>
#include <string>
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "DateText.h"
#include "Instance.h"
#include "SerialDate.h"
#include "VariantArguments.h"

namespace {

// Each flag says whether its three fields count; the half left unflagged keeps the machine's
// current values.
struct ClockChange {
    bool setDate = false, setTime = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// A missing context, instance or callback counts as a refusal; any nonzero answer from the
// callback allows the change.
bool HostAllowsClockChange(zelContext* context) {
    auto* instance = context ? static_cast<zelInstance*>(context->GetInstance()) : nullptr;
    if (!instance || !instance->securityCallback) return false;
    return instance->securityCallback(context, kClockSecurityCode) != 0;
}

void SetSystemClock(zelContext* context, const ClockChange& change) {
    if (!HostAllowsClockChange(context)) { RaiseError(context, kErrPermission); return; }
    SYSTEMTIME t;
    // SetLocalTime takes a complete date and time, so the current one is read first and only the
    // flagged half is overwritten. Setting the date therefore keeps the time of day.
    GetLocalTime(&t);
    if (change.setDate) { t.wYear = WORD(change.year); t.wMonth = WORD(change.month); t.wDay = WORD(change.day); }
    if (change.setTime) { t.wHour = WORD(change.hour); t.wMinute = WORD(change.minute); t.wSecond = WORD(change.second); }
    if (SetLocalTime(&t)) return;
    // A missing Windows privilege raises the same error as a refusal by the host. Other failures,
    // such as February 30, raise kErrIllegalCall.
    RaiseError(context, GetLastError() == ERROR_PRIVILEGE_NOT_HELD ? kErrPermission : kErrIllegalCall);
}

// Does no bounds check, so callers must test the text length first. Signs and spaces fail like any
// other non-digit.
bool Digits(std::string_view text, size_t at, size_t count, int* out) {
    *out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        *out = *out * 10 + (text[i] - '0');
    }
    return true;
}

// mm-dd-yy or mm-dd-yyyy with "-" or "/" separators.
bool ReadDateStatementText(std::string_view text, ClockChange* change) {
    // The length fixes every position, so months and days need two digits: 01-05-99 is read,
    // 1-5-99 is not.
    if (text.size() != 8 && text.size() != 10) return false;
    auto separator = [](char c) { return c == '-' || c == '/'; };
    // The separators are tested one by one, so 12-31/1999 is accepted too.
    if (!separator(text[2]) || !separator(text[5])) return false;
    if (!Digits(text, 0, 2, &change->month) || !Digits(text, 3, 2, &change->day) ||
        !Digits(text, 6, text.size() - 6, &change->year))
        return false;
    // Days are not matched to the month here; 02-30-99 passes and SetLocalTime turns it down.
    if (change->month > 12 || change->day > 31) return false;
    // Two-digit years always fall in the 1900s: 99 becomes 1999 and 05 becomes 1905.
    if (text.size() == 8) change->year += 1900;
    change->setDate = true;
    return true;
}

// hh, hh:mm or hh:mm:ss.
bool ReadTimeStatementText(std::string_view text, ClockChange* change) {
    size_t n = text.size();
    if (n != 2 && n != 5 && n != 8) return false;
    if (!Digits(text, 0, 2, &change->hour)) return false;
    // Parts left out stay at the struct's zero, so "14" means 14:00:00 and "14:30" means 14:30:00.
    if (n >= 5 && (text[2] != ':' || !Digits(text, 3, 2, &change->minute))) return false;
    if (n == 8 && (text[5] != ':' || !Digits(text, 6, 2, &change->second))) return false;
    if (change->hour > 24 || change->minute > 60 || change->second > 60) return false;
    change->setTime = true;
    return true;
}

// The serial of a Variant statement argument; false after raising 13.
bool StatementSerial(zelContext* context, const ZEL_VARIANT* argument, double* serial) {
    ZEL_VARIANT v = ValueOf(argument);
    // A Date is used as it stands and a String must parse as one. Numbers are not taken as serials
    // and raise the mismatch.
    if (v.type == kVtDate) { *serial = v.value.r8; return true; }
    if (v.type == kVtString && ParseDateText(BstrText(v.value.bstr), serial, DateTextMode::Conversion)) return true;
    RaiseError(context, kErrMismatch);
    return false;
}

}  // namespace

void DateStatement(zelContext* context, ZEL_STRING_DESCR* text) {
    ClockChange change;
    // The text is checked before the host is asked, so malformed text raises kErrIllegalCall even
    // where the change would be refused.
    if (!ReadDateStatementText(TextOf(text), &change)) { RaiseError(context, kErrIllegalCall); return; }
    SetSystemClock(context, change);
}

void TimeStatement(zelContext* context, ZEL_STRING_DESCR* text) {
    ClockChange change;
    if (!ReadTimeStatementText(TextOf(text), &change)) { RaiseError(context, kErrIllegalCall); return; }
    SetSystemClock(context, change);
}

// Unlike the string form, text here goes through ParseDateText and is not held to the fixed
// layouts. Only the date parts are copied, so a time of day in the value is ignored.
void DateStatementVariant(zelContext* context, ZEL_VARIANT* value) {
    double serial = 0;
    if (!StatementSerial(context, value, &serial)) return;
    DateParts p = DissectDate(serial);
    ClockChange change;
    change.setDate = true;
    change.year = p.year; change.month = p.month; change.day = p.day;
    SetSystemClock(context, change);
}

void TimeStatementVariant(zelContext* context, ZEL_VARIANT* value) {
    double serial = 0;
    if (!StatementSerial(context, value, &serial)) return;
    DateParts p = DissectDate(serial);
    ClockChange change;
    // Only the time half is flagged, so a date carried by the value has no effect on the machine's
    // date.
    change.setTime = true;
    change.hour = p.hour; change.minute = p.minute; change.second = p.second;
    SetSystemClock(context, change);
}
