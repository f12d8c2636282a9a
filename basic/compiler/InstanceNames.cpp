// Names the instance knows besides the module's own: constants and variables the host
// registered (asking its name resolvers for names nobody registered yet), and members of
// the instance's default object, which a script may use without naming that object.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "ClassRegistry.h"
#include "Compiler.h"
#include "EngineAddress.h"
#include "NameLookup.h"

namespace compiler {

namespace {

std::string ConstantText(const ZEL_VARIANT& v) {
    auto* text = static_cast<ZEL_BSTR>(engine::PointerAt(v.value.bstr));
    return text ? std::string(reinterpret_cast<const char*>(text), ZelStringLen(text)) : std::string();
}

}  // namespace

uint32_t Compiler::LocalTypeOf(uint32_t instanceType) {
    auto* cls = ClassOfType(instance_, instanceType & 0xFFFF22FF);
    if (!cls) return instanceType;
    return ClassTypeByName(cls->name, false) | (instanceType & (kDtArray | kDtDynamicArray));
}

Symbol* Compiler::ImportInstanceSymbol(const std::string& name) {
    std::string key = SymbolKey(name);
    auto known = instanceSymbols_.find(key);
    if (known != instanceSymbols_.end()) return known->second.get();
    zelSymbol* found = LookupSymbol(name.c_str(), instance_, 0);
    if (!found || (found->kind != kSymbolConstant && found->kind != kSymbolVariable)) return nullptr;
    auto symbol = std::make_unique<Symbol>();
    symbol->name = found->name;
    if (found->kind == kSymbolConstant) {
        // The value as the module's own constant would carry it: a String by its pool index.
        const ZEL_VARIANT& value = static_cast<zelConstantSymbol*>(found)->value;
        symbol->kind = SymbolKind::Constant;
        symbol->storage = kStorageModule;
        if (value.type == kVtString) {
            Operand text;
            MakeStringConstant(&text, ConstantText(value));
            symbol->value = text.constant;
            symbol->type = kDtString;
            PinStringConstants();
        } else {
            symbol->value = value;
            symbol->type = found->type & 0xFFFF;
        }
    } else {
        // The host's variable lives in the instance's shared globals, like a Global that
        // several modules declare; the module's global table names it.
        symbol->kind = SymbolKind::Variable;
        symbol->storage = kStorageGlobal;
        symbol->type = LocalTypeOf(found->type);
        AllocateGlobal(symbol.get());
    }
    Symbol* s = symbol.get();
    instanceSymbols_[key] = std::move(symbol);
    return s;
}

bool Compiler::ClassHasMember(zelClassTypeSymbol* cls, const std::string& name) {
    if (name.empty()) return false;
    for (zelClassTypeSymbol* c = cls; c; c = c->base) {
        zelMethodSymbol* member = c->FindMember(name.c_str(), false);
        if (member && member->records) return true;
    }
    return false;
}

bool Compiler::IsDefaultObjectMember(const std::string& name) {
    auto* cls = static_cast<zelClassTypeSymbol*>(instance_->defaultClass);
    return cls && instance_->defaultVariable && ClassHasMember(cls, name);
}

bool Compiler::ResolveDefaultObjectMember(Operand* out, const std::string& name, std::vector<Argument>* args,
                                          bool hasParens) {
    if (!IsDefaultObjectMember(name)) return false;
    Symbol* object = ImportInstanceSymbol(instance_->defaultVariable->name);
    if (!object || object->kind != SymbolKind::Variable) return false;
    Operand base = VariableOperand(object);
    MemberStep(out, &base, name, args, hasParens);
    return true;
}

}  // namespace compiler
