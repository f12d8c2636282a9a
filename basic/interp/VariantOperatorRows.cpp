// The operator row behind a variant operator instruction, found in the operator table
// itself (its Variant entries name their opcodes), so no second opcode list exists.
#include "OperatorTable.h"
#include "VariantOperatorRows.h"
#include "pcode/OpcodeTables.h"

namespace {

// The operator row of each Variant operator opcode, made on first use. Every Variant
// operation asks: a function's static is checked by one read, where the C library's
// call_once takes a lock each time it is asked.
struct OpcodeRows {
    int8_t rowOf[kOpcodeCount];
    OpcodeRows() {
        for (auto& r : rowOf) r = -1;
        for (int id = 0; id < kOperatorCount; ++id) {
            const OperatorEntry* e = OperatorEntryFor(OperatorRow(OperatorId(id)), kVtVariant);
            if (e && e->opcode && e->opcode < kOpcodeCount && rowOf[e->opcode] < 0) rowOf[e->opcode] = int8_t(id);
        }
    }
};

const OpcodeRows& Rows() {
    static const OpcodeRows rows;
    return rows;
}

}  // namespace

const OperatorDescriptor& OperatorRowForOpcode(uint16_t opcode) {
    int row = opcode < kOpcodeCount ? Rows().rowOf[opcode] : -1;
    return OperatorRow(row >= 0 ? OperatorId(row) : kOpAdd);
}

const OperatorDescriptor& ModuleRowForOpcode(uint16_t opcode, bool textCompare) {
    const OperatorDescriptor& row = OperatorRowForOpcode(opcode);
    for (int id = kOpNe; id <= kOpGe; ++id)
        if (&row == &OperatorRow(OperatorId(id))) return FixedComparisonRow(OperatorId(id), textCompare);
    return row;
}

bool IsVariantOperatorOpcode(uint16_t opcode) {
    OperatorRowForOpcode(opcode);
    for (int id = 0; id < kOperatorCount; ++id) {
        const OperatorEntry* e = OperatorEntryFor(OperatorRow(OperatorId(id)), kVtVariant);
        if (e && e->opcode == opcode) return true;
    }
    return false;
}
