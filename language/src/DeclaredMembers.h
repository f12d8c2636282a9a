// Members declared to the Basic engine ahead of use (mode 1): the attributes of a
// component or form class as properties whose accessors reach the component's Invoke by
// the attribute's position, carried as a hidden constant.
#pragma once
#include "kvvb.h"

class Attribute;

namespace kvlang {

class LanguageImpl;
class ScriptClassBinding;

// The Basic data type of a scalar component type code, 0 when it has none the engine
// can declare (Char, UChar, WideChar, Byte, None and unknown codes).
ZEL_DT ScalarCodeToScriptDataType(int32_t code);

// The accessor of a component attribute of a scalar type code: the get (set 0) or the
// let (set 1); null for a type without one and for indexed attributes, which components
// do not have.
void* SelectPropertyCallback(int32_t code, int indexed, int set);

// Declares the get (and, unless the attribute is read-only, the let) of an attribute with
// flag 0x20 on the binding's class: 1 when at least one was declared, 0 otherwise.
int16_t RegisterPropertyAccessors(LanguageImpl* language, ScriptClassBinding* binding, Attribute* attribute,
                                  int16_t position);

}  // namespace kvlang
