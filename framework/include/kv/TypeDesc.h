// The scalar type codes of the component world and the type record that names a
// value's type: a kind and a second word whose meaning depends on the kind.
#pragma once
#include "kv/KvTypes.h"

enum KvTypeCode : int32_t {
    TypeShort = 0,
    TypeUShort = 1,
    TypeChar = 2,
    TypeUChar = 3,
    TypeWideChar = 4,
    TypeBoolean = 5,
    TypeLong = 6,
    TypeULong = 7,
    TypeFloat = 8,
    TypeDouble = 9,
    TypeByte = 10,
    TypeString = 11,
    TypeNone = 12,
};

// Kinds of a TypeDesc.
enum TypeKind : int32_t {
    KindScalar = 0,          // value: a KvTypeCode
    KindString = 1,          // value: a text
    KindLocalComponent = 2,  // value: a component
    KindRemoteComponent = 3, // value: a component path text
    KindVariant = 4,         // no value
    KindOther = 5,           // value: a text
};

// The second word holds a type code or, for the other kinds, a pointer; it is
// pointer-sized so a 64-bit process keeps the whole pointer.
struct TypeDesc {
    int32_t kind;
    intptr_t value;
};
