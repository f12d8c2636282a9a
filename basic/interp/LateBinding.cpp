// Late-bound member access (DYNBIND_*): the member path the compiler encoded is walked
// against the object step by step. A step goes to the class's `_dynamicInvoke` member
// when the class has one, otherwise to the registered member of that name; a step that
// does not apply to an object is tried on its default member (at most 10 hops).
#include <cstring>
#include <vector>
#include "BasicStrings.h"
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "Machine.h"
#include "MemberPath.h"
#include "NameLookup.h"
#include "RegisteredCalls.h"
#include "Variant.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr int16_t kErrNoSuchMember = 438;
constexpr int16_t kErrBadPath = 5;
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

// The record of the member for the access: the newest registration that takes that
// many arguments; Set falls back to the Let accessor.
const ZelProcRecord* ChooseRecord(zelMethodSymbol* member, Access access, size_t count) {
    for (const ZelProcRecord* r = member->records; r; r = r->next)
        if (Fits(r, access, count)) return r;
    if (access == Access::Set)
        for (const ZelProcRecord* r = member->records; r; r = r->next)
            if (Fits(r, Access::Let, count)) return r;
    return nullptr;
}

// One step through the class's registered members; false when it does not apply.
bool RegisteredStep(zelThread* t, zelClassTypeSymbol* cls, const ZEL_VARIANT& object, const std::string& name,
                    const StepArguments& args, Access access, ZEL_VARIANT* value, int16_t* status) {
    zelMethodSymbol* member = FindRegisteredMember(cls, name);
    if ((*status = PendingContextError(t)) != 0) return true;
    if (!member || (args.named && !args.named->empty())) return false;
    const ZelProcRecord* r = ChooseRecord(member, access, args.values.size());
    if (!r) return false;
    bool put = access == Access::Let || access == Access::Set;
    ZEL_VARIANT result{};
    *status = CallRegisteredRecord(t, r, object, args.values, put ? value : nullptr, &result);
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
        engine::PointerAt(object.value.ref), object.classIndex, name.empty() ? nullptr : name.c_str(),
        static_cast<uint32_t>(array.size()), array.data(), static_cast<uint32_t>(names.size()),
        names.empty() ? nullptr : names.data(), request, put ? value : (access == Access::Get ? &result : nullptr),
        put ? 1 : 0, &t->context);
    if ((*status = PendingContextError(t)) != 0) { ClearVariant(t, &result); return true; }
    if (answer != kAnswerDone) return false;
    if (access == Access::Get) *value = result;
    return true;
}

// One step against an object: true when it applied (or failed with *status).
bool TryStep(zelThread* t, const ZEL_VARIANT& object, const std::string& name, const StepArguments& args,
             Access access, ZEL_VARIANT* value, int16_t* status) {
    zelClassTypeSymbol* cls = ClassOf(t, object);
    if (!cls) return false;
    uint16_t saved = t->classIndex;
    t->classIndex = object.classIndex;
    void* entry = GetMemberCallback(cls, kReservedDynamicInvoke, engine::PointerAt(object.value.ref));
    bool applied = entry ? DynamicStep(t, entry, object, name, args, access, value, status)
                         : RegisteredStep(t, cls, object, name, args, access, value, status);
    t->classIndex = saved;
    return applied;
}

// Walks the steps from `current` (which the walk may release: it is a reference the
// walk owns when `owned`); the last step does `access`.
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
        bool applied = false;
        ZEL_VARIANT object = current;
        bool objectOwned = owned;
        for (int hop = 0; hop <= kMaxDefaultHops && status == 0; ++hop) {
            if (object.type != kVtObject) break;
            if (object.value.ref == 0) { status = kErrObjectNothing; break; }
            applied = TryStep(t, object, step.name, args, stepAccess, target, &status);
            if (applied || status != 0) break;
            // Not a member of this object: try the object its default member gives.
            ZEL_VARIANT inner{};
            StepArguments none;
            if (!TryStep(t, object, std::string(), none, Access::Get, &inner, &status) || status != 0) break;
            if (objectOwned) ClearVariant(t, &object);
            object = inner;
            objectOwned = true;
        }
        if (objectOwned && object.value.ref != current.value.ref) ClearVariant(t, &object);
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

Access AccessOf(uint16_t opcode) {
    switch (opcode) {
    case OPC_DYNBIND_LET: return Access::Let;
    case OPC_DYNBIND_SET: return Access::Set;
    case OPC_DYNBIND_CALL: return Access::Call;
    default: return Access::Get;
    }
}

// Pops a variant only when all of it lies on the stack.
bool PopChecked(zelThread* t, uint8_t** sp, ZEL_VARIANT* v) {
    if (*sp - 4 < t->stackBase) return false;
    uint32_t bytes = VariantStackBytes(Get<uint16_t>(*sp - 4));
    if (*sp - 4 - bytes < t->stackBase) return false;
    *sp = PopVariant(*sp, v);
    return true;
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
    sp -= 4;
    uint32_t objectRef = Get<uint32_t>(sp);
    ZEL_VARIANT value{};
    Access access = AccessOf(opcode);
    if ((access == Access::Let || access == Access::Set) && !PopChecked(t, &sp, &value)) return kErrBadAddress;
    *spp = sp;
    if (!path) return kErrBadAddress;
    std::vector<latebind::PathStep> steps;
    if (!latebind::ParsePath(reinterpret_cast<const uint8_t*>(ZelDescrText(*path)), path->length, &steps) || steps.empty())
        return kErrBadPath;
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
    ZEL_VARIANT object{};
    object.type = kVtObject;
    object.classIndex = ClassOfOperand(t, classOperand);
    object.value.ref = objectRef;
    ZEL_VARIANT result{};
    int16_t status = WalkPath(t, object, false, steps, 0, arguments, 0, access, access == Access::Get ? &result : &value);
    if (status != 0) return status;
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
