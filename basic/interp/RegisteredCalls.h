// Calls of registered class members by their procedure records, with Variant arguments.
#pragma once
#include <vector>
#include "BasicThread.h"
#include "ProcRecord.h"

// Calls the record on the object with the ordinary arguments in order (null: omitted)
// and, for a property assignment, the right-hand side; the result (Empty for none) is
// the caller's to clear. Errors the member stored in the context are returned.
int16_t CallRegisteredRecord(zelThread* t, const ZelProcRecord* r, const ZEL_VARIANT& object,
                             const std::vector<const ZEL_VARIANT*>& args, const ZEL_VARIANT* rhs, ZEL_VARIANT* result);
// OP_CALL and CALL_FS of a member the compiler bound: the site in the constant data holds
// the procedure reference (u16), the argument count (u8), flags (u8: 1 a property
// assignment's value lies below the object) and the object's class operand (u16). The
// arguments are Variants on the stack, the last on top, above the object; OP_CALL pushes
// the member's result as a Variant.
int16_t CallBoundMember(zelThread* t, uint16_t op, uint16_t site, uint8_t** spp);
