// The peephole pass of an optimised compile: at the end of each statement, the code
// emitted since its marker is rewritten where two instructions make one cheaper one:
//   PUSHA_LOC_W ofs, STORE2  ->  STORE_LOC2 ofs
//   PUSHA_LOC_W ofs, STORE4  ->  STORE_LOC4 ofs
//   PUSHI_1, ADD_I           ->  INC_I
// Every other instruction is copied. A statement with a jump, or with a position inside
// it that a jump or label already names, is left as it is, so no offset ever spans
// rewritten code; so is one whose rewritten code would pass 100 bytes.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include "Compiler.h"

namespace compiler {

namespace {

constexpr size_t kMaxWindowOutput = 100;

uint16_t OpcodeAt(const std::vector<uint8_t>& code, uint32_t at) {
    return static_cast<uint16_t>(code[at] | code[at + 1] << 8);
}

bool MovesControl(uint16_t op) {
    OpcodeFamily family = GetOpcodeFamily(op);
    OperandLayout layout = GetOperandLayout(op);
    return family == OpcodeFamily::JUMP || family == OpcodeFamily::CONTROL || layout == OperandLayout::JB ||
           layout == OperandLayout::JW || layout == OperandLayout::ON_GOTO;
}

void Append(std::vector<uint8_t>* out, uint16_t word) {
    out->push_back(static_cast<uint8_t>(word));
    out->push_back(static_cast<uint8_t>(word >> 8));
}

}  // namespace

void Compiler::NoteJumpTarget(uint32_t position) {
    if (position > lastJumpTarget_) lastJumpTarget_ = position;
}

void Compiler::OptimizeStatement() {
    uint32_t start = windowStart_, end = Here();
    windowStart_ = kNoWindow;   // one pass per statement
    if (!optimize || start >= end || lastJumpTarget_ > start || OpcodeAt(code_, start) != OPC_STATEMENT_W) return;
    std::vector<uint8_t> out;
    bool changed = false;
    for (uint32_t at = start; at < end;) {
        uint32_t length = MeasureInstruction(code_.data(), end, at);
        if (length == 0) return;
        uint16_t op = OpcodeAt(code_, at);
        if (at != start && MovesControl(op)) return;
        uint32_t next = at + length;
        uint16_t following = next + 2 <= end ? OpcodeAt(code_, next) : 0;
        if (op == OPC_PUSHA_LOC_W && (following == OPC_STORE2 || following == OPC_STORE4)) {
            Append(&out, following == OPC_STORE2 ? OPC_STORE_LOC2 : OPC_STORE_LOC4);
            out.insert(out.end(), code_.begin() + at + 2, code_.begin() + next);
            at = next + 2;
            changed = true;
        } else if (op == OPC_PUSHI_1 && following == OPC_ADD_I) {
            Append(&out, OPC_INC_I);
            at = next + 2;
            changed = true;
        } else {
            out.insert(out.end(), code_.begin() + at, code_.begin() + next);
            at = next;
        }
        if (out.size() > kMaxWindowOutput) return;
    }
    if (!changed) return;
    code_.resize(start);
    code_.insert(code_.end(), out.begin(), out.end());
}

}  // namespace compiler
