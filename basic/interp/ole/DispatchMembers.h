// Calls of the members of imported dispatch interfaces: the member id that the class's
// type information gave the member, IDispatch::Invoke with the invoke kind of the
// member's record, and the result in Basic form.
#pragma once
#include <cstdint>
#include <vector>
#include "kvvb.h"

class zelContext;

namespace ole {

// `object` is the dispatch interface of an object of the class `classType`, whose member
// record carries `dispatchNumber` and `invokeKind` (1 method, 2 get, 4 put, 8 put by
// reference). `arguments` are the ordinary arguments in source order (null: missing), a
// by-reference one a Basic variable that receives what the member leaves in it; `rhs` is
// the assigned value of a put. `result` receives the member's value unless the result
// type is 5 (none). Errors are stored in the context.
void InvokeDispatchMember(zelContext* context, void* object, uint32_t classType, uintptr_t dispatchNumber,
                          uint32_t invokeKind, uint32_t resultType, const std::vector<const ZEL_VARIANT*>& arguments,
                          const ZEL_VARIANT* rhs, ZEL_VARIANT* result);

}  // namespace ole
