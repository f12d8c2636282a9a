// Basic values to and from OLE VARIANTs. The engine's variants hold 32-bit engine
// addresses, so an OLE VARIANT is always a separate value that these conversions make
// or read; neither side's storage is shared.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include "kvvb.h"

class zelContext;

namespace ole {

struct OleState;

// A new VARIANT for a Basic value (not a reference). Empty, Null and the numbers pass as
// the same VARTYPE, a String becomes a BSTR, an OLE object VT_DISPATCH (VT_UNKNOWN for
// "IUnknown") with a reference of its own, a missing argument VT_ERROR
// DISP_E_PARAMNOTFOUND. False for anything else (an engine object, a record).
bool BasicToOle(zelContext* context, const ZEL_VARIANT& value, VARIANT* out);
// A new Basic value for an OLE value (a reference is followed; the source stays the
// caller's). VT_BOOL and VT_UI1 become Integer, VT_BSTR a String, VT_DISPATCH an object
// of the class "object" holding one reference. Any other type gives Null with error 440
// and the text "Object method returned an unsupported data type"; false then.
bool OleToBasic(zelContext* context, const OleState& state, const VARIANT& value, ZEL_VARIANT* out);

}  // namespace ole
