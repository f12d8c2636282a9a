// Run-time errors of Basic threads: recording the error, finding an On Error handler in
// the frames, Resume and Resume Next, and stepping to the next statement.
#include <cstring>
#include "FrameStatements.h"
#include "FusedInstructions.h"
#include "LockList.h"
#include "Machine.h"
#include "pcode/OpcodeTables.h"

namespace {

bool IsStatementOpcode(uint16_t op) {
    op = UnfusedOpcode(op);   // a marker's fused form is a marker too
    return op == OPC_STATEMENT_B || op == OPC_STATEMENT_W || op == OPC_BREAKPT_B || op == OPC_BREAKPT_W;
}

uint16_t FirstLine(zelThread* t) {
    const auto& procs = t->moduleRecord->image.procedures;
    return t->procedure < procs.size() ? procs[t->procedure].firstLine : 0;
}

// The frame whose handler takes a trappable error, walking from the current frame
// towards the first; null when none will, with *written set when a frame on the way
// had been written by the code (it is put back).
uint8_t* FindErrorHandlerFrame(zelThread* t, bool* written) {
    // Each link is followed only from a frame whose record and header are as the machine
    // built them: a frame the code wrote is put back and ends the search.
    uint8_t* fp = t->fp;
    for (uint16_t depth = t->depth; depth > 0 && fp; --depth) {
        if (!FrameSealHolds(t, fp, depth)) {
            *written = true;
            return nullptr;
        }
        uint16_t handler = Get<uint16_t>(fp + frame::kHandler);
        if (handler == frame::kResumeNext) return fp;
        if (handler != frame::kNoHandler && Get<uint16_t>(fp + frame::kHandlerActive) == 0) return fp;
        fp = PtrOf(Get<uint32_t>(fp + frame::kPrevFrame));
    }
    return nullptr;
}

// Whether an error no handler took is the host's to judge: a halt, a suspension, a
// breakpoint stop and an error a nested run left unhandled are not errors of this run.
bool OfferedToHost(zelThread* t, int16_t e) {
    return t->trappable && e != kErrHalted && e != kErrProcedureSuspended && e != kErrBreakPoint &&
           e != kErrProcedureInterrupted;
}

// An error no handler took goes to the statement callback first: 0 lets the procedure go
// on after the failing statement (at it, when the error is the host's own from the
// statement check); any other answer ends the run with that status.
int16_t OfferToHost(zelThread* t, int16_t e, int16_t status, const ThreadErrorRecord& kept) {
    if (!OfferedToHost(t, e)) return status;
    uint16_t state = t->runState;
    int16_t answer = CallStatementCallback(t, e);
    if (answer == kErrProcedureSuspended) {
        t->runState = kRunSuspended;
        return kErrProcedureInterrupted;
    }
    if (answer != 0) {
        if (t->runState == kRunRunning) t->runState = state;
        return answer;
    }
    t->runState = kRunRunning;
    t->errorText[0] = 0;
    if (Get<uint16_t>(t->fp + frame::kHandlerActive)) t->error = kept;
    if (t->error.fromCallback) return 0;
    return SkipToNextStatement(t);
}

}  // namespace

void CopyErrorText(zelThread* t, const char* text) {
    // At most 1023 characters and the terminator; the cut never splits the buffer's end.
    t->errorTextFresh = text != nullptr;
    if (!text) { t->errorText[0] = 0; return; }
    size_t n = strnlen(text, sizeof t->errorText - 1);
    memcpy(t->errorText, text, n);
    t->errorText[n] = 0;
}

bool IsStatementStart(zelThread* t, uint16_t offset) {
    if (!t->codeBase || offset >= t->codeSize) return false;
    uint32_t at = 0;
    while (at < offset) {
        uint32_t length = MeasureLoadedInstruction(t->codeBase, t->codeSize, at);
        if (length == 0) return false;
        at += length;
    }
    return at == offset && IsStatementOpcode(Get<uint16_t>(t->codeBase + at));
}

int16_t SkipToNextStatement(zelThread* t) {
    uint32_t at = static_cast<uint32_t>(t->pc - t->codeBase);
    uint32_t length = MeasureLoadedInstruction(t->codeBase, t->codeSize, at);
    at += length ? length : t->codeSize;
    while (at < t->codeSize) {
        uint16_t op = Get<uint16_t>(t->codeBase + at);
        if (IsStatementOpcode(op)) {
            t->pc = t->codeBase + at;
            return 0;
        }
        length = MeasureLoadedInstruction(t->codeBase, t->codeSize, at);
        if (length == 0) break;
        at += length;
    }
    bool last = false;
    int16_t status = LeaveCallFrame(t, true, &last);
    if (status != 0) return status;
    return last ? kErrNoMoreCode : 0;
}

int16_t HandleRuntimeError(zelThread* t, int16_t e) {
    t->raised = 0;
    t->failed = 0;
    // An error raised without a text of its own must not show the text of an earlier one.
    if (!t->errorTextFresh && e != kErrProcedureSuspended) t->errorText[0] = 0;
    t->errorTextFresh = 0;
    // No lock taken by a Lock statement stays held by an unwound statement, and no lock
    // table made for a call that did not happen reaches a later call.
    LockListGiveTwo(&t->lockList->list);
    FreePendingLockTable(t);
    if (t->depth == 0) {
        // The first frame could not be built: there is nothing to unwind or resume.
        t->error = ThreadErrorRecord{t->module, t->procedure, 0, static_cast<uint16_t>(e), 0, 0};
        t->runState = kRunStoppedOnError;
        return e;
    }
    Put<uint16_t>(t->fp + frame::kStatement, t->statementOffset);
    // Where it happened: kept even when a caller's handler takes the error.
    uint32_t failModule = t->module;
    uint16_t failProc = t->procedure;
    uint16_t failLine = t->line ? static_cast<uint16_t>(FirstLine(t) + t->line) : 0;
    uint8_t fromCallback = t->error.fromCallback;
    const ThreadErrorRecord kept = t->error;
    t->raised = 0;
    uint8_t* handlerFrame = nullptr;
    if (t->trappable && e > 0) {
        bool written = false;
        handlerFrame = FindErrorHandlerFrame(t, &written);
        // No handler takes the error of a run whose frames the code wrote: it ends with 51.
        if (written) e = kErrBadAddress;
        while (handlerFrame && t->fp != handlerFrame) {
            bool last = false;
            if (LeaveCallFrame(t, true, &last) != 0 || last) return kErrCannotReloadCode;
            fromCallback = 0;
        }
    }
    int16_t status = e;
    if (e == kErrProcedureSuspended) {
        t->runState = kRunSuspended;
        status = kErrProcedureInterrupted;
    } else {
        t->error.module = failModule;
        t->error.procedure = failProc;
        t->error.code = static_cast<uint16_t>(e);
        t->error.line = failLine;
        t->runState = kRunStoppedOnError;
    }
    t->error.statementOffset = t->statementOffset;
    t->error.fromCallback = fromCallback;
    t->sp = SealedEvalBase(t);
    t->pc = t->codeBase + t->statementOffset;
    if (!handlerFrame) return OfferToHost(t, e, status, kept);
    t->runState = kRunRunning;
    EndFrameStatements(t);   // the handler's frame: its interrupted output statement ends here
    uint16_t handler = Get<uint16_t>(t->fp + frame::kHandler);
    if (handler == frame::kResumeNext) {
        if (fromCallback) return 0;
        int16_t step = SkipToNextStatement(t);
        return step;
    }
    Put<uint16_t>(t->fp + frame::kHandlerActive, fromCallback ? frame::kHandlerRunsForCallback : frame::kHandlerRuns);
    Put<uint16_t>(t->fp + frame::kResumeStatement, t->statementOffset);
    t->pc = t->codeBase + handler;
    return 0;
}

int16_t EndRunWithError(zelThread* t, int16_t e) {
    if (!t->errorTextFresh) t->errorText[0] = 0;
    t->errorTextFresh = 0;
    const uint16_t line = t->line && t->moduleRecord ? static_cast<uint16_t>(FirstLine(t) + t->line) : 0;
    t->error = ThreadErrorRecord{t->module, t->procedure, line, static_cast<uint16_t>(e), t->statementOffset, 0};
    t->runState = kRunStoppedOnError;
    return kErrUnhandled;
}

int16_t OnError(zelThread* t, uint16_t operand, uint16_t nextOffset) {
    t->error.code = 0;
    t->error.line = 0;
    t->errorText[0] = 0;   // a cleared error leaves no text behind for the next one
    uint16_t handler = operand == frame::kResumeNext || operand == frame::kNoHandler
                           ? operand
                           : static_cast<uint16_t>(nextOffset + static_cast<int16_t>(operand));
    Put<uint16_t>(t->fp + frame::kHandler, handler);
    return 0;
}

void ClearError(zelThread* t) {
    if (!Get<uint16_t>(t->fp + frame::kHandlerActive)) return;
    t->error.code = 0;
    t->error.line = 0;
    t->errorText[0] = 0;
    Put<uint16_t>(t->fp + frame::kHandlerActive, 0);
}

int16_t Resume(zelThread* t, uint16_t operand, uint16_t nextOffset) {
    uint16_t active = Get<uint16_t>(t->fp + frame::kHandlerActive);
    if (!active) return kErrResumeWithoutError;
    t->pc = operand == 0xFFFF ? t->codeBase + Get<uint16_t>(t->fp + frame::kResumeStatement)
                              : t->codeBase + static_cast<uint16_t>(nextOffset + static_cast<int16_t>(operand));
    t->error.code = 0;
    t->error.line = 0;
    t->errorText[0] = 0;
    Put<uint16_t>(t->fp + frame::kHandlerActive, 0);
    t->resuming = operand == 0xFFFF && active == frame::kHandlerRunsForCallback;
    if (t->resuming) t->CloseMarkerGate();
    return 0;
}

int16_t ResumeNext(zelThread* t) {
    uint16_t active = Get<uint16_t>(t->fp + frame::kHandlerActive);
    if (!active) return kErrResumeWithoutError;
    t->pc = t->codeBase + Get<uint16_t>(t->fp + frame::kResumeStatement);
    t->error.code = 0;
    t->error.line = 0;
    t->errorText[0] = 0;
    Put<uint16_t>(t->fp + frame::kHandlerActive, 0);
    if (active == frame::kHandlerRunsForCallback) return 0;
    return SkipToNextStatement(t);
}
