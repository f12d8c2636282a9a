// Tables generated from the instruction list: opcode enum, operand layouts, lengths and
// names, and the one routine that measures an instruction inside a code buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include "pcode/Opcodes.h"

enum Opcode : uint16_t {
#define ZEL_OPCODE_ENUM(ident, name, code, layout, family, stack) OPC_##ident = code,
    ZEL_OPCODE_LIST(ZEL_OPCODE_ENUM)
#undef ZEL_OPCODE_ENUM
};

enum class OperandLayout : uint8_t {
    NONE, B, W, BB, BBB, BBBB, WW, WWW, WWWW, WWWWW, BBWW, L, R8, JB, JW, BUILTIN_B, BUILTIN_W,
    ON_GOTO, LOCKLIST
};

// windows.h defines CONST as a macro; the family name must not be replaced by it.
#pragma push_macro("CONST")
#undef CONST
enum class OpcodeFamily : uint8_t {
    CONST, LOCAL, MODDATA, GLOBAL, PARAM, STACK, REF, RECORD, ARITH, VAROP, COMPARE, CONVERT,
    STRING, JUMP, CALL, CONTROL, ARRAY, OBJECT, LATEBIND, FILEREC, LOCK
};
#pragma pop_macro("CONST")

constexpr uint16_t kOpcodeCount = 451;
constexpr uint8_t kVariableLength = 255;
constexpr uint32_t kIllegalOpcodeCode = 666;

// Total length in bytes of each instruction (opcode included); kVariableLength for
// ON_GOTO and MAKE_LOCKLIST, whose length is read from their count word.
extern const uint8_t OpcodeLengthTable[kOpcodeCount];

struct OpcodeNameRecord {
    uint32_t code;
    const char* name;
};
// One record per opcode, then the sentinel {666, "Illegal OpCode"}.
extern const OpcodeNameRecord OpcodeNameTable[kOpcodeCount + 1];

// The name of a code; "Illegal OpCode" for a code without one.
const char* GetOpcodeName(uint32_t code);
OperandLayout GetOperandLayout(uint16_t opcode);
OpcodeFamily GetOpcodeFamily(uint16_t opcode);

// What an instruction does to the evaluation stack: `pops` bytes read from the top, then
// `pushes` bytes written in their place. Unchecked instructions run without stack-bound
// and frame-bound checks of their own; Varies means the amounts are known only at run
// time (variants, calls, built-ins) and the instruction checks as it goes.
enum class StackEffectKind : uint8_t { Varies, Fixed, Unchecked };
struct StackEffect {
    StackEffectKind kind;
    uint8_t pops;
    uint8_t pushes;
};

inline constexpr StackEffect kStackEffects[kOpcodeCount] = {
#define STACK_FAST(p, q) StackEffect{StackEffectKind::Unchecked, p, q}
#define STACK_FIXED(p, q) StackEffect{StackEffectKind::Fixed, p, q}
#define STACK_VARIES StackEffect{StackEffectKind::Varies, 0, 0}
#define ZEL_OPCODE_STACK(ident, name, code, layout, family, stack) stack,
    ZEL_OPCODE_LIST(ZEL_OPCODE_STACK)
#undef ZEL_OPCODE_STACK
#undef STACK_VARIES
#undef STACK_FIXED
#undef STACK_FAST
};

constexpr StackEffect GetStackEffect(uint16_t opcode) {
    return opcode < kOpcodeCount ? kStackEffects[opcode] : StackEffect{StackEffectKind::Varies, 0, 0};
}
constexpr bool RunsUnchecked(uint16_t opcode) { return GetStackEffect(opcode).kind == StackEffectKind::Unchecked; }

// Length of the instruction at code[offset] inside a buffer of `size` bytes, variable
// lengths included; 0 when the opcode is unknown or the instruction does not fit (or
// its count word is too small to step over), so a walk over untrusted code stops.
uint32_t MeasureInstruction(const uint8_t* code, uint32_t size, uint32_t offset);
