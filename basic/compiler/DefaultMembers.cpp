// The value of an object is its default member: an object variable used where a value is
// wanted (an operand, a conversion, a Print item, a Let into a Variant) and one written
// with arguments (obj(1)) stand for its class's unnamed member. Set, Is, TypeOf and
// object parameters keep the object itself. A class registered with the no-default flag
// is never given one; a class that declares neither the member nor late binding is told
// at compile time.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "ClassRegistry.h"
#include "Compiler.h"
#include "MemberPath.h"

namespace compiler {

namespace {

constexpr uint16_t kClassLateBound = 0x04;
constexpr uint16_t kClassNoImplicitDefault = 0x100;

bool IsObject(uint32_t type) { return IsObjectGroup(type) && !(type & kDtArray); }

}  // namespace

// The object type an operand refers to without loading it; 0 when it is no such reference.
uint32_t Compiler::ObjectReferenceType(const Operand& op) const {
    if (!(op.flags & kOperandReference) || (op.flags & kOperandMemberChain)) return 0;
    if (op.member) {
        uint32_t type = static_cast<MemberPath*>(op.member)->type;
        return IsObject(type) ? type : 0;
    }
    if (uint32_t element = ObjectElementType(op)) return IsObject(element) ? element : 0;
    const Symbol* s = op.symbol;
    if (!s || s->kind == SymbolKind::Procedure || s->kind == SymbolKind::Constant || !IsObject(s->type)) return 0;
    auto* args = static_cast<std::vector<Argument>*>(op.arguments);
    return args && !args->empty() ? 0 : s->type;
}

bool Compiler::ClassAnswers(zelClassTypeSymbol* cls, const std::string& name) {
    for (zelClassTypeSymbol* c = cls; c; c = c->base) {
        if (c->classFlags & kClassLateBound) return true;
        if (GetReservedMember(c, kReservedDynamicInvoke)) return true;
        zelMethodSymbol* member = c->FindMember(name.empty() ? nullptr : name.c_str(), false);
        if (member && member->records) return true;
    }
    return false;
}

void Compiler::UseDefaultMember(Operand* op) {
    uint32_t type = ObjectReferenceType(*op);
    if (!type) return;
    zelClassTypeSymbol* cls = ClassOfLocal(type);
    if (cls && (cls->classFlags & kClassNoImplicitDefault)) return;
    if (cls && !ClassAnswers(cls, std::string())) {
        ReportFirst(-2486, cls->name);
        return;
    }
    Operand object = *op;
    MemberStep(op, &object, std::string(), nullptr, false);
}

void Compiler::CheckMemberOfClass(const Operand& base, const std::string& name, const std::vector<Argument>* args) {
    uint32_t type = ObjectReferenceType(base);
    if (!type && IsObject(CallResultObjectType(base))) type = CallResultObjectType(base);
    zelClassTypeSymbol* cls = type ? ClassOfLocal(type) : nullptr;
    if (!cls) return;
    if (!ClassAnswers(cls, name)) {
        if (name.empty()) ReportFirst(-2486, cls->name);
        else ReportFirst(-2478, name, cls->name);
        return;
    }
    if (args) CheckArgumentNames(cls, name, *args);
}

// Named arguments of a member the class declares itself: some record must have every name.
void Compiler::CheckArgumentNames(zelClassTypeSymbol* cls, const std::string& name, const std::vector<Argument>& args) {
    zelMethodSymbol* member = DeclaredMember(cls, name);
    if (!member) return;
    std::string missing;
    bool anyNames = false;
    for (const ZelProcRecord* r = member->records; r; r = r->next) {
        anyNames = anyNames || (r->paramNames && *r->paramNames);
        std::string unknown;
        for (const Argument& a : args) {
            bool found = false;
            for (const char* p = r->paramNames; !a.name.empty() && p && *p && !found; p += strlen(p) + 1)
                found = _stricmp(p, a.name.c_str()) == 0;
            if (!a.name.empty() && !found && unknown.empty()) unknown = a.name;
        }
        if (unknown.empty()) return;
        if (missing.empty()) missing = unknown;
    }
    if (!anyNames) ReportFirst(-2517);
    else ReportFirst(-2514, missing);
}

}  // namespace compiler
