/*
 * Translates value types in both directions between Basic variant types, engine data types and
 * component type descriptors. Several scalar codes share one engine type, so the way back is
 * lossy: KvTypeUShort becomes Integer, and Integer comes back as KvTypeShort. Translations from a
 * variant type look at its low byte only. A type without a counterpart gives KvFail and leaves the
 * output unwritten. The last function uses a descriptor to set up a component array over a
 * script's array.
 */
#include "ScriptValueTypes.h"
#include <new>
#include "kv/ZelArray.h"

namespace zelvar {

KvStatus ScriptVariantTypeToTypeDesc(TypeDesc** out, uint16_t type) {
    if (!out) return KvFail;
    TypeDesc made;
    // The mask drops flags such as by-reference, so 0x4008 is handled as 8, a string.
    switch (type & 0xFF) {
    case VtEmpty: made = {KvKindScalar, KvTypeNone}; break;
    case VtInteger: case VtType11: made = {KvKindScalar, KvTypeShort}; break;
    case VtLong: made = {KvKindScalar, KvTypeLong}; break;
    case VtSingle: made = {KvKindScalar, KvTypeSingle}; break;
    case VtDouble: made = {KvKindScalar, KvTypeDouble}; break;
    case VtString: made = {KvKindScalar, KvTypeString}; break;
    case VtObject: made = {KvKindNamedText, 0}; break;
    case VtVariantRef: made = {KvKindVariant, 0}; break;
    default: return KvFail;
    }
    // With nothrow a failed allocation becomes KvFail instead of an exception, and out is written
    // only once the descriptor exists.
    TypeDesc* holder = new (std::nothrow) TypeDesc(made);
    if (!holder) return KvFail;
    *out = holder;
    return KvOk;
}

KvStatus TypeDescToScriptParamType(const TypeDesc* type, int32_t* out) {
    if (!type || !out) return KvFail;
    // The comma operator makes this assign the data type first and then return KvOk.
    if (type->kind == KvKindVariant) return *out = DataTypeVariant, KvOk;
    if (type->kind == KvKindNamedText) return *out = DataTypeObject, KvOk;
    if (type->kind != KvKindScalar) return KvFail;
    switch (type->value) {
    case KvTypeShort: case KvTypeUShort: case KvTypeChar: case KvTypeUChar: case KvTypeWChar: case KvTypeBoolean:
    case KvTypeByte: *out = DataTypeInteger; return KvOk;
    case KvTypeLong: case KvTypeULong: *out = DataTypeLong; return KvOk;
    case KvTypeSingle: *out = DataTypeSingle; return KvOk;
    case KvTypeDouble: *out = DataTypeDouble; return KvOk;
    case KvTypeString: *out = DataTypeString; return KvOk;
    // No value is the void data type here, whereas ScriptVariantTypeOf gives the empty variant
    // type for the same code.
    case KvTypeNone: *out = DataTypeVoid; return KvOk;
    default: return KvFail;
    }
}

KvStatus ScriptVariantTypeOf(const TypeDesc* type, uint16_t* out) {
    if (!type || !out || type->kind != KvKindScalar) return KvFail;
    switch (type->value) {
    case KvTypeShort: case KvTypeUShort: case KvTypeChar: case KvTypeUChar: case KvTypeWChar: case KvTypeBoolean:
    case KvTypeByte: *out = VtInteger; return KvOk;
    case KvTypeLong: case KvTypeULong: *out = VtLong; return KvOk;
    case KvTypeSingle: *out = VtSingle; return KvOk;
    case KvTypeDouble: *out = VtDouble; return KvOk;
    case KvTypeString: *out = VtString; return KvOk;
    case KvTypeNone: *out = VtEmpty; return KvOk;
    default: return KvFail;
    }
}

KvStatus TypeDescToScriptVariantType(const TypeDesc* type, ZEL_VARIANT* variant) {
    if (!type || !variant) return KvFail;
    // Success here does not mean the type word was set: other kinds return KvOk with the variant
    // unchanged.
    if (type->kind != KvKindScalar) return KvOk;
    uint16_t vt = 0;
    if (ScriptVariantTypeOf(type, &vt) != KvOk) return KvFail;
    // The whole word is replaced, flags included, and the value is left as it was. A word of
    // 0x4003 with a KvTypeDouble descriptor becomes 5.
    variant->type = vt;
    return KvOk;
}

KvStatus ScalarCodeOfVariantType(uint16_t type, int32_t* out) {
    if (!out) return KvFail;
    switch (type & 0xFF) {
    case VtInteger: case VtType11: *out = KvTypeShort; return KvOk;
    case VtLong: *out = KvTypeLong; return KvOk;
    case VtSingle: *out = KvTypeSingle; return KvOk;
    case VtDouble: *out = KvTypeDouble; return KvOk;
    case VtString: *out = KvTypeString; return KvOk;
    // Empty ends up here too, because it has no cell to hold a value, although
    // ScriptVariantTypeToTypeDesc does give it a descriptor.
    default: return KvFail;
    }
}

KvStatus FreeTypedValue(TypeDesc* holder) {
    delete holder;
    return KvOk;
}

KvStatus AttachScriptArray(ZelArray* view, const TypeDesc& elementType, ZEL_ARRAY_DESCR* array, zelContext* context,
                           int16_t resizable) {
    // The element type is set before the array is attached, and if it is refused the script's
    // array is not attached at all.
    if (!view || !array || view->SetElementType(&elementType) != KvOk) return KvFail;
    return view->AttachEngineArray(array, context, resizable);
}

}
