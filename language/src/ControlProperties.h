// Accessors of forms-engine control properties by the property's data type, for callers
// that declare a control's properties to the Basic engine: the control handle is the
// object and the property index the hidden constant. Gets answer the value as the
// script's type; sets take it as the script gives it. The indexed accessors reach one
// element of a property array and take the element index last.
#pragma once
#include <cstdint>

namespace kvlang {

// The accessor for a property data type (TRDATA_*): the get (set 0) or set (set 1), plain
// (indexed 0) or of one element (indexed 1); null for a type without one.
void* SelectPropertyAccessors(uint32_t dataType, int indexed, int set);

}  // namespace kvlang
