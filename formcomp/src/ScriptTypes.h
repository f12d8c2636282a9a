// The form library's conversions between Basic engine data types (32-bit codes: the
// type in the low 16 bits, a class index in the high 16) and component type
// descriptors, as the script bridge publishes a form's procedures.
#pragma once
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"

class CompDesc;
class KvFactory;

namespace formcomp {

// A parameter type: scalars and strings are kind 0, Variant kind 4, an array (flag
// 0x4000 or 0x400) kind 2 holding a new array description (free the descriptor with
// FreeScriptTypeDesc). -1 for a type without a counterpart.
KvStatus ScriptTypeToTypeDesc(uint32_t type, KvFactory* factory, TypeDesc* out);
// The shape of a Basic array of `type` as a new "Array" description: fixed or dynamic
// (flag 0x400), the element type, no dimensions.
KvStatus ArrayTypeToDescription(uint32_t type, KvFactory* factory, CompDesc** out);
// A procedure's result type by the bridge's own table (anything unknown is Byte).
TypeDesc ScriptResultTypeToTypeDesc(uint32_t type);
// Releases what a descriptor made here holds (an array description).
void FreeScriptTypeDesc(TypeDesc* type);

}  // namespace formcomp
