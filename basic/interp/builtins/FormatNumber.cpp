// Number formatting: up to four sections (positive, negative, zero, Null) of digit
// placeholders # and 0, the decimal point, thousands commas, scaling commas, percent
// signs, an exponent and literals. The value becomes a decimal digit string that is
// scaled and rounded exactly, so no binary rounding shows in the output.
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DateText.h"
#include "FormatParts.h"
#include "IntlSettings.h"
#include "NumberText.h"

namespace {

struct Digits {
    std::string digits;   // significant digits, no leading zeros; empty for zero
    int point = 0;        // digits before the decimal point
    bool negative = false;
};

void Trim(Digits& d) {
    size_t lead = d.digits.find_first_not_of('0');
    if (lead == std::string::npos) { d.digits.clear(); d.point = 0; return; }
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Keeps the first `keep` digits (counted from the first significant one), half up.
void RoundAt(Digits& d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) { d.digits.clear(); d.point = 0; return; }
    bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) ++d.digits[i];
        else { d.digits.insert(d.digits.begin(), '1'); ++d.point; }
    }
    Trim(d);
}

constexpr uint64_t kFifteenDigitLimit = 1000000000000000ULL;   // 10^15

// The exact decimal digits of a nonzero finite v when they number at most `significant`
// and 15, so they are the value rounded to that many places as they stand: v is m * 2^e,
// an integer when e >= 0, else m * 5^-e / 10^-e. False for any other value (integers
// from 10^15 on, fractions with many binary places such as 0.1).
bool ExactShortDigits(double v, int significant, Digits* d) {
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7FF);
    if (biased == 0 || biased == 0x7FF) return false;   // subnormal or not finite
    uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | uint64_t(1) << 52;
    int e = biased - 1075;
    int zeros = __builtin_ctzll(m);
    m >>= zeros;
    e += zeros;
    int fraction = 0;
    if (e >= 0) {
        if (e >= 50 || m > (kFifteenDigitLimit - 1) >> e) return false;
        m <<= e;
    } else {
        fraction = -e;
        if (fraction > 21) return false;   // 5^22 alone has 16 digits
        uint64_t five = 1;
        for (int i = 0; i < fraction; ++i) five *= 5;
        if (m > (kFifteenDigitLimit - 1) / five) return false;
        m *= five;
    }
    char buffer[24];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, m).ptr;
    d->digits.assign(buffer, end);
    d->point = static_cast<int>(end - buffer) - fraction;
    d->negative = bits >> 63;
    Trim(*d);
    return static_cast<int>(d->digits.size()) <= significant;
}

// The value's digits rounded to `significant` places. The shortest text that reads back
// as the value is that rounding wherever it has no more digits than that and at most 15
// are asked for: a double's neighbours lie closer together than 15-digit decimals, so
// that text is the 15-digit decimal nearest the value. It is much quicker to find.
Digits RealDigits(double v, int significant) {
    Digits d;
    d.negative = v < 0;
    if (v == 0) return d;
    if (ExactShortDigits(v, significant, &d)) return d;
    d = Digits{};
    d.negative = v < 0;
    char buffer[48];
    char* end = buffer;
    if (significant <= 15) {
        end = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(v), std::chars_format::scientific).ptr;
        int digits = 0;
        for (char* p = buffer; p < end && *p != 'e'; ++p) digits += *p != '.';
        if (digits > significant) end = buffer;
    }
    if (end == buffer)
        end = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(v), std::chars_format::scientific, significant - 1).ptr;
    *end = 0;
    char* e = strchr(buffer, 'e');
    for (char* p = buffer; p < e; ++p)
        if (*p != '.') d.digits += *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    d.point = exponent + 1;
    Trim(d);
    return d;
}

Digits IntegerDigits(int64_t v) {
    Digits d;
    d.negative = v < 0;
    uint64_t m = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
    d.digits = m ? std::to_string(m) : "";
    d.point = static_cast<int>(d.digits.size());
    Trim(d);
    return d;
}

Digits CurrencyDigits(int64_t scaled) {
    Digits d = IntegerDigits(scaled);
    d.point -= 4;
    if (d.digits.empty()) d.point = 0;
    return d;
}

struct Section {
    std::string text;
    int integerPlaces = 0, decimalPlaces = 0, lastZeroDecimal = 0, percents = 0, thousandsDivisions = 0;
    bool thousands = false, exponent = false, hasPlaceholder = false;
};

// Scans a section; 5 for an exponent letter without sign or before any placeholder.
int16_t Scan(const std::string& text, bool lastSection, Section* s) {
    s->text = text;
    bool afterPoint = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') { i = text.find('"', i + 1); if (i == std::string::npos) return kErrIllegalCall; continue; }
        if (c == '\\' || c == '*') { ++i; continue; }
        if (s->exponent) continue;
        if (c == '#' || c == '0') {
            s->hasPlaceholder = true;
            if (afterPoint) { ++s->decimalPlaces; if (c == '0') s->lastZeroDecimal = s->decimalPlaces; }
            else ++s->integerPlaces;
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c == '%') {
            ++s->percents;
        } else if (c == ',' && s->hasPlaceholder && !afterPoint) {
            size_t j = i;
            while (j < text.size() && text[j] == ',') ++j;
            bool divides = (j < text.size() && text[j] == '.') || (j == text.size() && lastSection);
            if (divides) s->thousandsDivisions += static_cast<int>(j - i);
            else s->thousands = true;
            i = j - 1;
        } else if (c == 'e' || c == 'E') {
            bool signed_ = i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-');
            if (!signed_ || !s->hasPlaceholder) return kErrIllegalCall;
            s->exponent = true;
        }
    }
    return 0;
}

// The value's digits for number formatting; false for types without digits.
bool ValueDigits(const ZEL_VARIANT& v, bool exponent, Digits* d) {
    int single = exponent ? 16 : 9, dbl = exponent ? 16 : 15;
    switch (v.type) {
    case kVtInteger: *d = IntegerDigits(v.value.i2); return true;
    case kVtLong: *d = IntegerDigits(v.value.i4); return true;
    case kVtSingle: *d = RealDigits(v.value.r4, single); return true;
    case kVtDouble:
    case kVtDate: *d = RealDigits(v.value.r8, dbl); return true;
    case kVtCurrency: *d = CurrencyDigits(v.value.cy); return true;
    default: return false;
    }
}

// Scaling, rounding and (with an exponent) the exponent for a section. A Single shows
// at most eight significant digits when the section has more than seven placeholders.
int Prepare(const Section& s, Digits& d, bool single) {
    d.point += 2 * s.percents - 3 * s.thousandsDivisions;
    if (d.digits.empty()) d.point = 0;
    if (!s.exponent) {
        int decimals = s.decimalPlaces;
        if (single && s.integerPlaces + s.decimalPlaces > 7) decimals = std::min(decimals, std::max(0, 8 - std::max(d.point, 0)));
        RoundAt(d, d.point + decimals);
        return 0;
    }
    if (d.digits.empty()) return 0;
    RoundAt(d, s.integerPlaces + s.decimalPlaces);
    int exponent = d.point - s.integerPlaces;
    d.point = s.integerPlaces;
    return exponent;
}

std::string Walk(const Section& s, const Digits& d, int exponent) {
    const IntlSettings& intl = Intl();
    const std::string& text = s.text;
    std::string out;
    int integerDigits = std::max(d.point, 0);
    // The digit at an index of the digit string; the positions around it are zeros.
    auto digitAt = [&](int index) { return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[index] : '0'; };
    // Integer position p (1 = units) of the value: its digit, or none when p > integerDigits.
    auto integerDigit = [&](int p) { return digitAt(d.point - p); };
    int placeLeft = s.integerPlaces;   // integer placeholders not yet walked
    bool zeroSeen = false, afterPoint = false, inExponent = false;
    int decimalIndex = 0;
    auto putInteger = [&](int p) {
        out += integerDigit(p);
        if (s.thousands && p > 1 && (p - 1) % 3 == 0) out += intl.sThousand;
    };
    bool excessDone = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            size_t close = text.find('"', i + 1);
            out.append(text, i + 1, close - i - 1);
            i = close;
        } else if (c == '\\') {
            if (i + 1 < text.size()) out += text[++i];
        } else if (c == '*') {
            ++i;
        } else if (inExponent) {
            continue;
        } else if ((c == '#' || c == '0') && !afterPoint) {
            if (!excessDone) {
                for (int p = integerDigits; p > s.integerPlaces; --p) putInteger(p);
                excessDone = true;
            }
            if (c == '0') zeroSeen = true;
            int p = placeLeft--;
            if (p <= integerDigits) putInteger(p);
            else if (zeroSeen) { out += '0'; if (s.thousands && p > 1 && (p - 1) % 3 == 0) out += intl.sThousand; }
        } else if ((c == '#' || c == '0') && afterPoint) {
            ++decimalIndex;
            int index = d.point + decimalIndex - 1;
            bool has = index < static_cast<int>(d.digits.size());
            if (has) out += digitAt(index);
            else if (c == '0' || decimalIndex <= s.lastZeroDecimal) out += '0';
        } else if (c == '.' && !afterPoint) {
            if (!excessDone) { for (int p = integerDigits; p > s.integerPlaces; --p) putInteger(p); excessDone = true; }
            afterPoint = true;
            out += intl.sDecimal;
        } else if (c == 'e' || c == 'E') {
            if (!excessDone) { for (int p = integerDigits; p > s.integerPlaces; --p) putInteger(p); excessDone = true; }
            bool plus = text[i + 1] == '+';
            out += c;
            if (exponent < 0) out += '-';
            else if (plus) out += '+';
            size_t j = i + 2;
            int zeros = 0;
            while (j < text.size() && (text[j] == '0' || text[j] == '#')) { if (text[j] == '0') ++zeros; ++j; }
            std::string digits = std::to_string(std::abs(exponent));
            int width = std::min(zeros, 3);
            if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
            out += digits;
            i = j - 1;
        } else if (c == ',') {
            // Only a comma among the integer placeholders groups: before them it is text.
            if (!excessDone || afterPoint) out += ',';
        } else if (c == '/') {
            out += intl.sDate;
        } else if (c == ':') {
            out += intl.sTime;
        } else {
            out += c;
        }
    }
    return out;
}

// The section for the value's sign; a chosen second section prints the magnitude.
int ChooseSection(const std::vector<std::string>& sections, const Digits& d, bool* minus) {
    *minus = false;
    if (d.digits.empty()) return sections.size() > 2 && !sections[2].empty() ? 2 : 0;
    if (d.negative) {
        if (sections.size() > 1 && !sections[1].empty()) return 1;
        *minus = true;
    }
    return 0;
}

// A picture's sections as scanned.
struct ScannedPicture {
    std::string format;
    std::vector<std::string> texts;
    std::vector<Section> sections;
    int16_t status = 0;
    bool made = false;
};

void ScanPicture(const std::string& format, ScannedPicture* picture) {
    if (picture->made && picture->format == format) return;
    picture->made = false;
    picture->format = format;
    picture->texts = FormatSections(format);
    picture->sections.assign(picture->texts.size(), Section{});
    picture->status = 0;
    for (size_t i = 0; i < picture->texts.size() && !picture->status; ++i)
        picture->status = Scan(picture->texts[i], i + 1 == picture->texts.size(), &picture->sections[i]);
    picture->made = true;
}

// The last picture scanned, kept for the next call (a loop formats number after number
// with one picture), by whichever thread has it free; a thread finding it in use scans
// its own. A flag, not a thread_local, guards it: here each thread_local read costs a
// call and a lock.
std::atomic_flag g_lastPictureBusy = ATOMIC_FLAG_INIT;
ScannedPicture g_lastPicture;

int16_t FormatWithPicture(const ZEL_VARIANT& value, const ScannedPicture& picture, std::string* out);

}  // namespace

int16_t FormatNumber(const ZEL_VARIANT& value, const std::string& format, std::string* out) {
    if (g_lastPictureBusy.test_and_set(std::memory_order_acquire)) {
        ScannedPicture own;
        ScanPicture(format, &own);
        return FormatWithPicture(value, own, out);
    }
    ScanPicture(format, &g_lastPicture);
    int16_t status = FormatWithPicture(value, g_lastPicture, out);
    g_lastPictureBusy.clear(std::memory_order_release);
    return status;
}

namespace {

int16_t FormatWithPicture(const ZEL_VARIANT& value, const ScannedPicture& picture, std::string* out) {
    if (picture.status) return picture.status;
    const std::vector<std::string>& texts = picture.texts;
    const std::vector<Section>& sections = picture.sections;
    ZEL_VARIANT v = value;
    if (v.type == kVtNull) {
        *out = sections.size() > 3 ? Walk(sections[3], Digits{}, 0) : std::string();
        return 0;
    }
    if (v.type == kVtString) {
        std::string_view text = BstrText(v.value.bstr);
        double d = 0;
        if (TextToDouble(text, &d) != 0 && !ParseDateText(text, &d, DateTextMode::Conversion)) { *out = text; return 0; }
        v.type = kVtDouble;
        v.value.r8 = d;
    }
    Digits digits;
    if (!ValueDigits(v, false, &digits)) return kErrIllegalCall;
    bool minus = false;
    int chosen = ChooseSection(texts, digits, &minus);
    if (sections[chosen].exponent) ValueDigits(v, true, &digits);
    Digits prepared = digits;
    bool single = v.type == kVtSingle;
    int exponent = Prepare(sections[chosen], prepared, single);
    if (prepared.digits.empty() && !digits.digits.empty()) {   // rounds to zero: formatted as zero
        int zero = ChooseSection(texts, Digits{}, &minus);
        minus = false;
        if (zero != chosen) { chosen = zero; prepared = Digits{}; exponent = Prepare(sections[chosen], prepared, single); }
    }
    *out = Walk(sections[chosen], prepared, exponent);
    if (minus) out->insert(out->begin(), '-');
    return 0;
}

}  // namespace
