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
