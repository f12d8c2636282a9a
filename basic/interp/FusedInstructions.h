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

enum FusedOpcode : uint16_t {
    FUSED_ADD_CONST_L = kOpcodeCount,   // PUSHI4 k; ADD_L
    FUSED_SUB_CONST_L,                  // PUSHI4 k; SUB_L
    FUSED_MUL_CONST_L,                  // PUSHI4 k; MUL_L
    FUSED_MOD_CONST_L,                  // PUSHI4 k; MOD_L
    FUSED_UNLESS_LT_CONST_L,            // PUSHI4 k; LT_L; JUMPIF_FALSE_W
    FUSED_UNLESS_GT_CONST_L,            // ... GT_L ...
    FUSED_UNLESS_LE_CONST_L,
    FUSED_UNLESS_GE_CONST_L,
    FUSED_UNLESS_EQ_CONST_L,
    FUSED_UNLESS_NE_CONST_L,
    FUSED_PUSH_LOC2_AS_L,               // PUSH_LOC2_W; CVT_I_L
    FUSED_PUSH_LOC4_AS_I,               // PUSH_LOC4_W; CVT_L_I
    FUSED_INDEX_LOC_BY_LOC4,            // PUSH_LOC4_W; CVT_L_I; PUSHA_LOC_W; ARRAY_INDEX
    FUSED_ADD_L_TO_D,                   // CVT_L_D; ADD_D
    FUSED_STORE_LOC8,                   // PUSHA_LOC_W; STORE8
    FUSED_ADD_STORE_LOC4_L,             // ADD_L; STORE_LOC4
    FUSED_GENREF4_CALL,                 // GENREF4_W; CALL_W
    FUSED_PUSHZ4_PUSH_PARAM4_W,         // PUSHZ4; PUSH_PARAM4_W (a function's result place, then its argument)
    // A statement marker and the instruction after it: a quiet marker goes straight on to
    // that instruction's own handler (which may also start a run of its own). Only the
    // marker's opcode word is replaced; setting a breakpoint there gives it the breakpoint
    // form, and clearing it the plain one.
    FUSED_STATEMENT_JUMP_W,             // STATEMENT_W; JUMP_W
    FUSED_STATEMENT_LEAVE,              // STATEMENT_W; LEAVE
    FUSED_STATEMENT_FOR_NEXT_I,         // STATEMENT_W; FOR_NEXT_I
    FUSED_STATEMENT_FOR_NEXT_L,         // STATEMENT_W; FOR_NEXT_L
    FUSED_STATEMENT_PUSH_LOC4_W,        // STATEMENT_W; PUSH_LOC4_W
    FUSED_STATEMENT_PUSH_LOC8_W,        // STATEMENT_W; PUSH_LOC8_W
    FUSED_STATEMENT_PUSH_PARAM4_W,      // STATEMENT_W; PUSH_PARAM4_W
    kFusedOpcodeEnd
};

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
