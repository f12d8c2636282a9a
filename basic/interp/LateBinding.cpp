// Late-bound member access (DYNBIND_*): the member path the compiler encoded is walked
// against the object step by step. A step goes to the class's `_dynamicInvoke` member
// when the class has one, otherwise to the registered member of that name; a step that
// does not apply to an object is tried on its default member (at most 10 hops).
#include <cstring>
#include <vector>
#include "ArrayValues.h"
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "Machine.h"
#include "MemberPath.h"
#include "NameLookup.h"
#include "OverloadScores.h"
#include "RegisteredCalls.h"
#include "Variant.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr int16_t kErrNoSuchMember = 438;
constexpr int16_t kErrBadPath = 5;
constexpr int16_t kErrObjectRequired = 424;
constexpr int16_t kErrTypeMismatch = 13;
constexpr int kMaxDefaultHops = 10;

// What a step does with the member.
enum class Access { Get, Call, Let, Set };

// The host's member dispatcher: answer 1 done; bit 4 the step does not apply; bit 8 the
// object has a default member that may apply. Arguments come in source order after the
// object variant; `names` name the last `namedCount` of them.
using DynamicInvoke = uint32_t (*)(void* object, uint32_t classWord, const char* name, uint32_t count,
                                   ZEL_VARIANT* arguments, uint32_t namedCount, const char** names, uint32_t request,
                                   ZEL_VARIANT* value, uint32_t assign, ZEL_CONTEXT context);
constexpr uint32_t kAnswerDone = 1;
constexpr uint32_t kRequestCall = 1, kRequestGet = 3, kRequestLet = 8, kRequestSet = 24;

struct StepArguments {
    std::vector<const ZEL_VARIANT*> values;   // source order
    const std::vector<std::string>* named = nullptr;
};

zelClassTypeSymbol* ClassOf(zelThread* t, const ZEL_VARIANT& object) { return ClassOfIndex(t->Inst(), object.classIndex); }

zelMethodSymbol* FindRegisteredMember(zelClassTypeSymbol* cls, const std::string& name) {
    for (zelClassTypeSymbol* c = cls; c; c = c->base)
        if (zelMethodSymbol* m = c->FindMember(name.empty() ? nullptr : name.c_str(), false))
            if (m->records) return m;
    return nullptr;
}

bool Fits(const ZelProcRecord* r, Access access, size_t count) {
    bool put = r->invokeKind == ZELINVOKE_PROPERTYPUT || r->invokeKind == ZELINVOKE_PROPERTYPUTREF;
    if ((access == Access::Let || access == Access::Set) != put) return false;
    if (access == Access::Let && r->invokeKind != ZELINVOKE_PROPERTYPUT) return false;
    uint16_t required = 0;
    uint16_t counted = CountedParameters(r, &required);
    return count >= required && count <= counted;
}

// The data type an argument variant stands for when records are scored: a variable passed
// by reference by its own type, an object by its class.
uint32_t ArgumentType(const ZEL_VARIANT& v) {
    uint16_t vt = v.type & ~kVtByRef;
    if (vt == kVtMissing) return kDtMissing;
    if (vt == kVtObject && !(v.type & kVtByRef)) return MakeType(v.classIndex, kDtClass);
    if (vt == kVtString) return kDtString;
    uint32_t type = VariantTypeEntry(vt).dataType;
    return type ? type : kDtVariant;
}

// The record of the member for the access: among the registrations that take that many
// arguments, the one whose parameters suit the arguments' types best (the newest on a
// tie); Set falls back to the Let accessor.
const ZelProcRecord* ChooseRecord(zelThread* t, zelMethodSymbol* member, Access access,
                                  const std::vector<const ZEL_VARIANT*>& values, const ZEL_VARIANT* rhs) {
    overload::Request request;
    for (const ZEL_VARIANT* v : values) request.argumentTypes.push_back(v ? ArgumentType(*v) : kDtMissing);
    if (rhs && (access == Access::Let || access == Access::Set)) request.rhsType = ArgumentType(*rhs);
    int attempts = access == Access::Set ? 2 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Access tried = attempt == 0 ? access : Access::Let;
        const ZelProcRecord* best = nullptr;
        int bestScore = 0;
        for (const ZelProcRecord* r = member->records; r; r = r->next) {
            if (!Fits(r, tried, values.size())) continue;
            bool exact = false;
            int score = overload::ScoreRecord(t->Inst(), r, request, &exact);
            if (!best || score > bestScore) {
                best = r;
                bestScore = score;
            }
        }
        if (best) return best;
    }
    return nullptr;
}

// One step through the class's registered members; false when it does not apply.
// The arguments in the record's parameter order: the positional ones first, each named
// one at its parameter's place (names compared without case); a gap stays null, which
// the call passes as missing. False when a name is no parameter's or is given twice.
bool BindByName(const ZelProcRecord* r, const StepArguments& args, std::vector<const ZEL_VARIANT*>* out) {
    size_t named = args.named->size(), positional = args.values.size() - named;
    out->assign(args.values.begin(), args.values.begin() + static_cast<ptrdiff_t>(positional));
    std::vector<std::string> names;
    for (const char* p = r->paramNames; p && *p; p += strlen(p) + 1) names.emplace_back(p);
    for (size_t k = 0; k < named; ++k) {
        size_t at = 0;
        while (at < names.size() && _stricmp(names[at].c_str(), (*args.named)[k].c_str()) != 0) ++at;
        if (at == names.size()) return false;
        if (out->size() <= at) out->resize(at + 1, nullptr);
        if ((*out)[at] || at < positional) return false;
        (*out)[at] = args.values[positional + k];
    }
    return true;
}

bool TryStep(zelThread* t, const ZEL_VARIANT& object, const std::string& name, const StepArguments& args,
             Access access, ZEL_VARIANT* value, int16_t* status);

// a.Items(2) where Items takes no arguments and gives an object: the arguments belong to
// that object's default member.
bool ArgumentsToDefaultMember(zelThread* t, zelMethodSymbol* member, const ZEL_VARIANT& object,
                              const StepArguments& args, Access access, ZEL_VARIANT* value, int16_t* status) {
    const ZelProcRecord* r = nullptr;
    std::vector<const ZEL_VARIANT*> none;
    for (r = member->records; r; r = r->next)
        if (Fits(r, Access::Get, 0) && IsObjectGroup(r->resultType)) break;
    if (!r) return false;
    ZEL_VARIANT inner{};
    if ((*status = CallRegisteredRecord(t, r, object, none, nullptr, &inner)) != 0) return true;
    bool applied = inner.type == kVtObject && inner.value.ref != 0 &&
                   TryStep(t, inner, std::string(), args, access, value, status);
    ClearVariant(t, &inner);
    if (!applied && *status == 0) *status = kErrNoSuchMember;
    return true;
}

bool RegisteredStep(zelThread* t, zelClassTypeSymbol* cls, const ZEL_VARIANT& object, const std::string& name,
                    const StepArguments& args, Access access, ZEL_VARIANT* value, int16_t* status) {
    zelMethodSymbol* member = FindRegisteredMember(cls, name);
    if ((*status = PendingContextError(t)) != 0) return true;
    if (!member) return false;
    std::vector<const ZEL_VARIANT*> values = args.values;
    const ZelProcRecord* r = nullptr;
    if (args.named && !args.named->empty()) {
        // Named arguments bind by the names of the newest record that takes them all.
        for (r = member->records; r; r = r->next)
            if (BindByName(r, args, &values) && Fits(r, access, values.size())) break;
    } else {
        r = ChooseRecord(t, member, access, values, value);
        if (!r && !values.empty() && (access == Access::Get || access == Access::Call))
            return ArgumentsToDefaultMember(t, member, object, args, access, value, status);
    }
    if (!r) return false;
    bool put = access == Access::Let || access == Access::Set;
    ZEL_VARIANT result{};
    *status = CallRegisteredRecord(t, r, object, values, put ? value : nullptr, &result);
    if (put || access == Access::Call) ClearVariant(t, &result);
    else *value = result;
    return true;
}

bool DynamicStep(zelThread* t, void* entry, const ZEL_VARIANT& object, const std::string& name,
                 const StepArguments& args, Access access, ZEL_VARIANT* value, int16_t* status) {
    std::vector<ZEL_VARIANT> array;
    array.reserve(args.values.size() + 1);
    array.push_back(object);
    for (const ZEL_VARIANT* v : args.values) array.push_back(*v);
    std::vector<const char*> names;
    if (args.named)
        for (const std::string& n : *args.named) names.push_back(n.c_str());
    uint32_t request = access == Access::Get ? kRequestGet : access == Access::Call ? kRequestCall
                     : access == Access::Let ? kRequestLet : kRequestSet;
    bool put = access == Access::Let || access == Access::Set;
    ZEL_VARIANT result{};
    uint32_t answer = reinterpret_cast<DynamicInvoke>(entry)(
        engine::ObjectAt(object.value.ref, object.classIndex), object.classIndex, name.empty() ? nullptr : name.c_str(),
        static_cast<uint32_t>(array.size()), array.data(), static_cast<uint32_t>(names.size()),
        names.empty() ? nullptr : names.data(), request, put ? value : (access == Access::Get ? &result : nullptr),
        put ? 1 : 0, &t->context);
    if ((*status = PendingContextError(t)) != 0) { ClearVariant(t, &result); return true; }
    if (answer != kAnswerDone) return false;
    if (access == Access::Get) {
        RecordObjectVariant(t->Inst(), result);   // the class's own dispatcher gave it
        *value = result;
    }
    return true;
}

// One step against an object: true when it applied (or failed with *status).
bool TryStep(zelThread* t, const ZEL_VARIANT& object, const std::string& name, const StepArguments& args,
             Access access, ZEL_VARIANT* value, int16_t* status) {
    zelClassTypeSymbol* cls = ClassOf(t, object);
    if (!cls) return false;
    void* target = engine::ObjectAt(object.value.ref, object.classIndex);
    if (object.value.ref && !target) {
        *status = kErrBadAddress;
        return true;
    }
    uint16_t saved = t->classIndex;
    t->classIndex = object.classIndex;
    void* entry = GetMemberCallback(cls, kReservedDynamicInvoke, target);
    // A class imported from type information declares its members there (a declared
    // member is called as declared, or not at all); only names it does not declare go to
    // the dispatcher it inherits.
    bool declared = entry && (cls->classFlags & ZEL_OLE2_CLASS) && cls->resolver && FindRegisteredMember(cls, name);
    bool applied = entry && !declared ? DynamicStep(t, entry, object, name, args, access, value, status)
                                      : RegisteredStep(t, cls, object, name, args, access, value, status);
    t->classIndex = saved;
    return applied;
}

// a.Items(2) where Items takes no arguments (the dispatcher did not take them): the
// arguments index the array it gives, or go to the default member of the object it gives.
// True when that applied (or failed with *status).
bool ArgumentsToResult(zelThread* t, const ZEL_VARIANT& object, const std::string& name, const StepArguments& args,
                       Access access, ZEL_VARIANT* value, int16_t* status) {
    if (name.empty() || args.values.empty() || (access != Access::Get && access != Access::Call)) return false;
    ZEL_VARIANT inner{};
    StepArguments none;
    if (!TryStep(t, object, name, none, Access::Get, &inner, status) || *status != 0) {
        ClearVariant(t, &inner);
        return *status != 0;
    }
    bool applied = true;
    ZEL_VARIANT result{};
    if (IsArrayValue(inner) && (!args.named || args.named->empty()))
        *status = ArrayValueElement(t, inner, args.values, &result);
    else if (inner.type == kVtObject && inner.value.ref)
        applied = TryStep(t, inner, std::string(), args, access, &result, status);
    else
        applied = false;
    ClearVariant(t, &inner);
    if (access == Access::Get && applied && *status == 0) *value = result;
    else ClearVariant(t, &result);
    return applied;
}

// Walks the steps from `current` (which the walk may release: it is a reference the
// walk owns when `owned`); the last step does `access`. An array a step gave is indexed
// by a following argument list of its own (o.List(1)(2)).
int16_t WalkPath(zelThread* t, ZEL_VARIANT current, bool owned, const std::vector<latebind::PathStep>& steps,
                 size_t first, const std::vector<ZEL_VARIANT>& arguments, size_t argumentAt, Access access,
                 ZEL_VARIANT* value) {
    int16_t status = 0;
    for (size_t i = first; i < steps.size(); ++i) {
        const latebind::PathStep& step = steps[i];
        StepArguments args;
        if (argumentAt + step.count > arguments.size()) { status = kErrBadPath; break; }
        for (uint8_t k = 0; k < step.count; ++k) args.values.push_back(&arguments[argumentAt + k]);
        args.named = &step.named;
        argumentAt += step.count;
        bool last = i + 1 == steps.size();
        Access stepAccess = last ? access : Access::Get;
        ZEL_VARIANT result{};
        ZEL_VARIANT* target = (stepAccess == Access::Let || stepAccess == Access::Set) ? value : &result;
        if (IsArrayValue(current)) {
            if (!step.name.empty() || !step.hasGroup || !step.named.empty() || stepAccess == Access::Let ||
                stepAccess == Access::Set)
                status = step.name.empty() ? kErrTypeMismatch : kErrObjectRequired;
            else
                status = ArrayValueElement(t, current, args.values, &result);
            if (owned) ClearVariant(t, &current);
            if (status != 0 || last) {
                if (status == 0 && stepAccess == Access::Get) *value = result;
                else ClearVariant(t, &result);
                return status;
            }
            current = result;
            owned = true;
            continue;
        }
        bool applied = false;
        ZEL_VARIANT object = current;
        bool objectOwned = false;   // a default member's object, released here; `current` is released below
        for (int hop = 0; hop <= kMaxDefaultHops && status == 0; ++hop) {
            if (object.type != kVtObject) break;
            if (object.value.ref == 0) { status = kErrObjectNothing; break; }
            applied = TryStep(t, object, step.name, args, stepAccess, target, &status);
            if (applied || status != 0) break;
            applied = ArgumentsToResult(t, object, step.name, args, stepAccess, target, &status);
            if (applied || status != 0) break;
            // Not a member of this object: try the object its default member gives. A default
            // member that cannot be read so (a dictionary's Item wants its key) or gives no
            // object leaves the name unknown: 438, not the error of that read.
            ZEL_VARIANT inner{};
            StepArguments none;
            if (!TryStep(t, object, std::string(), none, Access::Get, &inner, &status) || status != 0) {
                ClearVariant(t, &inner);
                if (status != 0) CopyErrorText(t, nullptr);
                status = 0;
                break;
            }
            if (inner.type != kVtObject || inner.value.ref == 0) {
                ClearVariant(t, &inner);
                break;
            }
            if (objectOwned) ClearVariant(t, &object);
            object = inner;
            objectOwned = true;
        }
        if (objectOwned) ClearVariant(t, &object);
        if (owned) ClearVariant(t, &current);
        if (status == 0 && !applied) status = kErrNoSuchMember;
        if (status != 0) { ClearVariant(t, &result); return status; }
        if (last) {
            if (stepAccess == Access::Get) *value = result;
            return 0;
        }
        current = result;
        owned = true;
    }
    if (owned) ClearVariant(t, &current);
    return status;
}

// A value is wanted, not an object: an object result gives way to its default member
// (at most 10 hops; an object whose default member is an object again keeps going).
int16_t ValueOfObject(zelThread* t, ZEL_VARIANT* result) {
    for (int hop = 0; hop < kMaxDefaultHops && result->type == kVtObject && result->value.ref; ++hop) {
        ZEL_VARIANT inner{};
        int16_t status = 0;
        StepArguments none;
        bool applied = TryStep(t, *result, std::string(), none, Access::Get, &inner, &status);
        if (status != 0 || !applied) {
            ClearVariant(t, &inner);
            if (status != 0) ClearVariant(t, result);
            return status;   // an object without a default member stays the object
        }
        ClearVariant(t, result);
        *result = inner;
    }
    return 0;
}

Access AccessOf(uint16_t opcode) {
    switch (opcode) {
    case OPC_DYNBIND_LET: return Access::Let;
    case OPC_DYNBIND_SET: return Access::Set;
    case OPC_DYNBIND_CALL: return Access::Call;
    default: return Access::Get;
    }
}

bool PopChecked(zelThread* t, uint8_t** sp, ZEL_VARIANT* v) { return PopVariantChecked(t, sp, v); }

// LBound or UBound of the array a chain gave, in place of it: an Integer Variant.
int16_t BoundOfResult(zelThread* t, bool upper, const ZEL_VARIANT& dimension, ZEL_VARIANT* result) {
    if (!IsArrayValue(*result)) return kErrTypeMismatch;
    ZEL_VARIANT number{};
    int16_t status = ChangeVariantType(t, &number, &dimension, 0, kVtInteger);
    int16_t value = 0;
    if (status == 0) status = ArrayValueBound(*result, number.value.i2, upper, &value);
    ClearVariant(t, result);
    if (status != 0) return status;
    result->type = kVtInteger;
    result->value.i2 = value;
    return 0;
}

// Owned copies of what a later assignment of the same member needs; the slot receives
// the record's number + 1.
int16_t KeepWriteBack(zelThread* t, const ZEL_VARIANT& object, const ZEL_STRING_DESCR& path,
                      const std::vector<ZEL_VARIANT>& arguments, uint8_t* slot) {
    size_t index = 0;
    while (index < t->lateWriteBacks.size() && t->lateWriteBacks[index].live) ++index;
    if (index == t->lateWriteBacks.size()) t->lateWriteBacks.emplace_back();
    zelThread::LateWriteBack& record = t->lateWriteBacks[index];
    int16_t status = CopyVariant(t, &record.object, &object);
    record.path.assign(path.length ? ZelDescrText(path) : "", path.length);
    record.arguments.assign(arguments.size(), ZEL_VARIANT{});
    for (size_t i = 0; status == 0 && i < arguments.size(); ++i) status = CopyVariant(t, &record.arguments[i], &arguments[i]);
    record.live = true;
    Put<uint32_t>(slot, static_cast<uint32_t>(index + 1));
    return status;
}

void ReleaseWriteBack(zelThread* t, zelThread::LateWriteBack* record) {
    ClearVariant(t, &record->object);
    for (auto& v : record->arguments) ClearVariant(t, &v);
    record->arguments.clear();
    record->live = false;
}

}  // namespace

void ReleaseLateWriteBacks(zelThread* t) {
    for (auto& record : t->lateWriteBacks)
        if (record.live) ReleaseWriteBack(t, &record);
    t->lateWriteBacks.clear();
}

int16_t LateBoundCopyBack(zelThread* t, uint8_t* slot, uint8_t** spp) {
    ZEL_VARIANT value{};
    if (!PopChecked(t, spp, &value)) return kErrBadAddress;
    uint32_t number = Get<uint32_t>(slot);
    if (number == 0 || number > t->lateWriteBacks.size() || !t->lateWriteBacks[number - 1].live) return kErrBadAddress;
    Put<uint32_t>(slot, 0);
    zelThread::LateWriteBack& record = t->lateWriteBacks[number - 1];
    std::vector<latebind::PathStep> steps;
    int16_t status = kErrBadPath;
    if (latebind::ParsePath(reinterpret_cast<const uint8_t*>(record.path.data()), static_cast<uint32_t>(record.path.size()),
                            &steps) && !steps.empty())
        status = WalkPath(t, record.object, false, steps, 0, record.arguments, 0, Access::Let, &value);
    ReleaseWriteBack(t, &record);
    return status;
}

int16_t LateBoundAccess(zelThread* t, uint16_t opcode, uint16_t classOperand, uint16_t argumentCount, uint8_t** spp,
                        uint8_t* writeBackSlot) {
    uint8_t* sp = *spp;
    // The arguments: the top of the stack is the first part's last argument.
    std::vector<ZEL_VARIANT> popped(argumentCount);
    for (uint16_t i = 0; i < argumentCount; ++i)
        if (!PopChecked(t, &sp, &popped[i])) return kErrBadAddress;
    if (sp - 8 < t->stackBase) return kErrBadAddress;
    sp -= 4;
    auto* path = reinterpret_cast<ZEL_STRING_DESCR*>(CheckedPointer(t, Get<uint32_t>(sp), 8));
    ZEL_VARIANT object{};
    object.type = kVtObject;
    if (classOperand == latebind::kObjectInVariant) {
        // A variable declared As Object: the Variant it holds names the object's class.
        ZEL_VARIANT held{};
        if (!PopChecked(t, &sp, &held)) return kErrBadAddress;
        if (held.type == (kVtByRef | kVtVariant))
            if (uint8_t* p = CheckedPointer(t, held.value.ref, 16)) held = Get<ZEL_VARIANT>(p);
        if (held.type != kVtObject && held.type != kVtEmpty) return kErrObjectRequired;
        object.classIndex = held.classIndex;
        object.value.ref = held.type == kVtObject ? held.value.ref : 0;
    } else {
        sp -= 4;
        object.classIndex = ClassOfOperand(t, classOperand);
        object.value.ref = Get<uint32_t>(sp);
    }
    uint32_t objectRef = object.value.ref;
    ZEL_VARIANT value{};
    Access access = AccessOf(opcode);
    if ((access == Access::Let || access == Access::Set) && !PopChecked(t, &sp, &value)) return kErrBadAddress;
    *spp = sp;
    // The path's descriptor lies in memory the code can write: its text is read only when
    // it is one the code may read.
    if (!path || !DescrTextSound(t, *path)) return kErrBadAddress;
    std::vector<latebind::PathStep> steps;
    latebind::PathRequest request = latebind::PathRequest::Value;
    if (!latebind::ParsePath(reinterpret_cast<const uint8_t*>(ZelDescrText(*path)), path->length, &steps, &request) ||
        steps.empty())
        return kErrBadPath;
    // A bound's dimension was pushed before the steps' arguments.
    bool bound = request != latebind::PathRequest::Value;
    if (bound && (opcode != OPC_DYNBIND_GET || popped.empty())) return kErrBadPath;
    ZEL_VARIANT dimension{};
    if (bound) {
        dimension = popped.back();
        popped.pop_back();
    }
    // Each part's arguments were pushed in source order, the last part's first.
    std::vector<ZEL_VARIANT> arguments;
    arguments.reserve(argumentCount);
    size_t taken = 0;
    for (const latebind::PathStep& step : steps) {
        if (taken + step.count > popped.size()) return kErrBadPath;
        for (uint8_t k = step.count; k-- > 0;) arguments.push_back(popped[taken + k]);
        taken += step.count;
    }
    if (taken != popped.size()) return kErrBadPath;
    if (!objectRef) return kErrObjectNothing;
    ZEL_VARIANT result{};
    int16_t status = WalkPath(t, object, false, steps, 0, arguments, 0, access, access == Access::Get ? &result : &value);
    if (status != 0) return status;
    if (bound) status = BoundOfResult(t, request == latebind::PathRequest::UpperBound, dimension, &result);
    else if (IsArrayValue(result)) status = kErrTypeMismatch;   // a Variant holds no whole array
    else if (opcode == OPC_DYNBIND_GET) status = ValueOfObject(t, &result);
    if (status != 0) {
        ClearVariant(t, &result);
        return status;
    }
    if (writeBackSlot) status = KeepWriteBack(t, object, *path, arguments, writeBackSlot);
    if (status != 0) { ClearVariant(t, &result); return status; }
    if (access != Access::Get) return 0;
    // The result goes on the stack; what it owns is released at the next statement.
    if (result.type == kVtString && result.value.bstr) status = AddTemporary(t, result.value.bstr, 0, 16);
    else if (result.type == kVtObject && result.value.ref) status = AddTemporary(t, result.value.ref, result.classIndex, 0);
    if (status != 0) { ClearVariant(t, &result); return status; }
    if (*spp + 16 > t->stackLimit) return kErrOutOfStack;
    *spp = PushVariant(*spp, result);
    return 0;
}
