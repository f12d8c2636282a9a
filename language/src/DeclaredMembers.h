// Members declared to the Basic engine ahead of use (mode 1): the attributes of a
// component or form class as properties whose accessors reach the component's Invoke by
// the attribute's position, carried as a hidden constant.
#pragma once
#include "kvvb.h"

class Attribute;
class Method;

namespace kvlang {

class LanguageImpl;
class ScriptClassBinding;
class ScriptObjectInterface;

// The Basic data type of a scalar component type code, 0 when it has none the engine
// can declare (Char, UChar, WideChar, Byte, None and unknown codes).
ZEL_DT ScalarCodeToScriptDataType(int32_t code);

// The accessor of a component attribute of a scalar type code: the get (set 0) or the
// let (set 1); null for a type without one and for indexed attributes, which components
// do not have.
void* SelectPropertyCallback(int32_t code, int indexed, int set);

// Declares a component's method on the binding's class, so that the compiler binds calls
// of it: 1 declared, 0 not (a method whose parameter or types the engine cannot take
// stays with the dynamic path), -1 without a Basic instance or environment.
int16_t RegisterControlMethods(LanguageImpl* language, ScriptClassBinding* binding, Method* method);

// The callback of every declared method: the script object, the result's place, the
// context, the method name's position among the Language's member names, then the
// addresses of the arguments (as many as the method has).
void DeclaredMethodCall(ScriptObjectInterface* object, ZEL_VARIANT* result, ZEL_CONTEXT context, uint32_t position,
                        void* a0, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8,
                        void* a9, void* a10, void* a11);

// Declares the get (and, unless the attribute is read-only, the let) of an attribute with
// flag 0x20 on the binding's class, under the member name given or else the attribute's
// own: 1 when at least one was declared, 0 otherwise.
int16_t RegisterPropertyAccessors(LanguageImpl* language, ScriptClassBinding* binding, Attribute* attribute,
                                  int16_t position, const char* memberName = nullptr);

}  // namespace kvlang
