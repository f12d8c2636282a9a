// Date formatting: day, month, year, weekday, week, quarter, hour, minute and second
// tokens, the short and long date patterns of the settings, the long time and the AM/PM
// markers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DateText.h"
#include "FormatParts.h"
#include "IntlSettings.h"
#include "NumberText.h"
#include "SerialDate.h"

namespace {

// Turns a date serial into text by walking a format once from left to right. FormatDate reads the
// value into a serial, splits it with DissectDate and settles the clock before Run starts, because
// an hour token is written before the marker that ends the format is reached. Run appends each
// token's text to one string, which reaches the caller only if the walk succeeds. Tokens that
// stand for a date pattern of the settings go through Pattern, which appends to the same string.
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March", "April", "May", "June", "July",
                               "August", "September", "October", "November", "December"};

// Two digits is a minimum width, not a cut: 5 gives "05", while 2024 stays "2024".
std::string Number(int v, bool twoDigits) {
    char text[16];
    snprintf(text, sizeof text, twoDigits ? "%02d" : "%d", v);
    return text;
}

// The letter must be given in lower case, since only the format's characters are lowered.
size_t RunLength(const std::string& f, size_t i, char letter) {
    size_t n = 0;
    while (i + n < f.size() && tolower(static_cast<unsigned char>(f[i + n])) == letter) ++n;
    return n;
}

// Compares everything from i to the end, so a marker counts only when nothing follows it.
bool TailIs(const std::string& f, size_t i, const char* tail) { return strcasecmp(f.c_str() + i, tail) == 0; }

bool TwelveHourClock(const std::string& f) {
    for (size_t i = 0; i < f.size(); ++i)
        if ((f[i] == 'a' || f[i] == 'A') && (TailIs(f, i, "am/pm") || TailIs(f, i, "a/p") || TailIs(f, i, "ampm")))
            return true;
    return false;
}

struct DateFormatter {
    DateParts p;
    double serial = 0;
    bool twelveHour = false;
    std::string out;

    // On the twelve-hour clock 0 and 12 both read 12, and 13 reads 1.
    int Hour() const {
        if (!twelveHour) return p.hour;
        int h = p.hour % 12;
        return h == 0 ? 12 : h;
    }

    // Takes its clock from the settings, not from twelveHour, so an AM/PM marker in the format
    // does not change it.
    std::string LongTime() const {
        const IntlSettings& intl = Intl();
        bool twelve = intl.iTime != 1;
        int h = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
        std::string t = Number(h, intl.iTLZero == 1);
        t += intl.sTime;
        t += Number(p.minute, true);
        t += intl.sTime;
        t += Number(p.second, true);
        if (twelve) t += " " + (p.hour < 12 ? intl.s1159 : intl.s2359);
        return t;
    }

    // A date pattern of the settings: only d, m and y are tokens; ' quotes literals.
    void Pattern(const std::string& f) {
        for (size_t i = 0; i < f.size();) {
            char c = static_cast<char>(tolower(static_cast<unsigned char>(f[i])));
            if (f[i] == '\'') {
                size_t close = f.find('\'', i + 1);
                if (close == std::string::npos) close = f.size();
                out.append(f, i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            size_t n = (c == 'd' || c == 'm' || c == 'y') ? RunLength(f, i, c) : 0;
            if (n == 0) { out += f[i++]; continue; }
            // A pattern never names a pattern: five or more d read as the day's name.
            if (c == 'd') Day(std::min<size_t>(n, 4));
            else if (c == 'm') MonthToken(n);
            else if (n >= 3 || p.year < 1900 || p.year > 1999) out += Number(p.year, false);
            else if (n == 2) out += Number(p.year % 100, true);
            else out += std::to_string(p.dayOfYear);
            i += n;
        }
    }

    // Weekdays count from 1 for Sunday, hence the index less one. Runs of five and six hand over
    // to Pattern, which comes back here with at most four, so the two cannot recurse further.
    void Day(size_t n) {
        if (n <= 2) out += Number(p.day, n == 2);
        else if (n == 3) out += std::string(kDays[p.weekday - 1], 3);
        else if (n == 4) out += kDays[p.weekday - 1];
        else if (n == 5) Pattern(Intl().sShortDate);
        else Pattern(Intl().sLongDate);
    }

    void MonthToken(size_t n) {
        if (n <= 2) out += Number(p.month, n == 2);
        else if (n == 3) out += std::string(kMonths[p.month - 1], 3);
        else out += kMonths[p.month - 1];
    }

    void ShortDateAndTime() {
        // Either test is enough: 0.5 has floor 0, but -0.5 has floor -1 and needs the check on the
        // date parts. Such a value shows its time alone, even at midnight.
        bool dayZero = std::floor(serial) == 0 || (p.year == 1899 && p.month == 12 && p.day == 30);
        bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
        if (dayZero) { out += LongTime(); return; }
        Pattern(Intl().sShortDate);
        if (!midnight) out += " " + LongTime();
    }

    // Runs the format; 5 for an unterminated quote or a lone "t".
    int16_t Run(const std::string& f) {
        // True while the last token was an hour. Literals leave it alone, so in "hh:mm" the colon
        // does not stop "mm" from meaning minutes.
        bool afterHour = false;
        for (size_t i = 0; i < f.size();) {
            char raw = f[i];
            char c = static_cast<char>(tolower(static_cast<unsigned char>(raw)));
            if (raw == '"') {
                size_t close = f.find('"', i + 1);
                if (close == std::string::npos) return kErrIllegalCall;
                out.append(f, i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            // A backslash at the very end writes nothing, and the step of two then ends the loop.
            if (raw == '\\') { if (i + 1 < f.size()) out += f[i + 1]; i += 2; continue; }
            // Only the first section is used for dates.
            if (raw == ';') break;
            if (c == 'a') {
                // The case of the marker's first letter picks the case of the output. Each marker
                // ends the walk because TailIs has matched the whole rest of the format.
                if (TailIs(f, i, "am/pm")) { std::string m = p.hour < 12 ? "AM" : "PM"; out += raw == 'A' ? m : (p.hour < 12 ? "am" : "pm"); break; }
                if (TailIs(f, i, "a/p")) { char m = p.hour < 12 ? 'A' : 'P'; out += raw == 'A' ? m : char(tolower(m)); break; }
                if (TailIs(f, i, "ampm")) { out += p.hour < 12 ? Intl().s1159 : Intl().s2359; break; }
                out += raw;
                ++i;
                continue;
            }
            // The cases below cap n at the longest form they know, and i moves by that n, so
            // surplus letters start a new token: "yyy" is a two-digit year followed by the day of
            // the year.
            size_t n = strchr("cdwmqyhnst", c) ? RunLength(f, i, c) : 0;
            if (n == 0) { out += raw; ++i; continue; }
            bool hourToken = false;
            switch (c) {
            case 'c': ShortDateAndTime(); n = 1; break;
            case 'd': n = std::min<size_t>(n, 6); Day(n); break;
            case 'w':
                n = std::min<size_t>(n, 2);
                out += std::to_string(n == 1 ? p.weekday : p.week);
                break;
            case 'm':
                n = std::min<size_t>(n, 4);
                // Only a run of exactly two turns into minutes; "m" or "mmm" after an hour is
                // still the month.
                if (n == 2 && afterHour) out += Number(p.minute, true);
                else MonthToken(n);
                break;
            // Integer division groups the months by three: August gives 7 / 3 + 1 = 3.
            case 'q': n = 1; out += std::to_string((p.month - 1) / 3 + 1); break;
            case 'y':
                if (n >= 4) { n = 4; out += Number(p.year, false); }
                else if (n >= 2) { n = 2; out += Number(p.year % 100, true); }
                else out += std::to_string(p.dayOfYear);
                break;
            case 'h': n = std::min<size_t>(n, 2); out += Number(Hour(), n == 2); hourToken = true; break;
            case 'n': n = std::min<size_t>(n, 2); out += Number(p.minute, n == 2); break;
            case 's': n = std::min<size_t>(n, 2); out += Number(p.second, n == 2); break;
            case 't':
                if (n < 5) return kErrIllegalCall;
                n = 5;
                out += LongTime();
                break;
            }
            afterHour = hourToken;
            i += n;
        }
        return 0;
    }
};

}  // namespace

int16_t FormatDate(const ZEL_VARIANT& value, const std::string& format, std::string* out) {
    out->clear();
    double serial = 0;
    if (value.type == kVtString) {
        std::string_view text = BstrText(value.value.bstr);
        // A string is tried as a number first and as a date only if that fails.
        if (TextToDouble(text, &serial) != 0 && !ParseDateText(text, &serial, DateTextMode::Conversion)) {
            *out = text;   // not a date: the text itself
            return 0;
        }
    } else if (!NumericValue(value, &serial)) {
        // Types without a numeric value, such as Null, give an empty text and no error.
        return 0;
    }
    DateFormatter f;
    f.serial = serial;
    f.p = DissectDate(serial);
    f.twelveHour = TwelveHourClock(format);
    if (int16_t status = f.Run(format)) return status;
    *out = std::move(f.out);
    return 0;
}
