#include "JoinChain.h"
#include <cstring>
#include "FusedInstructions.h"
#include "pcode/OpcodeTables.h"

namespace {

constexpr uint32_t kLongestRun = 32;   // instructions looked at before the answer is no

uint16_t WordAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Instructions that only push a value or compute with Integers and Longs on the stack:
// they neither write a variable nor leave the straight run (an overflow raises, and the
// machine forgets the deferred join when it does).
bool OnlyComputes(uint16_t op) {
    if (op >= OPC_PUSHI_0 && op <= OPC_PUSHI_31) return true;
    switch (op) {
    case OPC_PUSHI2: case OPC_PUSHI4: case OPC_PUSHZ4:
    case OPC_PUSH_LOC2_W: case OPC_PUSH_LOC4_W:
    case OPC_CONST_STRING_B: case OPC_CONST_STRING_W:
    case OPC_PUSHA_LOC_DESCR_B: case OPC_PUSHA_LOC_DESCR_W:
    case OPC_CVT_I_L: case OPC_CVT_L_I:
    case OPC_ADD_I: case OPC_SUB_I: case OPC_MUL_I:
    case OPC_ADD_L: case OPC_SUB_L: case OPC_MUL_L: case OPC_MOD_L:
    // Runs of the above the machine executes as one.
    case FUSED_ADD_CONST_L: case FUSED_SUB_CONST_L: case FUSED_MUL_CONST_L: case FUSED_MOD_CONST_L:
    case FUSED_PUSH_LOC2_AS_L: case FUSED_ADD_LOC2_AS_L: case FUSED_MUL_LOC2_AS_L:
    case FUSED_ADD_LOC4_L: case FUSED_MUL_LOC4_L: case FUSED_LOC4_ADD_LOC2_AS_L: case FUSED_LOC4_MUL_LOC2_AS_L:
    case FUSED_PUSH_LOC4_AS_I: case FUSED_LOC4_SUB_LOC4_L:
        return true;
    default: return false;
    }
}

bool PushesStringAddress(uint16_t op) {
    return op == OPC_PUSHA_LOC_DESCR_W || op == OPC_PUSHA_MD_DESCR_W || op == OPC_PUSHA_GLOBAL_DESCR_W;
}

}  // namespace

const uint8_t* DeferredJoinEnd(const uint8_t* code, uint32_t size, const uint8_t* pc, uint32_t slotOffset,
                               const uint8_t* descr, const void* target) {
    if (!code || pc < code || pc >= code + size) return nullptr;
    uint32_t at = static_cast<uint32_t>(pc - code);
    for (uint32_t n = 0; n < kLongestRun; ++n) {
        if (size - at < 2) return nullptr;
        const uint8_t* p = code + at;
        uint16_t op = WordAt(p);
        bool computes = OnlyComputes(op);
        if (!computes && op != OPC_CVT_I_STR && op != OPC_CVT_L_STR && op != OPC_STRCAT_B && op != OPC_STRCAT_W)
            return nullptr;
        // Every instruction taken here has a fixed length, a fused one its first
        // instruction's.
        uint32_t length = OpcodeLengthTable[op < kOpcodeCount ? op : UnfusedOpcode(op)];
        if (length < 2 || length == kVariableLength || length > size - at) return nullptr;
        at += length;
        if (computes) continue;
        switch (op) {
        case OPC_CVT_I_STR: case OPC_CVT_L_STR:
            // Its text goes into its own temporary, never the join's nor the target.
            if (length != 4 || WordAt(p + 2) == slotOffset || (descr && descr + WordAt(p + 2) == target)) return nullptr;
            continue;
        case OPC_STRCAT_B: case OPC_STRCAT_W: {
            uint32_t operand = op == OPC_STRCAT_B ? p[2] : WordAt(p + 2);
            if (operand != slotOffset) return nullptr;
            // The last join: a String variable's address and its store follow.
            if (at + 6 <= size && PushesStringAddress(WordAt(code + at)) && WordAt(code + at + 4) == OPC_STORE_DESCR)
                return code + at;
            continue;
        }
        default: return nullptr;
        }
    }
    return nullptr;
}

const uint8_t* RememberedJoinEnd(DeferredJoinMemo* memo, const uint8_t* code, uint32_t size, const uint8_t* pc,
                                 uint32_t slotOffset, const uint8_t* descr, const void* target) {
    if (!code || pc < code + 2 || pc >= code + size) return nullptr;
    const uint8_t* from = pc - 2;   // the first join's operand word (or its opcode's end and byte operand)
    if (memo->pc == pc && memo->slot == slotOffset && memo->descr == descr && memo->target == target &&
        memo->length <= size - (from - code) &&
        memcmp(memo->bytes, from, memo->length) == 0)
        return from + memo->length - 6;
    const uint8_t* end = DeferredJoinEnd(code, size, pc, slotOffset, descr, target);
    uint32_t length = end ? static_cast<uint32_t>(end + 6 - from) : 0;
    if (length && length <= sizeof memo->bytes) {
        memo->pc = pc;
        memo->descr = descr;
        memo->target = target;
        memo->slot = slotOffset;
        memo->length = length;
        memcpy(memo->bytes, from, length);
    }
    return end;
}
