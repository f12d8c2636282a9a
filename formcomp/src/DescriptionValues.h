// Reading and writing the named attributes of a component description as numbers or
// texts, whatever the attribute's type code.
#pragma once
#include "kv/Attribute.h"
#include "kv/CompDesc.h"

namespace formcomp {

// The attribute of that name with one reference, or null.
Attribute* FindAttribute(CompDesc* description, const char* name);
// The attribute's value as a number (texts give false), sign-extended from its width.
bool AttributeNumber(Attribute* attribute, int32_t* out);
bool ReadNumber(CompDesc* description, const char* name, int32_t* out);
// The attribute's text, or null when it is not a text.
const char* AttributeText(Attribute* attribute);
// Stores a number (or, for a String attribute, its text) into the attribute of that
// name; false when the description has no such attribute.
bool WriteNumber(CompDesc* description, const char* name, int32_t value);
bool WriteText(CompDesc* description, const char* name, const char* text);
// Stores a value as the engine hands it: a text for String attributes, otherwise the
// number the value holds.
bool WriteEngineValue(CompDesc* description, const char* name, LPARAM value);

}  // namespace formcomp
