// The members of a class imported from type information: each function description
// becomes a method and each dispatch property a get method (and a put method unless it
// is read-only), registered with the engine types of their parameters and results so
// that calls are checked and converted by their declarations. A method of an interface
// is bound to its slot in the object's method table, a member of a dispatch interface to
// its member id (called through IDispatch::Invoke).
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include "kvvb.h"

class zelInstance;

namespace ole {

struct OleClassEntry;

// The imported class's member callback: registers the members of that name from the
// class's type information (all of them for no name); 1 when any was registered, 0 when
// the type information has none of that name.
int16_t ResolveImportedMember(uint32_t classType, uint32_t applData, const char* name, ZEL_CONTEXT context);
// The imported class's version check: 1 when `version` (major << 16 | minor) is the
// type's own, or the class has no type information; else 0.
int16_t ImportedVersionMatches(uint32_t classType, uint32_t version, ZEL_CONTEXT context);
// Registers the members named `name` (all for null); answers how many registrations
// succeeded. Failures are logged (with the import's flags) and skipped.
int RegisterTypeMembers(zelInstance* instance, uint32_t classType, OleClassEntry& entry, const char* name);
// The member id behind a dispatch member's record (its dispatch number); false when the
// entry has no such number.
bool DispatchIdOf(OleClassEntry& entry, uintptr_t number, DISPID* id);

}  // namespace ole
