// Mathematical built-ins: Abs, Int, Fix, Sgn and the C library's functions with the
// engine's domain checks.
#include <cmath>
#include <cstring>
#include "BuiltinEntries.h"
#include "DataTypes.h"
#include "VariantArguments.h"

namespace {

// Exp refuses arguments from here up. The value lies just under the natural logarithm of the
// largest double, so std::exp never reaches infinity for what is let through.
constexpr double kExpLimit = 709.782712893;

double Fix(double x) { return !std::isfinite(x) ? x : (x < 0 ? std::ceil(x) : std::floor(x)); }

// Currency floor and truncation in units of 1/10000; false when the floor leaves the range.
bool CurrencyInt(int64_t value, int64_t* out) {
    // The bound is the lowest whole amount an int64_t can hold, -9223372036854770000. The floor of
    // anything below it would be another 10000 lower, outside the type.
    if (value < (INT64_MIN / 10000) * 10000) return false;
    // The remainder takes the sign of the value, so a negative amount needs 10000 added to it
    // first: -15000 leaves -5000 and becomes -20000 (-1.5 to -2), while 15000 becomes 10000.
    int64_t r = value % 10000;
    *out = r == 0 ? value : (value > 0 ? value - r : value - (10000 + r));
    return true;
}
// Subtracting a remainder of the value's own sign moves toward zero, so this cannot overflow:
// -15000 gives -10000.
int64_t CurrencyFix(int64_t value) { return value - value % 10000; }

// Only a Single is stored in r4; Double and Date share r8, so the type passed decides which member
// a reader must use.
ZEL_VARIANT* DoubleResult(ZEL_VARIANT* result, uint16_t type, double v) {
    VariantResult(result, type);
    if (type == kVtSingle) result->value.r4 = static_cast<float>(v);
    else result->value.r8 = v;
    return result;
}

enum class Rounding { Int, Fix, Abs };

double Apply(Rounding how, double x) {
    switch (how) {
    case Rounding::Int: return std::floor(x);
    case Rounding::Fix: return Fix(x);
    default: return std::isfinite(x) ? std::fabs(x) : x;
    }
}

// Common body of AbsVariant, IntVariant and FixVariant. The result keeps the argument's type where
// it can: Null stays Null, Empty becomes a Long, a String is worked on as a Double, and a type not
// listed raises a mismatch and yields Empty.
ZEL_VARIANT* RoundVariant(ZEL_VARIANT* result, zelContext* context, const ZEL_VARIANT* argument, Rounding how) {
    ZEL_VARIANT v = ValueOf(argument);
    switch (v.type) {
    case kVtEmpty: VariantResult(result, kVtLong); return result;
    case kVtNull: return VariantResult(result, kVtNull);
    case kVtInteger:
    case kVtLong: {
        int64_t n = v.type == kVtInteger ? v.value.i2 : v.value.i4;
        // A whole number is its own Int and Fix, so only the absolute value of a negative one
        // needs work.
        if (how != Rounding::Abs || n >= 0) { *result = v; return result; }
        n = -n;
        uint16_t type = v.type;
        // The negation was done in 64 bits, so the one value without a positive counterpart shows
        // up here: Integer -32768 became 32768, which exceeds INT16_MAX and takes the next wider
        // type instead of wrapping.
        if ((type == kVtInteger && n > INT16_MAX) || (type == kVtLong && n > INT32_MAX)) type = WidenedVariantType(type);
        VariantResult(result, type);
        if (type == kVtInteger) result->value.i2 = static_cast<int16_t>(n);
        else if (type == kVtLong) result->value.i4 = static_cast<int32_t>(n);
        else if (type == kVtDouble) result->value.r8 = double(n);
        else { RaiseError(context, kErrOverflow); return VariantResult(result, kVtEmpty); }
        return result;
    }
    case kVtSingle: return DoubleResult(result, kVtSingle, Apply(how, v.value.r4));
    case kVtDouble: return DoubleResult(result, kVtDouble, Apply(how, v.value.r8));
    case kVtDate: return DoubleResult(result, kVtDate, how == Rounding::Abs ? std::fabs(v.value.r8) : std::floor(v.value.r8));
    case kVtCurrency: {
        int64_t out = 0;
        // Fix cannot fail. For Int, the condition of the next branch also computes out through
        // CurrencyInt, so it must stay evaluated before out is stored; for Abs it singles out
        // INT64_MIN, which has no positive counterpart.
        if (how == Rounding::Fix) out = CurrencyFix(v.value.cy);
        else if (how == Rounding::Int ? !CurrencyInt(v.value.cy, &out) : v.value.cy == INT64_MIN) {
            RaiseError(context, kErrOverflow);
            return VariantResult(result, kVtEmpty);
        } else if (how == Rounding::Abs) out = v.value.cy < 0 ? -v.value.cy : v.value.cy;
        VariantResult(result, kVtCurrency)->value.cy = out;
        return result;
    }
    case kVtString: {
        ZEL_VARIANT d;
        // A text that does not convert ends as Empty; one that does gives a Double, so Int of
        // "3.7" is the Double 3.
        if (!CoerceVariant(context, &d, &v, kVtDouble)) return VariantResult(result, kVtEmpty);
        return DoubleResult(result, kVtDouble, Apply(how, d.value.r8));
    }
    default:
        RaiseError(context, kErrMismatch);
        return VariantResult(result, kVtEmpty);
    }
}

}  // namespace

int64_t AbsCurrency(zelContext* context, int64_t value) {
    if (value == INT64_MIN) { RaiseError(context, kErrOverflow); return 0; }
    return value < 0 ? -value : value;
}
double AbsDouble(zelContext*, double value) { return std::fabs(value); }
float AbsSingle(zelContext*, float value) { return std::fabs(value); }
// The argument arrives widened to 32 bits and only its low 16 count. Unlike AbsVariant, the typed
// forms cannot change their result type, so -32768 raises an overflow.
int16_t AbsInteger(zelContext* context, int32_t widened) {
    auto value = static_cast<int16_t>(widened);
    if (value == INT16_MIN) { RaiseError(context, kErrOverflow); return 0; }
    return static_cast<int16_t>(value < 0 ? -value : value);
}
int32_t AbsLong(zelContext* context, int32_t value) {
    if (value == INT32_MIN) { RaiseError(context, kErrOverflow); return 0; }
    return value < 0 ? -value : value;
}
ZEL_VARIANT* AbsVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* value) {
    return RoundVariant(result, context, value, Rounding::Abs);
}

double IntDouble(zelContext*, double value) { return std::floor(value); }
double FixDouble(zelContext*, double value) { return Fix(value); }
ZEL_VARIANT* IntVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* value) {
    return RoundVariant(result, context, value, Rounding::Int);
}
ZEL_VARIANT* FixVariant(ZEL_VARIANT* result, zelContext* context, ZEL_VARIANT* value) {
    return RoundVariant(result, context, value, Rounding::Fix);
}

// Infinities and NaN are decided by their sign bit first, because a NaN compares false with zero
// both ways and would otherwise always count as positive.
int16_t Sgn(zelContext*, double x) {
    if (!std::isfinite(x)) return std::signbit(x) ? -1 : 1;
    return x == 0 ? 0 : (x < 0 ? -1 : 1);
}

double Cos(zelContext*, double x) { return std::cos(x); }
// An infinity is returned unchanged, where std::sin would turn it into a NaN.
double Sin(zelContext*, double x) { return std::isfinite(x) ? std::sin(x) : x; }
double Tan(zelContext*, double x) { return std::isfinite(x) ? std::tan(x) : x; }
double Atn(zelContext*, double x) { return std::isfinite(x) ? std::atan(x) : x; }
// The finite test comes before the domain test, so negative infinity passes through without an
// error while zero and finite negatives raise one.
double Log(zelContext* context, double x) {
    if (!std::isfinite(x)) return x;
    if (x <= 0) { RaiseError(context, kErrIllegalCall); return 0; }
    return std::log(x);
}
double Sqr(zelContext* context, double x) {
    if (!std::isfinite(x)) return x;
    if (x < 0) { RaiseError(context, kErrIllegalCall); return 0; }
    return std::sqrt(x);
}
// Only the upper end is checked: a large negative argument just sinks toward zero.
double Exp(zelContext* context, double x) {
    if (!std::isfinite(x)) return x;
    if (x >= kExpLimit) { RaiseError(context, kErrIllegalCall); return 0; }
    return std::exp(x);
}
