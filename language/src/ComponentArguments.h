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

// A variant parameter or result: an Instance of "ZelVariant" whose implementation holds
// an engine variant. `value` (may be null: a new, empty variant) is attached, not copied,
// so what the component stores in a by-reference argument reaches the script's variable.
KvStatus NewVariantHolder(void** out, const ZEL_VARIANT* value, LanguageImpl* language, ZEL_CONTEXT context);
// The value a variant holder keeps, as a script value (Empty when it keeps none).
KvStatus VariantHolderToScript(void* holder, ZEL_VARIANT* out);

}  // namespace kvlang
