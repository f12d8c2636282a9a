// Basic arrays and SAFEARRAYs: a Basic array variable passed to an automation member
// travels as a SAFEARRAY of its element type with its dimensions and lower bounds, and
// what the member leaves in it is copied back into the variable after the call (a dynamic
// array takes the returned shape; a fixed one must keep its own).
#pragma once
#include <windows.h>
#include <oleauto.h>
#include "kvvb.h"

class zelContext;

namespace ole {

struct OleState;

constexpr UINT kMaxArrayDimensions = 60;   // as ReDim allows

// The VARTYPE of elements of a Basic array that crosses as a SAFEARRAY (VT_I2 ... VT_BSTR,
// VT_VARIANT), or VT_EMPTY for an element type that does not cross.
VARTYPE ArrayElementType(uint16_t elementVariantType);

// A new SAFEARRAY holding the elements of the Basic array; a dynamic array without
// elements gives null. False when an element cannot be converted (nothing is made then).
bool BasicArrayToSafeArray(zelContext* context, const ZEL_ARRAY_DESCR* array, VARTYPE vt, SAFEARRAY** out);
// Copies the SAFEARRAY (of element type `vt`) into the Basic array; false when its
// element type, dimensions or bounds cannot be taken by the array. Every element is
// processed even after one fails.
bool SafeArrayToBasicArray(zelContext* context, const OleState& state, SAFEARRAY* source, VARTYPE vt,
                           ZEL_ARRAY_DESCR* array);

// A member's SAFEARRAY result as an array value of the engine (ArrayValues.h) for the
// member chain to index or bound; false when Basic cannot hold its elements or shape.
bool SafeArrayToArrayValue(zelContext* context, const OleState& state, SAFEARRAY* source, ZEL_VARIANT* out);

}  // namespace ole
