// A late-bound member passed to a by-reference parameter: DYNBIND_GETNODEFMEM reads it
// and keeps the object, path and arguments in a frame slot; the value, converted to the
// parameter's type, waits in a hidden local whose address the callee receives; after the
// call DYNBIND_COPYBACK assigns the local's value to the same member. A member the
// compiler knows to be read-only (no let accessor goes with its get) or a method is read
// with DYNBIND_GETREF and passed without a write-back. A declared property of a typed
// object is read and written back through its bound accessors instead.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"

namespace compiler {

// a.b.Prop passed by reference, where b is a bound member giving an object of a known
// class: that object is held in a hidden local, so that Prop is read and written back on
// the same object and a.b is called once. The chain that names Prop of the held object,
// or null when the chain has no such form.
Compiler::MemberChain* Compiler::HoldChainObject(Operand* chainOperand) {
    auto* chain = static_cast<MemberChain*>(chainOperand->arguments);
    if (chain->steps.size() < 2 || chain->steps.back().arguments) return nullptr;
    memberChains_.push_back(MemberChain{chain->base, {chain->steps.begin(), chain->steps.end() - 1}});
    Operand prefix = *chainOperand;
    prefix.arguments = &memberChains_.back();
    uint32_t objectType = BoundChainType(prefix, OPC_DYNBIND_GETREF);
    zelClassTypeSymbol* cls = IsObjectGroup(objectType) ? ClassOfLocal(objectType) : nullptr;
    if (!cls || !DeclaredMember(cls, chain->steps.back().name)) return nullptr;
    auto symbol = std::make_unique<Symbol>();
    Symbol* held = symbol.get();
    hiddenSymbols_.push_back(std::move(symbol));
    held->name = "_";
    held->type = objectType;
    held->storage = inProcedure ? kStorageLocal : kStorageModule;
    AllocateVariable(held, false);
    EmitChainAccess(&prefix, OPC_DYNBIND_GETREF, nullptr);
    EmitVariantToObject(objectType);
    EmitPushAddress(*held);
    Emit(OPC_STORE_OBJ_W);
    EmitWord(static_cast<uint16_t>(TypeIndexOf(objectType) & 0x7FFF));
    Operand base{};
    base.flags = kOperandReference;
    base.symbol = held;
    base.type = objectType;
    memberChains_.push_back(MemberChain{base, {chain->steps.back()}});
    return &memberChains_.back();
}

void Compiler::PassLateBoundByReference(Argument& arg, uint32_t paramType) {
    uint32_t type = paramType & ~(kDtOptional | kDtByValue);
    if ((type & 0xFFFF) == kDtAny) type = kDtVariant;
    auto* chain = static_cast<MemberChain*>(arg.operand.arguments);
    // A member known to have no let accessor for its get passes its value only.
    bool writeBack = ChainTakesWriteBack(*chain);
    // A declared property of a typed object (obj.Prop, or a.b.Prop with the object of
    // a.b held) is read through its get accessor and written back through its let
    // accessor, both bound; the object is read again for the write-back, which is why only
    // a property without arguments goes this way (reading it twice calls nothing else).
    Operand target = arg.operand;
    if (writeBack && !chain->base.member)
        if (MemberChain* held = HoldChainObject(&target)) target.arguments = held;
    auto* single = static_cast<MemberChain*>(target.arguments);
    bool bound = writeBack && single->steps.size() == 1 && !single->steps[0].arguments && !single->base.member &&
                 FirstDeclaredMember(*single) && ClassOfLocal(ObjectReferenceType(single->base));
    if (!bound) target = arg.operand;
    writeBack = writeBack && (!bound || ChainTakesWriteBack(*single));
    int32_t slot = writeBack && !bound ? TakeDataTemp(4) : 0;
    uint32_t start = Here();
    EmitChainAccess(&target, writeBack && !bound ? OPC_DYNBIND_GETNODEFMEM : OPC_DYNBIND_GETREF, nullptr, slot);
    Operand fetched{};
    fetched.type = kDtVariant;
    fetched.codeStart = start;
    if ((type & 0xFFFF) != kDtVariant) Convert(&fetched, type, false);
    Symbol* local = EvaluateIntoHiddenLocal(&fetched);
    EmitPushAddress(*local);
    if (writeBack) pendingWriteBacks_.push_back({local, slot, bound ? target : Operand{}});
}

void Compiler::ChangeThroughMember(Operand* target, const std::function<void(Operand* place)>& change) {
    // The chain is compiled twice, to read and to write; compiling uses up the operands
    // of its subscripts and arguments, so the second pass starts from a copy of them.
    auto* chain = static_cast<MemberChain*>(target->arguments);
    // A call's object result is reached once: the object waits in a hidden local for both
    // passes, so that the call is not made again for the store.
    Symbol* held = CallResultObjectType(chain->base) ? HoldWithObject(&chain->base) : nullptr;
    if (held) chain->base = VariableOperand(held);
    std::vector<std::vector<Argument>*> lists{static_cast<std::vector<Argument>*>(chain->base.arguments)};
    for (const MemberChain::Step& step : chain->steps) lists.push_back(step.arguments);
    std::vector<std::vector<Argument>> copies;
    for (const auto* list : lists) copies.push_back(list ? *list : std::vector<Argument>());
    uint32_t start = Here();
    EmitChainAccess(target, OPC_DYNBIND_GET, nullptr);
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i]) *lists[i] = copies[i];
    Operand fetched{};
    fetched.type = kDtVariant;
    fetched.codeStart = start;
    Symbol* local = EvaluateIntoHiddenLocal(&fetched);
    Operand place = VariableOperand(local);
    change(&place);
    Operand changed = VariableOperand(local);
    EmitChainAccess(target, OPC_DYNBIND_LET, &changed);
    if (held) ReleaseWithObject(held);
}

void Compiler::EmitWriteBacks(size_t mark) {
    for (size_t i = mark; i < pendingWriteBacks_.size(); ++i) {
        const PendingWriteBack w = pendingWriteBacks_[i];   // a write-back's own code may add to the list
        Operand value{};
        value.flags = kOperandReference;
        value.symbol = w.local;
        value.type = w.local->type;
        if (w.variable) {
            Operand target = VariableOperand(w.variable);
            CompileAssignment(&target, &value);   // converted, and under the variable's lock when it is shared
            continue;
        }
        if (w.place.base) {
            EmitPlaceWriteBack(w.place, &value);
            continue;
        }
        if (w.target.flags & kOperandMemberChain) {
            Operand target = w.target;
            EmitChainAccess(&target, OPC_DYNBIND_LET, &value);
            continue;
        }
        PushAsVariant(&value);
        Emit(OPC_DYNBIND_COPYBACK);
        EmitWord(static_cast<uint16_t>(w.slot));
    }
    pendingWriteBacks_.resize(mark);
}

}  // namespace compiler
