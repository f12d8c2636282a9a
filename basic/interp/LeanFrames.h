// The short way in and out of a frame for the dispatch loop: a call inside the running
// module (same module data, no lock table waiting) of a procedure whose frame is lean
// (kCodeLeanFrame), and the return from such a frame to a caller of the same module.
// Both build or read exactly the call record and frame header of CallProcedure,
// EnterFrame and LeaveCallFrame; whatever they do not cover answers false and is left
// to those routines. The thread's sp, fp and pc are written back on success.
#pragma once
#include "Machine.h"

// CALL_B / CALL_W of procedure `proc`; pc is past the call's operand.
[[gnu::always_inline]] inline bool EnterLeanFrame(zelThread* t, uint16_t proc, uint8_t*& sp, uint8_t*& fp,
                                                  const uint8_t*& pc) {
    LoadedModule* m = t->moduleRecord;
    if (proc >= m->codeChecked.size() || !(m->codeChecked[proc] & kCodeLeanFrame) || t->pendingLockTable) return false;
    const LoadedModule::FrameShape& e = m->frameShapes[proc];
    const uint8_t* code = e.code;
    uint8_t* record = sp;
    // Room for the record, header, data and reserve (else the full way raises error 28),
    // and the arguments the callee reads below its call record.
    if (record + frame::kRecord + frame::kHeader + e.dataBytes + frame::kStackReserve > t->stackLimit) return false;
    if (record - t->stackBase < int64_t(e.argBytes) || t->depth == 0) return false;
    Put<uint16_t>(fp + frame::kStatement, t->statementOffset);
    Put<uint32_t>(record + 0, t->objectData);
    Put<uint32_t>(record + 4, t->module);
    Put<uint16_t>(record + 8, t->procedure);
    Put<uint16_t>(record + 10, static_cast<uint16_t>(pc - t->codeBase));
    Put<uint16_t>(record + 12, t->line);
    Put<uint16_t>(record + 14, 0);
    uint8_t* header = record + frame::kRecord;
    // Header and data start zeroed; the whole 8-byte words may run a few bytes into the
    // reserve above the data, which nothing holds yet.
    for (uint32_t i = 0; i < frame::kHeader + e.dataBytes; i += 8) Put<uint64_t>(header + i, 0);
    uint8_t* callee = header + frame::kHeader;
    Put<uint16_t>(callee + frame::kHandler, frame::kNoHandler);
    Put<uint32_t>(callee + frame::kEvalBase, AddrOf(callee + e.dataBytes));
    Put<uint32_t>(callee + frame::kPrevFrame, AddrOf(fp));
    Put<uint16_t>(callee + frame::kArgBytes, e.argBytes);
    Put<uint16_t>(callee + frame::kTempBytes, e.tempBytes);
    t->depth++;
    m->busy++;
    t->procedure = proc;
    t->codeBase = code;
    t->codeSize = e.codeSize;
    t->line = 0;
    t->statementOffset = e.enterLength;
    t->fp = fp = callee;
    t->sp = sp = callee + e.dataBytes;
    t->pc = pc = code + e.enterLength;
    return true;
}

// LEAVE without a result to release, from the frame at fp.
[[gnu::always_inline]] inline bool LeaveLeanFrame(zelThread* t, uint8_t*& sp, uint8_t*& fp, const uint8_t*& pc) {
    LoadedModule* m = t->moduleRecord;
    if (t->depth < 2 || !(m->codeChecked[t->procedure] & kCodeLeanFrame)) return false;
    if (Get<uint32_t>(fp + frame::kLockTable) || Get<uint16_t>(fp + frame::kDescrSlots) || !t->savedCommands.empty())
        return false;
    if (const uint8_t* list = TemporariesList(fp); list && Get<uint32_t>(list) != 0) return false;
    uint16_t callerProc = Get<uint16_t>(fp + frame::kCallerProc);
    uint16_t returnOffset = Get<uint16_t>(fp + frame::kReturnOffset);
    if (Get<uint32_t>(fp + frame::kCallerModule) != m->handle || Get<uint32_t>(fp + frame::kCallerObject) != t->objectData ||
        callerProc >= m->codeChecked.size() || !m->codeChecked[callerProc] ||
        returnOffset > m->frameShapes[callerProc].codeSize)
        return false;
    // Code can write its own frame record: the caller's frame must lie below this one.
    uint8_t* caller = PtrOf(Get<uint32_t>(fp + frame::kPrevFrame));
    if (caller < t->stackBase + frame::kHeader + frame::kRecord || caller >= fp) return false;
    EndFrameStatements(t);
    if (m->busy) m->busy--;
    t->line = Get<uint16_t>(fp + frame::kCallerLine);
    t->depth--;
    t->sp = sp = fp + frame::kCallRecord - Get<uint16_t>(fp + frame::kArgBytes);
    t->fp = fp = caller;
    t->statementOffset = Get<uint16_t>(caller + frame::kStatement);
    t->procedure = callerProc;
    t->codeBase = m->frameShapes[callerProc].code;
    t->codeSize = m->frameShapes[callerProc].codeSize;
    t->pc = pc = t->codeBase + returnOffset;
    return true;
}
