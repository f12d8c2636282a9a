// Value type codes and the type of a parameter or a method's return value, shared by
// every library that reads descriptions.
#pragma once
#include <cstdint>

// Scalar type codes of attribute values, parameter types and default values.
enum KvTypeCode : int32_t {
    KvTypeShort = 0,
    KvTypeUShort = 1,
    KvTypeChar = 2,
    KvTypeUChar = 3,
    KvTypeWChar = 4,
    KvTypeBoolean = 5,
    KvTypeLong = 6,
    KvTypeULong = 7,
    KvTypeSingle = 8,
    KvTypeDouble = 9,
    KvTypeByte = 10,
    KvTypeString = 11,
    KvTypeNone = 12,        // no value (variants only)
};
inline constexpr int32_t KvTypeCodeCount = 12;

// Bytes one stored value of a scalar type code takes in a value cell or an array
// element (codes 2, 3, 4 and 10 one byte); 0 for texts and unknown codes.
inline uint32_t KvTypeElementWidth(int32_t typeCode) {
    switch (typeCode) {
    case KvTypeShort: case KvTypeUShort: case KvTypeBoolean: return 2;
    case KvTypeChar: case KvTypeUChar: case KvTypeWChar: case KvTypeByte: return 1;
    case KvTypeLong: case KvTypeULong: case KvTypeSingle: return 4;
    case KvTypeDouble: return 8;
    default: return 0;
    }
}

// Kinds of a TypeDesc; the second word's meaning depends on the kind.
enum KvTypeKind : int32_t {
    KvKindScalar = 0,           // value: a KvTypeCode
    KvKindString = 1,           // value: a text (const char*)
    KvKindLocalComponent = 2,   // value: a KvComponent* (a CompDesc)
    KvKindRemoteComponent = 3,  // value: a text
    KvKindVariant = 4,          // no value
    KvKindNamedText = 5,        // value: a text
};

// {kind, second word}. The second word holds a pointer for the text and component
// kinds, so it is pointer-wide.
struct TypeDesc {
    int32_t kind = KvKindScalar;
    intptr_t value = 0;
};
