// The value-type translations of the script binding that kvzelvar compiles too: Basic
// variant types and engine data types to and from component type descriptors.
#pragma once
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"
#include "kvvb.h"

class ZelArray;

namespace zelvar {
// Engine data types of array elements.
constexpr int32_t DataTypeString = 4;
constexpr int32_t DataTypeVoid = 5;
constexpr int32_t DataTypeVariant = 7;
constexpr int32_t DataTypeInteger = 128;
constexpr int32_t DataTypeLong = 129;
constexpr int32_t DataTypeSingle = 130;
constexpr int32_t DataTypeDouble = 131;
constexpr int32_t DataTypeObject = 0x2008;

// Basic variant types (the low byte of a variant's type word).
constexpr uint16_t VtEmpty = 0, VtNull = 1, VtInteger = 2, VtLong = 3, VtSingle = 4, VtDouble = 5;
constexpr uint16_t VtCurrency = 6, VtDate = 7, VtString = 8, VtObject = 9, VtMissing = 10, VtType11 = 11;
constexpr uint16_t VtVariantRef = 12;
constexpr uint16_t VtByReference = 0x4000;

// A new heap descriptor for a Basic variant type (low byte); -1 and no descriptor for a
// type without one. Free it with FreeTypedValue.
KvStatus ScriptVariantTypeToTypeDesc(TypeDesc** out, uint16_t type);
// The engine data type of an array of elements of `type`.
KvStatus TypeDescToScriptParamType(const TypeDesc* type, int32_t* out);
// The Basic variant type that holds a value of a scalar descriptor's code; -1 for a
// descriptor of another kind or an unknown code.
KvStatus ScriptVariantTypeOf(const TypeDesc* type, uint16_t* out);
// Sets the variant's type word from a kind-0 descriptor (other kinds leave it).
KvStatus TypeDescToScriptVariantType(const TypeDesc* type, ZEL_VARIANT* variant);
// The scalar code whose cell holds a value of a Basic variant type; -1 for none.
KvStatus ScalarCodeOfVariantType(uint16_t type, int32_t* out);
// Frees a descriptor made by ScriptVariantTypeToTypeDesc (null is ignored).
KvStatus FreeTypedValue(TypeDesc* holder);
// How a Basic array crosses to a component: a ZelArray takes the element type and the
// script's engine array for good, so what the component writes lands in the script's
// elements (`resizable` non-zero lets it redimension the array as well).
KvStatus AttachScriptArray(ZelArray* view, const TypeDesc& elementType, ZEL_ARRAY_DESCR* array, zelContext* context,
                           int16_t resizable);
}
