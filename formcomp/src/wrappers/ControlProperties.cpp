/*
 * Finds a property's position in a control's class by name and converts property values between
 * the engine's LPARAM and typed cells. StorePropertyValue and PropertyArgument are the two
 * directions, and both use IsSixteenBit to choose the width of a cell.
 */
#include "ControlProperties.h"
#include <windows.h>
#include "kv/KvValue.h"
#include "kv/TypeDesc.h"

namespace formcomp {

// The class's own count bounds the search: a placeholder entry inside the list has no
// record and must not end it.
int PropertyPosition(HCTL control, const char* name) {
    TRClass* cls = control && name ? TRGetControlModel32(control) : nullptr;
    if (!cls) return -1;
    uint16_t count = TRGetPropertyCount(cls);
    for (UINT i = 0; i < count; ++i) {
        const PROPINFO* property = TRGetProperty(cls, i);
        if (property && property->name && lstrcmpiA(property->name, name) == 0) return int(i);
    }
    return -1;
}

bool IsSixteenBit(int32_t typeCode) {
    switch (typeCode) {
    case KvTypeShort: case KvTypeUShort: case KvTypeChar: case KvTypeUChar: case KvTypeWChar:
    case KvTypeBoolean: case KvTypeByte: return true;
    default: return false;
    }
}

bool StorePropertyValue(int32_t typeCode, LPARAM value, void* result) {
    if (typeCode == KvTypeString) {
        auto handle = reinterpret_cast<TRHSZ>(value);
        if (result) static_cast<StringValue*>(result)->SetText(handle ? TRDerefHsz(handle) : "");
        // The handle is freed even when there is no result holder, and only after SetText has read
        // the characters it refers to.
        if (handle) TRDestroyHsz(handle);
        return result != nullptr;
    }
    if (!result) return false;
    // The upper bits are dropped: 0x12345 is stored as 0x2345.
    if (IsSixteenBit(typeCode)) *static_cast<int16_t*>(result) = int16_t(value);
    else *static_cast<int32_t*>(result) = int32_t(value);
    return true;
}

// On false, *value is left as it was, so callers must check the result first.
bool PropertyArgument(int32_t typeCode, const void* argument, LPARAM* value) {
    if (!argument) return false;
    if (typeCode == KvTypeString) {
        char* chars = nullptr;
        // A String without text is passed on as an empty string instead of a null pointer.
        if (const_cast<StringValue*>(static_cast<const StringValue*>(argument))->GetText(&chars) != KvOk) return false;
        *value = reinterpret_cast<LPARAM>(chars ? chars : "");
    } else if (IsSixteenBit(typeCode)) {
        *value = *static_cast<const int16_t*>(argument);
    } else {
        *value = *static_cast<const int32_t*>(argument);
    }
    return true;
}

}  // namespace formcomp
