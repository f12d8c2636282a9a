// Control properties reached by name: the position of a property in the control's class,
// and reading and writing one through the forms engine.
#pragma once
#include "kv.h"

namespace formcomp {

// The position of the property of that name (compared without regard to case) in the
// control's class; -1 when the class has none or there is no control.
int PropertyPosition(HCTL control, const char* name);

}  // namespace formcomp
