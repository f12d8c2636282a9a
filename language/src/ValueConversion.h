// Values crossing between Basic variants and component value holders: script arguments
// become holders for KvComponent::Invoke, holders become script results, and by-reference
// arguments are written back. The type tables themselves are kvzelvar's (ScriptValueTypes).
#pragma once
#include <string>
#include "ScriptValueTypes.h"
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"
#include "kvvb.h"

class ProjectCache;

namespace kvlang {

// The Basic variant type that carries a value of a scalar code (0 for TypeNone); -1 for
// a code above 12 with the output untouched.
KvStatus TypeCodeToScriptVariantType(int32_t code, uint16_t* out);
// The scalar code of a Basic variant type; -1 (out 12) for a type without one.
KvStatus ScriptVariantTypeToTypeCode(uint16_t type, int32_t* out);

// A holder of a descriptor's value as Invoke takes it: a heap cell for a scalar, a
// "String" component for a text, null for TypeNone. The environment makes Strings.
KvStatus NewTypedHolder(const TypeDesc* type, void** out, ProjectCache* factory);
KvStatus FreeTypedHolder(const TypeDesc* type, void* holder);

// A script value (argument or assigned value) converted into a new holder of the type.
KvStatus ScriptValueToTyped(const TypeDesc* type, void** out, const ZEL_VARIANT* value, ProjectCache* factory);
// The variant set from a holder (the previous value is not freed).
KvStatus TypedToScriptVariant(const TypeDesc* type, const void* holder, ZEL_VARIANT* variant);
// The holder's value stored into a by-reference argument of a given Basic type.
KvStatus WriteBackScriptValue(const TypeDesc* type, const void* holder, ZEL_VARIANT* variant);

// Texts of Basic values: a String value's, or a String variable's passed by reference.
std::string CountedText(const ZEL_VARIANT& v);
ZEL_ADDR NewCountedString(const char* text);

}  // namespace kvlang
