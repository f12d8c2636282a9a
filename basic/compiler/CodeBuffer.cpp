// The procedure's code buffer: opcodes and operands, jumps and their patches, labels
// with forward references, statement markers, and cutting and pasting operand code.
#include "pcode/OpcodeTables.h"   // before windows.h, whose CONST macro it would meet
#include <cstring>
#include "Compiler.h"

namespace compiler {

namespace {
constexpr uint32_t kLastCodeLine = 0xFFFF;
constexpr uint32_t kNoJump = 0xFFFF;
}

namespace {

// Instructions that may enter a value in the frame's temporaries list at run time (a
// String copied into a Variant): the statement's list needs an entry for each.
bool AddsTemporary(uint16_t opcode) {
    switch (opcode) {
    case OPC_CVT_STR_V: case OPC_CVT_BYREF_V: case OPC_MOD_V: case OPC_NE_V: case OPC_EQ_V: case OPC_LT_V:
    case OPC_LE_V: case OPC_GT_V: case OPC_GE_V: case OPC_AND_V: case OPC_OR_V: case OPC_XOR_V: case OPC_IMP_V:
    case OPC_EQV_V: case OPC_GENREF_V_B: case OPC_GENREF_V_W:
        return true;
    default:
        return false;
    }
}

}  // namespace

uint32_t Compiler::Emit(uint16_t opcode) {
    uint32_t at = Here();
    EmitWord(opcode);
    if (AddsTemporary(opcode)) AddTempListEntry();
    return at;
}

void Compiler::EmitWord(uint16_t word) {
    code_.push_back(static_cast<uint8_t>(word));
    code_.push_back(static_cast<uint8_t>(word >> 8));
}

void Compiler::EmitBytes(const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    code_.insert(code_.end(), p, p + n);
}

void Compiler::PatchWord(uint32_t at, uint16_t word) {
    if (at + 1 >= code_.size()) return;
    code_[at] = static_cast<uint8_t>(word);
    code_[at + 1] = static_cast<uint8_t>(word >> 8);
}

void Compiler::EmitPushInteger(int16_t value) {
    if (value >= 0 && value <= 31) {
        Emit(static_cast<uint16_t>(OPC_PUSHI_0 + value));
    } else {
        Emit(OPC_PUSHI2);
        EmitWord(static_cast<uint16_t>(value));
    }
}

// A jump on a condition: a constant condition becomes an unconditional jump or nothing
// (kNoJump). Answers the position of the offset word, for PatchJump.
uint32_t Compiler::EmitJump(Operand* condition, uint16_t opcode, uint32_t target) {
    if (condition && opcode != OPC_JUMP_W) {
        if (condition->flags & kOperandConstant) {
            Operand c = *condition;
            Convert(&c, kDtInteger, true);
            bool truth = (c.flags & kOperandConstant) && c.constant.value.i2 != 0;
            if ((opcode == OPC_JUMPIF_TRUE_W) != truth) return kNoJump;
            opcode = OPC_JUMP_W;
        } else {
            Convert(condition, kDtCondition, true);
            Materialize(condition);
        }
    }
    Emit(opcode);
    uint32_t at = Here();
    EmitWord(static_cast<uint16_t>(target - at - 2));
    NoteJumpTarget(target);
    return at;
}

void Compiler::PatchJump(uint32_t at, uint32_t target) {
    if (at >= kNoJump) return;
    PatchWord(at, static_cast<uint16_t>(target - at - 2));
    NoteJumpTarget(target);
}

void Compiler::CheckCodeLine() {
    // Images, Erl and the debugger number lines in 16 bits.
    if (Line() <= kLastCodeLine || lineLimitReported_) return;
    lineLimitReported_ = true;
    Report(image::kErrProcedureTooLarge);
}

void Compiler::EmitStatementMarker() {
    if (Here() > kProcedureCodeLimit) {
        Report(image::kErrProcedureTooLarge);
        code_.clear();
        lastStatement_ = 0;
    }
    CheckCodeLine();
    BeginStatementTemps();
    lastStatement_ = Here();
    windowStart_ = lastStatement_;
    if (lastJumpTarget_ > lastStatement_) lastJumpTarget_ = 0;   // a new procedure's code
    EmitLoopMarker();
}

void Compiler::EmitLoopMarker() {
    Emit(OPC_STATEMENT_W);
    uint32_t first = currentProcedure ? currentProcedure->procedure->firstLine : 0;
    uint32_t line = Line();
    EmitWord(static_cast<uint16_t>(line >= first ? line - first : 0));
}

std::vector<uint8_t> Compiler::CutCode(uint32_t from) {
    if (from >= code_.size()) return {};
    std::vector<uint8_t> saved(code_.begin() + from, code_.end());
    code_.resize(from);
    return saved;
}

uint32_t Compiler::PasteCode(const std::vector<uint8_t>& saved) {
    uint32_t at = Here();
    code_.insert(code_.end(), saved.begin(), saved.end());
    return at;
}

void Compiler::DefineLabelAt(int block, uint32_t position) {
    Label& label = labels_["$" + std::to_string(block)];
    label.position = static_cast<int32_t>(position);
    NoteJumpTarget(position);
    for (uint32_t at : label.fixups) PatchJump(at, position);
    label.fixups.clear();
}

void Compiler::DefineLabel(const std::string& name, bool user) {
    std::string key = name;
    for (auto& ch : key) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    Label& label = labels_[key];
    if (label.position >= 0) {
        Report(-2122, name);
        return;
    }
    label.position = static_cast<int32_t>(Here());
    NoteJumpTarget(Here());
    label.user = user;
    for (uint32_t at : label.fixups) PatchJump(at, Here());
    label.fixups.clear();
}

void Compiler::AddLabelReference(uint32_t at, const std::string& name) {
    std::string key = name;
    for (auto& ch : key) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    Label& label = labels_[key];
    if (label.position >= 0) PatchJump(at, static_cast<uint32_t>(label.position));
    else label.fixups.push_back(at);
}

void Compiler::EmitJumpToLabel(Operand* condition, uint16_t opcode, const std::string& name) {
    uint32_t at = EmitJump(condition, opcode, Here());
    if (at != kNoJump) AddLabelReference(at, name);
}

}  // namespace compiler
