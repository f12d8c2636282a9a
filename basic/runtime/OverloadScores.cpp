/*
 * Picks among procedure records of the same name by adding up points for result type, flags,
 * argument fit and argument count. A request's filters first drop records of the wrong kind, then
 * each remaining one is scored and the highest score wins. A poor fit lowers a score but does not
 * exclude the record, so the caller gets the best candidate together with a mark telling whether
 * the argument count suits it. A second search finds the accessor that matches a record already
 * chosen.
 */
#include "OverloadScores.h"
#include "DataTypes.h"
#include "NameLookup.h"

namespace overload {

namespace {

// Rows: the argument's category; columns: the parameter's.
constexpr int kScores[8][8] = {
    // Integer Long Single Double Currency Variant String fixed
    {100, 80, 50, 60, 70, 90, 0, 0},    // Integer
    {40, 100, 50, 70, 70, 90, 0, 0},    // Long
    {30, 40, 100, 80, 50, 90, 0, 0},    // Single
    {30, 40, 50, 100, 50, 90, 0, 0},    // Double
    {30, 40, 50, 60, 100, 90, 0, 0},    // Currency
    {5, 5, 5, 5, 5, 100, 20, 20},       // Variant
    {0, 0, 0, 0, 0, 90, 100, 90},       // String
    {0, 0, 0, 0, 0, 90, 90, 100},       // fixed-length String
};

// One argument earns at most 100, so these weights normally outrank argument fit: even the
// smallest bonus, 2000, equals twenty perfect arguments.
constexpr int kPreferred = 7000, kWantedResult = 12000, kSomeResult = 10000, kCompareMatch = 2000;
constexpr int kArity = 5000, kMarkerMismatch = -4000, kGiven = 100;
constexpr uint16_t kFlagMarker = 0x02, kFlagPreferred = 0x4000, kFlagBinary = 0x80, kFlagText = 0x100;

bool IsArray(uint32_t type) { return (type & (kDtArray | kDtDynamicArray)) != 0; }

}  // namespace

// Gives the row or column in kScores, so the numbers must follow the order of that table. Types
// outside it give -1, which ArgumentScore turns into 0.
int TypeMatchCategory(uint32_t type) {
    switch (type & kDtKindMask & ~kDtByValue) {
    case kDtInteger: return 0;
    case kDtLong: return 1;
    case kDtSingle: return 2;
    case kDtDouble: return 3;
    case kDtCurrency: return 4;
    case kDtVariant: return 5;
    case kDtString: return 6;
    case kDtFixedString: return 7;
    default: return -1;
    }
}

// Tells which parameters take no argument from the caller's list. ScoreRecord must test for the
// right-hand side before calling this, since that one counts as hidden too.
bool IsHiddenParameter(uint32_t type) {
    uint32_t kind = type & kDtKindMask & ~kDtByValue;
    return (type & (kDtRhs | kDtRetval)) || kind == kDtHiddenConstant || kind == kDtContext || kind == 10 ||
           kind == 11;
}

int ArgumentScore(zelInstanceCore* instance, uint32_t argument, uint32_t parameter) {
    // An omitted argument suits an optional parameter fully and any other not at all.
    if ((argument & 0xFFFF) == kDtMissing) return (parameter & kDtOptional) ? kGiven : 0;
    if (IsArray(argument) || IsArray(parameter)) {
        uint32_t mask = ~(kDtOptional | kDtByValue);
        // Arrays match only when both types are equal apart from the optional and by-value marks,
        // so an array passed to a plain Variant parameter scores 0.
        return IsArray(argument) && IsArray(parameter) && (argument & mask) == (parameter & mask) ? kGiven : 0;
    }
    if (IsObjectGroup(argument) && IsObjectGroup(parameter)) {
        // An Object of no known class may be of any; a class object counts its derivation steps.
        uint16_t from = TypeIndexOf(argument), to = TypeIndexOf(parameter);
        if (from == 0 || to == 0) return kGiven;
        uint32_t depth = 0;
        // A class two steps below the parameter's class scores 98, an exact match 100 and an
        // unrelated class 0.
        return IsDerivedClass(instance, MakeType(from, kDtClass), MakeType(to, kDtClass), &depth)
                   ? kGiven - static_cast<int>(depth) : 0;
    }
    int row = TypeMatchCategory(argument), column = TypeMatchCategory(parameter);
    // The table is not symmetric: an Integer for a Long parameter scores 80, a Long for an Integer
    // parameter 40.
    return row < 0 || column < 0 ? 0 : kScores[row][column];
}

int ScoreRecord(zelInstanceCore* instance, const ZelProcRecord* r, const Request& request, bool* exactArity) {
    *exactArity = false;
    int score = 0;
    if (!request.marker && (r->flags & kFlagMarker)) score += kMarkerMismatch;
    if (r->flags & kFlagPreferred) score += kPreferred;
    uint32_t result = r->resultType & ~kDtByValue;
    // With a wanted type only an equal result earns points. Without one, any result other than
    // void does.
    if (request.wantedType && result == request.wantedType) score += kWantedResult;
    else if (!request.wantedType && (result & 0xFFFF) != kDtVoid) score += kSomeResult;
    if (request.compareMode && (r->flags & (kFlagBinary | kFlagText))) {
        bool text = request.compareMode == 1;
        // Mode 1 asks for text and any other nonzero mode for binary. The wrong variant loses a
        // single point, just enough to break a tie with a record that has neither flag.
        score += ((r->flags & kFlagText) != 0) == text ? kCompareMatch : -1;
    }
    size_t next = 0;
    bool leftOptional = true;
    // The first parameter is the object itself and has no counterpart among the arguments.
    uint16_t first = (r->flags & kProcHiddenObject) ? 1 : 0;
    for (uint16_t i = first; i < r->paramCount; ++i) {
        uint32_t type = r->types[i];
        if (type & kDtRhs) {
            // The right-hand side is scored apart and does not advance next, so the arguments
            // after it still line up.
            if (request.rhsType) score += ArgumentScore(instance, request.rhsType, type);
            continue;
        }
        if (IsHiddenParameter(type)) continue;
        if (next < request.argumentTypes.size()) score += ArgumentScore(instance, request.argumentTypes[next++], type);
        else if (!(type & kDtOptional)) leftOptional = false;
    }
    bool variableArguments = r->convention >= 4 && r->convention <= 7;
    // Arguments left over are acceptable only for conventions 4 to 7. With none left over, the
    // count fits if each visible parameter without an argument is optional: one Integer for (Long,
    // Optional Long) earns 80 + 5000.
    if (next < request.argumentTypes.size()) {
        if (variableArguments) {
            score += kArity;
            *exactArity = true;
        }
    } else if (leftOptional) {
        score += kArity;
        *exactArity = true;
    }
    return score;
}

Choice SelectOverload(zelInstanceCore* instance, const ZelProcRecord* first, const Request& request) {
    Choice best;
    for (const ZelProcRecord* r = first; r; r = r->next) {
        if (request.invokeMask && !(r->invokeKind & request.invokeMask)) continue;
        if (request.marker && !(r->flags & kFlagMarker)) continue;
        bool exact = false;
        int score = ScoreRecord(instance, r, request, &exact);
        // Only a strictly higher score replaces the best, so the earlier record in the list wins a
        // tie. The first record that passes the filters is taken even with a negative score.
        if (!best.record || score > best.score) best = {r, score, exact};
    }
    return best;
}

namespace {

// The types of the parameters a caller writes, in order (object, hidden and right-hand
// side ones left out), without the optional and by-value marks.
std::vector<uint32_t> VisibleParameterTypes(const ZelProcRecord* r) {
    std::vector<uint32_t> types;
    for (uint16_t i = (r->flags & kProcHiddenObject) ? 1 : 0; i < r->paramCount; ++i)
        if (!IsHiddenParameter(r->types[i])) types.push_back(r->types[i] & ~(kDtOptional | kDtByValue));
    return types;
}

uint32_t RightHandSideKind(const ZelProcRecord* r) {
    for (uint16_t i = 0; i < r->paramCount; ++i)
        if (r->types[i] & kDtRhs) return r->types[i] & kDtKindMask & ~kDtByValue;
    // 0 means that there is no right-hand side, which never equals the nonzero kind asked for by
    // FindCompanionAccessor.
    return 0;
}

}  // namespace

const ZelProcRecord* FindCompanionAccessor(const ZelProcRecord* first, const ZelProcRecord* chosen,
                                           uint32_t invokeKind, uint32_t rhsType) {
    std::vector<uint32_t> wanted = VisibleParameterTypes(chosen);
    uint32_t rhsKind = rhsType & kDtKindMask & ~kDtByValue;
    for (const ZelProcRecord* r = first; r; r = r->next) {
        // The invoke kind must be equal here, not just share a bit as in SelectOverload, and both
        // records must agree on the marker flag.
        if (r->invokeKind != invokeKind || (r->flags & kFlagMarker) != (chosen->flags & kFlagMarker)) continue;
        if (VisibleParameterTypes(r) != wanted) continue;
        // A right-hand side kind of 0 skips this test, and the first record with the same visible
        // parameters is returned.
        if (rhsKind && RightHandSideKind(r) != rhsKind) continue;
        return r;
    }
    return nullptr;
}

}  // namespace overload
