/*
 * Turns named attributes into int32 numbers or texts and back, going by the type code each
 * attribute reports. Reads by name go through FindAttribute and AttributeNumber, while the three
 * writers go through FindAttribute and Store, which picks the representation SetValue is given.
 * FindAttribute hands its caller a reference, so the readers and writers by name release it once
 * the value has been moved.
 */
#include "DescriptionValues.h"
#include <cstdio>
#include <cstring>

namespace formcomp {

Attribute* FindAttribute(CompDesc* description, const char* name) {
    KvComponent* member = nullptr;
    if (!description || description->GetAttributeByName(name, &member, 0) != KvOk) return nullptr;
    return static_cast<Attribute*>(member);
}

// Leaves *out untouched when it returns false, so a caller can preset a default. A null attribute
// is accepted, which lets ReadNumber pass on a failed lookup unchecked.
bool AttributeNumber(Attribute* attribute, int32_t* out) {
    int32_t type = 0;
    const void* value = nullptr;
    if (!attribute || attribute->GetType(&type) != KvOk || attribute->GetValue(&value) != KvOk || !value)
        return false;
    switch (type) {
    case KvTypeShort: case KvTypeBoolean: *out = *static_cast<const int16_t*>(value); return true;
    case KvTypeUShort: *out = *static_cast<const uint16_t*>(value); return true;
    case KvTypeChar: *out = *static_cast<const int8_t*>(value); return true;
    case KvTypeUChar: case KvTypeWChar: case KvTypeByte: *out = *static_cast<const uint8_t*>(value); return true;
    case KvTypeLong: case KvTypeULong: memcpy(out, value, 4); return true;
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    case KvTypeSingle: *out = int32_t(*static_cast<const float*>(value)); return true;
    case KvTypeDouble: *out = int32_t(*static_cast<const double*>(value)); return true;
    default: return false;
    }
}

bool ReadNumber(CompDesc* description, const char* name, int32_t* out) {
    Attribute* attribute = FindAttribute(description, name);
    bool read = AttributeNumber(attribute, out);
    if (attribute) attribute->Release();
    return read;
}

const char* AttributeText(Attribute* attribute) {
    int32_t type = 0;
    const void* value = nullptr;
    if (!attribute || attribute->GetType(&type) != KvOk || type != KvTypeString) return nullptr;
    attribute->GetValue(&value);
    return static_cast<const char*>(value);
}

// A null text means the number is the value, and a String attribute then gets its decimal digits:
// 42 is stored as "42". The longest int32, -2147483648, takes 11 characters and the terminator, so
// it fits in digits.
static bool Store(Attribute* attribute, int32_t value, const char* text) {
    int32_t type = 0;
    if (attribute->GetType(&type) != KvOk) return false;
    char digits[16];
    if (type == KvTypeString) {
        if (!text) {
            snprintf(digits, sizeof digits, "%ld", long(value));
            text = digits;
        }
        return attribute->SetValue(text) == KvOk;
    }
    // Floating types need their own bit pattern, so the number is converted before its address is
    // passed on.
    if (type == KvTypeSingle || type == KvTypeDouble) {
        double number = value;
        float single = float(value);
        return attribute->SetValue(type == KvTypeDouble ? static_cast<const void*>(&number) : &single) == KvOk;
    }
    return attribute->SetValue(&value) == KvOk;   // little-endian: the low bytes fit every width
}

bool WriteNumber(CompDesc* description, const char* name, int32_t value) {
    Attribute* attribute = FindAttribute(description, name);
    if (!attribute) return false;
    bool stored = Store(attribute, value, nullptr);
    attribute->Release();
    return stored;
}

bool WriteText(CompDesc* description, const char* name, const char* text) {
    Attribute* attribute = FindAttribute(description, name);
    if (!attribute) return false;
    bool stored = Store(attribute, 0, text ? text : "");
    attribute->Release();
    return stored;
}

// The type decides how value is read: as a text pointer for a String attribute, with 0 stored as
// an empty text, otherwise as a number cut to 32 bits.
bool WriteEngineValue(CompDesc* description, const char* name, LPARAM value) {
    Attribute* attribute = FindAttribute(description, name);
    if (!attribute) return false;
    int32_t type = 0;
    attribute->GetType(&type);
    bool stored = type == KvTypeString ? Store(attribute, 0, value ? reinterpret_cast<const char*>(value) : "")
                                       : Store(attribute, int32_t(value), nullptr);
    attribute->Release();
    return stored;
}

}  // namespace formcomp
