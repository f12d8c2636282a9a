// Control properties reached by name: the position of a property in the control's class,
// and reading and writing one through the forms engine.
#pragma once
#include "kv.h"

namespace formcomp {

// The position of the property of that name (compared without regard to case) in the
// control's class; -1 when the class has none or there is no control.
int PropertyPosition(HCTL control, const char* name);

// Types that travel as 16-bit values; String travels as text, the rest as 32 bits.
bool IsSixteenBit(int32_t typeCode);
// A property value read from the engine into a result holder of the type: a String
// component gets the text (the engine's string handle is freed), a 16-bit cell the low
// half, any other a 32-bit cell. False when a String result has no holder.
bool StorePropertyValue(int32_t typeCode, LPARAM value, void* result);
// The value the engine is given for an argument of the type: a String component's text,
// the sign-extended 16-bit value, or the 32-bit value. False when it cannot be read.
bool PropertyArgument(int32_t typeCode, const void* argument, LPARAM* value);

}  // namespace formcomp
