// FormatValue: named formats, classification of the format, and the default formatting.
// The three formatters live in FormatText.cpp, FormatNumber.cpp and FormatDate.cpp.
#include "Format.h"
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>
#include "BuiltinEntries.h"
#include "BuiltinSupport.h"
#include "DataTypes.h"
#include "DateText.h"
#include "FormatParts.h"
#include "IntlSettings.h"
#include "NumberText.h"
#include "VariantArguments.h"

namespace {

enum class Formatter { Text, Number, Date, Literal };

// Whether c is one of the set's characters or NUL (as strchr finds the terminator).
bool OneOf(char c, const char* set) {
    for (; *set; ++set)
        if (*set == c) return true;
    return c == 0;
}

// The formatter the first deciding character asks for; 5 for an unterminated quote.
int16_t Classify(const std::string& format, Formatter* kind) {
    *kind = Formatter::Literal;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"') {
            size_t close = format.find('"', i + 1);
            if (close == std::string::npos) return kErrIllegalCall;
            i = close;
            continue;
        }
        if (c == '*' || c == '\\') { ++i; continue; }
        if (OneOf(c, "!&<>@")) { *kind = Formatter::Text; return 0; }
        if (OneOf(c, "#%,.0")) { *kind = Formatter::Number; return 0; }
        char u = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        if (OneOf(u, "CDHMNQSTWY")) { *kind = Formatter::Date; return 0; }
        if (u == 'A' && i + 1 < format.size()) {
            char n = format[i + 1];
            if (n == 'm' || n == 'M' || (n == '/' && i + 2 < format.size() && (format[i + 2] == 'p' || format[i + 2] == 'P'))) {
                *kind = Formatter::Date;
                return 0;
            }
        }
    }
    return 0;
}

// The truth formats: a number gives the first text for non-zero and the second for zero.
int16_t TruthFormat(const ZEL_VARIANT& v, const char* yes, const char* no, std::string* out) {
    if (v.type == kVtEmpty || v.type == kVtNull) { out->clear(); return 0; }
    std::string text;
    if (v.type == kVtString) text = std::string(BstrText(v.value.bstr));
    else if (!ValueText(v, &text)) return kErrMismatch;
    double d = 0;
    if (TextToDouble(text, &d) != 0) { *out = text; return 0; }
    *out = d != 0 ? yes : no;
    return 0;
}

// Every named format starts with an ASCII letter: a picture such as "0.00" is no name,
// and is neither copied nor compared with each of them (a locale-aware comparison apiece).
// The letter is told without the C library's locale lookup, which costs more than a
// whole short picture's formatting.
bool MayNameFormat(const std::string& text) {
    char lower = static_cast<char>(text.empty() ? 0 : text[0] | 0x20);
    return lower >= 'a' && lower <= 'z';
}

// The replacement of a named format; "" for none, and done when the call is finished.
std::string NamedFormat(const std::string& name, const ZEL_VARIANT& v, bool* isDefault, bool* done, std::string* out,
                        int16_t* status) {
    const IntlSettings& intl = Intl();
    auto is = [&](const char* n) { return strcasecmp(name.c_str(), n) == 0; };
    *isDefault = false;
    *done = false;
    if (is("General Number")) { *isDefault = true; return ""; }
    if (is("Currency")) {
        std::string c(1, intl.sCurrency);
        return c + "###,###.00;(" + c + "###,###.00)";
    }
    if (is("Fixed")) return "0.00";
    if (is("Standard")) return "###,###.00";
    if (is("Percent")) return "0.00%";
    if (is("Scientific")) return "0.00E+00";
    const char* truth[][3] = {{"Yes/No", "Yes", "No"}, {"True/False", "True", "False"}, {"On/Off", "On", "Off"}};
    for (auto& t : truth)
        if (is(t[0])) { *done = true; *status = TruthFormat(v, t[1], t[2], out); return ""; }
    if (is("General Date")) return "m/d/yy h:mm:ss AM/PM";
    if (is("Long Date")) return "dddddd";
    if (is("Medium Date")) return "dd-mmm-yy";
    if (is("Short Date")) return intl.sShortDate;
    if (is("Long Time")) return "ttttt";
    if (is("Medium Time")) return std::string("hh") + intl.sTime + "nn AM/PM";
    if (is("Short Time")) return std::string("hh") + intl.sTime + "nn";
    return name;
}

// Default formatting: dates with "c", anything else as its Str text without the blank.
int16_t DefaultFormat(const ZEL_VARIANT& v, std::string* out) {
    if (v.type == kVtDate) return FormatDate(v, "c", out);
    return FormatText(v, "", out);
}

// A format of literals only.
int16_t LiteralFormat(const ZEL_VARIANT& v, const std::string& format, std::string* out) {
    out->clear();
    if (v.type == kVtEmpty || v.type == kVtNull) return 0;
    double d = 0;
    if (v.type == kVtString) {
        std::string_view text = BstrText(v.value.bstr);
        if (TextToDouble(text, &d) != 0 && !ParseDateText(text, &d, DateTextMode::Conversion)) { *out = text; return 0; }
    } else if (!NumericValue(v, &d)) {
        return kErrIllegalCall;
    }
    if (d < 0) *out += '-';
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '"') {
            size_t close = format.find('"', i + 1);
            out->append(format, i + 1, close - i - 1);
            i = close;
        } else if (c == '\\' && i + 1 < format.size()) {
            *out += format[++i];
        } else {
            *out += c;
        }
    }
    return 0;
}

}  // namespace

int16_t FormatValue(const ZEL_VARIANT* value, const ZEL_VARIANT* format, std::string* out) {
    out->clear();
    ZEL_VARIANT f = ValueOf(format);
    if (f.type == kVtNull) return kErrNullUse;
    ZEL_VARIANT v = ValueOf(value);
    bool nonFinite = (v.type == kVtSingle && !std::isfinite(v.value.r4)) ||
                     ((v.type == kVtDouble || v.type == kVtDate) && !std::isfinite(v.value.r8));
    std::string text = f.type == kVtString ? std::string(BstrText(f.value.bstr)) : std::string();
    if (nonFinite || text.empty()) return DefaultFormat(v, out);
    if (MayNameFormat(text)) {
        bool isDefault = false, done = false;
        int16_t status = 0;
        text = NamedFormat(text, v, &isDefault, &done, out, &status);
        if (done) return status;
        if (isDefault) return DefaultFormat(v, out);
    }
    Formatter kind;
    if (int16_t s = Classify(text, &kind)) return s;
    switch (kind) {
    case Formatter::Text: return FormatText(v, text, out);
    case Formatter::Number: return FormatNumber(v, text, out);
    case Formatter::Date: return FormatDate(v, text, out);
    default: return LiteralFormat(v, text, out);
    }
}

std::string DateTextWithoutFormat(double serial) {
    ZEL_VARIANT v{};
    v.type = kVtDate;
    v.value.r8 = serial;
    std::string out;
    FormatDate(v, "c", &out);
    return out;
}

Str FormatString(Ctx* context, Var* value, Var* format) {
    std::string out;
    if (int16_t status = FormatValue(value, format, &out)) { RaiseError(context, status); return {}; }
    return StringResult(context, out);
}

Var* FormatVariant(Var* result, Ctx* context, Var* value, Var* format) {
    std::string out;
    if (int16_t status = FormatValue(value, format, &out)) { RaiseError(context, status); return VariantResult(result, kVtEmpty); }
    return VariantStringResult(context, result, out);
}
