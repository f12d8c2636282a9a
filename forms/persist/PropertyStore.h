// Access to a control's own property values for saving and loading. Values live in the
// control's data area at the property's offset, as the control-module convention lays
// them out; strings are form-heap texts held by pointer. Values travel in pointer-wide
// slots: numbers as their value, REAL as the float's bits, HSZ as a const char*.
#pragma once
#include "Engine.h"

bool PROPGetValue(HCTL object, const PROPINFO* info, LPARAM* value);
bool PROPSetValue(HCTL object, const PROPINFO* info, LPARAM value);
// Whether the property holds the value it would have by default.
bool PROPHoldsDefault(HCTL object, const PROPINFO* info);
// Sets the property to its default value.
void PROPSetDefault(HCTL object, const PROPINFO* info);
UINT PROPDataType(const PROPINFO* info);
