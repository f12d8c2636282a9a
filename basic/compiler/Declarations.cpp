// Declarations: the type of a new name (As type, suffix, DEFtype letter), variables with
// their storage, implicit declarations, constants and hidden locals.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"

namespace compiler {

// The array test comes first because an array's type also carries its element type: an array of
// Integer takes 8 bytes here, not 2. A fixed string keeps its length in the upper sixteen bits, so
// with 20 there the result is 20 bytes.
uint32_t TypeSize(uint32_t type) {
    if (type & kDtArray) return 8;
    if (IsObjectGroup(type)) return 8;   // the object and its class word
    switch (type & 0xFFFF) {
    case kDtInteger: return 2;
    case kDtLong: case kDtSingle: return 4;
    case kDtDouble: case kDtCurrency: case kDtDate: return 8;
    case kDtVariant: return 16;
    case kDtString: return 8;
    case kDtFixedString: return type >> 16;
    default: return 4;
    }
}

// Tests run from array to element kind, so an array of strings gets the array bits and not the
// string ones. A local String comes out as 0x16 (0x04 and 0x12), a shared one as 0x12; plain
// numbers and fixed strings carry at most the 0x04.
uint16_t VariableFlags(uint32_t type, bool shared) {
    uint16_t flags = shared ? 0 : 0x04;
    if (type & kDtArray) flags |= 0x13;
    else if ((type & 0xFFFF) == kDtString || (type & 0xFFFF) == kDtVariant) flags |= 0x12;
    else if (IsObjectGroup(type)) flags |= 0xC1;
    return flags;
}

// Only the first letter counts, in either case, and an empty name is treated as if it began with
// A. A zero entry in defTypes_ means no DEFtype statement covered the letter, which gives Variant.
// After the error a usable type is still returned, so the declaration can go on.
uint32_t Compiler::DefaultTypeOfName(const std::string& name) {
    int ch = name.empty() ? 'A' : toupper(static_cast<unsigned char>(name[0]));
    if (ch < 'A' || ch > 'Z') {
        Report(-2400);
        return kDtSingle;
    }
    return defTypes_[ch - 'A'] ? defTypes_[ch - 'A'] : kDtVariant;
}

void Compiler::DefTypeRange(uint32_t type, const std::string& first, const std::string& last) {
    // A single letter stands for a range of one.
    std::string to = last.empty() ? first : last;
    if (first.size() != 1 || to.size() != 1) {
        Report(-2403, first.size() != 1 ? first : to);
        return;
    }
    int a = toupper(static_cast<unsigned char>(first[0])), b = toupper(static_cast<unsigned char>(to[0]));
    if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z') {
        Report(-2400);
        return;
    }
    // A reversed range is reported but then swapped, so that the loops below still run upward over
    // it.
    if (b < a) {
        Report(-2401);
        std::swap(a, b);
    }
    // The whole range is checked before any letter is written. With A to C already set, a range B
    // to D stops at B and leaves D unset.
    for (int ch = a; ch <= b; ++ch) {
        if (defTypes_[ch - 'A']) {
            Report(-2402);
            return;
        }
    }
    for (int ch = a; ch <= b; ++ch) defTypes_[ch - 'A'] = type;
}

// Locals hide module names, and both hide everything after them. The later steps are tried only
// for a name neither table holds, and they may create a symbol rather than just find one. True and
// False come last, so a declared variable of that name wins. The result is null when nothing
// matches.
Symbol* Compiler::FindSymbol(const std::string& name) {
    std::string key = SymbolKey(name);
    auto local = localSymbols_.find(key);
    if (local != localSymbols_.end()) return local->second.get();
    auto global = moduleSymbols_.find(key);
    if (global != moduleSymbols_.end()) return global->second.get();
    if (_stricmp(name.c_str(), "me") == 0) return MeSymbol();
    if (Symbol* library = DeclareRegisteredLibraryProcedure(name)) return library;
    if (Symbol* imported = ImportInstanceSymbol(name)) return imported;
    return TruthConstant(name);
}

Symbol* Compiler::TruthConstant(const std::string& name) {
    bool isTrue = _stricmp(name.c_str(), "true") == 0;
    if (!isTrue && _stricmp(name.c_str(), "false") != 0) return nullptr;
    // A reference into the cache, so that the assignment to known below fills the entry and the
    // next lookup returns the same symbol.
    Symbol*& known = truthConstants_[isTrue ? 1 : 0];
    if (known) return known;
    auto symbol = std::make_unique<Symbol>();
    symbol->name = isTrue ? "True" : "False";
    symbol->kind = SymbolKind::Constant;
    symbol->type = kDtInteger;
    symbol->value.type = kVtInteger;
    // True is -1, all sixteen bits set, so that a bitwise Not turns it into 0, which is False.
    symbol->value.value.i2 = isTrue ? -1 : 0;
    // The raw pointer is taken before the move; hiddenSymbols_ owns the symbol from then on.
    known = symbol.get();
    hiddenSymbols_.push_back(std::move(symbol));
    return known;
}

// Unlike FindSymbol, this looks in the module table alone and never declares or imports anything.
Symbol* Compiler::FindModuleSymbol(const std::string& name) {
    auto global = moduleSymbols_.find(SymbolKey(name));
    return global != moduleSymbols_.end() ? global->second.get() : nullptr;
}

// Gives a variable its place: strings a descriptor slot, the rest data bytes (an array's
// descriptor among them, so that the frame or module set-up gives it its block).
void Compiler::AllocateVariable(Symbol* s, bool isStatic) {
    if (s->storage == kStorageGlobal) {
        AllocateGlobal(s);
        return;
    }
    bool moduleLevel = s->storage != kStorageLocal || isStatic;
    // The reservation below is made with inProcedure cleared for a Static local, so that its place
    // belongs to the module and not to the frame. The old value must be put back before anything
    // else is compiled.
    bool saved = inProcedure;
    inProcedure = !moduleLevel;
    uint32_t kind = s->type & 0xFFFF;
    // Only a plain String goes to a descriptor slot. An array of strings and a fixed string both
    // go to the data bytes.
    s->inDescriptorArea = !(s->type & kDtArray) && kind == kDtString;
    s->offset = s->inDescriptorArea ? ReserveDescriptor() : ReserveData(ValueSize(s->type));
    inProcedure = saved;
    image::Variable v;
    v.type = s->array ? ArrayImageType(*s) : s->type;
    v.offset = static_cast<uint16_t>(s->offset);
    v.flags = VariableFlags(s->type, moduleLevel);
    if (moduleLevel) {
        // A Static local changes its storage here, so code emitted for it later addresses module
        // data, although its name stays in the procedure's symbol table.
        s->storage = kStorageModule;
        module_.moduleVariables.push_back(v);
        module_.moduleVariableNames.push_back(isStatic ? "_" : s->name);
        if (isStatic) {
            // Listed with the procedure's locals as well, so that a debugger finds it there.
            v.flags |= image::kVariableStatic;
            localTable_.push_back(v);
            localNames_.push_back(s->name);
        }
    } else {
        localTable_.push_back(v);
        localNames_.push_back(s->name);
    }
}

// A global's place is its number in the module's global table; the loader binds each
// number to the instance's shared storage of that name.
void Compiler::AllocateGlobal(Symbol* s) {
    if (module_.globals.size() >= image::kMaxVariables) {
        Report(-2162);
        return;
    }
    // Taken before the push below, so the number equals the entry's index: the first global is 0.
    s->offset = static_cast<int32_t>(module_.globals.size());
    image::GlobalVariable g;
    g.type = s->array ? ArrayImageType(*s) : s->type;
    g.offset = static_cast<uint16_t>(s->offset);
    g.flags = VariableFlags(s->type, true);
    g.typeCrc = VariableTypeCrc(*s);
    g.size = static_cast<uint16_t>(s->array ? 8 : ValueSize(s->type));
    module_.globals.push_back(g);
    module_.globalNames.push_back(s->name);
}

// An As type and a suffix together are an error, after which the variable goes on as Variant; with
// neither, the name's first letter decides. Returns null if the name is already taken in the table
// that declarationStorage selects, so callers must allow for that.
Symbol* Compiler::DeclareVariable(const std::string& name, uint32_t asType, uint32_t suffixType, bool isStatic,
                                  const ArrayShape* shape) {
    uint32_t type = asType ? asType : suffixType;
    if (asType && suffixType) {
        ReportFirst(-2109, name);
        type = kDtVariant;
    }
    if (!type) type = DefaultTypeOfName(name);
    // A declared object is stored as a Variant; the declaredObject mark is what still tells it
    // from an ordinary one.
    bool declaredObject = IsDeclaredObject(type);
    if (declaredObject) type = kDtVariant;
    auto& table = declarationStorage == kStorageLocal ? localSymbols_ : moduleSymbols_;
    std::string key = SymbolKey(name);
    if (table.count(key)) {
        ReportFirst(-2110, name);
        return nullptr;
    }
    auto symbol = std::make_unique<Symbol>();
    symbol->name = name;
    symbol->type = type;
    symbol->declaredObject = declaredObject;
    symbol->storage = declarationStorage;
    if (shape) {
        // The shape is copied so that the caller's stays as it was. Its elementType keeps the bare
        // type, while the symbol's own type gains the array bits.
        symbol->array = std::make_shared<ArrayShape>(*shape);
        symbol->array->elementType = type;
        symbol->type = type | kDtArray | (shape->dynamic ? kDtDynamicArray : 0);
    }
    Symbol* s = symbol.get();
    table[key] = std::move(symbol);
    // Static matters only for a local. Passed on for a module variable, it would list that
    // variable as "_" and add it to a procedure's locals.
    AllocateVariable(s, isStatic && declarationStorage == kStorageLocal);
    return s;
}

Symbol* Compiler::DeclareImplicitVariable(const std::string& name, uint32_t suffixType) {
    // A reference read before its name was declared by use finds that declaration: in
    // x = x + 1 the value's x is declared before the target's.
    auto& scope = inProcedure ? localSymbols_ : moduleSymbols_;
    auto known = scope.find(SymbolKey(name));
    // A suffix that differs from the known type falls through to DeclareVariable, which finds the
    // key taken, reports -2110 and returns null.
    if (known != scope.end() && known->second->kind == SymbolKind::Variable &&
        (!suffixType || suffixType == known->second->type))
        return known->second.get();
    // Even under the explicit option the variable is declared after the error, so later uses of
    // the name find it and do not report it again.
    if (optionExplicit) {
        ReportFirst(-2113, name);
    } else if (warningLevel > 0) {
        Report(-9002, name);
    }
    // DeclareVariable picks its table by declarationStorage, so this is set to match the current
    // scope and restored afterwards.
    uint16_t saved = declarationStorage;
    declarationStorage = inProcedure ? kStorageLocal : kStorageModule;
    Symbol* s = DeclareVariable(name, 0, suffixType, false);
    declarationStorage = saved;
    return s;
}

void Compiler::DeclareConstant(const std::string& name, uint32_t asType, uint32_t suffixType, Operand* value) {
    if (!(value->flags & kOperandConstant)) {
        ReportFirst(-2394, name);
        return;
    }
    uint32_t type = asType ? asType : suffixType;
    if (type && type != kDtVariant) Convert(value, type, false);
    // The conversion can leave a value that is no longer constant; then nothing is declared.
    if (!(value->flags & kOperandConstant)) return;
    auto& table = declarationStorage == kStorageLocal ? localSymbols_ : moduleSymbols_;
    std::string key = SymbolKey(name);
    if (table.count(key)) {
        ReportFirst(-2110, name);
        return;
    }
    auto symbol = std::make_unique<Symbol>();
    symbol->name = name;
    symbol->kind = SymbolKind::Constant;
    symbol->value = value->constant;
    // The type comes from the value after conversion, so a constant with no As type or suffix
    // takes the type of its expression.
    symbol->type = value->constant.type == kVtString ? kDtString : VariantTypeEntry(value->constant.type).dataType;
    symbol->storage = declarationStorage;
    PinStringConstants();
    table[key] = std::move(symbol);
}

// The SELECT value in a hidden local of its type (a constant stays a constant).
Symbol* Compiler::EvaluateIntoHiddenLocal(Operand* value) {
    // A constant needs no storage and no code: the symbol just carries the value, and
    // hiddenSymbols_ keeps it alive.
    if (value->flags & kOperandConstant) {
        auto symbol = std::make_unique<Symbol>();
        Symbol* s = symbol.get();
        hiddenSymbols_.push_back(std::move(symbol));
        s->kind = SymbolKind::Constant;
        s->value = value->constant;
        s->type = value->constant.type == kVtString ? kDtString : VariantTypeEntry(value->constant.type).dataType;
        PinStringConstants();
        return s;
    }
    Materialize(value);
    // A condition is kept as an Integer. The value's code is emitted first, then the variable's
    // address, then the store.
    Symbol* s = HiddenVariable(value->type == kDtCondition ? kDtInteger : value->type);
    EmitPushAddress(*s);
    EmitStore(s->type);
    return s;
}

// A variable of the type that no name can reach: a value read first and stored after.
Symbol* Compiler::HiddenVariable(uint32_t type) {
    auto symbol = std::make_unique<Symbol>();
    Symbol* s = symbol.get();
    hiddenSymbols_.push_back(std::move(symbol));
    s->name.assign(1, '_');
    s->type = type;
    // The scope follows inProcedure and not declarationStorage, since this variable serves the
    // code being compiled and no declaration.
    s->storage = inProcedure ? kStorageLocal : kStorageModule;
    AllocateVariable(s, false);
    return s;
}

}  // namespace compiler
