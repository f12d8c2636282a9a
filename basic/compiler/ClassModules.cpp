// Class modules: a module compiled for a registered class runs with an object, `Me`
// (pushed by ME; it cannot be assigned), and a name that is nothing of the module's but a
// member of the module's class is that member of Me. Outside class modules `Me` names no
// object: using it reports -2459.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "ClassRegistry.h"
#include "Compiler.h"
#include "NameLookup.h"

namespace compiler {

namespace {
constexpr uint32_t kClassModuleKind = 0x2008;
}

zelClassTypeSymbol* Compiler::ModuleClass() const {
    if ((args_.classKind & 0xFFFF) != kClassModuleKind) return nullptr;
    return ClassOfType(instance_, MakeType(static_cast<uint16_t>(args_.classKind >> 16), kDtClass));
}

Symbol* Compiler::MeSymbol() {
    if (me_) return me_.get();
    me_ = std::make_unique<Symbol>();
    me_->name = "Me";
    me_->kind = SymbolKind::Variable;
    me_->storage = kStorageMe;
    zelClassTypeSymbol* cls = ModuleClass();
    me_->type = cls ? ClassTypeByName(cls->name, false) : kDtVoid;
    return me_.get();
}

bool Compiler::ResolveOwnClassMember(Operand* out, const std::string& name, std::vector<Argument>* args,
                                     bool hasParens) {
    zelClassTypeSymbol* cls = ModuleClass();
    if (!cls || !ClassHasMember(cls, name)) return false;
    Symbol* me = MeSymbol();
    Operand base = VariableOperand(me);
    MemberStep(out, &base, name, args, hasParens);
    return true;
}

}  // namespace compiler
