// Choosing among the procedure records of one name ("specialised methods"): every record
// that fits the access is scored against the arguments' types and the best one wins;
// ties keep the earlier (newer) record.
#pragma once
#include <cstdint>
#include <vector>
#include "ProcRecord.h"

namespace overload {

// 0 Integer .. 7 fixed-length String (the rows and columns of the score table), or -1.
int TypeMatchCategory(uint32_t type);
// What an argument of one type earns for a parameter of another.
int ArgumentScore(zelInstanceCore* instance, uint32_t argument, uint32_t parameter);
// True for parameters the engine fills itself (context, hidden constants, RHS, RETVAL).
bool IsHiddenParameter(uint32_t type);

struct Request {
    uint32_t wantedType = 0;              // 0: any; 5: no result (a statement)
    std::vector<uint32_t> argumentTypes;  // source order; kDtMissing for an omitted one
    uint32_t invokeMask = 0;              // 0: every invoke kind
    bool marker = false;
    uint32_t rhsType = 0;                 // the assigned value's type (property let/set)
    int16_t compareMode = 0;              // 0 not known, 1 text, 2 binary
};
struct Choice {
    const ZelProcRecord* record = nullptr;
    int score = 0;
    bool exactArity = false;
};

int ScoreRecord(zelInstanceCore* instance, const ZelProcRecord* r, const Request& request, bool* exactArity);
Choice SelectOverload(zelInstanceCore* instance, const ZelProcRecord* first, const Request& request);

// The accessor of another invoke kind that goes with `chosen` (the let accessor of a
// property get): the first record of the list with exactly `invokeKind`, the marker bit of
// `chosen` and the same visible parameter types in the same order; its right-hand side
// must be of rhsType's kind (any kind when rhsType is 0). Null when there is none.
const ZelProcRecord* FindCompanionAccessor(const ZelProcRecord* first, const ZelProcRecord* chosen,
                                           uint32_t invokeKind, uint32_t rhsType);

}  // namespace overload
