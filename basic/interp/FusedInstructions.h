// Fused instructions: short runs that loops and calls execute most, each run by one
// handler of the dispatch loop instead of one per instruction. They live only in a
// loaded procedure's private code copy, written there after the image's own code passed
// the verifier: only the opcode word of a run's first instruction changes, so every
// operand, every later instruction and every offset (jumps into the run, statement
// markers, return offsets, breakpoints) stay as the image has them, and code entered
// anywhere inside a run executes the plain instructions. Images never hold these
// numbers: they lie past the instruction list, so the verifier refuses them as unknown.
#pragma once
#include <cstdint>
#include "pcode/OpcodeTables.h"

// Every fused opcode, in number order from kOpcodeCount on; the runs they stand for are
// listed with them in FusedInstructions.cpp. The Long runs with a constant and the
// element's index come first, in one range: the runs a Long result kept in a register
// goes on to. A statement marker's runs (FUSED_STATEMENT_*)
// replace only the marker's word: a quiet marker goes straight on to the next
// instruction's own handler, and a breakpoint set there gives it the breakpoint form.
#define ZEL_FUSED_OPCODE_LIST(X) \
    X(FUSED_ADD_CONST_L) \
    X(FUSED_SUB_CONST_L) \
    X(FUSED_MUL_CONST_L) \
    X(FUSED_MOD_CONST_L) \
    X(FUSED_INDEX_LOC_BY_LOC4) \
    X(FUSED_UNLESS_LT_CONST_L) \
    X(FUSED_UNLESS_GT_CONST_L) \
    X(FUSED_UNLESS_LE_CONST_L) \
    X(FUSED_UNLESS_GE_CONST_L) \
    X(FUSED_UNLESS_EQ_CONST_L) \
    X(FUSED_UNLESS_NE_CONST_L) \
    X(FUSED_PUSH_LOC2_AS_L) \
    X(FUSED_ADD_LOC2_AS_L) \
    X(FUSED_MUL_LOC2_AS_L) \
    X(FUSED_ADD_LOC4_L) \
    X(FUSED_MUL_LOC4_L) \
    X(FUSED_LOC4_ADD_LOC2_AS_L) \
    X(FUSED_LOC4_MUL_LOC2_AS_L) \
    X(FUSED_PARAM4_ADD_CONST_L) \
    X(FUSED_PARAM4_SUB_CONST_L) \
    X(FUSED_PARAM4_STORE_LOC4) \
    X(FUSED_UNLESS_PARAM4_LT_CONST_L) \
    X(FUSED_UNLESS_PARAM4_GT_CONST_L) \
    X(FUSED_UNLESS_PARAM4_LE_CONST_L) \
    X(FUSED_UNLESS_PARAM4_GE_CONST_L) \
    X(FUSED_UNLESS_PARAM4_EQ_CONST_L) \
    X(FUSED_UNLESS_PARAM4_NE_CONST_L) \
    X(FUSED_PUSH_LOC4_AS_I) \
    X(FUSED_LOC8_ACCUMULATE_ELEMENT_D) \
    X(FUSED_LOC4_ACCUMULATE_ELEMENT_L) \
    X(FUSED_ADD_L_TO_D_STORE_LOC8) \
    X(FUSED_ADD_L_TO_D) \
    X(FUSED_STORE_LOC8) \
    X(FUSED_ADD_STORE_LOC4_L) \
    X(FUSED_GENREF4_CALL) \
    X(FUSED_CALL_PARAM4_ADD_CONST_L) \
    X(FUSED_CALL_PARAM4_SUB_CONST_L) \
    X(FUSED_PARAM4_STORE_AT_LOC4) \
    X(FUSED_ADD_STORE_AT_LOC4_L) \
    X(FUSED_PUSHZ4_PUSH_PARAM4_W) \
    X(FUSED_LOC4_SUB_LOC4_L) \
    X(FUSED_UNLESS_LOC4_LT_LOC4_L) \
    X(FUSED_UNLESS_LOC4_GT_LOC4_L) \
    X(FUSED_UNLESS_LOC4_LE_LOC4_L) \
    X(FUSED_UNLESS_LOC4_GE_LOC4_L) \
    X(FUSED_UNLESS_LOC4_EQ_LOC4_L) \
    X(FUSED_UNLESS_LOC4_NE_LOC4_L) \
    X(FUSED_PUSH_AT_LOC4) \
    X(FUSED_STATEMENT_JUMP_W) \
    X(FUSED_STATEMENT_LEAVE) \
    X(FUSED_STATEMENT_FOR_NEXT_I) \
    X(FUSED_STATEMENT_FOR_NEXT_L) \
    X(FUSED_STATEMENT_PUSH_LOC4_W) \
    X(FUSED_STATEMENT_PUSH_LOC8_W) \
    X(FUSED_STATEMENT_PUSH_PARAM4_W) \
    X(FUSED_STATEMENT_PUSHZ4)

#define ZEL_FUSED_ENUM(ident) ident,
enum FusedOpcode : uint16_t {
    kFusedOpcodeBefore = kOpcodeCount - 1,
    ZEL_FUSED_OPCODE_LIST(ZEL_FUSED_ENUM)
    kFusedOpcodeEnd
};
#undef ZEL_FUSED_ENUM

// Opcodes the dispatch loop knows: the instruction list's and the fused ones.
constexpr uint16_t kMachineOpcodeCount = kFusedOpcodeEnd;

// The opcode of the first instruction of a fused run (the one whose word it replaced);
// any other opcode as it is.
uint16_t UnfusedOpcode(uint16_t op);

// Writes fused opcodes into `code`, the private copy of the verified procedure code
// `image` (`size` bytes both). The runs are found in the image's bytes, and a first word
// the copy holds otherwise (a breakpoint's form) is left alone, so writing twice writes
// the same words.
void FuseInstructions(const uint8_t* image, uint32_t size, uint8_t* code);

// MeasureInstruction for loaded code, which may hold fused opcodes.
uint32_t MeasureLoadedInstruction(const uint8_t* code, uint32_t size, uint32_t at);
