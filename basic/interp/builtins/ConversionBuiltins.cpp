// Number conversions and type tests: Hex, Oct, Val, Str, IsNull, IsMissing, IsEmpty,
// IsNumeric, IsDate and VarType.
#include <charconv>
#include <cmath>
#include <cstring>
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "DateText.h"
#include "NumberText.h"
#include "VariantArguments.h"

namespace {

// The 32-bit pattern Hex and Oct write; false after raising.
bool RadixValue(zelContext* context, const ZEL_VARIANT* argument, uint32_t* out) {
    ZEL_VARIANT v = ValueOf(argument);
    switch (v.type) {
    case kVtEmpty: *out = 0; return true;
    case kVtNull: RaiseError(context, kErrNullUse); return false;
    // Going through uint16_t keeps the sign from spreading: Integer -1 gives FFFF in Hex, while
    // Long -1 gives FFFFFFFF.
    case kVtInteger: *out = static_cast<uint16_t>(v.value.i2); return true;
    case kVtLong: *out = static_cast<uint32_t>(v.value.i4); return true;
    case kVtSingle:
        // Infinity and NaN are turned away before the conversion to Long; finite values leave the
        // switch and are converted below.
        if (!std::isfinite(v.value.r4)) { RaiseError(context, kErrOverflow); return false; }
        break;
    case kVtDouble:
    case kVtDate:
        if (!std::isfinite(v.value.r8)) { RaiseError(context, kErrOverflow); return false; }
        break;
    default: break;
    }
    ZEL_VARIANT l;
    int16_t status = ConvertVariant(context, &l, &v, kVtLong);
    if (status == 0) { *out = static_cast<uint32_t>(l.value.i4); return true; }
    bool real = v.type == kVtSingle || v.type == kVtDouble || v.type == kVtCurrency;
    // Overflow and mismatch are passed on as they are. Another status becomes overflow for a
    // Single, Double or Currency, and mismatch for the remaining types.
    RaiseError(context, status == kErrOverflow || status == kErrMismatch ? status : int16_t(real ? kErrOverflow : kErrMismatch));
    return false;
}

std::string HexText(uint32_t v) {
    char text[12];
    snprintf(text, sizeof text, "%lX", static_cast<unsigned long>(v));
    return text;
}

std::string OctText(uint32_t v) {
    std::string digits;
    // Digits come out lowest first and are put in front: 64 yields 0, 0, 1 and so "100". The test
    // at the end of the loop makes 0 produce "0" instead of an empty text.
    do { digits.insert(digits.begin(), char('0' + v % 8)); v /= 8; } while (v);
    return digits;
}

// The digits after &H or &O, as many as the radix allows.
std::string RadixDigits(std::string_view text, char highest) {
    std::string digits;
    for (char c : text) {
        char u = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // With '7' as highest only the first half can match; with 'F' both can. Reading stops at
        // the first other character, so "1G2" gives "1".
        bool ok = (u >= '0' && u <= '9' && u <= highest) || (highest > '9' && u >= 'A' && u <= highest);
        if (!ok) break;
        digits += u;
    }
    return digits;
}

// The longest prefix that reads as a decimal number (sign, digits, point, exponent).
double DecimalPrefix(const std::string& text) {
    size_t i = 0;
    // Moves i past a run of digits and returns how many there were.
    auto digits = [&] { size_t n = 0; while (i < text.size() && isdigit(static_cast<unsigned char>(text[i]))) { ++i; ++n; } return n; };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') { ++i; mantissa += digits(); }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, while "-" and
    // "." give 0.
    if (mantissa == 0) return 0;
    // end marks the part known to be a number. It moves past the exponent only if that has digits,
    // so "12e+" still reads as 12.
    size_t end = i;
    if (i < text.size() && strchr("eEdD", text[i])) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() > 0) end = i;
    }
    std::string number = text.substr(0, end);
    // strtod does not know D as an exponent mark, so "1d3" is handed over as "1e3" and gives 1000.
    for (char& c : number) if (c == 'd' || c == 'D') c = 'e';
    return strtod(number.c_str(), nullptr);
}

bool StrText(zelContext* context, const ZEL_VARIANT* argument, std::string* text) {
    ZEL_VARIANT v = ValueOf(argument);
    // A number without a minus sign gets a blank in the sign's place: 5 becomes " 5" and -5 stays
    // "-5". Currency and String texts do not pass through this step.
    auto signed_ = [](std::string s) { return s[0] == '-' ? s : " " + s; };
    switch (v.type) {
    case kVtEmpty: *text = " 0"; return true;
    case kVtNull: RaiseError(context, kErrNullUse); return false;
    case kVtInteger: *text = signed_(std::to_string(v.value.i2)); return true;
    case kVtLong: *text = signed_(std::to_string(v.value.i4)); return true;
    case kVtSingle: *text = signed_(StrSingleText(v.value.r4)); return true;
    case kVtDouble: *text = signed_(DoubleText(v.value.r8)); return true;
    case kVtCurrency: *text = CurrencyToText(v.value.cy); return true;
    case kVtString: *text = std::string(BstrText(v.value.bstr)); return true;
    default: RaiseError(context, kErrMismatch); return false;
    }
}

}  // namespace

// When RadixValue returns false it has already raised the error, so the empty descriptor only
// fills the return value. The Variant form returns Empty in that case, and the Oct and Str pairs
// work the same way.
ZEL_STRING_DESCR HexString(zelContext* context, ZEL_VARIANT* number) {
    uint32_t v = 0;
    return RadixValue(context, number, &v) ? StringResult(context, HexText(v)) : ZEL_STRING_DESCR{};
}
ZEL_VARIANT* HexVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* number) {
    uint32_t v = 0;
    return RadixValue(context, number, &v) ? VariantStringResult(context, result, HexText(v)) : VariantResult(result, kVtEmpty);
}
ZEL_STRING_DESCR OctString(zelContext* context, ZEL_VARIANT* number) {
    uint32_t v = 0;
    return RadixValue(context, number, &v) ? StringResult(context, OctText(v)) : ZEL_STRING_DESCR{};
}
ZEL_VARIANT* OctVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* number) {
    uint32_t v = 0;
    return RadixValue(context, number, &v) ? VariantStringResult(context, result, OctText(v)) : VariantResult(result, kVtEmpty);
}

double Val(zelContext* context, ZEL_STRING_DESCR* string) {
    std::string_view text = TextOf(string);
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return 0;
    std::string copy = RemoveWhiteSpace(text.substr(start));
    // Safe for an empty copy too: index 0 of an empty std::string reads as NUL, and DecimalPrefix
    // then returns 0.
    if (copy[0] != '&') return DecimalPrefix(copy);
    char kind = copy.size() > 1 ? static_cast<char>(toupper(static_cast<unsigned char>(copy[1]))) : 0;
    // An ampersand followed by anything but H or O, or by nothing, counts as 0 and raises no
    // error.
    if (kind != 'H' && kind != 'O') return 0;
    std::string digits = RadixDigits(std::string_view(copy).substr(2), kind == 'H' ? 'F' : '7');
    if (digits.empty()) return 0;
    uint64_t v = 0;
    // The result code can be ignored: digits too many for 64 bits are also too many for the width
    // tests below, which end in the overflow error.
    std::from_chars(digits.data(), digits.data() + digits.size(), v, kind == 'H' ? 16 : 8);
    size_t n = digits.size();
    bool narrow, wide;
    // The number of digits written, leading zeros included, chooses the width: &HFFFF has four and
    // gives -1, &H0FFFF has five and gives 65535.
    if (kind == 'H') { narrow = n <= 4; wide = n <= 8; }
    else {
        // Octal digits hold three bits, so the top digit decides at the limit: 177777 is the
        // largest 16-bit pattern and 37777777777 the largest 32-bit one.
        narrow = n < 6 || (n == 6 && digits[0] <= '1');
        wide = n <= 10 || (n == 11 && digits[0] <= '3');
    }
    // The pattern is read as signed, so &H8000 gives -32768.
    if (narrow) return static_cast<int16_t>(static_cast<uint16_t>(v));
    if (wide) return static_cast<int32_t>(static_cast<uint32_t>(v));
    RaiseError(context, kErrOverflow);
    return 0;
}

ZEL_STRING_DESCR StrString(zelContext* context, ZEL_VARIANT* number) {
    std::string text;
    return StrText(context, number, &text) ? StringResult(context, text) : ZEL_STRING_DESCR{};
}
ZEL_VARIANT* StrVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* number) {
    std::string text;
    return StrText(context, number, &text) ? VariantStringResult(context, result, text) : VariantResult(result, kVtEmpty);
}

// The tests answer with Basic's True, -1, which has all bits set so that Not turns it into 0.
int16_t IsNull(zelContext*, ZEL_VARIANT* v) { return IsNullArg(v) ? -1 : 0; }
int16_t IsEmpty(zelContext*, ZEL_VARIANT* v) { return ValueOf(v).type == kVtEmpty ? -1 : 0; }
int16_t IsMissing(zelContext*, ZEL_VARIANT* v) { return IsMissingArg(v) ? -1 : 0; }
int16_t IsNumeric(zelContext*, ZEL_VARIANT* argument) {
    ZEL_VARIANT v = ValueOf(argument);
    // Relies on the type codes from Integer to Date being consecutive. Both ends are included, so
    // a Date counts as numeric, as does Empty.
    if (v.type == kVtEmpty || (v.type >= kVtInteger && v.type <= kVtDate)) return -1;
    double ignored;
    return v.type == kVtString && TextToDouble(BstrText(v.value.bstr), &ignored) == 0 ? -1 : 0;
}
int16_t IsDate(zelContext*, ZEL_VARIANT* argument) {
    ZEL_VARIANT v = ValueOf(argument);
    if (v.type == kVtDate) return -1;
    double ignored;
    // Uses the same parser and mode as DateValue and TimeValue, so a string accepted here is one
    // they can parse.
    return v.type == kVtString && ParseDateText(BstrText(v.value.bstr), &ignored, DateTextMode::Conversion) ? -1 : 0;
}
// Reads the type from the argument itself, not through ValueOf, and only strips the by-reference
// flag.
int16_t VarType(zelContext*, ZEL_VARIANT* v) { return static_cast<int16_t>(v->type & ~kVtByRef); }
