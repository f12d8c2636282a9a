// The values scripts keep with Application.SetValue: one store per process, shared by
// every Language, so that one form can leave a value for another. Keys are compared
// without regard to case; each value is a copy the store owns.
#pragma once
#include "kvvb.h"

namespace kvlang {

// Stores a copy of the value under the key (replacing an older one); an Object value
// without an object removes the key.
void StoreValue(const char* key, const ZEL_VARIANT& value);
// Copies the stored value into `out`; false when the key is absent.
bool ReadValue(const char* key, ZEL_VARIANT* out);
void ClearAllValues();

}  // namespace kvlang
