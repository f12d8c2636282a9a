// A late-bound member passed to a by-reference parameter: DYNBIND_GETNODEFMEM reads it
// and keeps the object, path and arguments in a frame slot; the value, converted to the
// parameter's type, waits in a hidden local whose address the callee receives; after the
// call DYNBIND_COPYBACK assigns the local's value to the same member. A member the
// compiler knows to be read-only (no let accessor goes with its get) or a method is read
// with DYNBIND_GETREF and passed without a write-back.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"

namespace compiler {

void Compiler::PassLateBoundByReference(Argument& arg, uint32_t paramType) {
    uint32_t type = paramType & ~(kDtOptional | kDtByValue);
    if ((type & 0xFFFF) == kDtAny) type = kDtVariant;
    // A member known to have no let accessor for its get passes its value only.
    bool writeBack = ChainTakesWriteBack(*static_cast<MemberChain*>(arg.operand.arguments));
    int32_t slot = writeBack ? TakeDataTemp(4) : 0;
    uint32_t start = Here();
    EmitChainAccess(&arg.operand, writeBack ? OPC_DYNBIND_GETNODEFMEM : OPC_DYNBIND_GETREF, nullptr, slot);
    Operand fetched{};
    fetched.type = kDtVariant;
    fetched.codeStart = start;
    if ((type & 0xFFFF) != kDtVariant) Convert(&fetched, type, false);
    Symbol* local = EvaluateIntoHiddenLocal(&fetched);
    EmitPushAddress(*local);
    if (writeBack) pendingWriteBacks_.push_back({local, slot});
}

void Compiler::ChangeThroughMember(Operand* target, const std::function<void(Operand* place)>& change) {
    // The chain is compiled twice, to read and to write; compiling uses up the operands
    // of its subscripts and arguments, so the second pass starts from a copy of them.
    auto* chain = static_cast<MemberChain*>(target->arguments);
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
}

void Compiler::EmitWriteBacks(size_t mark) {
    for (size_t i = mark; i < pendingWriteBacks_.size(); ++i) {
        const PendingWriteBack& w = pendingWriteBacks_[i];
        Operand value{};
        value.flags = kOperandReference;
        value.symbol = w.local;
        value.type = w.local->type;
        PushAsVariant(&value);
        Emit(OPC_DYNBIND_COPYBACK);
        EmitWord(static_cast<uint16_t>(w.slot));
    }
    pendingWriteBacks_.resize(mark);
}

}  // namespace compiler
