// OLE automation for an engine instance: OLE is started when the instance is made, the
// classes "IUnknown" and "object" are registered (every automation object in a Basic
// variant belongs to "object", whose members are bound late through IDispatch), and an
// object pointer becomes a Basic object variant holding one reference.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <map>
#include "kvvb.h"

class zelContext;
class zelInstance;

namespace ole {

struct OleState {
    bool enabled = false;       // the instance offers OLE automation
    bool initialised = false;   // OleInitialize succeeded on the creating thread
    uint16_t objectClass = 0;   // type index of the class "object"
    uint16_t unknownClass = 0;  // type index of the class "IUnknown"
    std::map<uint16_t, GUID> importedClasses;   // classes imported from type information: their GUIDs
};

// Starts OLE for the instance: 0, or 7 when memory fails. String 252 beginning with "n"
// leaves OLE off.
int16_t RegisterOleLibrary(zelInstance* instance);
// Registers the classes "IUnknown" and "object" the first time an object is about to
// reach Basic (so instances that never use OLE keep their class numbering): 0, 73 when
// OLE is off, or the registration's error.
int16_t EnsureOleClasses(zelInstance* instance);
void EndOle(zelInstance* instance);

// The instance's OLE state, or null when OLE is off.
OleState* StateOf(zelContext* context);

// A Basic object variant of the class "object" taking over one reference of `object`
// (null gives Nothing).
ZEL_VARIANT ObjectVariant(const OleState& state, IDispatch* object);
// Whether the class (by type index) is one whose objects are OLE objects.
bool IsOleClass(zelContext* context, uint16_t classIndex);

}  // namespace ole
