// Values of the component world's convention (a scalar in its code's own width, a text
// as the text pointer) as the column and table components read, copy and convert them.
#pragma once
#include <cstdlib>
#include <cstring>
#include "kv/KvString.h"
#include "kv/ScalarConversion.h"
#include "kv/TypeDesc.h"

namespace values {
// Bytes of a scalar value: 2 for Short, UShort and Boolean; 1 for the character types
// and Byte; 4 for Long, ULong and Single; 8 for Double; 0 for texts and other codes.
inline uint32_t ConventionWidth(int32_t code) {
    switch (code) {
    case KvTypeShort: case KvTypeUShort: case KvTypeBoolean: return 2;
    case KvTypeChar: case KvTypeUChar: case KvTypeWChar: case KvTypeByte: return 1;
    case KvTypeLong: case KvTypeULong: case KvTypeSingle: return 4;
    case KvTypeDouble: return 8;
    default: return 0;
    }
}

inline bool IsValueCode(int32_t code) { return code == KvTypeString || ConventionWidth(code) != 0; }

// One owned value of a type code: the bytes of a scalar, or a copy of a text.
class OwnedValue {
public:
    OwnedValue() = default;
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;

    bool Present() const { return present_; }
    // The value in the convention: the scalar's bytes, or the text itself.
    void* Value() { return present_ ? (isText_ ? static_cast<void*>(text_.GetBuffer()) : bytes_) : nullptr; }
    void Clear() { present_ = false; isText_ = false; text_ = ""; std::memset(bytes_, 0, sizeof bytes_); }

    // Copies a value laid out as `code`; false for codes without a value.
    bool CopyFrom(int32_t code, const void* value) {
        if (!value || !IsValueCode(code)) return false;
        Clear();
        isText_ = code == KvTypeString;
        if (isText_) text_ = static_cast<const char*>(value);
        else std::memcpy(bytes_, value, ConventionWidth(code));
        present_ = true;
        return true;
    }

    // Converts a value of `sourceCode` into `code` through the converter table (whose
    // one-byte codes use 16-bit cells); false when the value does not fit, since a
    // column setting or a stored flag must never take a wrapped number.
    bool ConvertFrom(int32_t code, const void* value, int32_t sourceCode) {
        if (sourceCode == code) return CopyFrom(code, value);
        if (!value || !IsValueCode(code) || !IsValueCode(sourceCode)) return false;
        alignas(8) unsigned char source[8] = {};
        const void* input = value;
        if (sourceCode != KvTypeString) {
            std::memcpy(source, value, ConventionWidth(sourceCode));
            if (sourceCode == KvTypeChar && (source[0] & 0x80)) source[1] = 0xFF;   // sign of a one-byte char
            input = source;
        }
        void* cell = nullptr;
        if (!ScalarValueFits(code, input, sourceCode) || ConvertScalar(&cell, code, input, sourceCode) != 0) return false;
        bool fits = ConventionWidth(code) != 1 || FitsOneByte(code, *static_cast<int16_t*>(cell));
        bool copied = fits && CopyFrom(code, cell);   // the cell's low bytes are the value
        FreeScalarCell(cell);
        return copied;
    }

private:
    static bool FitsOneByte(int32_t code, int16_t value) {
        return code == KvTypeChar ? value >= -128 && value <= 127 : value >= 0 && value <= 255;
    }

    bool present_ = false;
    bool isText_ = false;
    alignas(8) unsigned char bytes_[8] = {};
    KvString text_;
};
}
