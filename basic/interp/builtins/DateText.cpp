// The scanner turns the text into tokens (numbers, hour numbers, month names,
// separators, AM and PM); the reader matches the token sequence against the few
// arrangements a date and a time part can take and builds the date from them.
#include "DateText.h"
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>
#include "IntlSettings.h"
#include "SerialDate.h"

namespace {

// Turns date and time text into a serial date. ParseDateText has Scan fill a token vector, then
// looks at the first token: an Hour means the time leads, otherwise the date does. ReadTime and
// ReadDate share one Reader, whose position advances as they consume tokens, and fill one Parts.
// Where numbers could be arranged in two ways, ReadDate probes one with BuildDate and falls back
// to the other. The last BuildDate call decides whether the result stands.
constexpr size_t kTokenMax = 1024;

enum class Kind { Number, Hour, Month, Separator, TimeSeparator, Am, Pm };

struct Token {
    Kind kind;
    int value = 0;     // the number, month (1-12) or separator character
    bool blankBefore = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\n' || c == '\r'; }

int MonthNamed(const std::string& word) {
    static const char* kMonths[] = {"january", "february", "march", "april", "may", "june", "july",
                                    "august", "september", "october", "november", "december"};
    // Shorter words would be ambiguous ("ju", "ma"); from three letters on, a prefix names one
    // month, so "sept" gives 9.
    if (word.size() < 3) return 0;
    for (int m = 0; m < 12; ++m)
        if (std::string(kMonths[m]).compare(0, word.size(), word) == 0) return m + 1;
    return 0;
}

// The tokens of the text, or false when a character starts no token.
bool Scan(std::string_view text, std::vector<Token>* tokens) {
    const IntlSettings& intl = Intl();
    // Maps the settings' separators to ':' and '/', so the code below knows one form. The time
    // separator is tested first and wins if both are the same character.
    auto normal = [&](char c) { return c == intl.sTime ? ':' : (c == intl.sDate ? '/' : c); };
    size_t i = 0;
    bool blank = false;
    while (i < text.size()) {
        char c = normal(text[i]);
        if (IsBlank(c)) { blank = true; ++i; continue; }
        Token t{Kind::Number, 0, blank};
        blank = false;
        if (isdigit(static_cast<unsigned char>(c))) {
            size_t start = i;
            while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) ++i;
            if (i - start > kTokenMax) return false;
            std::string digits(text.substr(start, i - start));
            // The cap keeps the cast within int: a run of twenty digits becomes 1000000000 instead
            // of overflowing.
            t.value = static_cast<int>(std::min(atof(digits.c_str()), 1e9));
            char next = i < text.size() ? normal(text[i]) : 0;
            // A number becomes an Hour only when the separator touches it. In "10:30:15" both 10
            // and 30 are Hours and 15 is a Number; "10.30" reads like "10:30".
            if (next == ':' || next == '.') t.kind = Kind::Hour;
            else {
                size_t j = i;
                while (j < text.size() && IsBlank(text[j])) ++j;
                char after = j < text.size() ? normal(text[j]) : 0;
                // A blank between a number and a following separator refuses the text: "1 /2/95"
                // fails, while "1/ 2/95" passes.
                if (j > i && (after == '/' || after == '-' || after == ',' || after == ':' || after == '.')) return false;
            }
        } else if (isalpha(static_cast<unsigned char>(c))) {
            std::string word;
            while (i < text.size() && isalpha(static_cast<unsigned char>(text[i])))
                word += static_cast<char>(tolower(static_cast<unsigned char>(text[i++])));
            if (word.size() > kTokenMax) return false;
            if (word == "am") t.kind = Kind::Am;
            else if (word == "pm") t.kind = Kind::Pm;
            else if ((t.value = MonthNamed(word)) != 0) t.kind = Kind::Month;
            else return false;
        } else if (c == '/' || c == '-' || c == ',') {
            t.kind = Kind::Separator;
            t.value = c;
            ++i;
        } else if (c == ':' || c == '.') {
            t.kind = Kind::TimeSeparator;
            ++i;
        } else {
            return false;
        }
        tokens->push_back(t);
    }
    return true;
}

struct Parts {
    bool hasDate = false, hasTime = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct Reader {
    const std::vector<Token>& tokens;
    size_t at = 0;
    bool Is(Kind k, size_t ahead = 0) const { return at + ahead < tokens.size() && tokens[at + ahead].kind == k; }
    // Does no bounds check; callers must have confirmed the token with Is first.
    const Token& Get() { return tokens[at++]; }
    // A separator, or none where the two items stand apart by blanks: its character or ' '.
    bool Separator(char* which) {
        if (Is(Kind::Separator)) { *which = static_cast<char>(Get().value); return true; }
        // The blank is not a token, so nothing is consumed here. "Jan5" has neither separator nor
        // blank and is refused.
        if (at < tokens.size() && tokens[at].blankBefore) { *which = ' '; return true; }
        return false;
    }
};

bool ReadTime(Reader& r, Parts* p) {
    if (!r.Is(Kind::Hour) || !r.Is(Kind::TimeSeparator, 1)) return false;
    p->hour = r.Get().value;
    r.Get();
    // The minute is an Hour token when seconds follow it and a Number when it comes last, hence
    // the two branches.
    if (r.Is(Kind::Hour) && r.Is(Kind::TimeSeparator, 1) && r.Is(Kind::Number, 2)) {
        p->minute = r.Get().value;
        r.Get();
        p->second = r.Get().value;
    } else if (r.Is(Kind::Number)) {
        p->minute = r.Get().value;
    } else {
        return false;
    }
    if (r.Is(Kind::Am)) {
        r.Get();
        if (p->hour > 12) return false;
        // 12 AM is hour 0, while 12 PM below stays 12 and 1 PM becomes 13.
        if (p->hour == 12) p->hour = 0;
    } else if (r.Is(Kind::Pm)) {
        r.Get();
        if (p->hour >= 13) return false;
        if (p->hour < 12) p->hour += 12;
    }
    p->hasTime = true;
    return true;
}

// With a null result pointer BuildDate serves purely as a test of the date.
bool Valid(int y, int m, int d) { return BuildDate(y, m, d, 0, 0, 0, nullptr) == 0; }

void SetDate(Parts* p, int y, int m, int d) { p->year = y; p->month = m; p->day = d; p->hasDate = true; }

// The date part; conversion mode follows the settings' date order, a source literal
// always reads month, day, year so that a module means the same date on every machine.
bool ReadDate(Reader& r, Parts* p, DateTextMode mode) {
    bool file = mode == DateTextMode::FileData;
    DateOrder order = mode == DateTextMode::Literal ? DateOrder{} : CurrentDateOrder();
    size_t start = r.at;
    char s1 = 0, s2 = 0;
    if (r.Is(Kind::Month)) {
        int month = r.Get().value;
        if (!r.Separator(&s1) || !r.Is(Kind::Number)) return false;
        int day = r.Get().value;
        int year = CurrentYear();
        size_t mark = r.at;
        if (r.Separator(&s2) && r.Is(Kind::Number)) {
            if (file) return false;
            year = r.Get().value;
        } else {
            // Separator may have consumed a token before the year proved absent. Going back leaves
            // "Jan 5 10:30" at its time, and makes a dangling separator fail in ParseDateText.
            r.at = mark;
        }
        SetDate(p, year, month, day);
        return true;
    }
    if (!r.Is(Kind::Number)) return false;
    int a = r.Get().value;
    if (!r.Separator(&s1)) { r.at = start; return false; }
    if (r.Is(Kind::Month)) {
        int month = r.Get().value;
        size_t mark = r.at;
        bool last = r.Separator(&s2) && r.Is(Kind::Number);
        int c = last ? r.Get().value : 0;
        if (!last) r.at = mark;
        // File data puts the year first: "95-Jan-5" is year 95, day 5, and "95-Jan" means its
        // first day.
        if (file) { SetDate(p, a, month, last ? c : 1); return true; }
        int year = last ? c : CurrentYear(), day = a;
        if (order.yearFirst) { year = a; day = last ? c : 1; }
        // With three items in day-first reading, "95-Jan-5" starts as year 5, day 95; that is no
        // date, so the two change places.
        if (!Valid(year, month, day)) std::swap(year, day);
        SetDate(p, year, month, day);
        return true;
    }
    if (!r.Is(Kind::Number)) { r.at = start; return false; }
    int b = r.Get().value;
    size_t mark = r.at;
    if (r.Separator(&s2) && r.Is(Kind::Number)) {
        int c = r.Get().value;
        // Both separators must match: "1/2/95" and "1 2 95" pass, "1/2-95" does not.
        if (s1 != s2) return false;
        if (file) { SetDate(p, a, b, c); return true; }
        auto [m1, d1] = order.monthBeforeDay ? std::pair{b, c} : std::pair{c, b};   // after a leading year
        if (order.yearFirst) { SetDate(p, a, m1, d1); return true; }
        auto [m0, d0] = order.monthBeforeDay ? std::pair{a, b} : std::pair{b, a};
        // The year is tried last, then first: in month-first order "95/1/2" would need month 95,
        // so it becomes year 95, January 2. Month and day are not exchanged to rescue a date.
        if (Valid(c, m0, d0)) SetDate(p, c, m0, d0);
        else SetDate(p, a, m1, d1);
        return true;
    }
    r.at = mark;
    if (file) { SetDate(p, CurrentYear(), a, b); return true; }
    auto [m, d] = order.monthBeforeDay ? std::pair{a, b} : std::pair{b, a};
    // Two numbers are a month and day of the current year if that date exists; otherwise "95/1"
    // becomes year 95, January 1.
    if (Valid(CurrentYear(), m, d)) SetDate(p, CurrentYear(), m, d);
    else SetDate(p, a, b, 1);
    return true;
}

}  // namespace

bool ParseDateText(std::string_view text, double* out, DateTextMode mode) {
    std::vector<Token> tokens;
    if (text.data() == nullptr || !Scan(text, &tokens) || tokens.empty()) return false;
    Reader r{tokens};
    Parts p;
    if (r.Is(Kind::Hour)) {
        if (!ReadTime(r, &p)) return false;
        // File data may have a time after its date, but not a date after its time.
        if (r.at < tokens.size() && (mode == DateTextMode::FileData || !ReadDate(r, &p, mode))) return false;
    } else {
        if (!ReadDate(r, &p, mode)) return false;
        if (r.at < tokens.size() && !ReadTime(r, &p)) return false;
    }
    // Leftover tokens refuse the whole text, so no valid beginning is accepted on its own.
    if (r.at != tokens.size()) return false;
    // A time alone is placed on 30 December 1899, day zero of OLE Automation dates.
    if (!p.hasDate) SetDate(&p, 1899, 12, 30);
    return BuildDate(p.year, p.month, p.day, p.hour, p.minute, p.second, out) == 0;
}
