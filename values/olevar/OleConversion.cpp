// The OLE value conversions: tables between type codes and VARTYPEs, values into and
// out of VARIANT payloads, and ANSI <-> wide texts on the ANSI code page.
#include "kv/OleConversion.h"
#include <cstdlib>
#include <cstring>
#include "kv/ArrayInfo.h"
#include "kv/ProjectCache.h"

namespace {
constexpr VARTYPE NoVarType = static_cast<VARTYPE>(-1);

// Indexed by type code; unsigned codes narrow to the signed VARTYPE of their width.
constexpr VARTYPE codeToVarType[] = {
    VT_I2, VT_I2, VT_UI1, VT_UI1, NoVarType, VT_BOOL, VT_I4, VT_I4,
    VT_R4, VT_R8, VT_UI1, VT_BSTR, VT_EMPTY, VT_EMPTY,
};
constexpr int32_t codeTableSize = sizeof codeToVarType / sizeof codeToVarType[0];

struct VarTypeEntry {
    VARTYPE vt;
    TypeDesc desc;
};
// Gives one description per VARTYPE, so it does not undo codeToVarType exactly: codes 0 and 1 both
// become VT_I2, which comes back as KvTypeShort.
const VarTypeEntry varTypeToDesc[] = {
    {VT_EMPTY, {KvKindScalar, KvTypeNone}},   {VT_I2, {KvKindScalar, KvTypeShort}},
    {VT_I4, {KvKindScalar, KvTypeLong}},      {VT_R4, {KvKindScalar, KvTypeSingle}},
    {VT_R8, {KvKindScalar, KvTypeDouble}},    {VT_BSTR, {KvKindScalar, KvTypeString}},
    {VT_BOOL, {KvKindScalar, KvTypeBoolean}}, {VT_VARIANT, {KvKindVariant, 0}},
    {VT_UI1, {KvKindScalar, KvTypeByte}},
};

// Wide characters of an ANSI text, terminator excluded; -1 when it cannot be measured.
int WideLength(const char* text) {
    // A source length of -1 makes the call count the terminator: "abc" measures 4 and yields 3,
    // the empty text measures 1 and yields 0. A measure of 0 means failure.
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    return n > 0 ? n - 1 : -1;
}

// The target needs room for length + 1 characters, with length taken from WideLength for the same
// text. SysAllocStringLen and SysReAllocStringLen reserve that extra character.
void FillWide(const char* text, wchar_t* target, int length) {
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, target, length + 1);
    target[length] = 0;
}

// The array component a component type names: its element code and VT_ARRAY, or
// VT_DISPATCH for anything that is not a readable array.
KvStatus ComponentVarType(const TypeDesc* desc, int32_t* code, VARTYPE* out, ProjectCache* environment) {
    if (!environment) return KvFail;
    ArrayInfo shape(environment);
    int16_t isArray = 0;
    // A failed Attach counts as "not an array" rather than as an error, and leaves code unwritten.
    if (shape.Attach(desc, &isArray) != KvOk || !isArray) {
        *out = VT_DISPATCH;
        return KvOk;
    }
    VARTYPE element = NoVarType;
    // An element code without a VARTYPE fails before either output is written.
    if (TypeCodeToVarType(shape.elementType, &element) != KvOk) return KvFail;
    if (code) *code = shape.elementType;
    *out = static_cast<VARTYPE>(element | VT_ARRAY);
    return KvOk;
}
}

KvStatus TypeCodeToVarType(int32_t code, VARTYPE* out) {
    if (!out || code < 0 || code >= codeTableSize || codeToVarType[code] == NoVarType) return KvFail;
    *out = codeToVarType[code];
    return KvOk;
}

// Only scalars and readable arrays fill in code. For the other kinds it stays untouched, so a
// caller that reads it must preset it.
KvStatus TypeDescToVarType(const TypeDesc* desc, int32_t* code, VARTYPE* out, ProjectCache* environment) {
    if (!desc || !out) return KvFail;
    switch (desc->kind) {
    case KvKindScalar: {
        VARTYPE vt = NoVarType;
        // Checked before the cast, which could otherwise wrap a larger value into a valid code.
        if (desc->value < INT32_MIN || desc->value > INT32_MAX) return KvFail;
        if (TypeCodeToVarType(static_cast<int32_t>(desc->value), &vt) != KvOk) return KvFail;
        if (code) *code = static_cast<int32_t>(desc->value);
        *out = vt;
        return KvOk;
    }
    case KvKindLocalComponent:
    case KvKindRemoteComponent: return ComponentVarType(desc, code, out, environment);
    case KvKindVariant: *out = VT_VARIANT; return KvOk;
    case KvKindNamedText: *out = VT_DISPATCH; return KvOk;
    default: return KvFail;
    }
}

KvStatus VarTypeToTypeDesc(VARTYPE vt, TypeDesc* out) {
    if (!out) return KvFail;
    // The low byte drops VT_BYREF and VT_ARRAY alike: 0x4002, a reference to VT_I2, is looked up
    // as 2 and gives KvTypeShort. Callers that must tell arrays apart have to test the bits first.
    VARTYPE base = static_cast<VARTYPE>(vt & 0xFF);
    for (const VarTypeEntry& entry : varTypeToDesc) {
        if (entry.vt != base) continue;
        *out = entry.desc;
        return KvOk;
    }
    return KvFail;
}

// Writes just the payload; the caller sets the VARTYPE that TypeCodeToVarType gives for the same
// code.
KvStatus ValueToVariantData(int32_t code, const void* value, void* payload) {
    if (!value || !payload) return KvFail;
    switch (code) {
    case KvTypeShort: case KvTypeUShort: memcpy(payload, value, 2); return KvOk;
    case KvTypeChar: case KvTypeUChar: case KvTypeByte: memcpy(payload, value, 1); return KvOk;
    case KvTypeBoolean: {
        int16_t flag = 0;
        memcpy(&flag, value, 2);
        // A VARIANT stores true as -1, so any nonzero flag is translated instead of copied.
        VARIANT_BOOL result = flag ? VARIANT_TRUE : VARIANT_FALSE;
        memcpy(payload, &result, sizeof result);
        return KvOk;
    }
    case KvTypeLong: case KvTypeULong: case KvTypeSingle: memcpy(payload, value, 4); return KvOk;
    case KvTypeDouble: memcpy(payload, value, 8); return KvOk;
    case KvTypeString: {
        auto* slot = static_cast<BSTR*>(payload);
        // For a text, value is the character pointer itself, not the address of one. The slot is
        // read before it is written, so it must hold null or a valid BSTR; stale bytes would be
        // taken for a string to reallocate.
        const char* text = static_cast<const char*>(value);
        if (*slot) return ReallocBstrFromAnsi(slot, text) ? KvOk : KvFail;
        BSTR made = BstrFromAnsi(text);
        if (!made) return KvFail;
        *slot = made;
        return KvOk;
    }
    case KvTypeNone: return KvOk;
    default: return KvFail;
    }
}

KvStatus VariantDataToValue(VARTYPE vt, const void* payload, void* out) {
    if (!payload || !out) return KvFail;
    switch (vt) {
    case VT_EMPTY: return KvOk;
    case VT_I2: memcpy(out, payload, 2); return KvOk;
    case VT_I4: case VT_R4: memcpy(out, payload, 4); return KvOk;
    case VT_R8: memcpy(out, payload, 8); return KvOk;
    case VT_UI1: memcpy(out, payload, 1); return KvOk;
    case VT_BOOL: {
        VARIANT_BOOL flag = 0;
        memcpy(&flag, payload, sizeof flag);
        int16_t result = flag ? 1 : 0;
        memcpy(out, &result, 2);
        return KvOk;
    }
    case VT_BSTR: {
        // What lands at out is a char* from malloc, which the caller must free.
        char* text = nullptr;
        NewAnsiFromBstr(&text, static_cast<const BSTR*>(payload));
        if (!text) return KvFail;
        *static_cast<char**>(out) = text;
        return KvOk;
    }
    default: return KvFail;
    }
}

BSTR BstrFromAnsi(const char* text) {
    if (!text) text = "";
    int length = WideLength(text);
    if (length < 0) return nullptr;
    BSTR made = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (made) FillWide(text, made, length);
    return made;
}

bool ReallocBstrFromAnsi(BSTR* target, const char* text) {
    if (!target) return false;
    if (!text) text = "";
    // Measuring comes first, so a text that cannot be converted leaves the target BSTR alone.
    int length = WideLength(text);
    if (length < 0 || !SysReAllocStringLen(target, nullptr, static_cast<UINT>(length))) return false;
    FillWide(text, *target, length);
    return true;
}

void NewAnsiFromBstr(char** out, const BSTR* source) {
    if (!out) return;
    BSTR wide = source ? *source : nullptr;
    int characters = wide ? static_cast<int>(SysStringLen(wide)) : 0;
    // The explicit length lets embedded nulls through and leaves the terminator out of the count,
    // so one byte is added for it below. A null source or BSTR gives an allocated empty text; a
    // null result means that malloc failed.
    int bytes = characters ? WideCharToMultiByte(CP_ACP, 0, wide, characters, nullptr, 0, nullptr, nullptr) : 0;
    char* text = static_cast<char*>(malloc(static_cast<size_t>(bytes) + 1));
    if (text && bytes) WideCharToMultiByte(CP_ACP, 0, wide, characters, text, bytes, nullptr, nullptr);
    if (text) text[bytes] = 0;
    *out = text;
}

wchar_t* WideFromAnsi(const char* text, int32_t mode) {
    // Mode 0 returns a BSTR, to be released with SysFreeString; mode 1 returns memory for
    // CoTaskMemFree. Unlike in BstrFromAnsi, a null text gives null, not an empty string.
    if (!text || (mode != 0 && mode != 1)) return nullptr;
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (n <= 0) return nullptr;
    wchar_t* made = mode == 0 ? SysAllocStringLen(nullptr, static_cast<UINT>(n))
                              : static_cast<wchar_t*>(CoTaskMemAlloc(2 * static_cast<SIZE_T>(n)));
    if (!made) return nullptr;
    MultiByteToWideChar(CP_ACP, 0, text, -1, made, n);
    made[n - 1] = 0;
    return made;
}
