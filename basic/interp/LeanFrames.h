// The short way in and out of a frame for the dispatch loop: a call inside the running
// module (same module data, no lock table waiting) of a procedure whose frame is lean
// (kCodeLeanFrame), and the return from such a frame to a caller of the same module.
// Both build or read exactly the call record and frame header of CallProcedure,
// EnterFrame and LeaveCallFrame; whatever they do not cover answers false and is left
// to those routines. The thread's sp, fp and pc are written back on success.
#pragma once
#include <bit>
#include <memory>
#include "FrameStatements.h"
#include "Machine.h"

// The frame shape of procedure `proc` of module `m`, or null. Found by comparing with the
// end of the shapes rather than by counting them (a division by the record's size), as
// every call and return asks.
[[gnu::always_inline]] inline const LoadedModule::FrameShape* ShapeAt(const LoadedModule* m, uint16_t proc) {
    const LoadedModule::FrameShape* shape = m->frameShapes.data() + proc;
    return shape < std::to_address(m->frameShapes.end()) ? shape : nullptr;
}

// The frame shape of the procedure the thread runs, or null. The dispatch loop keeps it
// beside sp, fp and pc: the two below change it with the frame.
inline const LoadedModule::FrameShape* RunningShape(const zelThread* t) {
    return t->moduleRecord ? ShapeAt(t->moduleRecord, t->procedure) : nullptr;
}

// CALL_B / CALL_W of procedure `proc`; pc is past the call's operand.
[[gnu::always_inline]] inline bool EnterLeanFrame(zelThread* t, uint16_t proc, const LoadedModule::FrameShape*& shape,
                                                  uint8_t*& sp, uint8_t*& fp, const uint8_t*& pc) {
    LoadedModule* m = t->moduleRecord;
    const LoadedModule::FrameShape* found = ShapeAt(m, proc);
    if (!found) return false;
    const LoadedModule::FrameShape& e = *found;
    if (!(e.checked & kCodeLeanFrame) || t->pendingLockTable) return false;
    const uint8_t* code = e.code;
    uint8_t* record = sp;
    // Room for the record, header, data and reserve (else the full way raises error 28),
    // and the arguments the callee reads below its call record.
    if (record + frame::kRecord + frame::kHeader + e.dataBytes + frame::kStackReserve > t->stackLimit) return false;
    if (record - t->stackBase < int64_t(e.argBytes) || t->depth == 0) return false;
    Put<uint16_t>(fp + frame::kStatement, t->statementOffset);
    // The call record and the header in whole words (little-endian, as the machine's
    // memory is): the caller's object and module; its procedure, return offset and line;
    // then no handler, the end of the data, the caller's frame (no lock table), and the
    // argument and temporaries sizes (no descriptor slots).
    static_assert(std::endian::native == std::endian::little);
    static_assert(frame::kCallerObject == -48 && frame::kCallerLine == -36 && frame::kHandler == -32 &&
                  frame::kEvalBase == -24 && frame::kPrevFrame == -16 && frame::kLockTable == -12 &&
                  frame::kArgBytes == -8 && frame::kDescrSlots == -6 && frame::kTempBytes == -4);
    uint8_t* callee = record + frame::kRecord + frame::kHeader;
    uint64_t caller = t->objectData | uint64_t(t->module) << 32;
    uint64_t place = t->procedure | uint64_t(static_cast<uint16_t>(pc - t->codeBase)) << 16 | uint64_t(t->line) << 32;
    uint64_t dataEnd = AddrOf(callee + e.dataBytes), previous = AddrOf(fp);
    uint64_t sizes = e.argBytes | uint64_t(e.tempBytes) << 32;
    Put<uint64_t>(record + 0, caller);
    Put<uint64_t>(record + 8, place);
    Put<uint64_t>(record + 16, frame::kNoHandler);
    Put<uint64_t>(record + 24, dataEnd);
    Put<uint64_t>(record + 32, previous);
    Put<uint64_t>(record + 40, sizes);
    // The data starts zeroed; the whole words may run a few bytes into the reserve above
    // it, which nothing holds yet.
    for (uint32_t i = 0; i < e.dataBytes; i += 8) Put<uint64_t>(callee + i, 0);
    t->depth++;
    // The seal takes the words as they were computed, not read back from the frame.
    SealFrameWords(t, caller, place, dataEnd, previous, sizes);
    m->busy++;
    t->procedure = proc;
    t->codeBase = code;
    t->codeSize = e.codeSize;
    t->line = 0;
    t->statementOffset = e.enterLength;
    t->fp = fp = callee;
    t->sp = sp = callee + e.dataBytes;
    t->pc = pc = code + e.enterLength;
    shape = &e;
    return true;
}

// LEAVE without a result to release, from the frame at fp of the procedure of `shape`;
// `temporaries` is the frame's temporaries list as the dispatch loop found it when the
// frame was entered.
[[gnu::always_inline]] inline bool LeaveLeanFrame(zelThread* t, const LoadedModule::FrameShape*& shape,
                                                  const uint8_t* temporaries, uint8_t*& sp, uint8_t*& fp,
                                                  const uint8_t*& pc) {
    if (t->depth < 2 || !shape || !(shape->checked & kCodeLeanFrame)) return false;
    // A record or header that code wrote to goes the full way, which puts it back. Once
    // they match the seal, every field below is read from the five words just compared.
    const zelThread::FrameSeal* seal = SealAt(t, t->depth);
    if (!seal) return false;
    uint64_t record0 = Get<uint64_t>(fp + frame::kCallRecord), record1 = Get<uint64_t>(fp + frame::kCallRecord + 8);
    uint64_t header0 = Get<uint64_t>(fp + frame::kEvalBase), header1 = Get<uint64_t>(fp + frame::kEvalBase + 8);
    uint64_t header2 = Get<uint64_t>(fp + frame::kEvalBase + 16);
    if (((record0 ^ seal->record[0]) | (record1 ^ seal->record[1]) | (header0 ^ seal->header[0]) |
         (header1 ^ seal->header[1]) | (header2 ^ seal->header[2])) != 0)
        return false;
    // No lock table (the high half of the previous frame's word) and no descriptor slots.
    if ((header1 >> 32) != 0 || static_cast<uint16_t>(header2 >> 16) != 0 || !t->savedCommands.empty()) return false;
    if (temporaries && Get<uint32_t>(temporaries) != 0) return false;
    LoadedModule* m = t->moduleRecord;
    uint16_t callerProc = static_cast<uint16_t>(record1), returnOffset = static_cast<uint16_t>(record1 >> 16);
    // A caller of the same module and object: the record's first word holds both.
    const LoadedModule::FrameShape* callerShape = ShapeAt(m, callerProc);
    if (record0 != (t->objectData | uint64_t(m->handle) << 32) || !callerShape || !callerShape->checked ||
        returnOffset > callerShape->codeSize)
        return false;
    // The caller's frame lies below this one (the machine wrote the link). Its own record
    // and header are not compared here: nothing the dispatch loop does next reads them
    // (its areas come from its seal), and they are compared when it is left, when it
    // looks for an error handler and when its temporaries are added or released.
    uint8_t* caller = PtrOf(static_cast<uint32_t>(header1));
    if (caller < t->stackBase + frame::kHeader + frame::kRecord || caller >= fp) return false;
    EndFrameStatements(t);
    if (m->busy) m->busy--;
    t->line = static_cast<uint16_t>(record1 >> 32);
    t->depth--;
    t->sp = sp = fp + frame::kCallRecord - static_cast<uint16_t>(header2);
    t->fp = fp = caller;
    t->statementOffset = Get<uint16_t>(caller + frame::kStatement);
    t->procedure = callerProc;
    shape = callerShape;
    t->codeBase = shape->code;
    t->codeSize = shape->codeSize;
    t->pc = pc = t->codeBase + returnOffset;
    return true;
}
