// What the compiler can tell of a typed object's first member before the program runs:
// whether it takes a Set (-2543 when it is a property with no set or let accessor), and
// whether a by-reference argument naming it must be written back after the call (only a
// property get with a let accessor of the same parameters; a read-only property or a
// method passes its value), and whether it takes as many arguments as it is given.
// Members further along a chain, of objects declared As Object and of classes that
// answer members late are decided when the program runs.
#include <algorithm>
#include "Compiler.h"
#include "ClassRegistry.h"
#include "OverloadScores.h"

namespace compiler {

namespace {

constexpr uint16_t kClassLateBound = 0x04;
constexpr uint32_t kInvokeGet = 2;

// The position (from 1) of the first argument whose type can never become its
// parameter's: a text, number or date given for an object; 0 when all may fit.
size_t FirstMisfitArgument(const ZelProcRecord* r, const std::vector<Argument>& args) {
    size_t next = 0;
    for (uint16_t i = (r->flags & kProcHiddenObject) ? 1 : 0; i < r->paramCount && next < args.size(); ++i) {
        uint32_t param = r->types[i];
        if (IsUncountedParam(param)) continue;
        const Argument& arg = args[next++];
        uint32_t type = arg.operand.type;
        uint32_t kind = type & kDtKindMask;
        bool value = !(type & kDtArray) && (kind == kDtString || (kind >= kDtInteger && kind <= kDtDate));
        if (!arg.omitted && value && IsObjectGroup(param) && !(param & kDtArray)) return next;
    }
    return 0;
}

}  // namespace

zelMethodSymbol* Compiler::DeclaredMember(zelClassTypeSymbol* cls, const std::string& name) {
    for (zelClassTypeSymbol* c = cls; c; c = c->base) {
        // A class imported from type information declares what its type information
        // holds; only the other names are bound late.
        bool imported = (c->classFlags & ZEL_OLE2_CLASS) && c->resolver;
        if (!imported && ((c->classFlags & kClassLateBound) || GetReservedMember(c, kReservedDynamicInvoke))) return nullptr;
        zelMethodSymbol* m = c->FindMember(name.empty() ? nullptr : name.c_str(), false);
        if (m && m->records) return m;
        if (imported) return nullptr;
    }
    return nullptr;
}

zelMethodSymbol* Compiler::FirstDeclaredMember(const MemberChain& chain) {
    if (chain.steps.size() != 1) return nullptr;
    uint32_t type = ObjectReferenceType(chain.base);
    zelClassTypeSymbol* cls = type ? ClassOfLocal(type) : nullptr;
    return cls ? DeclaredMember(cls, chain.steps[0].name) : nullptr;
}

bool Compiler::ChainAcceptsSet(const MemberChain& chain) {
    zelMethodSymbol* member = FirstDeclaredMember(chain);
    if (!member) return true;
    for (const ZelProcRecord* r = member->records; r; r = r->next)
        if (r->invokeKind == ZELINVOKE_PROPERTYPUT || r->invokeKind == ZELINVOKE_PROPERTYPUTREF) return true;
    return false;
}

bool Compiler::ChainTakesWriteBack(const MemberChain& chain) {
    zelMethodSymbol* member = FirstDeclaredMember(chain);
    if (!member) return true;
    const ZelProcRecord* get = nullptr;
    for (const ZelProcRecord* r = member->records; r && !get; r = r->next)
        if (r->invokeKind & kInvokeGet) get = r;
    if (!get) return false;   // a method's result is a value of its own
    return overload::FindCompanionAccessor(member->records, get, ZELINVOKE_PROPERTYPUT, get->resultType) != nullptr;
}

void Compiler::CheckMemberArguments(zelClassTypeSymbol* cls, const std::string& name, const std::vector<Argument>* args) {
    if (zelMethodSymbol* member = DeclaredMember(cls, name)) CheckRecordArguments(member->records, 0, name, args);
}

void Compiler::CheckRecordArguments(const ZelProcRecord* records, uint32_t invokeMask, const std::string& name,
                                    const std::vector<Argument>* args) {
    static const std::vector<Argument> kNone;
    const std::vector<Argument>& list = args ? *args : kNone;
    size_t given = list.size();
    for (const Argument& a : list)
        if (!a.name.empty()) return;   // named arguments are checked by their names
    uint16_t most = 0, fewest = 0xFFFF;
    bool function = false, countFits = false;
    size_t mismatch = 0;   // the first parameter that no record of a fitting count takes, from 1
    for (const ZelProcRecord* r = records; r; r = r->next) {
        if (invokeMask && !(r->invokeKind & invokeMask)) continue;
        uint16_t required = 0;
        uint16_t counted = CountedParameters(r, &required);
        function = function || (r->resultType & kDtKindMask) != kDtVoid;
        // Arguments after a member that takes none and gives an object are its default member's.
        if (counted == 0 && IsObjectGroup(r->resultType) && given > 0) return;
        most = std::max(most, counted);
        fewest = std::min(fewest, required);
        if (given < required || given > counted) continue;
        countFits = true;
        size_t bad = FirstMisfitArgument(r, list);
        if (bad == 0) return;
        if (mismatch == 0 || bad < mismatch) mismatch = bad;
    }
    const char* kind = function ? "member function" : "member subprogram";
    if (countFits) ReportArgumentError(-2335, std::to_string(mismatch), kind, name);
    else if (given > most) ReportArgumentError(-2330, std::string(), kind, name);
    else ReportArgumentError(-2331, std::string(), kind, name);
}

}  // namespace compiler
