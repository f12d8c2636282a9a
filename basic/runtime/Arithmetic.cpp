// Routines of the operator table that are not plain templates: exponentiation, the
// Currency arithmetic, string comparison and concatenation.
#include <windows.h>
#include "BasicStrings.h"
#include "EngineAddress.h"
#include "OperatorRoutines.h"

namespace ops {
namespace {

ZEL_BSTR StringAt(const void* p) { return static_cast<ZEL_BSTR>(engine::PointerAt(Load<StringAddr>(p))); }

// The negated test also catches NaN. The upper bound is exclusive because 2^63 does not fit in
// int64_t, and converting an out-of-range value is undefined. Callers round first, since the cast
// cuts off any fraction.
int16_t StoreCurrency(void* r, long double v) {
    if (!(v >= -9223372036854775808.0L && v < 9223372036854775808.0L)) return kOverflow;
    Store<int64_t>(r, static_cast<int64_t>(v));
    return 0;
}

}  // namespace

int16_t Pow(zelErrorSink*, void* r, const void* a, const void* b) {
    double base = Load<double>(a), exponent = Load<double>(b);
    // A non-finite operand becomes the result, the base first: infinity ^ 0 stays infinity, where
    // std::pow would give 1.
    if (!std::isfinite(base)) { Store<double>(r, base); return 0; }
    if (!std::isfinite(exponent)) { Store<double>(r, exponent); return 0; }
    if (base < 0 && exponent != std::floor(exponent)) { Store<double>(r, 0); return kIllegalCall; }
    if (base == 0 && exponent == 0) { Store<double>(r, 1.0); return 0; }
    double v = std::pow(base, exponent);
    // Covers 0 ^ -1 as well as results that are too large, such as 10 ^ 400.
    if (v == std::numeric_limits<double>::infinity()) { Store<double>(r, 0); return kOverflow; }
    Store<double>(r, v);
    return 0;
}

// Both operands carry the same scale, so the raw integers add without rescaling. On overflow *r is
// left as it was.
int16_t CurrencyAdd(zelErrorSink*, void* r, const void* a, const void* b) {
    int64_t v;
    if (__builtin_add_overflow(Load<int64_t>(a), Load<int64_t>(b), &v)) return kOverflow;
    Store<int64_t>(r, v);
    return 0;
}

int16_t CurrencySub(zelErrorSink*, void* r, const void* a, const void* b) {
    int64_t v;
    if (__builtin_sub_overflow(Load<int64_t>(a), Load<int64_t>(b), &v)) return kOverflow;
    Store<int64_t>(r, v);
    return 0;
}

int16_t CurrencyMul(zelErrorSink*, void* r, const void* a, const void* b) {
    // The raw product carries the scale twice, so it is divided out once.
    long double product = static_cast<long double>(Load<int64_t>(a)) * Load<int64_t>(b) / kCurrencyScale;
    // Rounds halves to even: 2.5 has the even floor 2 and gives 2, 3.5 gives 4, and -2.5 has the
    // odd floor -3 and gives -2.
    long double floor = std::floor(product), diff = product - floor;
    long double rounded = diff > 0.5L ? floor + 1 : diff < 0.5L ? floor : (std::fmod(floor, 2.0L) == 0 ? floor : floor + 1);
    return StoreCurrency(r, rounded);
}

int16_t CurrencyNeg(zelErrorSink*, void* r, const void* a, const void*) {
    int64_t v = Load<int64_t>(a);
    // The lowest value has no positive counterpart in 64 bits.
    if (v == std::numeric_limits<int64_t>::min()) return kOverflow;
    Store<int64_t>(r, -v);
    return 0;
}

template <Relation Rel, bool Text> int16_t CompareString(zelErrorSink*, void* r, const void* a, const void* b) {
    int order = Text ? CompareStringsText(StringAt(a), StringAt(b)) : CompareStringsBinary(StringAt(a), StringAt(b));
    Store<int16_t>(r, Truth(Holds(Rel, order)));
    return 0;
}

// The template's body is in this file, so other files can link only to the relations instantiated
// here.
#define INSTANTIATE_STRING_COMPARE(rel) \
    template int16_t CompareString<rel, true>(zelErrorSink*, void*, const void*, const void*); \
    template int16_t CompareString<rel, false>(zelErrorSink*, void*, const void*, const void*);
INSTANTIATE_STRING_COMPARE(kNe)
INSTANTIATE_STRING_COMPARE(kEq)
INSTANTIATE_STRING_COMPARE(kLt)
INSTANTIATE_STRING_COMPARE(kLe)
INSTANTIATE_STRING_COMPARE(kGt)
INSTANTIATE_STRING_COMPARE(kGe)
#undef INSTANTIATE_STRING_COMPARE

int16_t Concatenate(zelErrorSink*, void* r, const void* a, const void* b) {
    ZEL_BSTR joined;
    // One operand may be null, and the result is then a copy of the other; at least one must be
    // given. The operands' strings are not freed here.
    if (a && b) joined = ConcatStrings(StringAt(a), StringAt(b));
    else joined = DuplicateString(StringAt(a ? a : b));
    bool hadText = (a && StringAt(a)) || (b && StringAt(b));
    // A result that could not be made is reported, not passed off as an empty string.
    if (hadText && !joined) return kErrOutOfStringSpace;
    Store<StringAddr>(r, engine::AddressOf(joined));
    return 0;
}

}  // namespace ops
