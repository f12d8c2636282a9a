// Saved property values for the form-file code, through the engine's one property path
// (TRGetControlProperty and TRSetControlPropertyNC), so a value is read and set wherever
// its class keeps it: the data area, the control procedure or the object record.
#pragma once
#include <string>
#include "Engine.h"

// A property's value as a form file holds it: texts (HSZ, HLSTR) in `text`, every other
// type in `number` (REAL as the float's bits, PICTURE as the handle, BOOL as 1 or 0).
struct PropertyValue {
    UINT type = 0;
    LPARAM number = 0;
    std::string text;
};

UINT PROPDataType(const PROPINFO* info);
PropertyValue PROPGet(HCTL object, UINT index);
// Sets a value read from a file. A picture handle passes to the property, or is released
// when the property takes none.
void PROPSet(HCTL object, UINT index, const PropertyValue& value);
// Whether the property holds the value it would have by default.
bool PROPHoldsDefault(HCTL object, UINT index);
// Sets the property to its default value.
void PROPSetDefault(HCTL object, UINT index);
