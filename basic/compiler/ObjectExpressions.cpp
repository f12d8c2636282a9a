// Objects of registered classes in Basic code: class types of variables, New, Nothing,
// Is, TypeOf, Set, and member access. A member of an object is bound when the program
// runs: the chain of member names and argument lists from the object on is encoded into
// one path constant and handed, with the object and the arguments, to a DYNBIND
// instruction, which walks it through the class's members.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "ClassOperators.h"
#include "ClassRegistry.h"
#include "Compiler.h"
#include "GrammarSupport.h"
#include "MemberPath.h"
#include "NameLookup.h"

namespace compiler {

namespace {

constexpr int32_t kErrNotAClass = -2465;
constexpr int32_t kErrNoNewOperator = -2464;
constexpr int32_t kErrInvalidObjectReference = -2459;
constexpr int32_t kErrIllegalObjectAssignment = -2467;
constexpr int32_t kErrTooManyParameters = -2507;
constexpr int32_t kErrTypeMismatch = 13;
constexpr int32_t kErrSetNotSupported = -2543;
constexpr int32_t kErrMeNotWritable = -2460;
constexpr int32_t kErrParameterSet = -2468;
constexpr int32_t kErrMissingSubscripts = -2375;
constexpr uint16_t kAutoInstancing = 0x8000;
constexpr uint16_t kEmptyIsNothing = 0x8000;   // CVT_V2OBJ's class word: an Empty Variant is Nothing
constexpr uint16_t kClassRefusesSet = 0x800;
constexpr uint16_t kClassAllowsNew = 0x10;     // the host's class flag: New makes its objects   // the host's class flag: objects are not Set

bool IsObject(uint32_t type) { return IsObjectGroup(type) && !(type & kDtArray); }
uint16_t LocalClassOf(uint32_t type) { return static_cast<uint16_t>((type >> 16) & 0x7FFF); }

}  // namespace

uint32_t Compiler::ClassTypeByName(const std::string& name, bool autoInstancing) {
    zelSymbol* symbol = LookupType(name.c_str(), instance_, 0);
    zelClassTypeSymbol* cls = symbol ? ClassOfType(instance_, GetSymbolType(symbol)) : nullptr;
    return cls ? LocalClassType(cls, autoInstancing) : 0;
}

uint32_t Compiler::LocalClassType(zelClassTypeSymbol* cls, bool autoInstancing) {
    uint16_t local = 0;
    for (size_t i = 0; i < usedClasses_.size(); ++i)
        if (usedClasses_[i] == cls) local = static_cast<uint16_t>(i + 1);
    if (local == 0) {
        usedClasses_.push_back(cls);
        local = static_cast<uint16_t>(usedClasses_.size());
    }
    return MakeType(static_cast<uint16_t>(local | (autoInstancing ? kAutoInstancing : 0)), kDtClass);
}

zelClassTypeSymbol* Compiler::ClassOfLocal(uint32_t type) const {
    uint16_t local = LocalClassOf(type);
    return local >= 1 && local <= usedClasses_.size() ? usedClasses_[local - 1] : nullptr;
}

void Compiler::WriteClassUses() {
    if (usedClasses_.empty()) return;
    module_.hasClassUse = true;
    module_.highestClassIndex = static_cast<uint16_t>(usedClasses_.size());
    for (size_t i = 0; i < usedClasses_.size(); ++i)
        module_.classUse.push_back({usedClasses_[i]->name, static_cast<uint16_t>(i + 1), usedClasses_[i]->version});
}

// New makes objects of a class registered with the New flag (and a _new member to run);
// false after reporting any other class.
bool Compiler::AllowsNew(zelClassTypeSymbol* cls) {
    if (!(cls->classFlags & kClassAllowsNew) || !GetReservedMember(cls, kReservedNew)) {
        ReportFirst(kErrNoNewOperator);
        return false;
    }
    return true;
}

void Compiler::CompileNew(Operand* out, const std::string& className) {
    memset(out, 0, sizeof *out);
    uint32_t type = ClassTypeByName(className, false);
    zelClassTypeSymbol* cls = ClassOfLocal(type);
    if (!cls) {
        Report(kErrNotAClass, className);
        ClearOperand(out);
        return;
    }
    if (!AllowsNew(cls)) {
        ClearOperand(out);
        return;
    }
    out->codeStart = Here();
    out->type = type;
    Emit(OPC_NEW);
    EmitWord(LocalClassOf(type));
    AddTempListEntry();
}

void Compiler::CompileNothing(Operand* out) {
    memset(out, 0, sizeof *out);
    out->flags = kOperandConstant | kOperandNothing;
    out->type = kDtObject;
    out->constant.type = kVtObject;
}

// Pushes an object operand's 32-bit value: a variable's object (created first for an
// auto-instancing variable), Nothing, New, or a Variant converted to the class.
bool Compiler::PushObject(Operand* op, uint32_t classType) {
    if (op->flags & kOperandMemberChain) {
        EmitChainAccess(op, OPC_DYNBIND_GETREF, nullptr);
        EmitVariantToObject(classType);
        return true;
    }
    if ((op->flags & kOperandConstant) && op->constant.type == kVtObject) {
        Materialize(op);
        return true;
    }
    if (StaticVarType(*op) == kVtVariant) {
        // A variable (or element) declared As Object that was never Set is Nothing.
        // So is a Function As Object that never Set its result.
        bool declared = ((op->flags & kOperandReference) && !op->member && op->symbol && op->symbol->declaredObject &&
                         (!op->arguments || ObjectArrayOfElement(*op))) ||
                        ((op->flags & kOperandReference) && IsDeclaredObjectMember(op->member)) ||
                        CallResultObjectType(*op) == kDtVariant;
        Materialize(op);
        EmitVariantToObject(classType, declared);
        op->type = classType;
        return true;
    }
    if (!IsObject(op->type)) return false;
    Materialize(op);
    return true;
}

// A class that converts objects (an OLE object asked for another interface) gives a new
// reference, released at the end of the statement: the conversion takes a temporary.
void Compiler::EmitVariantToObject(uint32_t classType, bool emptyIsNothing) {
    Emit(OPC_CVT_V2OBJ);
    EmitWord(static_cast<uint16_t>(LocalClassOf(classType) | (emptyIsNothing ? kEmptyIsNothing : 0)));
    AddTempListEntry();
}

bool Compiler::LoadObjectReference(Operand* op) {
    if (op->flags & kOperandMemberChain) {
        uint32_t start = Here();
        EmitChainAccess(op, OPC_DYNBIND_GET, nullptr);
        op->codeStart = start;
        op->type = kDtVariant;
        op->flags = 0;
        return true;
    }
    if (op->member) {
        // An object member of a record: its slot's address, then the object in it.
        const MemberPath& path = *static_cast<MemberPath*>(op->member);
        if (!IsObject(path.type)) return false;
        uint32_t start = Here();
        EmitMemberAddress(path);
        Emit(OPC_PUSH4_NEW_DEREF);
        op->codeStart = start;
        op->type = path.type & ~(uint32_t(kAutoInstancing) << 16);
        op->flags = 0;
        op->member = nullptr;
        return true;
    }
    Symbol* s = op->symbol;
    if (!s || s->kind == SymbolKind::Procedure || s->kind == SymbolKind::Constant || !IsObject(s->type)) return false;
    if (op->arguments && !static_cast<std::vector<Argument>*>(op->arguments)->empty()) return false;
    uint32_t start = Here();
    uint16_t offset = static_cast<uint16_t>(s->offset);
    if (IsMe(s)) {
        Emit(OPC_ME);
        op->codeStart = start;
        op->type = s->type;
        op->flags = 0;
        return true;
    }
    if (s->kind == SymbolKind::Parameter) Emit(OPC_PUSH4_NEW_PARAM_W);
    else if (s->storage == kStorageGlobal) Emit(OPC_PUSH4_NEW_GLOBAL_W);
    else if (s->storage == kStorageModule) Emit(OPC_PUSH4_NEW_MD_W);
    else Emit(OPC_PUSH4_NEW_LOC_W);
    EmitWord(offset);
    op->codeStart = start;
    op->type = s->type & ~(uint32_t(kAutoInstancing) << 16);
    op->flags = 0;
    return true;
}

void Compiler::CompileIs(Operand* result, Operand* left, Operand* right) {
    Operand* sides[2] = {left, right};
    uint32_t start = Here();
    for (Operand* side : sides) {
        bool isObject = (side->flags & kOperandMemberChain) || IsObject(side->type) ||
                        ((side->flags & kOperandConstant) && side->constant.type == kVtObject);
        if (!isObject && StaticVarType(*side) != kVtVariant) {
            ReportFirst(kErrInvalidObjectReference);
            ClearOperand(result);
            return;
        }
    }
    zelClassTypeSymbol* a = ClassOfLocal(left->type);
    zelClassTypeSymbol* b = ClassOfLocal(right->type);
    if (a && b && a != b && !IsDerivedClass(instance_, a->type, b->type, nullptr) &&
        !IsDerivedClass(instance_, b->type, a->type, nullptr))
        Report(-9005);
    // An expression's code is already in place; a reference loads now, so the right
    // side's code moves behind the left side's load.
    bool rightEmitted = !(right->flags & (kOperandReference | kOperandConstant | kOperandMemberChain));
    bool leftEmitted = !(left->flags & (kOperandReference | kOperandConstant | kOperandMemberChain));
    std::vector<uint8_t> rightCode;
    if (rightEmitted) rightCode = CutCode(right->codeStart);
    if (leftEmitted) start = left->codeStart;
    PushObject(left, MakeType(0, kDtClass));
    if (rightEmitted) right->codeStart = PasteCode(rightCode);
    PushObject(right, MakeType(0, kDtClass));
    Emit(OPC_EQ_L);
    memset(result, 0, sizeof *result);
    result->type = kDtInteger;
    result->codeStart = start;
}

void Compiler::CompileTypeOf(Operand* result, Operand* object, const std::string& className) {
    uint32_t start = Here();
    memset(result, 0, sizeof *result);
    result->type = kDtInteger;
    result->codeStart = start;
    if (_stricmp(className.c_str(), "Object") == 0) {
        CompileTypeOfObject(result, object);
        return;
    }
    uint32_t tested = ClassTypeByName(className, false);
    if (!ClassOfLocal(tested)) {
        Report(kErrNotAClass, className);
        ClearOperand(result);
        return;
    }
    if (object->flags & kOperandMemberChain) {
        EmitChainAccess(object, OPC_DYNBIND_GETREF, nullptr);
        Emit(OPC_TYPEOFVAR);
        EmitWord(LocalClassOf(tested));
        return;
    }
    if (StaticVarType(*object) == kVtVariant) {
        Materialize(object);
        Emit(OPC_TYPEOFVAR);
        EmitWord(LocalClassOf(tested));
        return;
    }
    if (!IsObject(object->type)) {
        ReportFirst(kErrTypeMismatch);
        ClearOperand(result);
        return;
    }
    zelClassTypeSymbol* own = ClassOfLocal(object->type);
    zelClassTypeSymbol* wanted = ClassOfLocal(tested);
    if (own && (own->classFlags & ZEL_CLASS_NOSUBCLASSES)) {
        // Nothing derives from the object's class: the answer is known now (yes for the
        // class itself and for each of its base classes).
        bool same = own == wanted || (wanted && IsDerivedClass(instance_, own->type, wanted->type, nullptr));
        Report(same ? -9003 : -9004);
        grammar::MakeInteger(result, same ? -1 : 0);
        return;
    }
    if (own && !GetReservedMember(own, kReservedTypeOf)) ReportFirst(-2462);
    PushObject(object, object->type);
    Emit(OPC_TYPEOF);
    EmitWord(LocalClassOf(object->type));
    EmitWord(LocalClassOf(tested));
}

// Every object is an Object: the test asks whether the operand holds one (not Nothing).
void Compiler::CompileTypeOfObject(Operand* result, Operand* object) {
    bool isObject = (object->flags & kOperandMemberChain) || IsObject(object->type) ||
                    StaticVarType(*object) == kVtVariant;
    if (!isObject) {
        ReportFirst(kErrTypeMismatch);
        ClearOperand(result);
        return;
    }
    PushObject(object, MakeType(0, kDtClass));
    Emit(OPC_PUSHZ4);
    Emit(OPC_NE_L);
}

// ---- member chains ----

uint32_t Compiler::CallResultObjectType(const Operand& op) const {
    if (!(op.flags & kOperandReference) || (op.flags & kOperandMemberChain) || op.member) return 0;
    if (!op.symbol) {
        // The built-ins that make or find an automation object give it in a Variant.
        bool objectBuiltin = op.name && (_stricmp(op.name, "CreateObject") == 0 || _stricmp(op.name, "GetObject") == 0);
        return objectBuiltin && op.hasParentheses ? kDtVariant : 0;
    }
    if (op.symbol->kind != SymbolKind::Procedure) return 0;
    const Procedure& p = *op.symbol->procedure;
    if (p.resultIsObject) return kDtVariant;
    return IsObject(p.resultType) ? p.resultType : 0;
}

uint32_t Compiler::ChainObjectType(const Operand& base) const {
    if (base.member) return IsDeclaredObjectMember(base.member) ? kDtVariant : static_cast<MemberPath*>(base.member)->type;
    if (uint32_t result = CallResultObjectType(base)) return result;
    return base.symbol->declaredObject ? kDtVariant : base.symbol->type;
}

void Compiler::MemberStep(Operand* out, Operand* base, const std::string& name, std::vector<Argument>* args,
                          bool hasParens) {
    MemberChain* chain;
    if (base->flags & kOperandMemberChain) {
        chain = static_cast<MemberChain*>(base->arguments);
    } else {
        // A call whose result is an object is called once, when the member is reached.
        bool objectBase = CallResultObjectType(*base) != 0 ||
                          ((base->flags & kOperandReference) && base->symbol && base->symbol->kind != SymbolKind::Procedure &&
                           (base->member ? IsObject(static_cast<MemberPath*>(base->member)->type) ||
                                               IsDeclaredObjectMember(base->member)
                                         : ((IsObject(base->symbol->type) || base->symbol->declaredObject) &&
                                            !base->arguments) ||
                                               ObjectElementType(*base)));
        if (!objectBase) {
            // Anything else, a Variant too, is no object: its members would be record fields.
            ReportFirst(-2125, name);
            ClearOperand(out);
            return;
        }
        CheckMemberOfClass(*base, name, args);
        memberChains_.emplace_back();
        chain = &memberChains_.back();
        chain->base = *base;
    }
    MemberChain::Step step;
    step.name = name;
    step.arguments = args;
    step.hasParens = hasParens;
    if (args && args->size() > latebind::kMaxGroupArguments) Report(kErrTooManyParameters);
    chain->steps.push_back(step);
    memset(out, 0, sizeof *out);
    out->flags = kOperandReference | kOperandMemberChain;
    out->type = kDtVariant;
    out->arguments = chain;
    referenceNames_.push_back(name);
    out->name = referenceNames_.back().c_str();
}

// One argument of a member access, as a Variant: a variable by reference (the member
// may change it), anything else by value.
void Compiler::PushMemberArgument(Argument& arg) {
    if (arg.omitted) {
        // A Variant marked missing, by reference: the member takes the parameter as omitted.
        PassArgument(arg, kDtVariant);
        int32_t typeSlot = kVtByRef | kVtVariant;
        Emit(OPC_PUSHI4);
        EmitBytes(&typeSlot, 4);
        return;
    }
    Operand& op = arg.operand;
    Symbol* s = op.symbol;
    bool variable = (op.flags & kOperandReference) && !(op.flags & kOperandMemberChain) && s &&
                    s->kind != SymbolKind::Procedure && s->kind != SymbolKind::Constant && !op.arguments &&
                    !(s->type & kDtArray) && !IsObject(s->type) && (s->type & 0xFFFF) != kDtFixedString;
    bool wholeArray = (op.flags & kOperandReference) && !(op.flags & kOperandMemberChain) && s && !op.arguments &&
                      (s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter) && (s->type & kDtArray) &&
                      ArrayCrossesToMembers(s->type);
    if (wholeArray) {
        PushArrayReference(*s);
        return;
    }
    if (variable) {
        EmitPushAddress(*s);
        uint16_t vt = DataTypeToVariantTypeEx(s->type);   // a String variable is 0x4008, its descriptor's address
        int32_t typeSlot = static_cast<int32_t>(vt | kVtByRef);
        Emit(OPC_PUSHI4);
        EmitBytes(&typeSlot, 4);
        return;
    }
    if (!arg.code.empty()) op.codeStart = PasteCode(arg.code);
    PushAsVariant(&op);
}

bool Compiler::ArrayCrossesToMembers(uint32_t type) {
    uint32_t kind = type & kDtKindMask;
    return (kind >= kDtInteger && kind <= kDtDate) || kind == kDtString || kind == kDtVariant;
}

// A whole array goes by reference to its descriptor, as 0x6000 | its elements' type.
void Compiler::PushArrayReference(const Symbol& s) {
    EmitPushAddress(s);
    int32_t typeSlot = static_cast<int32_t>(kVtByRef | 0x2000 | DataTypeToVariantTypeEx(s.type));
    Emit(OPC_PUSHI4);
    EmitBytes(&typeSlot, 4);
}

void Compiler::PushAsVariant(Operand* op) {
    if (op->flags & kOperandMemberChain) {
        // A member's object travels as the object, not as its default member's value.
        uint32_t start = Here();
        EmitChainAccess(op, OPC_DYNBIND_GETREF, nullptr);
        op->codeStart = start;
        op->type = kDtVariant;
        op->flags = 0;
        return;
    }
    if ((op->flags & kOperandMemberChain) == 0 && IsObject(op->type)) {
        uint32_t type = op->type;
        PushObject(op, type);
        Emit(OPC_CVT_OBJ2V);
        EmitWord(LocalClassOf(type));
        op->type = kDtVariant;
        return;
    }
    if ((op->flags & kOperandConstant) && op->constant.type == kVtObject) {
        Materialize(op);
        Emit(OPC_CVT_OBJ2V);
        EmitWord(0);
        op->type = kDtVariant;
        return;
    }
    Convert(op, kDtVariant, false);
    Materialize(op);
}

// Emits the whole access: [value,] object, path, arguments (the last part's first, each
// part's in source order), then the DYNBIND instruction.
void Compiler::EmitChainAccess(Operand* op, uint16_t opcode, Operand* value, int32_t writeBackSlot,
                               const ChainBound* bound) {
    auto* chain = static_cast<MemberChain*>(op->arguments);
    Operand base = chain->base;
    uint32_t classType = ChainObjectType(base);
    bool variantObject = classType == kDtVariant;
    // A bound is always asked at run time: only then is the member's array known.
    if (!variantObject && writeBackSlot == 0 && !bound) {
        std::vector<BoundStep> plan;
        Binding binding = PlanBoundChain(*chain, classType & ~(uint32_t(kAutoInstancing) << 16), opcode, value, &plan);
        if (binding == Binding::Failed) return;
        if (binding == Binding::Bound) {
            EmitBoundChain(*chain, plan, opcode, value);
            return;
        }
    }
    if (value) PushAsVariant(value);
    if (variantObject) Materialize(&base);   // the Variant, whose value names the object's class
    else PushObject(&base, classType);
    // The arguments are all known now (a call statement adds its own to the last part).
    if (zelClassTypeSymbol* cls = variantObject ? nullptr : ClassOfLocal(classType))
        CheckMemberArguments(cls, chain->steps[0].name, chain->steps[0].arguments);
    std::vector<uint8_t> path;
    uint16_t count = 0;
    for (size_t at = 0; at < chain->steps.size(); ++at) {
        const MemberChain::Step& step = chain->steps[at];
        latebind::PathStep encoded;
        encoded.name = step.name;
        size_t n = step.arguments ? step.arguments->size() : 0;
        // A call's own empty list is written out when a chained call follows (o.m()(2)), so
        // that the second list does not become the member's.
        bool chainedNext = at + 1 < chain->steps.size() && chain->steps[at + 1].name.empty() &&
                           chain->steps[at + 1].hasParens;
        encoded.hasGroup = n > 0 || step.name.empty() || chainedNext;
        encoded.count = static_cast<uint8_t>(n > latebind::kMaxGroupArguments ? 0 : n);
        // Named arguments travel by name to the member's dispatcher, after the positional ones.
        for (size_t k = 0; k < n; ++k) {
            const std::string& name = (*step.arguments)[k].name;
            if (!name.empty()) encoded.named.push_back(name);
            else if (!encoded.named.empty()) {
                ReportFirst(-2513);
                return;
            }
        }
        if (!latebind::AppendStep(&path, encoded)) {
            ReportFirst(kErrTooManyParameters);
            return;
        }
        count = static_cast<uint16_t>(count + encoded.count);
    }
    path.push_back(0);
    if (bound) path.push_back(bound->request);
    Operand text;
    MakeStringConstant(&text, std::string(path.begin(), path.end()));
    Materialize(&text);
    if (bound) {
        if (!bound->dimensionCode.empty()) bound->dimension->codeStart = PasteCode(bound->dimensionCode);
        PushAsVariant(bound->dimension);
        ++count;
    }
    for (size_t i = chain->steps.size(); i-- > 0;) {
        const MemberChain::Step& step = chain->steps[i];
        if (!step.arguments) continue;
        for (Argument& arg : *step.arguments) PushMemberArgument(arg);
    }
    Emit(opcode);
    EmitWord(variantObject ? latebind::kObjectInVariant : LocalClassOf(classType));
    EmitWord(count);
    if (opcode == OPC_DYNBIND_GETNODEFMEM) EmitWord(static_cast<uint16_t>(writeBackSlot));
    if (opcode == OPC_DYNBIND_GET || opcode == OPC_DYNBIND_GETREF || opcode == OPC_DYNBIND_GETNODEFMEM) AddTempListEntry();
}

Symbol* Compiler::HoldWithObject(Operand* value) {
    bool typed = !(value->flags & kOperandMemberChain) && IsObject(value->type);
    // A call's object result and an element of an As Object array are Variants holding
    // their object, as such a variable is.
    bool declared = !typed && (((value->flags & kOperandReference) && value->symbol && !value->member &&
                                !value->arguments && value->symbol->declaredObject) ||
                               ((value->flags & kOperandReference) && IsDeclaredObjectMember(value->member)) ||
                               CallResultObjectType(*value) == kDtVariant || ObjectElementType(*value) == kDtVariant);
    if (!typed && !declared && !(value->flags & kOperandMemberChain)) return nullptr;
    auto symbol = std::make_unique<Symbol>();
    Symbol* held = symbol.get();
    hiddenSymbols_.push_back(std::move(symbol));
    held->name = "_";
    held->type = typed ? value->type : kDtVariant;
    held->declaredObject = !typed;   // a member's object, or an As Object: bound late through the Variant
    held->storage = inProcedure ? kStorageLocal : kStorageModule;
    AllocateVariable(held, false);
    if (typed) {
        PushObject(value, held->type);
        EmitPushAddress(*held);
        Emit(OPC_STORE_OBJ_W);
        EmitWord(LocalClassOf(held->type));
    } else {
        PushAsVariant(value);
        EmitPushAddress(*held);
        EmitStore(kDtVariant);
    }
    return held;
}

void Compiler::ReleaseWithObject(Symbol* held) {
    Operand nothing;
    CompileNothing(&nothing);
    if (IsObject(held->type)) {
        PushObject(&nothing, held->type);
        EmitPushAddress(*held);
        Emit(OPC_STORE_OBJ_W);
        EmitWord(LocalClassOf(held->type));
    } else {
        PushAsVariant(&nothing);
        EmitPushAddress(*held);
        EmitStore(kDtVariant);
    }
}

// Stores no target can take: Nothing without Set, Set on a parameter itself, a single
// value into a whole array. True when one was refused (reported).
bool Compiler::RefuseStore(const Operand& target, const Operand& value, bool isSet) {
    bool plain = !(target.flags & kOperandMemberChain) && !target.member && target.symbol;
    if (!isSet && (value.flags & kOperandNothing)) {
        ReportFirst(kErrIllegalObjectAssignment);
        return true;
    }
    if (isSet && plain && target.symbol->kind == SymbolKind::Parameter && !target.arguments) {
        ReportFirst(kErrParameterSet);
        return true;
    }
    bool wholeArray = plain && (target.symbol->type & kDtArray) && target.symbol->kind != SymbolKind::Procedure &&
                      (!target.arguments || static_cast<std::vector<Argument>*>(target.arguments)->empty());
    // An array value (a member's or a Variant's) may still fill a dynamic array; a single
    // number, text or record never can.
    bool arrayValue = (value.flags & kOperandMemberChain) || (value.type & kDtArray) ||
                      (!(value.flags & kOperandConstant) && (value.type & 0xFFFF) == kDtVariant);
    if (wholeArray && !arrayValue) {
        ReportFirst(kErrMissingSubscripts, target.symbol->name);
        return true;
    }
    return false;
}

bool Compiler::AssignObjectTarget(Operand* target, Operand* value, bool isSet) {
    if (!(target->flags & kOperandMemberChain) && !target->member && IsMe(target->symbol)) {
        ReportFirst(kErrMeNotWritable);
        return true;
    }
    if (RefuseStore(*target, *value, isSet)) return true;
    if (!isSet && AssignThroughClassMember(this, target, value)) return true;
    if (isSet && IsNamedConstant(*target)) {
        Report(-2411);
        return true;
    }
    if (AssignObjectElement(target, value, isSet)) return true;
    if (target->flags & kOperandMemberChain) {
        if (isSet && !PushableAsObject(*value)) {
            ReportFirst(kErrIllegalObjectAssignment);
            return true;
        }
        if (isSet && !ChainAcceptsSet(*static_cast<MemberChain*>(target->arguments))) {
            ReportFirst(kErrSetNotSupported);
            return true;
        }
        EmitChainAccess(target, isSet ? OPC_DYNBIND_SET : OPC_DYNBIND_LET, value);
        return true;
    }
    if (target->member && IsObject(static_cast<MemberPath*>(target->member)->type)) {
        const MemberPath& path = *static_cast<MemberPath*>(target->member);
        if (!isSet || !PushableAsObject(*value)) {
            ReportFirst(kErrIllegalObjectAssignment);
            return true;
        }
        PushObject(value, path.type);
        EmitMemberAddress(path);
        Emit(OPC_STORE_OBJ_W);
        EmitWord(LocalClassOf(path.type));
        return true;
    }
    // A Variant field of a record is a Variant target like a Variant variable.
    const MemberPath* field = target->member ? static_cast<MemberPath*>(target->member) : nullptr;
    Symbol* s = target->symbol;
    bool objectTarget = !field && s && s->kind != SymbolKind::Procedure && s->kind != SymbolKind::Constant &&
                        IsObject(s->type);
    if (!objectTarget) {
        bool variantTarget = field ? (field->type & 0xFFFF) == kDtVariant && !(field->type & kDtArray)
                                   : s && s->kind != SymbolKind::Procedure && s->kind != SymbolKind::Constant &&
                                         (s->type & 0xFFFF) == kDtVariant && !(s->type & kDtArray);
        if (!isSet && variantTarget && ObjectReferenceType(*value)) {
            UseDefaultMember(value);
            return false;
        }
        if (!isSet && !(variantTarget && IsObject(value->type))) return false;
        if (!variantTarget || !PushableAsObject(*value)) {
            ReportFirst(kErrIllegalObjectAssignment);
            return true;
        }
        // A Variant keeps the object with its class.
        PushAsVariant(value);
        if (field) EmitMemberAddress(*field);
        else EmitPushAddress(*s);
        EmitStore(kDtVariant);
        return true;
    }
    if (RefuseObjectStore(s->type, *value, isSet)) return true;
    PushObject(value, s->type);
    EmitPushAddress(*s);
    Emit(OPC_STORE_OBJ_W);
    EmitWord(LocalClassOf(s->type));
    return true;
}

// The checks of a Set into an object slot of a class type; true when one refused it
// (reported): no Set or no object, a class that refuses Set, an unrelated class.
bool Compiler::RefuseObjectStore(uint32_t targetType, const Operand& value, bool isSet) {
    if (!isSet || !PushableAsObject(value)) {
        ReportFirst(kErrIllegalObjectAssignment);
        return true;
    }
    zelClassTypeSymbol* to = ClassOfLocal(targetType);
    if (to && (to->classFlags & kClassRefusesSet)) {
        ReportFirst(kErrSetNotSupported);
        return true;
    }
    // A bound member's object is of the class the member declares.
    uint32_t valueType = (value.flags & kOperandMemberChain) ? BoundChainType(value, OPC_DYNBIND_GETREF) : value.type;
    zelClassTypeSymbol* from = IsObject(valueType) ? ClassOfLocal(valueType) : nullptr;
    if (from && to && from != to && !IsDerivedClass(instance_, from->type, to->type, nullptr)) {
        ReportFirst(kErrTypeMismatch);
        return true;
    }
    return false;
}

bool Compiler::PushableAsObject(const Operand& op) const {
    if (op.flags & kOperandMemberChain) return true;
    if ((op.flags & kOperandConstant) && op.constant.type == kVtObject) return true;
    return IsObject(op.type) || StaticVarType(op) == kVtVariant;
}

bool Compiler::CallMemberChain(Operand* reference, std::vector<Argument>* extra) {
    if (!(reference->flags & kOperandMemberChain)) return false;
    auto* chain = static_cast<MemberChain*>(reference->arguments);
    if (extra && !extra->empty()) {
        MemberChain::Step& last = chain->steps.back();
        if (last.arguments && !last.arguments->empty()) {
            Report(-2393);
            return true;
        }
        last.arguments = extra;
    }
    EmitChainAccess(reference, OPC_DYNBIND_CALL, nullptr);
    return true;
}

}  // namespace compiler
