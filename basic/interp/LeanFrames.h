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
    // Read once: the frame's stores below may alias anything a byte pointer reaches.
    const uint8_t* code = e.code;
    const uint32_t dataBytes = e.dataBytes, argBytes = e.argBytes, tempBytes = e.tempBytes;
    uint8_t* record = sp;
    // Room for the record, header, data and reserve (else the full way raises error 28),
    // and the arguments the callee reads below its call record.
    if (record + frame::kRecord + frame::kHeader + dataBytes + frame::kStackReserve > t->stackLimit) return false;
    if (record - t->stackBase < int64_t(argBytes) || t->depth == 0) return false;
    Put<uint16_t>(fp + frame::kStatement, t->statementOffset);
    // The call record and the header in whole words (little-endian, as the machine's
    // memory is): the caller's object and module; its procedure, return offset and line,
    // and the mark of a lean call; then no handler, the end of the data, the caller's
    // frame (no lock table), and the argument and temporaries sizes (no descriptor slots).
    static_assert(std::endian::native == std::endian::little);
    static_assert(frame::kCallerObject == -48 && frame::kCallerLine == -36 && frame::kLeanCallMark == -34 &&
                  frame::kHandler == -32 && frame::kEvalBase == -24 && frame::kPrevFrame == -16 &&
                  frame::kLockTable == -12 && frame::kArgBytes == -8 && frame::kDescrSlots == -6 &&
                  frame::kTempBytes == -4);
    uint8_t* callee = record + frame::kRecord + frame::kHeader;
    uint64_t caller = t->objectData | uint64_t(t->module) << 32;
    uint64_t place = t->procedure | uint64_t(static_cast<uint16_t>(pc - t->codeBase)) << 16 | uint64_t(t->line) << 32 |
                     uint64_t(frame::kLeanCall) << 48;
    uint64_t dataEnd = AddrOf(callee + dataBytes), previous = AddrOf(fp);
    uint64_t sizes = argBytes | uint64_t(tempBytes) << 32;
    Put<uint64_t>(record + 0, caller);
    Put<uint64_t>(record + 8, place);
    Put<uint64_t>(record + 16, frame::kNoHandler);
    Put<uint64_t>(record + 24, dataEnd);
    Put<uint64_t>(record + 32, previous);
    Put<uint64_t>(record + 40, sizes);
    // The data starts zeroed; the whole words may run a few bytes into the reserve above
    // it, which nothing holds yet.
    for (uint32_t i = 0; i < dataBytes; i += 8) Put<uint64_t>(callee + i, 0);
    t->depth++;
    // The seal takes the words as they were computed, not read back from the frame.
    SealFrameWords(t, caller, place, dataEnd, previous, sizes);
    // The module's busy count is left alone: the caller, a frame of the same module below
    // this one, keeps it above zero for as long as this frame lives.
    t->procedure = proc;
    t->codeBase = code;
    t->codeSize = e.codeSize;
    t->statementPlace = e.enterLength;   // line 0
    t->fp = fp = callee;
    t->sp = sp = callee + dataBytes;
    t->pc = pc = code + e.enterLength;
    shape = &e;
    return true;
}

// The frame areas of the frame EnterLeanFrame just built for `shape` at fp: no descriptor
// slots (a lean frame has none), and a temporaries list whose count is zero, since the
// data was just zeroed, so the marker gate stays as it is.
[[gnu::always_inline]] inline FrameAreas EnteredLeanFrameAreas(const LoadedModule::FrameShape& shape, uint8_t* fp) {
    uint8_t* end = fp + shape.dataBytes;
    return {end, 0, ListOfTemporaries(end, shape.tempBytes)};
}

// LEAVE without a result to release, from the frame at fp; `temporaries` is the frame's
// temporaries list as the dispatch loop found it when the frame was entered.
// Only a frame EnterLeanFrame built leaves this way: its record and header, once they
// match the seal, are the words that call computed, so what it found then still holds
// (a caller of the same module and object, running verified code, which the return
// offset lies in; the caller's frame right below; no lock table, no descriptor slots; no
// busy count of the module taken) and is not checked again. The mark of the lean call is
// part of the sealed words: a frame built the full way has it cleared before it is
// sealed, and code that writes the mark (or any other word) no longer matches the seal
// and goes the full way, which puts the words back and fails the run.
[[gnu::always_inline]] inline bool LeaveLeanFrame(zelThread* t, const LoadedModule::FrameShape*& shape,
                                                  const uint8_t* temporaries, uint8_t*& sp, uint8_t*& fp,
                                                  const uint8_t*& pc) {
    const zelThread::FrameSeal* seal = SealAt(t, t->depth);
    if (!seal) return false;
    uint64_t record0 = Get<uint64_t>(fp + frame::kCallRecord), record1 = Get<uint64_t>(fp + frame::kCallRecord + 8);
    uint64_t header0 = Get<uint64_t>(fp + frame::kEvalBase), header1 = Get<uint64_t>(fp + frame::kEvalBase + 8);
    uint64_t header2 = Get<uint64_t>(fp + frame::kEvalBase + 16);
    if (((record0 ^ seal->record[0]) | (record1 ^ seal->record[1]) | (header0 ^ seal->header[0]) |
         (header1 ^ seal->header[1]) | (header2 ^ seal->header[2])) != 0)
        return false;
    if (!LeanCallBuilt(seal) || !t->savedCommands.empty()) return false;
    if (temporaries && Get<uint32_t>(temporaries) != 0) return false;
    LoadedModule* m = t->moduleRecord;
    uint16_t callerProc = static_cast<uint16_t>(record1), returnOffset = static_cast<uint16_t>(record1 >> 16);
    const LoadedModule::FrameShape* callerShape = m->frameShapes.data() + callerProc;
    uint8_t* caller = PtrOf(static_cast<uint32_t>(header1));
    EndFrameStatements(t);
    t->depth--;
    t->sp = sp = fp + frame::kCallRecord - static_cast<uint16_t>(header2);
    t->fp = fp = caller;
    // The caller's statement offset (from its frame, as the full way reads it) and its line.
    t->statementPlace = Get<uint16_t>(caller + frame::kStatement) | uint32_t(static_cast<uint16_t>(record1 >> 32)) << 16;
    t->procedure = callerProc;
    shape = callerShape;
    t->codeBase = shape->code;
    t->codeSize = shape->codeSize;
    t->pc = pc = t->codeBase + returnOffset;
    return true;
}
