// Saved property values read and set through the property path for the form-file code.
#include "PropertyStore.h"
#include "FloatSlots.h"
#include <cstring>

namespace {

enum : uint32_t { kSetData = 0x200, kSetMessage = 0x400 };

bool IsText(UINT type) { return type == TRDATA_HSZ || type == TRDATA_HLSTR; }

// The text of a value the property path handed out, which is then released.
std::string TakeText(UINT type, LPARAM value) {
    // The handle is destroyed once its bytes are copied out, so a value may be passed through here
    // only once.
    std::string text;
    if (type == TRDATA_HSZ) {
        auto handle = reinterpret_cast<TRHSZ>(value);
        if (handle) {
            if (const char* bytes = TRDerefHsz(handle)) text = bytes;
            TRDestroyHsz(handle);
        }
    } else if (value != -1 && value != 0) {
        // Both -1 and 0 stand for no string and give empty text.
        auto handle = reinterpret_cast<HLSTR>(value);
        UINT length = 0;
        // The copy stops at the first zero byte even when the stored length runs on: five bytes
        // "ab\0cd" become "ab".
        if (const char* bytes = TRDerefHlstrLen(handle, &length)) text.assign(bytes, strnlen(bytes, length));
        TRDestroyHlstr(handle);
    }
    return text;
}

}  // namespace

UINT PROPDataType(const PROPINFO* info) { return info->flags & 0xFF; }

PropertyValue PROPGet(HCTL object, UINT index) {
    PropertyValue result;
    const PROPINFO* info = IOBJGetProperty(object, index);
    if (!info) return result;
    result.type = PROPDataType(info);
    // An HLSTR starts at -1, which TakeText reads as no string, so a get that leaves the value
    // untouched ends as empty text.
    LPARAM value = result.type == TRDATA_HLSTR ? -1 : 0;
    TRGetControlProperty(object, index, &value);
    // Numbers are narrowed to their type's width: low bits 0xFFFF become -1 as a SHORT, 1 as a
    // BOOL and 65535 as an ENUM.
    if (IsText(result.type)) result.text = TakeText(result.type, value);
    else if (result.type == TRDATA_SHORT) result.number = int16_t(value);
    else if (result.type == TRDATA_BOOL) result.number = (value & 0xFFFF) ? 1 : 0;
    else if (result.type == TRDATA_ENUM || result.type == TRDATA_PICTURE) result.number = uint16_t(value);
    else result.number = int32_t(value);
    // Replaces the sign-extended number from above, so the bits of -1.0f stay 0xBF800000 with
    // nothing set above them where LPARAM is 64 bits wide.
    if (result.type == TRDATA_REAL) result.number = LPARAM(uint32_t(value));
    return result;
}

void PROPSet(HCTL object, UINT index, const PropertyValue& value) {
    const PROPINFO* info = IOBJGetProperty(object, index);
    if (!info) return;
    UINT type = PROPDataType(info);
    if (type == TRDATA_PICTURE && !(info->flags & (kSetData | kSetMessage))) {
        TRFreePic(HPIC(value.number));
        return;
    }
    if (type == TRDATA_HSZ) {
        TRSetControlPropertyNC(object, index, reinterpret_cast<LPARAM>(value.text.c_str()));
    } else if (type == TRDATA_HLSTR) {
        HLSTR text = TRCreateHlstr(value.text.data(), UINT(value.text.size()));
        // If no string could be created, the property keeps its old value.
        if (text) TRSetControlPropertyNC(object, index, reinterpret_cast<LPARAM>(text));
        TRDestroyHlstr(text);
    } else {
        TRSetControlPropertyNC(object, index, value.number);
    }
}

// A true answer lets MarkOf store a mark in place of the value, and ReadMarks then calls
// PROPSetDefault, so both functions must agree on what the default is.
bool PROPHoldsDefault(HCTL object, UINT index) {
    const PROPINFO* info = IOBJGetProperty(object, index);
    if (!info) return false;
    PropertyValue value = PROPGet(object, index);
    switch (value.type) {
    // Texts have no stored default; empty is theirs, whatever defaultValue holds.
    case TRDATA_HSZ: case TRDATA_HLSTR: return value.text.empty();
    // The default is kept as a whole number, so 1 is compared as 1.0f and not as a bit pattern.
    case TRDATA_REAL: return AsFloat(value.number) == float(info->defaultValue);
    // Any nonzero default counts as true, so -1 matches a value of 1.
    case TRDATA_BOOL: return (value.number != 0) == (info->defaultValue != 0);
    default: return int32_t(value.number) == info->defaultValue;
    }
}

void PROPSetDefault(HCTL object, UINT index) {
    const PROPINFO* info = IOBJGetProperty(object, index);
    if (!info) return;
    PropertyValue value;
    value.type = PROPDataType(info);
    // PROPSet expects a REAL as float bits: a default of 1 is passed as 0x3F800000.
    if (value.type == TRDATA_REAL) value.number = FloatBits(float(info->defaultValue));
    else if (!IsText(value.type)) value.number = info->defaultValue;
    PROPSet(object, index, value);
}
