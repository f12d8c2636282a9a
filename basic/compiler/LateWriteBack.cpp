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

void Compiler::PassLateBoundByReference(Argument& arg, uint32_t paramType) {
    uint32_t type = paramType & ~(kDtOptional | kDtByValue);
    if ((type & 0xFFFF) == kDtAny) type = kDtVariant;
    auto* chain = static_cast<MemberChain*>(arg.operand.arguments);
    // A member known to have no let accessor for its get passes its value only.
    bool writeBack = ChainTakesWriteBack(*chain);
    // A declared property of a typed object (obj.Prop) is read through its get accessor
    // and written back through its let accessor, both bound; the object is read again for
    // the write-back, which is why only a property without arguments of the object
    // itself goes this way (reading it twice calls nothing else).
    bool bound = writeBack && chain->steps.size() == 1 && !chain->steps[0].arguments && !chain->base.member &&
                 FirstDeclaredMember(*chain) && ClassOfLocal(ObjectReferenceType(chain->base));
    int32_t slot = writeBack && !bound ? TakeDataTemp(4) : 0;
    uint32_t start = Here();
    EmitChainAccess(&arg.operand, writeBack && !bound ? OPC_DYNBIND_GETNODEFMEM : OPC_DYNBIND_GETREF, nullptr, slot);
    Operand fetched{};
    fetched.type = kDtVariant;
    fetched.codeStart = start;
    if ((type & 0xFFFF) != kDtVariant) Convert(&fetched, type, false);
    Symbol* local = EvaluateIntoHiddenLocal(&fetched);
    EmitPushAddress(*local);
    if (writeBack) pendingWriteBacks_.push_back({local, slot, bound ? arg.operand : Operand{}});
}

void Compiler::EmitWriteBacks(size_t mark) {
    for (size_t i = mark; i < pendingWriteBacks_.size(); ++i) {
        const PendingWriteBack w = pendingWriteBacks_[i];   // a write-back's own code may add to the list
        Operand value{};
        value.flags = kOperandReference;
        value.symbol = w.local;
        value.type = w.local->type;
        if (w.variable) {
            Convert(&value, w.variable->type, false);
            Materialize(&value);
            EmitPushAddress(*w.variable);
            EmitStore(w.variable->type);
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
