// The member dispatcher of the class "object": a late-bound access of a member of an
// automation object by name (GetIDsOfNames, with the member-id cache) and Invoke, with
// the Basic arguments converted to OLE values and by-reference arguments written back.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <vector>
#include "kvvb.h"

class zelContext;

namespace ole {

struct OleState;

// Invoke of `member` with Basic values in Invoke's order (null: a missing argument):
// each becomes an OLE value, a by-reference one (a Basic variable) a reference to a
// holder that is written back into the variable after a successful call. When the member
// is not found under `flags`, `retryFlags` (if not 0) are tried. The HRESULT; no error is
// stored for it.
HRESULT InvokeConverted(zelContext* context, const OleState& state, IDispatch* object, DISPID member, WORD flags,
                        WORD retryFlags, const std::vector<const ZEL_VARIANT*>& order, const std::vector<DISPID>& namedIds,
                        VARIANT* result, EXCEPINFO* exception);

// The engine's `_dynamicInvoke` contract: `arguments` holds the object, then the
// arguments in source order, of which the last `namedCount` are named by `names`;
// request 1 call, 3 get, 8 let, 24 set; `value` receives a get's result or holds the
// assigned value. Answers 1 when done; 4 when the member does not apply (error 438 is
// stored) or failed (the error is stored in the context).
uint32_t DynamicInvoke(void* object, uint32_t classWord, const char* name, uint32_t count, ZEL_VARIANT* arguments,
                       uint32_t namedCount, const char** names, uint32_t request, ZEL_VARIANT* value, uint32_t assign,
                       ZEL_CONTEXT context);

}  // namespace ole
