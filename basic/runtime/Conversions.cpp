// The conversion matrix of the operator table: every (source, target) routine is one
// instantiation of Convert<From, To>, driven by the traits of the value types.
#include <windows.h>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "DateText.h"
#include "Format.h"
#include "NumberText.h"
#include "OperatorRoutines.h"

namespace ops {
namespace {

// Selects the conversion path at compile time. Types of one kind share the arithmetic and differ
// only in how they are loaded, stored and range-checked.
enum class Kind { Integer, Real, Currency, String };

template <typename T> struct Traits;
template <> struct Traits<int16_t> { static constexpr Kind kind = Kind::Integer; };
template <> struct Traits<int32_t> { static constexpr Kind kind = Kind::Integer; };
template <> struct Traits<float> { static constexpr Kind kind = Kind::Real; };
template <> struct Traits<double> { static constexpr Kind kind = Kind::Real; };
// A date counts as a real, so it converts to and from numbers as its plain double value; only the
// text conversions treat it separately.
template <> struct Traits<DateValue> { static constexpr Kind kind = Kind::Real; };
template <> struct Traits<Currency> { static constexpr Kind kind = Kind::Currency; };
template <> struct Traits<StringAddr> { static constexpr Kind kind = Kind::String; };

template <typename T> double RealOf(const void* p) {
    if constexpr (std::is_same_v<T, float>) return Load<float>(p);
    else return Load<double>(p);   // Double and Date share the 8 bytes
}
template <typename T> void StoreReal(void* r, double v) {
    if constexpr (std::is_same_v<T, float>) Store<float>(r, static_cast<float>(v));
    else Store<double>(r, v);
}
// Widens to 64 bits so that FromInteger can test the range before it narrows.
template <typename T> int64_t IntegerOf(const void* p) { return Load<T>(p); }

// On overflow the result slot stays untouched: 40000 going to int16_t returns kOverflow before any
// store.
template <typename To> int16_t FromInteger(void* r, int64_t v) {
    if constexpr (Traits<To>::kind == Kind::Integer) {
        if (!Fits<To>(v)) return kOverflow;
        Store<To>(r, static_cast<To>(v));
    } else if constexpr (Traits<To>::kind == Kind::Real) {
        StoreReal<To>(r, static_cast<double>(v));
    } else {
        // FromCurrency calls this function for integer targets only, so the values multiplied here
        // come from 16-bit or 32-bit sources.
        Store<int64_t>(r, v * kCurrencyScale);
    }
    return 0;
}

template <typename To> int16_t FromReal(void* r, double v) {
    if constexpr (Traits<To>::kind == Kind::Real) {
        // The range is tested on the double, before the cast to float. A NaN passes both tests and
        // is stored as a NaN, while an infinity is caught by the next line; a double or date
        // target takes either unchanged.
        if (std::is_same_v<To, float> && std::isfinite(v) && std::fabs(v) > FLT_MAX) return kOverflow;
        if (std::is_same_v<To, float> && std::isinf(v)) return kOverflow;
        StoreReal<To>(r, v);
        return 0;
    } else {
        // NaN and infinities must stop here: a NaN would slip through the integer range test
        // below, since comparisons with it are false, and casting it to an integer is undefined.
        if (!std::isfinite(v)) return kErrQuietNan;
        if constexpr (Traits<To>::kind == Kind::Integer) {
            // The limits apply to the rounded value, not the original: for int16_t, 32767.4
            // becomes 32767 and fits, although it lies above the maximum before rounding.
            double rounded = RoundHalfEven(v);
            if (rounded < std::numeric_limits<To>::min() || rounded > std::numeric_limits<To>::max()) return kOverflow;
            Store<To>(r, static_cast<To>(rounded));
        } else {
            double scaled = RoundHalfEven(v * kCurrencyScale);
            // The upper bound is exclusive because 2^63 is exact as a double but one more than
            // int64_t can hold, and the largest int64_t has no exact double to compare with. A
            // product that overflowed to infinity also fails here.
            if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return kOverflow;
            Store<int64_t>(r, static_cast<int64_t>(scaled));
        }
        return 0;
    }
}

template <typename To> int16_t FromCurrency(void* r, int64_t scaled) {
    // The rounded quotient is still 64 bits wide, so FromInteger makes the range check for the
    // narrower target.
    if constexpr (Traits<To>::kind == Kind::Integer) return FromInteger<To>(r, DivideHalfEven(scaled, kCurrencyScale));
    else if constexpr (Traits<To>::kind == Kind::Real) { StoreReal<To>(r, double(scaled) / kCurrencyScale); return 0; }
    else { Store<int64_t>(r, scaled); return 0; }
}

// Empty text is represented by a null string and needs no allocation, so a null from
// ZelAllocString means failure only when there was text to copy. The address already in r is
// overwritten without being released.
int16_t StoreText(void* r, const char* text) {
    ZEL_BSTR s = *text ? ZelAllocString(text) : nullptr;
    if (*text && !s) return kErrOutOfMemory;
    Store<StringAddr>(r, engine::AddressOf(s));
    return 0;
}

// A date as Print and Format without a pattern write it.
int16_t DateText(void* r, double date) { return StoreText(r, DateTextWithoutFormat(date).c_str()); }

template <typename From> int16_t ToText(void* r, const void* a) {
    // Only the integer branch uses this buffer; a 32-bit value needs at most 11 characters and the
    // terminator.
    char text[24];
    if constexpr (std::is_same_v<From, int16_t> || std::is_same_v<From, int32_t>) {
        snprintf(text, sizeof text, "%ld", static_cast<long>(Load<From>(a)));
        return StoreText(r, text);
    } else if constexpr (std::is_same_v<From, float>) return StoreText(r, SingleText(Load<float>(a)).c_str());
    else if constexpr (std::is_same_v<From, double>) return StoreText(r, DoubleText(Load<double>(a)).c_str());
    else if constexpr (std::is_same_v<From, DateValue>) return DateText(r, Load<double>(a));
    else return StoreText(r, CurrencyToText(Load<int64_t>(a)).c_str());
}

// Text reaches numbers and dates through the built-ins' readers, so that a conversion
// accepts exactly what IsNumeric and IsDate accept.
bool ParseNumber(const char* text, double* out) { return TextToDouble(text ? text : "", out) == 0; }

bool ParseDate(const char* text, double* out) {
    return text && *text && ParseDateText(text, out, DateTextMode::Conversion);
}

// Text that cannot be read as a number gives kTypeMismatch, while a readable number outside the
// target's range gives the error of FromReal: "40000" going to int16_t is parsed first and then
// returns kOverflow.
template <typename To> int16_t FromText(void* r, const void* a) {
    const char* text = static_cast<const char*>(engine::PointerAt(Load<StringAddr>(a)));
    double v;
    if constexpr (std::is_same_v<To, DateValue>) {
        if (!ParseDate(text, &v)) return kTypeMismatch;
        Store<double>(r, v);
        return 0;
    } else if constexpr (Traits<To>::kind == Kind::Currency) {
        int64_t amount = 0;
        // Currency is read straight into its scaled 64-bit form instead of passing through a
        // double, whose 53-bit precision could lose digits of large amounts. The reader's own
        // status is returned, and r is written only on success.
        int16_t status = TextToCurrency(text ? text : "", &amount);
        if (status == 0) Store<int64_t>(r, amount);
        return status;
    } else {
        if (!ParseNumber(text, &v)) return kTypeMismatch;
        return FromReal<To>(r, v);
    }
}

}  // namespace

// The sink and the second operand are unused; they are there so that conversions share one
// signature. Text sources must be tested first, since the later branches load a numeric value from
// a.
template <typename From, typename To> int16_t Convert(zelErrorSink*, void* r, const void* a, const void*) {
    if constexpr (Traits<From>::kind == Kind::String) return FromText<To>(r, a);
    else if constexpr (Traits<To>::kind == Kind::String) return ToText<From>(r, a);
    else if constexpr (Traits<From>::kind == Kind::Integer) return FromInteger<To>(r, IntegerOf<From>(a));
    else if constexpr (Traits<From>::kind == Kind::Real) return FromReal<To>(r, RealOf<From>(a));
    else return FromCurrency<To>(r, Load<int64_t>(a));
}

#define CONVERT_FROM(From) \
    template int16_t Convert<From, int16_t>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t Convert<From, int32_t>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t Convert<From, float>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t Convert<From, double>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t Convert<From, Currency>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t Convert<From, DateValue>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t Convert<From, StringAddr>(zelErrorSink*, void*, const void*, const void*);
// The template body is visible only in this source file, so other files can link only to the pairs
// instantiated here. A new value type needs its own line below, a target line in the macro and a
// Traits entry.
CONVERT_FROM(int16_t)
CONVERT_FROM(int32_t)
CONVERT_FROM(float)
CONVERT_FROM(double)
CONVERT_FROM(Currency)
CONVERT_FROM(DateValue)
CONVERT_FROM(StringAddr)
#undef CONVERT_FROM

}  // namespace ops
