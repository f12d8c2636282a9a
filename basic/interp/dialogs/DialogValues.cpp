/*
 * Reads and writes the caller's dialog variable by byte offset, through memcpy so that a field
 * need not be aligned; without a base, reads give 0 or an empty text and writes store nothing.
 */
#include "DialogValues.h"
#include <cstring>
#include "BasicStrings.h"
#include "BuiltinSupport.h"

int16_t DialogValues::Integer(uint16_t field) const {
    int16_t value = 0;
    if (base) memcpy(&value, base + field, sizeof value);
    return value;
}

void DialogValues::SetInteger(uint16_t field, int16_t value) const {
    if (base) memcpy(base + field, &value, sizeof value);
}

std::string DialogValues::Text(uint16_t field) const {
    if (!base) return {};
    ZEL_STRING_DESCR d;
    memcpy(&d, base + field, sizeof d);
    return std::string(TextOf(&d));
}

bool DialogValues::SetText(uint16_t field, std::string_view text) const {
    if (!base) return false;
    ZEL_STRING_DESCR d;
    memcpy(&d, base + field, sizeof d);
    uint16_t length = static_cast<uint16_t>(text.size() > kDescrMaxLength ? kDescrMaxLength : text.size());
    // The old text is released before the new one is copied, so text must not view this field's
    // own string.
    ZelFreeDescr(&d);
    if (length) d = MakeStringDescr(HeapOf(context), text.data(), length);
    bool stored = length == 0 || d.text != 0;
    memcpy(base + field, &d, sizeof d);
    return stored;
}
