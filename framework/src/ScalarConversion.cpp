// The scalar converter table: twelve rows (source codes) of twelve converters
// (destination codes), each generated from the source's cell reader and the
// destination's cell writer. A source cell is read into one of three forms (a whole
// number, a real or a text); the destination decides how to take each form, and
// whether it holds that form's number itself.
#include "kv/ScalarConversion.h"
#include <array>
#include <charconv>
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

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A text read as an integer: leading white space, an optional sign, then decimal digits
// up to the first other character. `wrapped` is the value modulo 2^32 (no digits: 0);
// `exact` is the value itself, held at a size beyond every cell once the digits run
// long, for callers that refuse a number the destination cannot hold.
struct WholeText {
    bool hasDigits = false;
    uint32_t wrapped = 0;
    int64_t exact = 0;
};

WholeText ReadWholeText(const char* text) {
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    WholeText read;
    read.hasDigits = IsDigit(*p);
    for (; IsDigit(*p); ++p) {
        read.wrapped = read.wrapped * 10u + static_cast<uint32_t>(*p - '0');
        read.exact = read.exact > 100000000000LL ? read.exact : read.exact * 10 + (*p - '0');
    }
    if (negative) read.wrapped = 0u - read.wrapped, read.exact = -read.exact;
    return read;
}

// A text read as a real: leading white space, then a decimal literal (sign, digits,
// point, digits, exponent). Only that much is handed to strtod, so hexadecimal, "inf"
// and "nan" are not read; a text without digits reads as 0. A literal beyond every
// double reads as an infinity, as strtod gives it.
struct RealText {
    bool hasDigits = false;
    double value = 0;
};

RealText ReadRealText(const char* text) {
    const char* start = text;
    while (IsSpace(*start)) ++start;
    const char* p = start;
    if (*p == '-' || *p == '+') ++p;
    int digits = 0;
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.') for (++p; IsDigit(*p); ++p) ++digits;
    RealText read;
    if (digits == 0) return read;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '-' || *e == '+') ++e;
        if (IsDigit(*e)) for (p = e; IsDigit(*p); ++p) {}
    }
    std::string literal(start, p);
    read.hasDigits = true;
    read.value = strtod(literal.c_str(), nullptr);
    return read;
}

// A real cut toward zero to a 64-bit integer. NaN, the infinities and reals of 2^63 or
// more in size have no such integer (the C++ conversion would be undefined): they give
// 0, which is also the low part of what the x86-64 conversion instruction answers.
int64_t CutToWhole(double real) {
    constexpr double Limit = 9223372036854775808.0;   // 2^63
    double cut = std::trunc(real);
    if (!(cut >= -Limit && cut < Limit)) return 0;
    return static_cast<int64_t>(cut);
}

// ---- cells -------------------------------------------------------------------------

// Whole-number cells keep the low bits of the value: there is no range check.
template <class T>
struct WholeCell {
    static Scalar Read(const void* source) {
        T value;
        memcpy(&value, source, sizeof value);
        Scalar scalar{Scalar::Whole};
        scalar.whole = value;
        return scalar;
    }
    static int64_t WholeOf(const Scalar& scalar) {
        if (scalar.form == Scalar::Real) return CutToWhole(scalar.real);
        if (scalar.form == Scalar::Text) return ReadWholeText(scalar.text).wrapped;
        return scalar.whole;
    }
    static KvStatus Write(const Scalar& scalar, const Target& target) {
        T value = static_cast<T>(WholeOf(scalar));   // modulo 2^N
        return target.Store(&value, sizeof value);
    }
    static bool InRange(double value) {
        return value >= static_cast<double>(std::numeric_limits<T>::min()) &&
               value <= static_cast<double>(std::numeric_limits<T>::max());
    }
    static bool Holds(const Scalar& scalar) {
        if (scalar.form == Scalar::Real) return InRange(std::trunc(scalar.real));   // NaN fails
        int64_t whole = scalar.whole;
        if (scalar.form == Scalar::Text) {
            WholeText read = ReadWholeText(scalar.text);
            if (!read.hasDigits) return false;
            whole = read.exact;
        }
        return whole >= std::numeric_limits<T>::min() && whole <= std::numeric_limits<T>::max();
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
    // The nearest value of T; a double beyond the float range becomes an infinity of
    // its sign, as IEEE rounding gives it.
    static KvStatus Write(const Scalar& scalar, const Target& target) {
        T value = scalar.form == Scalar::Whole  ? static_cast<T>(scalar.whole)
                  : scalar.form == Scalar::Text ? static_cast<T>(ReadRealText(scalar.text).value)
                                                : static_cast<T>(scalar.real);
        return target.Store(&value, sizeof value);
    }
    static bool Holds(const Scalar& scalar) {
        double real = scalar.real;
        if (scalar.form == Scalar::Whole) return true;
        if (scalar.form == Scalar::Text) {
            RealText read = ReadRealText(scalar.text);
            if (!read.hasDigits || std::isinf(read.value)) return false;
            real = read.value;
        }
        return sizeof(T) == sizeof(double) || !std::isfinite(real) || std::fabs(real) <= FLT_MAX;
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
    static bool Holds(const Scalar&) { return true; }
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

// Each entry converts a source cell into a destination, and tells whether the
// destination holds the source's number itself.
struct ScalarConverter {
    KvStatus (*convert)(const void* source, const Target& target);
    bool (*holds)(const void* source);
};

template <int32_t From, int32_t To>
struct CellPair {
    static KvStatus Convert(const void* source, const Target& target) {
        return CellOf<To>::Write(CellOf<From>::Read(source), target);
    }
    static bool Holds(const void* source) { return CellOf<To>::Holds(CellOf<From>::Read(source)); }
};

using ConverterRow = std::array<ScalarConverter, KvTypeCodeCount>;

template <int32_t From, size_t... To>
constexpr ConverterRow MakeRow(std::index_sequence<To...>) {
    return {ScalarConverter{&CellPair<From, static_cast<int32_t>(To)>::Convert,
                            &CellPair<From, static_cast<int32_t>(To)>::Holds}...};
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
    return ScalarConverterTable[srcType][dstType].convert(src, target);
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

bool ScalarValueFits(int32_t dstType, const void* src, int32_t srcType) {
    if (!src || !IsScalarCode(dstType) || !IsScalarCode(srcType)) return false;
    return ScalarConverterTable[srcType][dstType].holds(src);
}

void FreeScalarCell(void* cell) { free(cell); }
