// The typed routines of the operator table, as templates over the raw value types:
// int16_t Integer, int32_t Long, float Single, double Double and Date, Currency (a
// 64-bit integer scaled by 10000) and String (the engine address of a counted string).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include "OperatorTable.h"

// A type of its own, so that templates can tell it from a plain 64-bit integer. The amount 1.25 is
// held as 12500.
struct Currency {
    int64_t scaled;
};
using StringAddr = uint32_t;

namespace ops {

// Statuses returned by the routines below; 0 means that the result was stored.
constexpr int16_t kIllegalCall = 5;
constexpr int16_t kOverflow = 6;
constexpr int16_t kDivisionByZero = 11;
constexpr int16_t kTypeMismatch = 13;
constexpr int64_t kCurrencyScale = 10000;

// Operands and results are raw bytes, so memcpy avoids assumptions about alignment and type. The
// routines here load their operands before they store, which lets r be the same address as a or b.
template <typename T> T Load(const void* p) { T v; memcpy(&v, p, sizeof v); return v; }
template <typename T> void Store(void* p, T v) { memcpy(p, &v, sizeof v); }
// True is -1, all bits set, so the bitwise Not of a truth value is again a truth value.
inline int16_t Truth(bool b) { return b ? -1 : 0; }

template <typename T> bool Fits(int64_t v) {
    return v >= std::numeric_limits<T>::min() && v <= std::numeric_limits<T>::max();
}

// Rounds to the nearest whole number, halves to the even neighbour.
inline double RoundHalfEven(double v) {
    double floor = std::floor(v), diff = v - floor;
    if (diff > 0.5) return floor + 1;
    if (diff < 0.5) return floor;
    // Reached only when the fraction is exactly one half: 2.5 gives 2 and 3.5 gives 4. For -2.5
    // the floor is -3, which is odd, so the result is -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}
// The divisor must be positive and small enough that twice the remainder fits in 64 bits. Division
// truncates toward zero, so the correction moves away from it: 25 / 10 stays 2, 35 / 10 becomes 4
// and -35 / 10 becomes -4.
inline int64_t DivideHalfEven(int64_t value, int64_t divisor) {
    int64_t q = value / divisor, r = value % divisor;
    int64_t twice = (r < 0 ? -r : r) * 2;
    if (twice > divisor || (twice == divisor && (q & 1))) q += value < 0 ? -1 : 1;
    return q;
}

// Integer and Long arithmetic: computed wide, Overflow when the result does not fit.
template <typename T, typename F> int16_t IntegerOp(void* r, const void* a, const void* b, F f) {
    int64_t v = f(int64_t(Load<T>(a)), int64_t(Load<T>(b)));
    // Integer 30000 + 10000 gives 40000, above 32767, so Overflow is returned and r is left
    // untouched.
    if (!Fits<T>(v)) return kOverflow;
    Store<T>(r, static_cast<T>(v));
    return 0;
}
template <typename T> int16_t Add(zelErrorSink*, void* r, const void* a, const void* b) {
    // Single operands are added as Double and narrowed once. The floating branch returns 0 even
    // for an infinite result; for Double, faultsShowInResult tells the caller to look for faults
    // there.
    if constexpr (std::is_floating_point_v<T>) { Store<T>(r, static_cast<T>(double(Load<T>(a)) + Load<T>(b))); return 0; }
    else return IntegerOp<T>(r, a, b, [](int64_t x, int64_t y) { return x + y; });
}
template <typename T> int16_t Sub(zelErrorSink*, void* r, const void* a, const void* b) {
    if constexpr (std::is_floating_point_v<T>) { Store<T>(r, static_cast<T>(double(Load<T>(a)) - Load<T>(b))); return 0; }
    else return IntegerOp<T>(r, a, b, [](int64_t x, int64_t y) { return x - y; });
}
template <typename T> int16_t Mul(zelErrorSink*, void* r, const void* a, const void* b) {
    if constexpr (std::is_floating_point_v<T>) { Store<T>(r, static_cast<T>(double(Load<T>(a)) * Load<T>(b))); return 0; }
    else {
        // The magnitude must fit, so the product -2^31 of two Longs is an Overflow too.
        int64_t v = int64_t(Load<T>(a)) * Load<T>(b);
        // For Integer, -256 * 128 is -32768 and is refused here, although IntegerOp would accept
        // that value from a sum.
        if ((v < 0 ? -v : v) > std::numeric_limits<T>::max()) return kOverflow;
        Store<T>(r, static_cast<T>(v));
        return 0;
    }
}
template <typename T> int16_t Neg(zelErrorSink*, void* r, const void* a, const void*) {
    if constexpr (std::is_floating_point_v<T>) { Store<T>(r, -Load<T>(a)); return 0; }
    else {
        // Widened before negating, since the lowest value has no positive counterpart: -(-32768)
        // is 32768, which Fits refuses for Integer.
        int64_t v = -int64_t(Load<T>(a));
        if (!Fits<T>(v)) return kOverflow;
        Store<T>(r, static_cast<T>(v));
        return 0;
    }
}
template <typename T> int16_t IntDiv(zelErrorSink*, void* r, const void* a, const void* b) {
    int64_t x = Load<T>(a), y = Load<T>(b);
    // A zero divisor stores 0 as well as returning the error, whereas the Overflow below leaves r
    // alone.
    if (y == 0) { Store<T>(r, 0); return kDivisionByZero; }
    if (!Fits<T>(x / y)) return kOverflow;
    Store<T>(r, static_cast<T>(x / y));
    return 0;
}
template <typename T> int16_t Mod(zelErrorSink*, void* r, const void* a, const void* b) {
    int64_t x = Load<T>(a), y = Load<T>(b);
    if (y == 0) { Store<T>(r, 0); return kDivisionByZero; }
    // The remainder takes the sign of the dividend, so -7 Mod 3 is -1. It needs no range check,
    // and the 64-bit operands keep the lowest Long Mod -1 from overflowing in the division.
    Store<T>(r, static_cast<T>(x % y));
    return 0;
}
template <typename T> int16_t Div(zelErrorSink*, void* r, const void* a, const void* b) {
    T x = Load<T>(a), y = Load<T>(b);
    if (!std::isfinite(y)) {
        if constexpr (std::is_same_v<T, float>) { Store<T>(r, y); return 0; }
        else return kErrQuietNan;
    }
    // 0 / 0 reports Overflow, while 5 / 0 reports division by zero; both store 0.
    if (y == 0) { Store<T>(r, 0); return x == 0 ? kOverflow : kDivisionByZero; }
    Store<T>(r, static_cast<T>(double(x) / y));
    return 0;
}
int16_t Pow(zelErrorSink*, void* r, const void* a, const void* b);

int16_t CurrencyAdd(zelErrorSink*, void* r, const void* a, const void* b);
int16_t CurrencySub(zelErrorSink*, void* r, const void* a, const void* b);
int16_t CurrencyMul(zelErrorSink*, void* r, const void* a, const void* b);
int16_t CurrencyNeg(zelErrorSink*, void* r, const void* a, const void*);

// Bitwise operators of Integer and Long; AND, OR and IMP accept one missing (Null) operand.
template <typename T> int16_t Not(zelErrorSink*, void* r, const void* a, const void*) { Store<T>(r, static_cast<T>(~Load<T>(a))); return 0; }
template <typename T> int16_t Xor(zelErrorSink*, void* r, const void* a, const void* b) { Store<T>(r, static_cast<T>(Load<T>(a) ^ Load<T>(b))); return 0; }
// Sets the bits in which both operands agree: 12 Eqv 10 is ~6, or -7.
template <typename T> int16_t Eqv(zelErrorSink*, void* r, const void* a, const void* b) { Store<T>(r, static_cast<T>(~(Load<T>(a) ^ Load<T>(b)))); return 0; }
template <typename T> int16_t And(zelErrorSink*, void* r, const void* a, const void* b) {
    if (a && b) { Store<T>(r, static_cast<T>(Load<T>(a) & Load<T>(b))); return 0; }
    // A null pointer stands for Null, and at least one operand must be present. Null And 0 is 0
    // whatever the missing value would be; with any other value the result is Null.
    T present = Load<T>(a ? a : b);
    if (present != 0) return kRoutineNull;
    Store<T>(r, 0);
    return 0;
}
template <typename T> int16_t Or(zelErrorSink*, void* r, const void* a, const void* b) {
    if (a && b) { Store<T>(r, static_cast<T>(Load<T>(a) | Load<T>(b))); return 0; }
    T present = Load<T>(a ? a : b);
    // A nonzero operand is itself the result, so 5 Or Null gives 5, while 0 Or Null stays Null.
    if (present == 0) return kRoutineNull;
    Store<T>(r, present);
    return 0;
}
template <typename T> int16_t Imp(zelErrorSink*, void* r, const void* a, const void* b) {
    if (a && b) { Store<T>(r, static_cast<T>(~Load<T>(a) | Load<T>(b))); return 0; }
    if (!a) {
        T right = Load<T>(b);
        // Null Imp b yields b unless b is 0, when the result depends wholly on the missing side.
        if (right == 0) return kRoutineNull;
        Store<T>(r, right);
        return 0;
    }
    T left = Load<T>(a);
    // With the right side missing the result is ~left, so 5 Imp Null gives -6. For -1 the
    // complement is 0 and says nothing, hence Null.
    if (left == static_cast<T>(-1)) return kRoutineNull;
    Store<T>(r, static_cast<T>(~left));
    return 0;
}

// Comparisons store an Integer truth value; Cmp answers the order of a and b.
enum Relation { kNe, kEq, kLt, kLe, kGt, kGe };
// Only the sign of order matters, and kGe is handled by the default case.
inline bool Holds(Relation rel, int order) {
    switch (rel) {
    case kNe: return order != 0;
    case kEq: return order == 0;
    case kLt: return order < 0;
    case kLe: return order <= 0;
    case kGt: return order > 0;
    default: return order >= 0;
    }
}
template <typename T, Relation Rel> int16_t Compare(zelErrorSink*, void* r, const void* a, const void* b) {
    T x = Load<T>(a), y = Load<T>(b);
    if constexpr (std::is_floating_point_v<T>) {
        // A NaN is neither less nor greater, so without this test it would compare as equal to
        // everything. Infinities are refused as well.
        if (!std::isfinite(x) || !std::isfinite(y)) return kErrQuietNan;
    }
    // The result is a 2-byte Integer whatever T is, so r needs no more room than that.
    Store<int16_t>(r, Truth(Holds(Rel, x < y ? -1 : (x > y ? 1 : 0))));
    return 0;
}
template <Relation Rel> int16_t CompareCurrency(zelErrorSink* c, void* r, const void* a, const void* b) {
    // Both sides share one scale, so the raw integers order like the amounts: 1.5 against 1.25
    // compares 15000 with 12500.
    return Compare<int64_t, Rel>(c, r, a, b);
}
template <Relation Rel, bool Text> int16_t CompareString(zelErrorSink*, void* r, const void* a, const void* b);

int16_t Concatenate(zelErrorSink*, void* r, const void* a, const void* b);

// The conversion matrix: one routine per (source, target) pair, generated from the
// value-type traits in Conversions.cpp.
template <typename From, typename To> int16_t Convert(zelErrorSink*, void* r, const void* a, const void*);
// Wraps the double so that Convert can have separate routines for Date and Double.
struct DateValue { double v; };

}  // namespace ops
