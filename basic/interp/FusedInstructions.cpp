#include "FusedInstructions.h"
#include <array>
#include <cstring>

namespace {

struct Run {
    FusedOpcode fused;
    std::array<uint16_t, 6> ops;   // 0 ends a shorter run
    // The handler runs the first instruction and goes on to the plain handler of the
    // second: the second may start a run of its own.
    bool prefix = false;
};

// Longer runs first: a run is taken at the first instruction where it matches.
constexpr Run kRuns[] = {
    {FUSED_INDEX_LOC_BY_LOC4, {OPC_PUSH_LOC4_W, OPC_CVT_L_I, OPC_PUSHA_LOC_W, OPC_ARRAY_INDEX}},
    // A local's push before an element of a local array by a Long local: the handler runs
    // the whole accumulate statement when the runs after it are that statement's, so the
    // index run and those after it keep their own words.
    {FUSED_LOC8_ACCUMULATE_ELEMENT_D, {OPC_PUSH_LOC8_W, OPC_PUSH_LOC4_W, OPC_CVT_L_I, OPC_PUSHA_LOC_W}, true},
    {FUSED_LOC4_ACCUMULATE_ELEMENT_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_CVT_L_I, OPC_PUSHA_LOC_W}, true},
    {FUSED_ADD_L_TO_D_STORE_LOC8, {OPC_CVT_L_D, OPC_ADD_D, OPC_PUSHA_LOC_W, OPC_STORE8}},
    {FUSED_UNLESS_PARAM4_LT_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_LT_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_PARAM4_GT_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_GT_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_PARAM4_LE_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_LE_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_PARAM4_GE_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_GE_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_PARAM4_EQ_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_EQ_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_PARAM4_NE_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_NE_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_LOC4_LT_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_LT_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_LOC4_GT_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_GT_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_LOC4_LE_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_LE_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_LOC4_GE_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_GE_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_LOC4_EQ_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_EQ_L, OPC_JUMPIF_FALSE_W}},
    {FUSED_UNLESS_LOC4_NE_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_NE_L, OPC_JUMPIF_FALSE_W}},
    // The difference of two Long locals, mostly an index (`a(j - gap)`) or stored (`j = j - gap`).
    {FUSED_LOC4_SUB_LOC4_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC4_W, OPC_SUB_L, 0}},
    {FUSED_UNLESS_LT_CONST_L, {OPC_PUSHI4, OPC_LT_L, OPC_JUMPIF_FALSE_W, 0}},
    {FUSED_UNLESS_GT_CONST_L, {OPC_PUSHI4, OPC_GT_L, OPC_JUMPIF_FALSE_W, 0}},
    {FUSED_UNLESS_LE_CONST_L, {OPC_PUSHI4, OPC_LE_L, OPC_JUMPIF_FALSE_W, 0}},
    {FUSED_UNLESS_GE_CONST_L, {OPC_PUSHI4, OPC_GE_L, OPC_JUMPIF_FALSE_W, 0}},
    {FUSED_UNLESS_EQ_CONST_L, {OPC_PUSHI4, OPC_EQ_L, OPC_JUMPIF_FALSE_W, 0}},
    {FUSED_UNLESS_NE_CONST_L, {OPC_PUSHI4, OPC_NE_L, OPC_JUMPIF_FALSE_W, 0}},
    {FUSED_LOC4_ADD_LOC2_AS_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC2_W, OPC_CVT_I_L, OPC_ADD_L}},
    {FUSED_LOC4_MUL_LOC2_AS_L, {OPC_PUSH_LOC4_W, OPC_PUSH_LOC2_W, OPC_CVT_I_L, OPC_MUL_L}},
    {FUSED_PARAM4_ADD_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_ADD_L, 0}},
    {FUSED_PARAM4_SUB_CONST_L, {OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_SUB_L, 0}},
    {FUSED_PARAM4_STORE_LOC4, {OPC_PUSH_PARAM4_W, OPC_STORE_LOC4, 0, 0}},
    // The same two as a plain compile leaves them (the store into a local by its address).
    {FUSED_PARAM4_STORE_AT_LOC4, {OPC_PUSH_PARAM4_W, OPC_PUSHA_LOC_W, OPC_STORE4, 0}},
    {FUSED_ADD_LOC2_AS_L, {OPC_PUSH_LOC2_W, OPC_CVT_I_L, OPC_ADD_L, 0}},
    {FUSED_MUL_LOC2_AS_L, {OPC_PUSH_LOC2_W, OPC_CVT_I_L, OPC_MUL_L, 0}},
    {FUSED_ADD_CONST_L, {OPC_PUSHI4, OPC_ADD_L, 0, 0}},
    {FUSED_SUB_CONST_L, {OPC_PUSHI4, OPC_SUB_L, 0, 0}},
    {FUSED_MUL_CONST_L, {OPC_PUSHI4, OPC_MUL_L, 0, 0}},
    {FUSED_MOD_CONST_L, {OPC_PUSHI4, OPC_MOD_L, 0, 0}},
    {FUSED_PUSH_LOC2_AS_L, {OPC_PUSH_LOC2_W, OPC_CVT_I_L, 0, 0}},
    {FUSED_PUSH_LOC4_AS_I, {OPC_PUSH_LOC4_W, OPC_CVT_L_I, 0, 0}},
    {FUSED_ADD_LOC4_L, {OPC_PUSH_LOC4_W, OPC_ADD_L, 0, 0}},
    {FUSED_MUL_LOC4_L, {OPC_PUSH_LOC4_W, OPC_MUL_L, 0, 0}},
    {FUSED_ADD_L_TO_D, {OPC_CVT_L_D, OPC_ADD_D, 0, 0}},
    {FUSED_STORE_LOC8, {OPC_PUSHA_LOC_W, OPC_STORE8, 0, 0}},
    // A local record's first Long member (`held.Id`).
    {FUSED_PUSH_AT_LOC4, {OPC_PUSHA_LOC_W, OPC_DEREF4, 0, 0}},
    {FUSED_ADD_STORE_LOC4_L, {OPC_ADD_L, OPC_STORE_LOC4, 0, 0}},
    {FUSED_ADD_STORE_AT_LOC4_L, {OPC_ADD_L, OPC_PUSHA_LOC_W, OPC_STORE4, 0}},
    // A function's result place, then `n + k` or `n - k` of a by-reference Long parameter
    // passed to a by-reference Long parameter, and the call (`Fib(n - 1)`).
    {FUSED_CALL_PARAM4_ADD_CONST_L, {OPC_PUSHZ4, OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_ADD_L, OPC_GENREF4_W, OPC_CALL_W}},
    {FUSED_CALL_PARAM4_SUB_CONST_L, {OPC_PUSHZ4, OPC_PUSH_PARAM4_W, OPC_PUSHI4, OPC_SUB_L, OPC_GENREF4_W, OPC_CALL_W}},
    {FUSED_GENREF4_CALL, {OPC_GENREF4_W, OPC_CALL_W, 0, 0}},
    {FUSED_PUSHZ4_PUSH_PARAM4_W, {OPC_PUSHZ4, OPC_PUSH_PARAM4_W, 0, 0}, true},
    {FUSED_STATEMENT_JUMP_W, {OPC_STATEMENT_W, OPC_JUMP_W, 0, 0}, true},
    {FUSED_STATEMENT_LEAVE, {OPC_STATEMENT_W, OPC_LEAVE, 0, 0}, true},
    {FUSED_STATEMENT_FOR_NEXT_I, {OPC_STATEMENT_W, OPC_FOR_NEXT_I, 0, 0}, true},
    {FUSED_STATEMENT_FOR_NEXT_L, {OPC_STATEMENT_W, OPC_FOR_NEXT_L, 0, 0}, true},
    {FUSED_STATEMENT_PUSH_LOC4_W, {OPC_STATEMENT_W, OPC_PUSH_LOC4_W, 0, 0}, true},
    {FUSED_STATEMENT_PUSH_LOC8_W, {OPC_STATEMENT_W, OPC_PUSH_LOC8_W, 0, 0}, true},
    {FUSED_STATEMENT_PUSH_PARAM4_W, {OPC_STATEMENT_W, OPC_PUSH_PARAM4_W, 0, 0}, true},
    {FUSED_STATEMENT_PUSHZ4, {OPC_STATEMENT_W, OPC_PUSHZ4, 0, 0}, true},
};

constexpr uint16_t kFusedCount = kFusedOpcodeEnd - kOpcodeCount;

constexpr std::array<uint16_t, kFusedCount> BaseOpcodes() {
    std::array<uint16_t, kFusedCount> bases{};
    for (const Run& run : kRuns) bases[run.fused - kOpcodeCount] = run.ops[0];
    return bases;
}
constexpr std::array<uint16_t, kFusedCount> kBaseOpcodes = BaseOpcodes();
static_assert([] {
    for (uint16_t base : kBaseOpcodes) if (base == 0) return false;
    return true;
}(), "every fused opcode has its run");

uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The bytes of `run` at `at` of the image, or 0 when the instructions there differ.
uint32_t MatchRun(const Run& run, const uint8_t* image, uint32_t size, uint32_t at) {
    uint32_t q = at;
    for (uint16_t op : run.ops) {
        if (op == 0) break;
        uint32_t length = MeasureInstruction(image, size, q);
        if (length == 0 || WordAt(image + q) != op) return 0;
        q += length;
    }
    return q - at;
}

}  // namespace

uint16_t UnfusedOpcode(uint16_t op) {
    return op >= kOpcodeCount && op < kFusedOpcodeEnd ? kBaseOpcodes[op - kOpcodeCount] : op;
}

void FuseInstructions(const uint8_t* image, uint32_t size, uint8_t* code) {
    for (uint32_t at = 0; at < size;) {
        uint32_t length = MeasureInstruction(image, size, at);
        if (length == 0) return;   // verified code never stops short; nothing is fused past it
        for (const Run& run : kRuns) {
            if (uint32_t bytes = MatchRun(run, image, size, at)) {
                // A word the copy holds otherwise (a breakpoint set before the code first
                // ran) stays as it is.
                if (WordAt(code + at) == run.ops[0]) {
                    code[at] = static_cast<uint8_t>(run.fused);
                    code[at + 1] = static_cast<uint8_t>(run.fused >> 8);
                }
                if (!run.prefix) length = bytes;
                break;
            }
        }
        at += length;
    }
}

uint32_t MeasureLoadedInstruction(const uint8_t* code, uint32_t size, uint32_t at) {
    if (!code || at >= size || size - at < 2) return 0;
    uint16_t op = WordAt(code + at);
    if (op < kOpcodeCount || op >= kFusedOpcodeEnd) return MeasureInstruction(code, size, at);
    // Every first instruction of a run has a fixed length.
    uint32_t length = OpcodeLengthTable[UnfusedOpcode(op)];
    return length <= size - at ? length : 0;
}
