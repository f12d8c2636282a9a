// Script values for the parameters of component members whose type is a component: a
// Basic array for an array parameter, and a script object for any other component (a
// parameter object, a control, another component's object).
#pragma once
#include "kv/KvTypes.h"
#include "kv/TypeDesc.h"
#include "kvvb.h"

namespace kvlang {

class LanguageImpl;

// A holder for one argument of any parameter kind: scalars are converted, a component
// parameter takes the array or object the script passes (one reference, released with
// FreeTypedHolder). -1 when the value does not fit the parameter.
KvStatus ScriptArgumentToHolder(const TypeDesc* type, void** out, const ZEL_VARIANT* value, LanguageImpl* language,
                                ZEL_CONTEXT context);

}  // namespace kvlang
