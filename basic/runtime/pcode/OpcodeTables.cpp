/*
 * Expands the opcode list into constant arrays indexed by opcode, so that looking up a layout,
 * family or length takes one bounds check and one index. That indexing relies on row n declaring
 * code n, which the static asserts enforce at build time. Names work differently: they are found
 * by a linear search that ends at a sentinel record. Measuring an instruction combines the length
 * table with bounds checks against the caller's buffer, and reads a count word from the code for
 * the two layouts of variable size.
 */
#include "pcode/OpcodeTables.h"

namespace {

// Counts operand bytes only; the two opcode bytes are added in InstructionLength. BBWW, for
// example, is 1 + 1 + 2 + 2 = 6.
constexpr uint8_t LayoutOperandBytes(OperandLayout layout) {
    switch (layout) {
    case OperandLayout::NONE: return 0;
    case OperandLayout::B: case OperandLayout::JB: case OperandLayout::BUILTIN_B: return 1;
    case OperandLayout::W: case OperandLayout::BB: case OperandLayout::JW:
    case OperandLayout::BUILTIN_W: return 2;
    case OperandLayout::BBB: return 3;
    case OperandLayout::L: case OperandLayout::BBBB: case OperandLayout::WW: return 4;
    case OperandLayout::WWW: case OperandLayout::BBWW: return 6;
    case OperandLayout::WWWW: case OperandLayout::R8: return 8;
    case OperandLayout::WWWWW: return 10;
    // These two leave the switch and reach the return below, as would a layout added to the enum
    // without a case here.
    case OperandLayout::ON_GOTO: case OperandLayout::LOCKLIST: break;
    }
    // 255 cannot be mistaken for a real size, since the largest fixed operand block is 10 bytes.
    return kVariableLength;
}

// Adds the 16-bit opcode to the operand bytes: WWWWW gives 2 + 10 = 12. The variable marker is
// passed through unchanged, because 2 + 255 = 257 would be cut to 1 in a uint8_t and look like a
// real length.
constexpr uint8_t InstructionLength(OperandLayout layout) {
    uint8_t operands = LayoutOperandBytes(layout);
    return operands == kVariableLength ? kVariableLength : static_cast<uint8_t>(2 + operands);
}

// Filled by row position, not by the code column, so kLayouts[opcode] is right only while the list
// is dense and in code order.
constexpr OperandLayout kLayouts[kOpcodeCount] = {
#define ZEL_OPCODE_LAYOUT(ident, name, code, layout, family, stack) OperandLayout::layout,
    ZEL_OPCODE_LIST(ZEL_OPCODE_LAYOUT)
#undef ZEL_OPCODE_LAYOUT
};

// Indexed by row position like kLayouts, with the same dependence on list order.
constexpr OpcodeFamily kFamilies[kOpcodeCount] = {
#define ZEL_OPCODE_FAMILY(ident, name, code, layout, family, stack) OpcodeFamily::family,
    ZEL_OPCODE_LIST(ZEL_OPCODE_FAMILY)
#undef ZEL_OPCODE_FAMILY
};

// Left without a size so that its element count is the true number of rows. An array declared with
// kOpcodeCount elements would zero-fill missing rows and hide them from the count check.
constexpr uint16_t kCodes[] = {
#define ZEL_OPCODE_CODE(ident, name, code, layout, family, stack) code,
    ZEL_OPCODE_LIST(ZEL_OPCODE_CODE)
#undef ZEL_OPCODE_CODE
};

// Compares each row's declared code with its position. If the rows for codes 5 and 6 were swapped,
// kCodes[5] would be 6 and the build would stop.
constexpr bool ListIsDense() {
    for (uint16_t i = 0; i < sizeof kCodes / sizeof *kCodes; ++i)
        if (kCodes[i] != i) return false;
    return true;
}

// Density alone does not prove the list complete: without its last row it would still run 0 to 449
// without gaps, while element 450 of the sized tables would silently become zero.
static_assert(sizeof kCodes / sizeof *kCodes == kOpcodeCount, "the instruction set has 451 opcodes");
static_assert(ListIsDense(), "the opcode list must be in code order without gaps");
// These asserts pin individual codes. Moving a row and renumbering the list would keep it dense,
// yet change what the numbers in already generated p-code mean.
static_assert(OPC_HALT == 0 && OPC_LT_STR_BIN == 1 && OPC_STATEMENT_B == 6 && OPC_STATEMENT_W == 7);
static_assert(OPC_PUSHZ8 == 14 && OPC_PUSH_ADDR_B == 163 && OPC_PUSH_ADDR_W == 164);
static_assert(OPC_BUILTIN_B == 101 && OPC_JUMP_W == 141 && OPC_ON_GOTO == 268 && OPC_MAKE_LOCKLIST == 444);
static_assert(OPC_PUSHI_0 == 401 && OPC_PUSHI_31 == 432 && OPC_CALLXM_B == 445 && OPC_STORE_LOC4 == 450);
// Checks the length arithmetic on a real row: layout BBB has 3 operand bytes, plus 2 for the
// opcode.
static_assert(InstructionLength(kLayouts[OPC_CALLXM_B]) == 5, "CALLXM_B is 5 bytes long");

}  // namespace

// Works from the layout column directly; since InstructionLength is constexpr, the entries can be
// computed at compile time.
#define ZEL_OPCODE_LENGTH(ident, name, code, layout, family, stack) InstructionLength(OperandLayout::layout),
// Sample entries: HALT 2, JUMP_B 3, JUMP_W 4, ON_GOTO 255. A reader must test for kVariableLength
// before using an entry as a distance.
const uint8_t OpcodeLengthTable[kOpcodeCount] = {ZEL_OPCODE_LIST(ZEL_OPCODE_LENGTH)};
#undef ZEL_OPCODE_LENGTH

#define ZEL_OPCODE_NAME(ident, name, code, layout, family, stack) {code, name},
// The extra last record ends the search in GetOpcodeName. Its code, 666, lies above the highest
// opcode, 450, so it cannot hide a real one.
const OpcodeNameRecord OpcodeNameTable[kOpcodeCount + 1] = {
    ZEL_OPCODE_LIST(ZEL_OPCODE_NAME)
    {kIllegalOpcodeCode, "Illegal OpCode"},
};
#undef ZEL_OPCODE_NAME

// Walks the records until the code matches or the sentinel is reached, so the result is never
// null. Code 451 matches no row and yields the sentinel's text, as does 666 itself. The cost grows
// with the code, and the returned string is a literal the caller must not free.
const char* GetOpcodeName(uint32_t code) {
    const OpcodeNameRecord* record = OpcodeNameTable;
    while (record->code != kIllegalOpcodeCode && record->code != code) ++record;
    return record->name;
}

// An unknown opcode gives NONE, the same answer as a known opcode without operands, so a caller
// that must tell them apart has to compare with kOpcodeCount itself.
OperandLayout GetOperandLayout(uint16_t opcode) {
    return opcode < kOpcodeCount ? kLayouts[opcode] : OperandLayout::NONE;
}

// CONTROL is likewise both a real family and the answer for an unknown opcode.
OpcodeFamily GetOpcodeFamily(uint16_t opcode) {
    return opcode < kOpcodeCount ? kFamilies[opcode] : OpcodeFamily::CONTROL;
}

namespace {

// Assembles the word byte by byte, so neither the alignment of the code nor the byte order of the
// machine matters: bytes 0C 01 give 0x010C = 268, ON_GOTO. There is no bounds check here; the
// caller must know that both bytes are in the buffer.
uint16_t ReadWordAt(const uint8_t* code, uint32_t offset) {
    return static_cast<uint16_t>(code[offset] | code[offset + 1] << 8);
}

// ON_GOTO is 2 + L bytes, MAKE_LOCKLIST L bytes rounded up to even; both carry L right
// after the opcode, so each is at least 4 bytes long.
uint32_t VariableLength(uint16_t opcode, uint16_t count) {
    // ON_GOTO with count 6 is 8 bytes: opcode, count word and two jump words. For MAKE_LOCKLIST,
    // count 7 becomes 8 and count 6 stays 6. The sums are 32-bit, so count 65535 rounds up to
    // 65536 instead of wrapping to 0.
    uint32_t length = opcode == OPC_ON_GOTO ? 2u + count : (count + 1u) & ~1u;
    // A result below 4 would end before the instruction's own count word does. A lock list with
    // count 0 would even have length 0, and a walk adding it to its offset would never advance.
    return length < 4 ? 0 : length;
}

}  // namespace

// Each check makes the next read possible: room for the opcode, a known opcode, room for the count
// word, then room for the whole instruction. A walk adds the result to its offset and must stop on
// 0.
uint32_t MeasureInstruction(const uint8_t* code, uint32_t size, uint32_t offset) {
    // The offset is compared with the size first, so the unsigned subtraction cannot wrap around.
    if (!code || offset >= size || size - offset < 2) return 0;
    uint16_t opcode = ReadWordAt(code, offset);
    // Must come before the table lookup, as the opcode read from the buffer can be any value up to
    // 65535.
    if (opcode >= kOpcodeCount) return 0;
    uint32_t length = OpcodeLengthTable[opcode];
    if (length == kVariableLength) {
        // The count word occupies bytes 2 and 3 of the instruction, so four bytes must remain
        // before it is read.
        if (size - offset < 4) return 0;
        length = VariableLength(opcode, ReadWordAt(code, offset + 2));
    }
    // Compares with the bytes remaining instead of computing offset + length, which could
    // overflow. With size 10 and offset 8, a JUMP_W needs 4 bytes but has 2, so the result is 0.
    // The test for zero passes on the rejection from VariableLength.
    return length != 0 && length <= size - offset ? length : 0;
}
