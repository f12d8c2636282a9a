// The file-record instructions of Get and Put: each pops its operands (the file number
// pushed first) and hands them to the record routine with the thread's context. The
// routines raise their errors through the context; the caller raises what they left.
#include "FileBuiltins.h"
#include "Machine.h"
#include "pcode/OpcodeTables.h"

namespace {

struct RecordOperands {
    int32_t number = 0;
    uint32_t address = 0;
    int32_t word = 0;   // byte count or string flags
};

// Pops what the instruction takes; false when the stack holds less.
bool PopOperands(zelThread* t, uint16_t op, uint8_t** spp, RecordOperands* out) {
    bool hasAddress = op != OPC_OP_PUT_TERM && op != OPC_OP_GET_TERM;
    bool hasWord = op == OPC_OP_PUT_BYTES || op == OPC_OP_GET_BYTES || op == OPC_OP_PUT_STRING || op == OPC_OP_GET_STRING;
    uint32_t bytes = 4u + (hasAddress ? 4u : 0u) + (hasWord ? 4u : 0u);
    uint8_t* sp = *spp;
    if (uint32_t(sp - t->stackBase) < bytes) return false;
    if (hasWord) { sp -= 4; out->word = Get<int16_t>(sp); }
    if (hasAddress) { sp -= 4; out->address = Get<uint32_t>(sp); }
    sp -= 4;
    out->number = Get<int16_t>(sp);
    *spp = sp;
    return true;
}

// The size of the memory an instruction's address names.
uint32_t TargetBytes(uint16_t op, const RecordOperands& o) {
    switch (op) {
    case OPC_OP_PUT_BYTES: case OPC_OP_GET_BYTES: return static_cast<uint16_t>(o.word);
    case OPC_OP_PUT_STRING: return 8;
    case OPC_OP_GET_STRING: return (o.word & kStringCounted) ? 4 : 8;
    case OPC_OP_PUT_VARIANT: case OPC_OP_GET_VARIANT: return 16;
    default: return 0;
    }
}

}  // namespace

int16_t ExecuteRecordInstruction(zelThread* t, uint16_t op, uint8_t** spp) {
    RecordOperands o;
    if (!PopOperands(t, op, spp, &o)) return kErrBadAddress;
    void* target = nullptr;
    if (uint32_t bytes = TargetBytes(op, o)) {
        target = CheckedPointer(t, o.address, bytes);
        if (!target) return kErrBadAddress;
    }
    zelContext* context = &t->context;
    t->GiveLock();
    switch (op) {
    case OPC_OP_PUT_BYTES: PutBytes(context, o.word, target, o.number, 1); break;
    case OPC_OP_GET_BYTES: GetBytes(context, o.word, target, o.number, 1); break;
    case OPC_OP_PUT_STRING: PutString(context, o.word, static_cast<ZEL_STRING_DESCR*>(target), o.number); break;
    case OPC_OP_GET_STRING: GetString(context, o.word, target, o.number); break;
    case OPC_OP_PUT_VARIANT: PutVariant(context, static_cast<ZEL_VARIANT*>(target), o.number); break;
    case OPC_OP_GET_VARIANT: GetVariant(context, static_cast<ZEL_VARIANT*>(target), o.number); break;
    case OPC_OP_PUT_TERM: PutRecordEnd(context, o.number); break;
    case OPC_OP_GET_TERM: GetRecordEnd(context, o.number); break;
    default: break;
    }
    t->TakeLock();
    return 0;
}
