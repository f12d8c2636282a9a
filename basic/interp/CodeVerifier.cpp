#include "CodeVerifier.h"
#include <vector>
#include "ModuleImage.h"
#include "pcode/OpcodeTables.h"

namespace {

uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Where control may go from the instruction at `at` of length `length` besides the next
// instruction: relative targets are counted from the end of the operand that holds them.
void CollectTargets(const uint8_t* code, uint32_t at, uint32_t length, std::vector<int64_t>* targets) {
    uint16_t op = WordAt(code + at);
    const uint8_t* operands = code + at + 2;
    int64_t end = at + length;
    switch (GetOperandLayout(op)) {
    case OperandLayout::JB: targets->push_back(end + operands[0]); return;
    case OperandLayout::JW: targets->push_back(end + static_cast<int16_t>(WordAt(operands))); return;
    case OperandLayout::ON_GOTO: {
        uint16_t count = WordAt(operands);
        for (uint32_t entry = 0; entry + 1 < count / 2u; ++entry) {
            int64_t entryEnd = at + 4 + 2 * (entry + 1);
            targets->push_back(entryEnd + static_cast<int16_t>(WordAt(operands + 2 + 2 * entry)));
        }
        return;
    }
    default: break;
    }
    switch (op) {
    case OPC_ON_ERROR: {
        uint16_t w = WordAt(operands);
        if (w < 0x7FF9) targets->push_back(end + static_cast<int16_t>(w));
        return;
    }
    case OPC_RESUME: {
        uint16_t w = WordAt(operands);
        if (w != 0xFFFF) targets->push_back(end + static_cast<int16_t>(w));
        return;
    }
    case OPC_FOR_ENTER_I: case OPC_FOR_ENTER_L: case OPC_FOR_ENTER_F:
    case OPC_FOR_ENTER_D: case OPC_FOR_ENTER_C: case OPC_FOR_ENTER_V:
        targets->push_back(end + static_cast<int16_t>(WordAt(operands + 6)));
        return;
    case OPC_FOR_NEXT_I: case OPC_FOR_NEXT_L: case OPC_FOR_NEXT_F:
    case OPC_FOR_NEXT_D: case OPC_FOR_NEXT_C: case OPC_FOR_NEXT_V:
        targets->push_back(end + static_cast<int16_t>(WordAt(operands + 8)));
        return;
    default: return;
    }
}

bool EndsControl(uint16_t op) {
    return op == OPC_LEAVE || op == OPC_JUMP_B || op == OPC_JUMP_W || op == OPC_HALT || op == OPC_RESUME ||
           op == OPC_RESUME_NEXT || op == OPC_ERROR;
}

}  // namespace

int16_t VerifyProcedureCode(const uint8_t* code, uint32_t size) {
    if (!code || size < 2) return image::kErrBadFormat;
    std::vector<uint8_t> starts(size, 0);
    std::vector<int64_t> targets;
    uint32_t at = 0;
    uint16_t last = 0;
    while (at < size) {
        uint32_t length = MeasureInstruction(code, size, at);
        if (length == 0) return image::kErrBadFormat;
        starts[at] = 1;
        last = WordAt(code + at);
        CollectTargets(code, at, length, &targets);
        at += length;
    }
    uint16_t first = WordAt(code);
    if (first != OPC_ENTER_B && first != OPC_ENTER_W) return image::kErrBadFormat;
    if (!EndsControl(last)) return image::kErrBadFormat;
    for (int64_t target : targets)
        if (target < 0 || target >= size || !starts[static_cast<size_t>(target)]) return image::kErrBadFormat;
    return 0;
}
