// Names in code: a reference is resolved when it is used, as a value (load or function
// call), as the target of an assignment (address and store) or as a call statement.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"
#include "FrameLayout.h"
#include "NameLookup.h"

namespace compiler {

namespace {

bool IsAddressSlot(const Symbol& s) {
    // Parameters, and the String and Variant results of a function, hold an address.
    if (s.kind == SymbolKind::Parameter) return true;
    return s.kind == SymbolKind::Result && frame_layout::ResultSlotHoldsAddress(s.type & 0xFFFF);
}

}  // namespace

void Compiler::ResolveName(Operand* out, const std::string& name, uint32_t suffixType, std::vector<Argument>* args,
                           bool hasParens) {
    memset(out, 0, sizeof *out);
    referenceNames_.push_back(name);
    out->name = referenceNames_.back().c_str();
    out->arguments = args;
    out->hasParentheses = hasParens;
    out->flags = kOperandReference;
    Symbol* s = FindSymbol(name);
    if (s && s->kind == SymbolKind::Result && hasParens) s = FindModuleSymbol(name);   // a recursive call
    if (IsMe(s) && (s->type & 0xFFFF) == kDtVoid) {
        ReportFirst(-2459);   // no object outside a class module
        ClearOperand(out);
        return;
    }
    // Nothing of the module's, the instance's or the built-ins: inside a class module a
    // member of the module's class (Me.name), else a member of the default object.
    bool unknown = !s && !LookupBuiltin(name.c_str(), instance_);
    if (unknown &&
        (ResolveOwnClassMember(out, name, args, hasParens) || ResolveDefaultObjectMember(out, name, args, hasParens)))
        return;
    // Then the name of a registered application dialog: it stands for the type's hidden instance.
    if (unknown) {
        if (Symbol* hidden = AppDialogInstance(name)) {
            out->symbol = hidden;
            out->type = hidden->type;
            return;
        }
    }
    // An object variable written with arguments calls its default member: a registered
    // class's, or an As Object variable's at run time.
    bool objectVariable = s && (s->kind == SymbolKind::Variable || s->kind == SymbolKind::Parameter) &&
                          (IsObjectGroup(s->type) || s->declaredObject) && !(s->type & kDtArray);
    if (objectVariable && args && !args->empty()) {
        Operand object = *out;
        object.arguments = nullptr;
        object.hasParentheses = 0;
        object.symbol = s;
        object.type = s->type;
        MemberStep(out, &object, std::string(), args, true);
        return;
    }
    if (s && s->kind == SymbolKind::Constant) {
        if (args) Report(-2422, name);
        out->flags = kOperandConstant;
        out->constant = s->value;
        out->type = s->type;
        return;
    }
    if (s && suffixType) {
        // A type character that contradicts the declaration is reported; the declared type holds.
        uint32_t declared = (s->kind == SymbolKind::Procedure ? s->procedure->resultType : s->type) & kDtKindMask;
        bool fits = declared == suffixType || (suffixType == kDtString && declared == kDtFixedString);
        if (!fits)
            ReportFirst(s->kind == SymbolKind::Procedure ? -2336 : s->kind == SymbolKind::Result ? -2127 : -2109, name);
    }
    // Elements take their subscripts by position; built-ins match names to their forms.
    if (s ? s->kind != SymbolKind::Procedure : unknown) RejectNamedArguments(args);
    out->symbol = s;
    out->type = s ? s->type : suffixType;
    // A built-in's call has its result's type before its code is made, so that operators
    // and conversions applied to it choose their forms by that type.
    if (!s) {
        if (uint32_t result = BuiltinResultType(out->name, args, suffixType)) {
            out->type = result;
            // Only the String character chooses a built-in's form; any other contradicts
            // or merely repeats a result type the built-in fixes itself.
            bool builtin = !ChooseRegisteredOverload(out->name, args, suffixType);
            if (builtin && suffixType && suffixType != kDtString)
                ReportFirst((result & 0xFFFF) == suffixType ? -2418 : -2336, name);
        }
    }
    if (s && s->kind == SymbolKind::Procedure) out->type = s->procedure->resultType;
    if (uint32_t element = ObjectElementType(*out)) out->type = element;
}

void Compiler::EmitStore(uint32_t type) {
    switch (type & 0xFFFF) {
    case kDtInteger: Emit(OPC_STORE2); break;
    case kDtLong: case kDtSingle: Emit(OPC_STORE4); break;
    case kDtDouble: case kDtCurrency: case kDtDate: Emit(OPC_STORE8); break;
    case kDtString: Emit(OPC_STORE_DESCR); break;
    case kDtVariant: Emit(OPC_STORE_V); break;
    case kDtFixedString:
        Emit(OPC_STORE_FIXED_W);
        EmitWord(static_cast<uint16_t>(type >> 16));
        break;
    default: break;
    }
}

Operand VariableOperand(Symbol* s) {
    Operand op;
    memset(&op, 0, sizeof op);
    op.flags = kOperandReference;
    op.symbol = s;
    op.type = s->type;
    op.name = s->name.c_str();
    return op;
}

uint16_t Compiler::SharedLockFor(const Symbol& s, bool write) const {
    if (s.type & kDtArray) return 0;
    // A parameter is locked through its entry of the frame's lock table, which holds the
    // lock of the caller's shared variable (empty for anything else).
    bool parameter = s.kind == SymbolKind::Parameter && ParameterLockNumber(s) < kLockTableEntries;
    if (!parameter) {
        if (IsAddressSlot(s) || s.kind != SymbolKind::Variable) return 0;
        if (s.storage != kStorageGlobal && s.storage != kStorageModule) return 0;
    }
    // Lock classes: 0 Integer and Long (written in one piece), 1 String and records,
    // 2 Single, Double, Currency, Date, fixed-length String and Variant; reads lock from
    // class 2, writes from class 1, a fixed-length String always.
    int lockClass = 0;
    switch (s.type & 0xFFFF) {
    case kDtString: lockClass = 1; break;
    case kDtSingle: case kDtDouble: case kDtCurrency: case kDtDate: case kDtVariant: lockClass = 2; break;
    case kDtFixedString: lockClass = 2; break;
    default: if ((s.type & kDtKindMask) == kDtRecord && !(s.type & kDtByValue)) lockClass = 1; break;
    }
    if (lockClass < (write ? 1 : 2)) return 0;
    if (parameter) return OPC_LOCK_PARAM;
    return s.storage == kStorageGlobal ? OPC_LOCK_GLOBALVAR : OPC_LOCK_MODULEVAR;
}

uint16_t Compiler::ParameterLockNumber(const Symbol& s) {
    return static_cast<uint16_t>((frame_layout::kFirstParameterOffset - s.offset) / 4);
}

uint8_t Compiler::LockSelectorOf(const Symbol& s) {
    if (s.kind == SymbolKind::Parameter) return static_cast<uint8_t>(ParameterLockNumber(s));
    return s.storage == kStorageGlobal ? kLockSelectorGlobals : kLockSelectorModule;
}

void Compiler::EmitSharedLock(const Symbol& s, uint16_t opcode) {
    Emit(opcode);
    if (opcode == OPC_LOCK_PARAM) EmitWord(ParameterLockNumber(s));
}

bool Compiler::EmitSharedLocks(const Symbol* first, const Symbol* second) {
    if (first && second) {
        Emit(OPC_LOCK_TWO_B);
        uint8_t selectors[2] = {LockSelectorOf(*first), LockSelectorOf(*second)};
        EmitBytes(selectors, 2);
        return true;
    }
    const Symbol* one = first ? first : second;
    if (one) EmitSharedLock(*one, SharedLockFor(*one, true));
    return one != nullptr;
}

void Compiler::EmitPushAddress(const Symbol& s) {
    uint16_t offset = static_cast<uint16_t>(s.offset);
    if (IsAddressSlot(s)) {
        Emit(OPC_PUSH_ADDR_W);
    } else if (s.storage == kStorageGlobal) {
        Emit((s.type & 0xFFFF) == kDtString && !(s.type & kDtArray) ? OPC_PUSHA_GLOBAL_DESCR_W : OPC_PUSHA_GLOBAL_W);
    } else if (s.storage == kStorageModule) {
        Emit(s.inDescriptorArea ? OPC_PUSHA_MD_DESCR_W : OPC_PUSHA_MD_W);
    } else {
        Emit(s.inDescriptorArea ? OPC_PUSHA_LOC_DESCR_W : OPC_PUSHA_LOC_W);
    }
    EmitWord(offset);
}

// Pushes a variable's value: numbers and Variants by value, a String as the address of
// its descriptor.
static void EmitPushValue(Compiler* c, const Symbol& s) {
    uint32_t kind = s.type & 0xFFFF;
    uint16_t offset = static_cast<uint16_t>(s.offset);
    if (kind == kDtString || (s.type & kDtArray)) {
        c->EmitPushAddress(s);
        return;
    }
    if (kind == kDtFixedString) {
        int32_t temp = c->TakeStringTemp();
        uint16_t lock = c->SharedLockFor(s, false);
        if (lock) c->EmitSharedLock(s, lock);
        c->EmitPushAddress(s);
        c->Emit(OPC_GET_FIXED_W);
        c->EmitWord(static_cast<uint16_t>(s.type >> 16));
        c->EmitWord(static_cast<uint16_t>(temp));
        if (lock) c->Emit(OPC_UNLOCK);
        return;
    }
    uint16_t lock = c->SharedLockFor(s, false);
    if (lock) c->EmitSharedLock(s, lock);
    int size = kind == kDtInteger ? 2 : (kind == kDtLong || kind == kDtSingle) ? 4 : kind == kDtVariant ? 16 : 8;
    static const uint16_t local[] = {OPC_PUSH_LOC2_W, OPC_PUSH_LOC4_W, OPC_PUSH_LOC8_W, OPC_PUSH_LOC_V_W};
    static const uint16_t module[] = {OPC_PUSH_MD2_W, OPC_PUSH_MD4_W, OPC_PUSH_MD8_W, OPC_PUSH_MD_V_W};
    static const uint16_t param[] = {OPC_PUSH_PARAM2_W, OPC_PUSH_PARAM4_W, OPC_PUSH_PARAM8_W, OPC_PUSH_PARAMV_W};
    static const uint16_t global[] = {OPC_PUSH_GLOBAL2_W, OPC_PUSH_GLOBAL4_W, OPC_PUSH_GLOBAL8_W, OPC_PUSH_GLOBAL_V_W};
    int column = size == 2 ? 0 : size == 4 ? 1 : size == 8 ? 2 : 3;
    if (IsAddressSlot(s)) c->Emit(param[column]);
    else if (s.storage == kStorageGlobal) c->Emit(global[column]);
    else if (s.storage == kStorageModule) c->Emit(module[column]);
    else c->Emit(local[column]);
    c->EmitWord(offset);
    if (lock) c->Emit(OPC_UNLOCK);
}

// The variable a reference names, declaring an unknown name implicitly; null when the
// reference is not a variable.
static Symbol* VariableOf(Compiler* c, Operand* op) {
    if (!op->symbol) {
        if (op->hasParentheses) return nullptr;
        op->symbol = c->DeclareImplicitVariable(op->name, op->type);
        if (op->symbol) op->type = op->symbol->type;
    }
    Symbol* s = op->symbol;
    if (!s || s->kind == SymbolKind::Procedure || s->kind == SymbolKind::Constant) return nullptr;
    return s;
}

void Compiler::LoadReference(Operand* op) {
    if (LoadObjectReference(op)) return;
    uint32_t start = Here();
    if (op->member) {
        const MemberPath& path = *static_cast<MemberPath*>(op->member);
        if ((path.type & kDtKindMask) == kDtRecord || (path.type & kDtArray)) {
            ReportFirst((path.type & kDtArray) ? -2453 : -2360);
            ClearOperand(op);
            return;
        }
        EmitMemberAddress(path);
        EmitLoadThroughAddress(path.type);
        op->codeStart = start;
        op->type = (path.type & 0xFFFF) == kDtFixedString ? kDtString : path.type;
        op->flags = 0;
        op->member = nullptr;
        return;
    }
    auto* args = static_cast<std::vector<Argument>*>(op->arguments);
    if (op->symbol && op->symbol->kind == SymbolKind::Procedure) {
        EmitProcedureCall(op, op->symbol, args, false);
        return;
    }
    if (!op->symbol && op->hasParentheses) {
        // Nothing of that name: with arguments it is no variable to declare by use.
        if (!CompileBuiltinCall(op, op->name, args, false, op->type)) {
            ReportFirst(-2113, op->name);
            ClearOperand(op);
        }
        return;
    }
    // A built-in that takes no arguments is called without parentheses (FreeFile, Now); it
    // takes the form its type was chosen by (Command$ the String form).
    if (!op->symbol && CompileBuiltinCall(op, op->name, args, false, op->type)) return;
    Symbol* s = VariableOf(this, op);
    if (!s) {
        ClearOperand(op);
        return;
    }
    if (args && !args->empty()) {
        if (!(s->type & kDtArray)) {
            ReportFirst(-2422, op->name);
            ClearOperand(op);
            return;
        }
        if (!EmitElementAddress(s, *args)) {
            ClearOperand(op);
            return;
        }
        uint32_t element = s->type & ~(kDtArray | kDtDynamicArray);
        EmitLoadThroughAddress(element);
        op->codeStart = start;
        op->type = (element & 0xFFFF) == kDtFixedString ? kDtString : element;
        op->flags = 0;
        return;
    }
    if (s->type & kDtArray) {
        // A whole array is no value; array parameters take it without loading it.
        ReportFirst(-2453);
        ClearOperand(op);
        return;
    }
    EmitPushValue(this, *s);
    op->codeStart = start;
    op->type = s->type & kDtArray ? s->type : (s->type & 0xFFFF) == kDtFixedString ? kDtString : s->type;
    op->flags = (s->type & kDtArray) && !op->hasParentheses ? kOperandWholeArray : 0;
}

// A name that stands for a constant (declared with Const, or True and False): the parser
// hands it over as the constant's value, with the name it was written with.
bool Compiler::IsNamedConstant(const Operand& op) const {
    return (op.flags & kOperandConstant) && !(op.flags & kOperandReference) && op.name && *op.name;
}

void Compiler::CompileAssignment(Operand* target, Operand* value) {
    if (AssignObjectTarget(target, value, false)) return;
    if (IsNamedConstant(*target)) {
        Report(-2411);
        return;
    }
    if (!(target->flags & kOperandReference)) {
        ReportFirst(-2393);
        return;
    }
    if (target->symbol && target->symbol->kind == SymbolKind::Procedure) {
        CompileAssignmentCall(target, value);
        return;
    }
    if (target->member) {
        const MemberPath& path = *static_cast<MemberPath*>(target->member);
        if (IsAppDialogInstance(path.base)) CompileAppDialogFieldAssignment(target, value);
        else AssignToMember(path, value);
        return;
    }
    Symbol* s = VariableOf(this, target);
    auto* subscripts = static_cast<std::vector<Argument>*>(target->arguments);
    bool element = s && (s->type & kDtArray) && subscripts && !subscripts->empty();
    if (s && subscripts && !subscripts->empty() && !element) {
        ReportFirst(-2422, target->name);   // subscripts on what is no array, as when it is read
        return;
    }
    if (!s) {
        ReportFirst(-2393);
        return;
    }
    if (element && (s->type & kDtKindMask) == kDtRecord) {
        AssignRecord(value, s->type & ~(kDtArray | kDtDynamicArray), [this, s, subscripts] {
            if (!EmitElementAddress(s, *subscripts)) Emit(OPC_PUSHZ4);
        });
        return;
    }
    if (element) {
        uint32_t type = s->type & ~(kDtArray | kDtDynamicArray);
        Convert(value, (type & 0xFFFF) == kDtFixedString ? kDtString : type, false);
        Materialize(value);
        if (EmitElementAddress(s, *subscripts)) EmitStore(type);
        return;
    }
    if ((s->type & kDtArray) && (value->flags & kOperandMemberChain) && ArrayCrossesToMembers(s->type)) {
        // a = obj.Member: the member's array goes into the array variable, which the
        // late-bound assignment receives by reference.
        PushArrayReference(*s);
        EmitChainAccess(value, OPC_DYNBIND_LET, nullptr);
        return;
    }
    if (s->type & kDtArray) {
        ReportFirst(-2453);
        return;
    }
    if ((s->type & kDtKindMask) == kDtRecord) {
        // A shared record is copied under its lock, and so is a shared record copied from:
        // the copy takes its strings' texts.
        const Symbol* from = (value->flags & kOperandReference) && !value->member && !value->arguments ? value->symbol : nullptr;
        const Symbol* source = from && from != s && SharedLockFor(*from, true) ? from : nullptr;
        const Symbol* target = SharedLockFor(*s, true) ? s : nullptr;
        bool locked = false;
        AssignRecord(value, s->type, [this, s, source, target, &locked] {
            locked = EmitSharedLocks(target, source);
            EmitPushAddress(*s);
        });
        if (locked) Emit(OPC_UNLOCK);
        return;
    }
    uint32_t type = (s->type & 0xFFFF) == kDtFixedString ? kDtString : s->type;
    Convert(value, type, false);
    Materialize(value);
    uint16_t lock = SharedLockFor(*s, true);
    if (lock) EmitSharedLock(*s, lock);
    EmitPushAddress(*s);
    EmitStore(s->type);
    if (lock) Emit(OPC_UNLOCK);
}

void Compiler::AssignToMember(const MemberPath& path, Operand* value) {
    if ((path.type & kDtKindMask) == kDtRecord) {
        AssignRecord(value, path.type, [this, &path] { EmitMemberAddress(path); });
        return;
    }
    Convert(value, (path.type & 0xFFFF) == kDtFixedString ? kDtString : path.type, false);
    Materialize(value);
    EmitMemberAddress(path);
    EmitStore(path.type);
}

// A whole record is copied from a record of the same type: the source's address, then
// the target's.
void Compiler::AssignRecord(Operand* value, uint32_t type, const std::function<void()>& pushTarget) {
    const MemberPath* path = value->member ? static_cast<MemberPath*>(value->member) : nullptr;
    Symbol* s = (value->flags & kOperandReference) ? value->symbol : nullptr;
    auto* subscripts = static_cast<std::vector<Argument>*>(value->arguments);
    uint32_t source = path ? path->type
                    : s ? ((subscripts && !subscripts->empty()) ? s->type & ~(kDtArray | kDtDynamicArray) : s->type)
                        : 0;
    if (source != type || (!path && (!s || (s->kind != SymbolKind::Variable && s->kind != SymbolKind::Parameter)))) {
        Report(-2040);
        return;
    }
    if (path) EmitMemberAddress(*path);
    else if (subscripts && !subscripts->empty()) {
        if (!EmitElementAddress(s, *subscripts)) return;
    } else EmitPushAddress(*s);
    pushTarget();
    CopyRecord(type);
}

void Compiler::CompileCallStatement(Operand* reference, bool callKeyword) {
    if (CallMemberChain(reference, nullptr)) return;
    if (!(reference->flags & kOperandReference)) {
        ReportFirst(-2393);
        return;
    }
    auto* args = static_cast<std::vector<Argument>*>(reference->arguments);
    // p(a) as a statement: the parentheses belong to the argument, which is passed as a value.
    if (!callKeyword && reference->hasParentheses && args && args->size() == 1) (*args)[0].byValue = true;
    if (IsAppDialogInstance(reference->symbol)) {
        CompileAppDialogStatement(reference);
        return;
    }
    if (reference->symbol && reference->symbol->kind == SymbolKind::Procedure) {
        Operand result;
        EmitProcedureCall(&result, reference->symbol, args, true);
        return;
    }
    if (reference->symbol) {
        ReportFirst(-2393);
        return;
    }
    Operand result{};
    if (CompileBuiltinCall(&result, reference->name, args, true)) return;
    ResolveUnknownProcedure(reference->name);
}

Argument Compiler::SaveArgument(Operand* op) {
    ResolveCall(op);
    Argument a;
    a.operand = *op;
    a.byValue = (op->flags & kOperandParenthesized) != 0;
    if (!(op->flags & (kOperandConstant | kOperandReference))) a.code = CutCode(op->codeStart);
    return a;
}

}  // namespace compiler
