// OLE automation for an engine instance: OLE is started on the first thread that makes or
// binds an object (an instance that never does so never loads the OLE libraries), the
// classes "IUnknown" and "object" are registered (every automation object in a Basic
// variant belongs to "object", whose members are bound late through IDispatch), and an
// object pointer becomes a Basic object variant holding one reference.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <vector>
#include "kvvb.h"

class zelContext;
class zelInstance;

namespace ole {

struct OleClassEntry;

struct OleState {
    bool enabled = false;       // the instance offers OLE automation
    bool started = false;       // OleInitialize was called (StartOle)
    bool initialised = false;   // and succeeded, on the thread that first needed OLE
    uint16_t objectClass = 0;   // type index of the class "object"
    uint16_t unknownClass = 0;  // type index of the class "IUnknown"
    std::vector<OleClassEntry*> classEntries;   // of the classes imported from type information
};

// Sets up OLE automation for the instance and registers the classes "IUnknown" and "object": 0, 7
// when memory fails, or the registration's error. String 252 beginning with "n" leaves
// OLE off.
int16_t RegisterOleLibrary(zelInstance* instance);
// 0 when the instance offers OLE automation, else 73.
int16_t RequireOle(zelInstance* instance);
// Initialises OLE on the calling thread the first time the instance makes or binds an
// object (CreateObject, GetObject, New of an imported class).
void StartOle(OleState* state);
void EndOle(zelInstance* instance);

// The instance's OLE state, or null when OLE is off.
OleState* StateOf(zelContext* context);

// A Basic object variant of the class "object" taking over one reference of `object`
// (null gives Nothing).
ZEL_VARIANT ObjectVariant(const OleState& state, IDispatch* object);
// Whether the class (by type index) is one whose objects are OLE objects.
bool IsOleClass(zelContext* context, uint16_t classIndex);
// `_cvtype` of the OLE classes: the object's pointer for the target class (its entry's
// interface, IDispatch for "object", IUnknown for "IUnknown"), holding a reference of its
// own; null when the object has no such interface or the target is no OLE class.
void* ConvertOleObject(void* object, uint32_t fromType, uint32_t toType, uint32_t fromAppl, uint32_t toAppl,
                       ZEL_CONTEXT context);

}  // namespace ole
