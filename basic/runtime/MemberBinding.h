// Members of registered classes and registered global procedures that a module was
// compiled against: the module's binding section names each with the signature it was
// compiled for, and the loader binds every entry to the instance's procedure record of
// the same shape, so that a module never runs against members that changed.
#pragma once
#include <cstdint>
#include <vector>
#include "ModuleTable.h"
#include "ProcRecord.h"

namespace modules {

constexpr int16_t kErrMemberNotRegistered = -2450;
constexpr int16_t kErrFunctionNotSupported = -2551;

// A procedure record in the byte form a module's binding section holds: u32 result type
// at +10, u32 convention at +14, u16 parameter count at +18, u16 flags at +20, u32 invoke
// kind at +22, u32 binding at +26, then the parameter types from +40.
std::vector<uint8_t> ProcedureSignature(const ZelProcRecord& record);
// Binds every entry of the module's binding section (after its class uses are bound):
// -2450 for a class member, -2551 for a global procedure that is missing or has no
// record of the signature, -1013 for a signature too short for its parameter count.
int16_t BindMembers(zelInstance* instance, LoadedModule* module);

}  // namespace modules
