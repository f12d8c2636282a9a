/*
 * Turns variants into holders and back through a scalar type code. On the way in, the variant's
 * type is mapped to a code, ConvertScalar makes a cell of the wanted code, and that cell becomes
 * the holder or fills a String component. A write-back converts the other way, into the variable's
 * own type, while TypedToScriptVariant lets the holder's code choose the variant type and copies
 * without ConvertScalar. Texts are handled apart throughout: their holder is a component to
 * release, and their variant form is an engine address or a descriptor. A holder must be freed
 * with the TypeDesc it was made for.
 */
#include "ValueConversion.h"
#include <cstdlib>
#include <cstring>
#include "kv/ProjectCache.h"
#include "kv/Instance.h"
#include "kv/KvValue.h"
#include "kv/ScalarConversion.h"

namespace kvlang {
namespace {

// Both flags lie above the low byte, so masking with 0xFF yields the base type whether or not they
// are set.
constexpr uint16_t kArrayBit = 0x2000;
constexpr uint16_t kByRefBit = 0x4000;

// The variant a by-reference variant points at (itself when it is not one).
const ZEL_VARIANT* Referenced(const ZEL_VARIANT* v) {
    // Both tests are needed: a by-reference variant of another base type points at a bare value,
    // not at a variant.
    if ((v->type & 0xFF) == zelvar::VtVariantRef && (v->type & kByRefBit))
        return static_cast<const ZEL_VARIANT*>(ZelEngineAddressToPointer(v->value.ref));
    return v;
}

// Where the variant's scalar value lies: its value field, or what a by-reference
// variant of that type points at.
const void* ValueAddress(const ZEL_VARIANT* v) {
    if (v->type & kByRefBit) return ZelEngineAddressToPointer(v->value.ref);
    return &v->value;
}

}  // namespace

std::string CountedText(const ZEL_VARIANT& v) {
    // A String variable passed by reference is its descriptor; a String value holds its
    // counted string.
    if (v.type & kByRefBit) {
        const auto* descriptor = static_cast<const ZEL_STRING_DESCR*>(ZelEngineAddressToPointer(v.value.ref));
        const char* text = descriptor && descriptor->length ? ZelDescrText(*descriptor) : nullptr;
        // The descriptor's length bounds the copy, so zero characters inside the text survive; the
        // by-value path below stops at the first one.
        return text ? std::string(text, descriptor->length) : std::string();
    }
    const char* text = static_cast<const char*>(ZelEngineAddressToPointer(v.value.bstr));
    return text ? text : "";
}

// Null and empty text both give address 0 without an allocation, so a slot holding 0 has nothing
// to free.
ZEL_ADDR NewCountedString(const char* text) {
    return text && *text ? ZelPointerToEngineAddress(ZelAllocString(text)) : 0;
}

KvStatus TypeCodeToScriptVariantType(int32_t code, uint16_t* out) {
    if (!out || code < 0 || code > KvTypeNone) return KvFail;
    switch (code) {
    case KvTypeLong: case KvTypeULong: *out = zelvar::VtLong; break;
    case KvTypeSingle: *out = zelvar::VtSingle; break;
    case KvTypeDouble: *out = zelvar::VtDouble; break;
    case KvTypeString: *out = zelvar::VtString; break;
    case KvTypeNone: *out = zelvar::VtEmpty; break;
    // Every remaining code in range travels as an Integer; TypedToScriptVariant then widens or
    // normalizes the value by its code.
    default: *out = zelvar::VtInteger; break;
    }
    return KvOk;
}

KvStatus ScriptVariantTypeToTypeCode(uint16_t type, int32_t* out) {
    if (!out) return KvFail;
    switch (type & 0xFF) {
    case zelvar::VtEmpty: case zelvar::VtNull: *out = KvTypeNone; return KvOk;
    default: break;
    }
    if (zelvar::ScalarCodeOfVariantType(type, out) == KvOk) return KvOk;
    *out = KvTypeNone;
    return KvFail;
}

KvStatus NewTypedHolder(const TypeDesc* type, void** out, ProjectCache* factory) {
    if (!type || !out || type->kind != KvKindScalar) return KvFail;
    *out = nullptr;
    // A KvTypeNone holder is a null pointer with KvOk, so callers must judge by the status and not
    // by the pointer.
    int32_t code = static_cast<int32_t>(type->value);
    if (code == KvTypeNone) return KvOk;
    if (code == KvTypeString) {
        KvObject* text = nullptr;
        if (!factory || factory->CreateComponent("String", &text) != KvOk || !text) return KvFail;
        *out = text;
        return KvOk;
    }
    // The width only tells whether the code has a cell at all; the cell itself is 8 zeroed bytes
    // whatever the scalar.
    uint32_t width = ScalarCellWidth(code);
    if (width == 0) return KvFail;
    *out = calloc(1, 8);
    return *out ? KvOk : KvFail;
}

KvStatus FreeTypedHolder(const TypeDesc* type, void* holder) {
    if (!type) return KvFail;
    // Null is the regular holder of KvTypeNone, so it counts as freed.
    if (!holder) return KvOk;
    if (type->kind == KvKindScalar && type->value == KvTypeString) static_cast<KvObject*>(holder)->Release();
    else if (type->kind == KvKindScalar) free(holder);
    else if (type->kind == KvKindLocalComponent || type->kind == KvKindVariant) static_cast<KvObject*>(holder)->Release();
    return KvOk;
}

KvStatus ScriptValueToTyped(const TypeDesc* type, void** out, const ZEL_VARIANT* value, ProjectCache* factory) {
    if (!type || !out || !value) return KvFail;
    *out = nullptr;
    // Unwrapping comes first so that the array and type tests below see the inner variant, not the
    // reference to it.
    value = Referenced(value);
    if (!value || type->kind != KvKindScalar) return KvFail;   // components and variants: not taken here
    if (value->type & kArrayBit) return KvFail;                   // an array is no scalar
    int32_t wanted = static_cast<int32_t>(type->value);
    if (wanted == KvTypeNone) return KvOk;   // nothing to carry
    static const int16_t zero = 0;
    // These defaults stand for an Empty value: it converts from the short 0, or from "" when a
    // text is wanted.
    int32_t source = wanted == KvTypeString ? KvTypeString : KvTypeShort;
    const void* from = wanted == KvTypeString ? static_cast<const void*>("") : &zero;   // Empty: 0 or ""
    // Declared outside the branch because `from` may point into it until ConvertScalar has run.
    std::string sourceText;
    if ((value->type & 0xFF) != zelvar::VtEmpty) {
        if (ScriptVariantTypeToTypeCode(value->type, &source) != KvOk) return KvFail;
        if (source == KvTypeString) sourceText = CountedText(*value);
        from = source == KvTypeString ? static_cast<const void*>(sourceText.c_str()) : ValueAddress(value);
    }
    void* cell = nullptr;
    if (ConvertScalar(&cell, wanted, from, source) != KvOk) return KvFail;
    if (type->value != KvTypeString) {
        *out = cell;
        return KvOk;
    }
    KvObject* text = nullptr;
    // For a text the cell is only an intermediate: its characters go into a new String component,
    // and the cell is freed whether or not that worked.
    KvStatus status = factory ? factory->CreateComponent("String", &text) : KvFail;
    if (status == KvOk && text) status = static_cast<KvStringBase*>(text)->SetText(static_cast<const char*>(cell));
    FreeScalarCell(cell);
    if (status != KvOk || !text) {
        // A component that could not take its text is released here, and *out stays null.
        if (text) text->Release();
        return KvFail;
    }
    *out = text;
    return KvOk;
}

KvStatus TypedToScriptVariant(const TypeDesc* type, const void* holder, ZEL_VARIANT* variant) {
    if (!type || !variant || type->kind != KvKindScalar) return KvFail;
    int32_t code = static_cast<int32_t>(type->value);
    uint16_t vt = 0;
    if (TypeCodeToScriptVariantType(code, &vt) != KvOk) return KvFail;
    if (code == KvTypeNone) {   // no value: the script sees Null
        *variant = ZEL_VARIANT{};
        variant->type = zelvar::VtNull;
        return KvOk;
    }
    if (!holder) return KvFail;
    // Built aside so that a failure leaves the caller's variant untouched.
    ZEL_VARIANT made{};
    made.type = vt;
    switch (vt) {
    case zelvar::VtInteger:
        // Read as unsigned, so the byte 0xFF becomes 255 and not -1.
        if (code == KvTypeChar || code == KvTypeUChar || code == KvTypeByte)
            made.value.i2 = *static_cast<const uint8_t*>(holder);
        else if (code == KvTypeBoolean)
            made.value.i2 = *static_cast<const int16_t*>(holder) ? -1 : 0;
        else
            made.value.i2 = *static_cast<const int16_t*>(holder);
        break;
    // The four bytes are copied unchanged, so a KvTypeULong of 4294967295 reaches the script as
    // the Long -1.
    case zelvar::VtLong: case zelvar::VtSingle: memcpy(&made.value, holder, 4); break;
    case zelvar::VtDouble: memcpy(&made.value, holder, 8); break;
    case zelvar::VtString: {
        char* text = nullptr;
        static_cast<KvStringBase*>(const_cast<void*>(holder))->GetText(&text);
        made.value.bstr = NewCountedString(text);
        break;
    }
    default: return KvFail;
    }
    *variant = made;
    return KvOk;
}

// The variable keeps its type and the holder's value is converted to fit. Only an array is
// reported as KvFail; a missing holder, an Empty or Null variable, or a value that does not
// convert returns KvOk and changes nothing. A Long holding 7 therefore stays 7 when the holder's
// text is "swapped".
KvStatus WriteBackScriptValue(const TypeDesc* type, const void* holder, ZEL_VARIANT* variant) {
    if (!holder || !variant || !type) return KvOk;
    if (variant->type & kArrayBit) return KvFail;
    if (type->kind != KvKindScalar && type->kind != KvKindVariant) return KvOk;
    int32_t target = 0;
    if (ScriptVariantTypeToTypeCode(variant->type, &target) != KvOk || target == KvTypeNone) return KvOk;
    int32_t source = static_cast<int32_t>(type->value);
    const void* from = holder;
    char* text = nullptr;
    if (type->kind == KvKindVariant) {
        // A variant holder gives its value in the variable's own type; one it cannot
        // take leaves the variable as it was.
        const TypeDesc wanted{KvKindScalar, target};
        void* converted = nullptr;
        KvComponent* value = nullptr;
        if (static_cast<Instance*>(const_cast<void*>(holder))->GetImplementation(&value) != KvOk || !value) return KvOk;
        // The holder is asked for the variable's type directly, so the ConvertScalar below runs
        // with equal source and target codes and just makes a cell.
        KvStatus status = static_cast<KvVariantBase*>(value)->GetValueAs(&wanted, &converted);
        value->Release();   // the converted value lives as long as the holder
        if (status != KvOk || !converted) return KvOk;
        source = target;
        from = converted;
    } else if (source == KvTypeString) {
        static_cast<KvStringBase*>(const_cast<void*>(holder))->GetText(&text);
        from = text ? text : "";
    }
    void* cell = nullptr;
    if (ConvertScalar(&cell, target, from, source) != KvOk) return KvOk;
    // A by-reference variant is written through to the script's variable; otherwise the variant's
    // own value field is the destination.
    void* place = (variant->type & kByRefBit) ? ZelEngineAddressToPointer(variant->value.ref) : &variant->value;
    if (place) {
        if (target == KvTypeString && (variant->type & kByRefBit)) {
            // A String variable is its descriptor, which the engine gives the new text.
            const char* text = static_cast<const char*>(cell);
            void* thread = nullptr;
            ZelGetCurrentThread(&thread);
            ZelSetStringDescr(thread, static_cast<ZEL_STRING_DESCR*>(place), text, static_cast<uint16_t>(strlen(text)));
        } else if (target == KvTypeString) {
            // The old string is freed before its address is overwritten, since the slot holds the
            // only address used here to reach it.
            auto* slot = static_cast<ZEL_ADDR*>(place);
            if (*slot) ZelFreeString(static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(*slot)));
            *slot = NewCountedString(static_cast<const char*>(cell));
        } else {
            // Only the target's own width is copied, because writing more would run into whatever
            // follows the script's variable.
            memcpy(place, cell, ScalarCellWidth(target));
        }
    }
    FreeScalarCell(cell);
    return KvOk;
}

}  // namespace kvlang
