// Statement markers: releasing the statement's temporaries, letting other OS threads in,
// raising errors the host stored for the thread, and the host's statement callback.
#include "Machine.h"
#include "pcode/OpcodeTables.h"

int16_t CallStatementCallback(zelThread* t, int16_t code) {
    zelInstance* instance = t->Inst();
    if ((instance->state & 1) || (t->threadFlags & kThreadEnding)) {
        t->runState = kRunSuspended;
        return kErrHalted;
    }
    if (!instance->statementCallback) return code;
    if (t->depth) Put<uint16_t>(t->fp + frame::kStatement, t->statementOffset);
    // The host may look at the thread but not store errors in it while it decides; a
    // complete error record (a halt request) still goes through.
    uint8_t wasReadOnly = t->context.readOnly;
    t->context.readOnly = 1;
    t->inStatementCallback = 1;
    int16_t answer = instance->statementCallback(code, &t->context);
    t->inStatementCallback = 0;
    t->context.readOnly = wasReadOnly;
    engine::SetCurrent(instance, t);
    if (answer == kErrProcedureInterrupted && code != kErrProcedureInterrupted) answer = kErrProcedureSuspended;
    return answer;
}

uint16_t TakePositionRequest(zelThread* t) {
    t->statementOffset = static_cast<uint16_t>(t->positionRequest);
    t->positionRequest = -1;
    return t->statementOffset;
}

bool MarkerHasWork(zelThread* t) {
    // Found through the machine's record of the frame, not its header, which code can write.
    uint8_t* temporaries = t->depth ? SealedFrameAreas(SealAt(t, t->depth)).temporaries : nullptr;
    return t->resuming || t->watchStatements || (t->threadFlags & kThreadEnding) || t->context.code ||
           t->haltAsked.load(std::memory_order_relaxed) ||
           t->error.fromCallback || t->countRestart.load(std::memory_order_relaxed) ||
           (temporaries && Get<uint32_t>(temporaries) != 0);
}

void OpenMarkerGate(zelThread* t) {
    // Opened first, the reasons read after: a close from another OS thread is an exchange
    // too, so it either comes after this one or this one reads it, and with it the reason
    // written before it.
    t->markerGate.exchange(zelThread::kMarkerGateOpen, std::memory_order_acq_rel);
    if (MarkerHasWork(t)) t->CloseMarkerGate();
}

namespace {

int16_t ServeStatement(zelThread* t, uint16_t offset, uint16_t line, bool breakpoint) {
    t->statementOffset = offset;
    t->line = line;
    t->error.fromCallback = 0;
    if (t->countRestart.load(std::memory_order_relaxed)) {   // a restart asked meanwhile is the same restart
        t->countRestart.store(0, std::memory_order_relaxed);
        t->countdown = 1;
    }
    if (int16_t written = ReleaseTemporaries(t)) return written;
    t->GiveLock();
    t->TakeLock();
    if (t->haltAsked.exchange(0, std::memory_order_acq_rel)) t->StoreHalt();
    if (int16_t pending = PendingContextError(t)) {
        t->error.fromCallback = 1;
        return pending;
    }
    bool resuming = t->resuming != 0;
    t->resuming = 0;
    zelInstance* instance = t->Inst();
    if ((instance->state & 1) || (t->threadFlags & kThreadEnding)) return kErrHalted;
    if (breakpoint) {
        if (resuming) return 0;
        int16_t answer = CallStatementCallback(t, kErrBreakPoint);
        if (answer != 0) t->error.fromCallback = 1;
        return answer;
    }
    if (--t->countdown > 0) return 0;
    int16_t answer = 0;
    switch (instance->countingMode) {
    case 1:
        t->countdown = 32767;
        return 0;
    case 0:
        t->countdown = instance->counterReload;
        if (!resuming) answer = CallStatementCallback(t, 0);
        break;
    default: {
        t->countdown = 1;
        uint32_t now = GetTickCount();
        if (static_cast<int32_t>(now - instance->deadline) >= 0) {
            if (!resuming) answer = CallStatementCallback(t, 0);
            instance->deadline = GetTickCount() + static_cast<uint32_t>(instance->statementCount);
        }
        break;
    }
    }
    if (answer != 0) t->error.fromCallback = 1;
    return answer;
}

}  // namespace

int16_t StatementMarker(zelThread* t, uint16_t offset, uint16_t line, bool breakpoint) {
    int16_t answer = ServeStatement(t, offset, line, breakpoint);
    OpenMarkerGate(t);
    return answer;
}
