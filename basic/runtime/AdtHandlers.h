// Values of abstract data types: each is one 32-bit word that the type's own procedures
// (in a library) create, copy, read, write and release. A module's types find their
// procedures in the module's DLL procedure table; the loader binds them and asks each
// type whether it accepts the version the module was compiled against.
#pragma once
#include <cstdint>
#include "ModuleTable.h"

namespace adt {

enum Procedure : uint8_t { kLifetime = 0, kReadMember = 1, kWriteMember = 2, kCopy = 3 };
// The scope a value's creation and release tell the lifetime procedure.
constexpr uint16_t kScopeProcedure = 1;
constexpr uint16_t kScopeModule = 2;
constexpr uint16_t kErrVersionMismatch = 909;

// Binds the procedures of every abstract data type of a module whose libraries are
// bound: -1013 for a type that names a procedure outside the DLL procedure table, 909
// when a type refuses the module's version, 51 when its procedure faults.
int16_t BindModuleTypes(zelInstance* instance, LoadedModule* module);
// The bound procedures of type record `typeIndex`, or null when it is no abstract data type.
const image::AdtBinding* BindingOf(const image::ModuleImage* types, uint16_t typeIndex);
// Gives *slot a new value (0 or the procedure's refusal, 51 for a fault).
int16_t CreateValue(const image::AdtBinding& type, uint16_t scope, uint8_t* slot);
// Releases the value in *slot (nothing for 0) and clears the slot.
void ReleaseValue(const image::AdtBinding& type, uint16_t scope, uint8_t* slot);
// A slot whose bytes were copied from another gets a value of its own.
void DuplicateValue(const image::AdtBinding& type, uint8_t* slot);
// Reads or writes a member through the type's procedure: 0, or 51 when it faults.
int16_t AccessMember(const void* procedure, uint32_t* value, uint16_t member, void* data);

}  // namespace adt
