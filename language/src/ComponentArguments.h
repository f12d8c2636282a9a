// Script values for the parameters of component members whose type is a component: a
// Basic array for an array parameter, and a script object for any other component (a
// parameter object, a control, another component's object), and Variant parameters and
// results.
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

// The holder of a Variant result: a "ZelVariant" instance attached to the script's result
// variant (emptied first), so what the component answers is the script's value at once.
// Without a result variant the holder keeps its own.
KvStatus NewVariantResultHolder(void** out, ZEL_VARIANT* result, LanguageImpl* language, ZEL_CONTEXT context);

}  // namespace kvlang
