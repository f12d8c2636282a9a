#include "BasicThread.h"
#include <cstring>
#include <new>
#include "CodeVerifier.h"
#include "DataTypes.h"
#include "EngineAddress.h"
#include "EngineHeap.h"
#include "Machine.h"
#include "ModuleTable.h"
#include "NameLookup.h"
#include "TypeSymbols.h"

zelInstanceCore* zelThreadContext::GetInstance() { return thread_->Instance(); }
zelThreadCore* zelThreadContext::GetThread() { return thread_; }
void zelThreadContext::Lock() { thread_->TakeLock(); }
void zelThreadContext::Unlock() { thread_->GiveLock(); }

int16_t zelThreadContext::GetPosition(uint16_t* out) {
    if (thread_->runState == kRunIdle) return kErrNoContextData;
    if (out) *out = thread_->statementOffset;
    return 0;
}

// Only the statement callback may move the run, and only to a statement of the running
// procedure: the run goes on there once the callback returns.
int16_t zelThreadContext::SetPosition(uint16_t offset) {
    if (!thread_->inStatementCallback || thread_->depth == 0 || !IsStatementStart(thread_, offset))
        return kErrNoContextData;
    thread_->positionRequest = offset;
    return 0;
}

int16_t zelThreadContext::GetCallObject(uint32_t* out) {
    if (out) *out = thread_->objectData;
    return 0;
}

int16_t zelThreadContext::GetCurrentModule(uint32_t* out) {
    if (thread_->runState == kRunIdle) return kErrNoContextData;
    if (out) *out = thread_->module;
    return 0;
}

int16_t zelThreadContext::GetCurrentClass(uint32_t* out) {
    if (thread_->classIndex == 0) return kErrNoContextData;
    if (out) *out = MakeType(thread_->classIndex, kDtClass);
    return 0;
}

int16_t zelThreadContext::GetCurrentClassData(uint32_t* out) {
    zelClassTypeSymbol* cls = thread_->classIndex ? ClassOfIndex(thread_->Instance(), thread_->classIndex) : nullptr;
    if (!cls) return kErrNoContextData;
    if (out) *out = cls->applData;
    return 0;
}

void zelThreadContext::CodeStored() { thread_->CloseMarkerGateFromAnyThread(); }

void zelThreadContext::ErrorStored() { thread_->NotifyState(code == uint16_t(kErrHalted) ? 3 : 1); }

zelThread::zelThread(zelInstance* instance) : zelThreadCore(instance) {
    runsBasic = 1;
    Sema4Init(&lock);
}

zelThread::~zelThread() {
    // A suspended run that was neither resumed nor ended (its instance ends) still has
    // its suspend data released by their routines: an open dialog is closed so.
    while (suspendTop) {
        SuspendDataEntry* next = suspendTop->next;
        if (suspendTop->cleanup) suspendTop->cleanup(&context, suspendTop->data);
        delete suspendTop;
        suspendTop = next;
    }
    if (stackBase) engine::FreeRegion(stackBase - kStackGuardBytes);
    {
        // The shared empty String lies in memory the code addresses, which it may have
        // freed already (as an array block it named, say): a second free is the code's
        // fault, reported to no one, as for module variables.
        engine::HeapFaultWatch quiet(nullptr, nullptr);
        ZelFreeMem(emptyString);
    }
    DeleteBuiltinThreadState(this);
    Sema4Delete(&lock);
}

int16_t zelThread::Create(zelInstance* instance, uint32_t flags, zelThread** out) {
    zelThread* thread = new (std::nothrow) zelThread(instance);
    if (!thread) return 7;
    // The stack lives in engine memory, so addresses of its slots fit the 32-bit machine.
    // The guard zones take what unchecked instructions may reach beyond the stack: a
    // frame offset (a signed word plus a value's 16 bytes) or the verified drift.
    static_assert(kStackGuardBytes >= 0x8000 + 16 && kStackGuardBytes >= kUncheckedDriftBytes);
    auto* region = static_cast<uint8_t*>(engine::AllocRegion(kInterpreterStackBytes + 2 * kStackGuardBytes));
    thread->stackBase = region ? region + kStackGuardBytes : nullptr;
    // The shared empty String is the code's to address: it lies in the instance heap.
    thread->emptyString = static_cast<EmptyString*>(ZelAllocMem(instance->GetHeap(), sizeof(EmptyString)));
    thread->builtinState = thread->stackBase && thread->emptyString ? NewBuiltinThreadState(thread) : nullptr;
    if (!thread->builtinState) {
        delete thread;
        return 7;
    }
    thread->output = OutputChannelsOf(thread->builtinState);
    thread->stackLimit = thread->stackBase + kInterpreterStackBytes;
    thread->sp = thread->fp = thread->stackBase;
    thread->context.priority = kNoPriority;
    if (!zelThreadCore::Attach(thread, static_cast<uint16_t>(flags & 0xFFFF))) return 7;
    NotifyHostCallbacks(2, &thread->context);
    *out = thread;
    return 0;
}

zelThread* zelThread::FromHandle(void* handle) {
    zelThreadCore* core = engine::ThreadFromHandle(handle);
    return core && core->runsBasic ? static_cast<zelThread*>(core) : nullptr;
}

// Routines called from p-code record the error and return; the machine raises it when
// the routine is back.
void zelThread::RaiseError(int32_t code, uint32_t) {
    failed = 1;
    if (raised == 0) raised = static_cast<int16_t>(code);
}

void zelThread::RaiseErrorText(int32_t code, const char* text) {
    failed = 1;
    if (raised != 0) return;
    raised = static_cast<int16_t>(code);
    CopyErrorText(this, text);
}

int16_t zelThread::NotifyState(uint16_t state) {
    return stateCallback ? stateCallback(state, &context, stateData) : 0;
}

void zelThread::ReseatAfterNativeFault() {
    // The context holds no resource: made again, it takes its table and thread back and
    // drops whatever error the routine may have stored in it.
    new (&context) zelThreadContext(this);
    if (BuiltinThreadState* listed = ListedBuiltinThreadState(this)) {
        builtinState = listed;
        output = OutputChannelsOf(listed);
    }
    nativeFaulted = 1;
}

void zelThread::Suspend(int16_t reason) {
    suspendFlags |= kSuspendSuspended;
    suspendReason = reason;
    NotifyState(2);
}

int16_t zelThread::StoreHalt() {
    ZEL_CONTEXT_ERROR record{static_cast<uint16_t>(kErrHalted), nullptr, 32512, 0};
    return context.StoreRecord(record);   // which tells the state callback
}

int16_t zelThread::Halt() {
    // Another OS thread holds the lock: a run, which gives it back only at its next
    // statement marker, is asked to halt there; any other holder is done soon (an export
    // in progress, a run about to start).
    while (!Sema4TryTake(&lock, GetCurrentThreadId())) {
        if (runState == kRunRunning) {
            AskToHalt();
            return 0;
        }
        Sleep(1);
    }
    int16_t status = 0;
    if (runState == kRunRunning) {
        status = StoreHalt();
    } else if (runState != kRunIdle) {
        status = EndRun();
    }
    GiveLock();
    return status;
}

int16_t zelThread::EndRun() {
    ReleaseLateWriteBacks(this);
    // Oldest entry first; a cleanup that refuses keeps itself and the newer entries.
    SuspendDataEntry* oldestFirst = nullptr;
    while (suspendTop) {
        SuspendDataEntry* next = suspendTop->next;
        suspendTop->next = oldestFirst;
        oldestFirst = suspendTop;
        suspendTop = next;
    }
    while (oldestFirst) {
        int16_t status = oldestFirst->cleanup ? oldestFirst->cleanup(&context, oldestFirst->data) : 0;
        if (status != 0) {
            while (oldestFirst) {
                SuspendDataEntry* next = oldestFirst->next;
                oldestFirst->next = suspendTop;
                suspendTop = oldestFirst;
                oldestFirst = next;
            }
            return status;
        }
        SuspendDataEntry* next = oldestFirst->next;
        delete oldestFirst;
        oldestFirst = next;
    }
    {
        // What the run's code (or a routine that faulted) left in its frames is released
        // as far as it is sound; a block the heap refuses stays as it is, without a box.
        engine::HeapFaultWatch quiet(nullptr, nullptr);
        LeaveAllFrames(this);
    }
    for (uint16_t i = 0; i < heldCount; ++i) engine::ReleaseHandle(heldHandles[i]);
    heldCount = 0;
    EndBuiltinRunState(this);
    if (runModule) {
        modules::Unload(Inst(), runModule);
        runModule = 0;
    }
    suspendFlags = 0;
    nativeFaulted = 0;
    haltAsked.store(0, std::memory_order_relaxed);
    runState = kRunIdle;
    return 0;
}

namespace {

// The first thread of the instance in the run state, or null.
zelThread* FirstThreadIn(zelInstance* instance, bool running) {
    Sema4Take(&instance->threadListLock, GetCurrentThreadId());
    zelThread* found = nullptr;
    for (zelThreadCore* core = instance->threads; core && !found; core = core->nextThread) {
        zelThread* t = zelThread::FromHandle(core);
        if (t && (running ? t->runState == kRunRunning : t->runState != kRunIdle)) found = t;
    }
    Sema4Give(&instance->threadListLock);
    return found;
}

}  // namespace

int16_t EndThreadRuns(zelInstance* instance) {
    constexpr int16_t kErrActiveThread = -1104;
    if (FirstThreadIn(instance, true)) {
        Sema4Take(&instance->threadListLock, GetCurrentThreadId());
        for (zelThreadCore* core = instance->threads; core; core = core->nextThread) {
            zelThread* t = zelThread::FromHandle(core);
            if (!t || t->runState != kRunRunning) continue;
            t->TellToEnd();
        }
        Sema4Give(&instance->threadListLock);
        return kErrActiveThread;
    }
    // A cleanup may end other threads' runs (a dialog function's): look again each time.
    while (zelThread* t = FirstThreadIn(instance, false)) {
        if (t->runState == kRunRunning) return kErrActiveThread;   // started meanwhile
        if (int16_t status = t->Halt()) return status;
    }
    return 0;
}

zelThread* CurrentBasicThread() {
    zelThreadCore* t = engine::CurrentThread();
    return t ? zelThread::FromHandle(t) : nullptr;
}
