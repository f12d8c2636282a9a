// The Basic types of the forms engine's control property and control-method parameter
// types, for callers that declare control members to the engine.
#pragma once
#include "kvvb.h"

namespace kvlang {

class LanguageImpl;

// The Basic data type of a control-method parameter type (0x100: by value); every type
// the table does not list is a Long by value.
ZEL_DT PropertyTypeToScriptType(uint16_t parameterType);

// The Basic type (or script class) of a control property data type: 1 mapped, 0 not
// (the output is then left as it was). Picture and cursor properties take the
// Language's picture and cursor classes, with 0x100 added when passed by value.
int GetScriptClassOfType(LanguageImpl* language, uint32_t propertyType, ZEL_DT* out, bool byValue);

}  // namespace kvlang
