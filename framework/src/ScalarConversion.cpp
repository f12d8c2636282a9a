// The scalar converter table: twelve rows (source codes) of twelve converters
// (destination codes), each generated from the source's cell reader and the
// destination's cell writer. A source cell is read into one of three forms (a whole
// number, a real or a text); the destination decides how to take each form.
#include "kv/ScalarConversion.h"
#include <array>
#include <charconv>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include "kv/KvString.h"

namespace {
struct Scalar {
    enum Form { Whole, Real, Text } form;
    int64_t whole = 0;
    double real = 0;
    const char* text = nullptr;
};

// Where a converter puts its result: a new cell (allocated) or an existing one.
struct Target {
    void** allocated;
    void* cell;
    uint32_t size;

    KvStatus Store(const void* bytes, uint32_t count) const {
        if (allocated) {
            void* fresh = malloc(count);
            if (!fresh) return KvFail;
            memcpy(fresh, bytes, count);
            *allocated = fresh;
            return KvOk;
        }
        if (count > size) return KvFail;
        memcpy(cell, bytes, count);
        return KvOk;
    }
};

using ScalarConverter = KvStatus (*)(const void* source, const Target& target);

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Leading white space, an optional sign, then decimal digits up to the first other
// character. No digits: not a number. Past 12 digits the value is kept at a size no
// destination holds, so an overflow is refused instead of wrapping.
bool ParseWhole(const char* text, int64_t* out) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (!IsDigit(*p)) return false;
    int64_t value = 0;
    for (; IsDigit(*p); ++p) value = value > 100000000000LL ? value : value * 10 + (*p - '0');
    *out = negative ? -value : value;
    return true;
}

// Leading white space, then a decimal literal: sign, digits, point, digits, exponent.
// Only that much is handed to strtod, so hexadecimal, "inf" and "nan" are not numbers.
bool ParseReal(const char* text, double* out) {
    const char* start = text;
    while (IsSpace(*start)) ++start;
    const char* p = start;
    if (*p == '-' || *p == '+') ++p;
    int digits = 0;
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.') for (++p; IsDigit(*p); ++p) ++digits;
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '-' || *e == '+') ++e;
        if (IsDigit(*e)) for (p = e; IsDigit(*p); ++p) {}
    }
    std::string literal(start, p);
    errno = 0;
    double value = strtod(literal.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value)) return false;   // beyond any double
    *out = value;
    return true;
}

// ---- cells -------------------------------------------------------------------------

template <class T>
struct WholeCell {
    static Scalar Read(const void* source) {
        T value;
        memcpy(&value, source, sizeof value);
        Scalar scalar{Scalar::Whole};
        scalar.whole = value;
        return scalar;
    }
    static bool Fits(double value) {
        return value >= static_cast<double>(std::numeric_limits<T>::min()) &&
               value <= static_cast<double>(std::numeric_limits<T>::max());
    }
    static KvStatus Write(const Scalar& scalar, const Target& target) {
        int64_t whole = scalar.whole;
        if (scalar.form == Scalar::Real) {
            double cut = std::trunc(scalar.real);   // NaN and infinities fail Fits
            if (!Fits(cut)) return KvFail;
            whole = static_cast<int64_t>(cut);
        }
        if (scalar.form == Scalar::Text && !ParseWhole(scalar.text, &whole)) return KvFail;
        if (whole < std::numeric_limits<T>::min() || whole > std::numeric_limits<T>::max()) return KvFail;
        T value = static_cast<T>(whole);
        return target.Store(&value, sizeof value);
    }
};

template <class T>
struct RealCell {
    static Scalar Read(const void* source) {
        T value;
        memcpy(&value, source, sizeof value);
        Scalar scalar{Scalar::Real};
        scalar.real = value;
        return scalar;
    }
    static KvStatus Write(const Scalar& scalar, const Target& target) {
        double real = scalar.form == Scalar::Whole ? static_cast<double>(scalar.whole) : scalar.real;
        if (scalar.form == Scalar::Text && !ParseReal(scalar.text, &real)) return KvFail;
        // A finite double beyond the float range would become an infinity.
        if (sizeof(T) < sizeof(double) && std::isfinite(real) && std::fabs(real) > FLT_MAX) return KvFail;
        T value = scalar.form == Scalar::Whole ? static_cast<T>(scalar.whole) : static_cast<T>(real);
        return target.Store(&value, sizeof value);
    }
};

struct TextCell {
    static Scalar Read(const void* source) {
        Scalar scalar{Scalar::Text};
        scalar.text = static_cast<const char*>(source);
        return scalar;
    }
    static KvStatus Write(const Scalar& scalar, const Target& target) {
        if (scalar.form == Scalar::Text) {
            size_t length = strnlen(scalar.text, KvString::MaxLength);
            std::string copy(scalar.text, length);
            return target.Store(copy.c_str(), static_cast<uint32_t>(length + 1));
        }
        char text[400];   // "%f" of the largest double needs 317 characters
        int length = 0;
        if (scalar.form == Scalar::Whole) length = static_cast<int>(std::to_chars(text, text + sizeof text - 1, scalar.whole).ptr - text);
        else length = snprintf(text, sizeof text, "%f", scalar.real);
        if (length < 0 || static_cast<size_t>(length) >= sizeof text) return KvFail;
        text[length] = 0;
        return target.Store(text, static_cast<uint32_t>(length + 1));
    }
};

// The cell of each type code.
template <int32_t Code> struct CellOf;
template <> struct CellOf<KvTypeShort> : WholeCell<int16_t> {};
template <> struct CellOf<KvTypeUShort> : WholeCell<uint16_t> {};
template <> struct CellOf<KvTypeChar> : WholeCell<int16_t> {};
template <> struct CellOf<KvTypeUChar> : WholeCell<int16_t> {};
template <> struct CellOf<KvTypeWChar> : WholeCell<int16_t> {};
template <> struct CellOf<KvTypeBoolean> : WholeCell<int16_t> {};
template <> struct CellOf<KvTypeLong> : WholeCell<int32_t> {};
template <> struct CellOf<KvTypeULong> : WholeCell<uint32_t> {};
template <> struct CellOf<KvTypeSingle> : RealCell<float> {};
template <> struct CellOf<KvTypeDouble> : RealCell<double> {};
template <> struct CellOf<KvTypeByte> : WholeCell<int16_t> {};
template <> struct CellOf<KvTypeString> : TextCell {};

// ---- the table ---------------------------------------------------------------------

template <int32_t From, int32_t To>
KvStatus ConvertCell(const void* source, const Target& target) {
    return CellOf<To>::Write(CellOf<From>::Read(source), target);
}

using ConverterRow = std::array<ScalarConverter, KvTypeCodeCount>;

template <int32_t From, size_t... To>
constexpr ConverterRow MakeRow(std::index_sequence<To...>) {
    return {&ConvertCell<From, static_cast<int32_t>(To)>...};
}

template <size_t... From>
constexpr std::array<ConverterRow, KvTypeCodeCount> MakeTable(std::index_sequence<From...>) {
    return {MakeRow<static_cast<int32_t>(From)>(std::make_index_sequence<KvTypeCodeCount>{})...};
}

// Indexed [source code][destination code].
constexpr std::array<ConverterRow, KvTypeCodeCount> ScalarConverterTable =
    MakeTable(std::make_index_sequence<KvTypeCodeCount>{});

bool IsScalarCode(int32_t code) { return code >= 0 && code < KvTypeCodeCount; }

KvStatus Convert(const Target& target, int32_t dstType, const void* src, int32_t srcType) {
    if (!src || !IsScalarCode(dstType) || !IsScalarCode(srcType)) return KvFail;
    return ScalarConverterTable[srcType][dstType](src, target);
}
}

uint32_t ScalarCellWidth(int32_t typeCode) {
    switch (typeCode) {
    case KvTypeUShort: return 2;
    case KvTypeLong: case KvTypeULong: case KvTypeSingle: return 4;
    case KvTypeDouble: return 8;
    case KvTypeString: return 0;
    default: return IsScalarCode(typeCode) ? 2 : 0;
    }
}

KvStatus ConvertScalar(void** dst, int32_t dstType, const void* src, int32_t srcType) {
    if (!dst) return KvFail;
    return Convert(Target{dst, nullptr, 0}, dstType, src, srcType);
}

KvStatus ConvertScalarInto(void* dst, uint32_t dstSize, int32_t dstType, const void* src, int32_t srcType) {
    if (!dst) return KvFail;
    return Convert(Target{nullptr, dst, dstSize}, dstType, src, srcType);
}

void FreeScalarCell(void* cell) { free(cell); }
