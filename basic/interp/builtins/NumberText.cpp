/*
 * Converts number text to values and values to text, reporting failure through status codes and
 * raising nothing itself. Reading scans with a Cursor: IsNumberText settles whether the text is a
 * number before TextToDouble converts it, and TextToCurrency uses that verdict, then tries the
 * exact integer path of ParseCurrencyText and falls back on the double. Writing a floating-point
 * number starts in SignificantDigits, whose digits and point position NumberToText lays out in
 * plain or exponent form. Currency is written with integer arithmetic alone, so no digit is lost
 * to a double.
 */
#include "NumberText.h"
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "OperatorRoutines.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Cursor {
    std::string_view text;
    size_t at = 0;
    bool End() const { return at >= text.size(); }
    // Past the end this gives 0, which is neither blank, digit, sign nor point, so the scanning
    // loops stop without bounds checks of their own.
    char Peek(size_t ahead = 0) const { return at + ahead < text.size() ? text[at + ahead] : 0; }
    void SkipBlanks() { while (Peek() == ' ') ++at; }
    size_t Digits() { size_t n = 0; while (IsDigit(Peek())) { ++at; ++n; } return n; }
};

// The significant digits and decimal-point position of |value|, rounded to n digits.
struct Digits {
    char digits[24] = "";
    int count = 0;      // after trailing zeros are dropped
    int point = 0;      // digits before the decimal point; negative for small numbers
};

// Formats in scientific form and picks the result apart. With n = 7, 1234.5 is written as
// 1.234500e+03: the digits become 12345 after the zeros are dropped, count is 5 and point is 4.
// Zero loses all its digits and ends with count 0.
Digits SignificantDigits(double value, int n) {
    Digits d;
    char buffer[48];
    // One byte stays free because to_chars writes no terminator. The precision counts digits after
    // the point, hence n - 1.
    auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(value), std::chars_format::scientific, n - 1);
    *result.ptr = 0;
    int k = 0;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p) && k < n) d.digits[k++] = *p;
    int exponent = *p == 'e' ? atoi(p + 1) : 0;
    while (k > 0 && d.digits[k - 1] == '0') --k;
    d.digits[k] = 0;
    d.count = k;
    d.point = exponent + 1;
    return d;
}

}  // namespace

bool IsNumberText(std::string_view text) {
    Cursor c{text};
    c.SkipBlanks();
    if (c.Peek() == '+' || c.Peek() == '-') ++c.at;
    size_t whole = c.Digits();
    if (c.Peek() == '.') {
        ++c.at;
        // A point with no digit after it must be the very end of the text: "5." and "." pass,
        // "5.E3" does not.
        if (!IsDigit(c.Peek())) return c.End();
        c.Digits();
    } else if (whole == 0) {
        return false;
    }
    char e = c.Peek();
    if (e == 'e' || e == 'E' || e == 'd' || e == 'D') {
        ++c.at;
        if (c.Peek() == '+' || c.Peek() == '-') ++c.at;
        // An exponent letter must be followed by at least one digit, so "1E" and "1E+" are
        // refused.
        if (c.Digits() == 0) return false;
    }
    c.SkipBlanks();
    return c.End();
}

bool IsIntegerText(std::string_view text) {
    Cursor c{text};
    c.SkipBlanks();
    if (c.Peek() == '+' || c.Peek() == '-') ++c.at;
    c.Digits();
    c.SkipBlanks();
    return c.End();
}

int16_t TextToDouble(std::string_view text, double* out) {
    *out = 0;
    // Only text of length zero counts as 0; text of blanks alone fails the number test below.
    if (text.empty()) return 0;
    if (!IsNumberText(text)) return -1;
    // from_chars knows neither a D exponent nor a leading plus, so both are removed from a copy,
    // which also gives strtod its terminating zero. Having passed IsNumberText, the text holds a
    // non-blank character for the searches to find.
    std::string copy(text);
    for (char& ch : copy)
        if (ch == 'd' || ch == 'D') ch = 'e';
    size_t start = copy.find_first_not_of(' ');
    const char* first = copy.c_str() + start;
    if (*first == '+') ++first;
    size_t end = copy.find_last_not_of(' ') + 1;
    auto r = std::from_chars(first, copy.c_str() + end, *out);
    // from_chars leaves the output untouched when out of range, so strtod supplies the value:
    // 1E400 becomes infinity, still with status 0.
    if (r.ec == std::errc::result_out_of_range) *out = strtod(first, nullptr);
    else if (r.ec != std::errc()) *out = strtod(first, nullptr);   // "5." and ".": C library conversion
    return 0;
}

int16_t ParseCurrencyText(std::string_view text, int64_t* out) {
    *out = 0;
    Cursor c{text};
    c.SkipBlanks();
    bool negative = c.Peek() == '-';
    if (negative) ++c.at;
    c.SkipBlanks();
    __int128 amount = 0;
    // 2^63 is one more than the largest int64_t but is the magnitude of the smallest, so it must
    // pass until the sign is applied. Stopping beyond it also keeps the 128-bit amount from
    // overflowing, however many digits follow.
    constexpr __int128 kLimit = (__int128(1) << 63);
    auto accumulate = [&](char digit) {
        amount = amount * 10 + (digit - '0');
        return amount <= kLimit;
    };
    while (IsDigit(c.Peek()))
        if (!accumulate(text[c.at++])) return ops::kOverflow;
    int places = 0;
    if (c.Peek() == '.') {
        ++c.at;
        while (places < 4 && IsDigit(c.Peek())) {
            if (!accumulate(text[c.at++])) return ops::kOverflow;
            ++places;
        }
        // The fifth decimal alone decides the rounding: 12.34567 has collected 123456, and the 7
        // makes it 123457. Digits after it are skipped.
        if (places == 4 && c.Peek() >= '5' && c.Peek() <= '9') ++amount;   // half away from zero
        c.Digits();
    }
    // Missing decimals are filled up to the scale of 10000: 1.5 collected 15 in one place and
    // becomes 15000.
    for (; places < 4; ++places) amount *= 10;
    c.SkipBlanks();
    // A comma ends the amount, and what follows it is ignored.
    if (!c.End() && c.Peek() != ',') return kErrIllegalNumber;
    if (negative) amount = -amount;
    if (amount >= kLimit || amount < -kLimit) return ops::kOverflow;
    *out = static_cast<int64_t>(amount);
    return 0;
}

int16_t TextToCurrency(std::string_view text, int64_t* out) {
    double value = 0;
    if (TextToDouble(text, &value) != 0) {
        *out = 0;
        return ops::kTypeMismatch;
    }
    int16_t status = ParseCurrencyText(text, out);
    // A leading plus or an exponent is not read by the exact path and goes on through the double:
    // 1E3 becomes 1000 and then 10000000.
    if (status == 0 || status == ops::kOverflow) return status;
    *out = 0;
    if (!std::isfinite(value)) return kErrQuietNan;
    double scaled = ops::RoundHalfEven(value * ops::kCurrencyScale);
    // The upper bound is excluded because 2^63 itself does not fit the cast.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return ops::kOverflow;
    *out = static_cast<int64_t>(scaled);
    return 0;
}

std::string NumberToText(double value, int n) {
    Digits d = SignificantDigits(value, n);
    if (d.count == 0) return "0";
    std::string text;
    if (std::signbit(value) && value != 0) text += '-';
    int k = d.count, p = d.point;
    // Positions the plain form would need, filler zeros included. With n = 7, .0012345 needs 7 and
    // stays plain, while .00123456 needs 8 and becomes 1.23456E-3.
    int width = p >= 0 ? std::max(k, p) : k - p;
    if (width > n) {
        text += d.digits[0];
        if (k > 1) { text += '.'; text.append(d.digits + 1, k - 1); }
        text += 'E';
        text += p >= 0 ? '+' : '-';
        text += std::to_string(p >= 0 ? p - 1 : 1 - p);
    } else if (p <= 0) {
        text += '.';
        text.append(-p, '0');
        text.append(d.digits, k);
    } else {
        for (int i = 0; i < p; ++i) text += i < k ? d.digits[i] : '0';
        if (k > p) { text += '.'; text.append(d.digits + p, k - p); }
    }
    return text;
}

std::string CurrencyToText(int64_t scaled) {
    if (scaled == INT64_MIN) return "-922337203685477.5808";
    std::string text;
    if (scaled < 0) { text += '-'; scaled = -scaled; }
    int64_t whole = scaled / 10000, fraction = scaled % 10000;
    // A zero before the point is written only for a whole zero amount: -2500 gives "-.25" and 0
    // gives "0".
    if (whole != 0 || fraction == 0) text += std::to_string(whole);
    if (fraction != 0) {
        char part[8];
        // Padding to four places keeps the zeros after the point: 10050 leaves a fraction of 50,
        // written .0050 and trimmed to .005.
        snprintf(part, sizeof part, ".%04u", static_cast<unsigned>(fraction));
        std::string f(part);
        while (f.back() == '0') f.pop_back();
        text += f;
    }
    return text;
}

std::string SingleText(float value) { return NumberToText(value, 7); }

std::string StrSingleText(float value) {
    std::string text = SingleText(value);
    size_t e = text.find('E');
    // Three characters from the E on mean a one-digit exponent; longer ones are left alone.
    if (e != std::string::npos && text.size() - e == 3) text.insert(e + 2, 1, '0');   // E+5 -> E+05
    return text;
}

std::string DoubleText(double value) { return NumberToText(value, 15); }

std::string RemoveWhiteSpace(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

double RoundHalfEvenDouble(double value) { return ops::RoundHalfEven(value); }
