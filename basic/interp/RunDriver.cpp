// The run driver of a Basic thread: calls of one procedure from the host with arguments
// and a result, running a module's MAIN, resuming, and reading what a thread does.
#include <float.h>
#include <cstring>
#include "ClassRegistry.h"
#include "EngineAddress.h"
#include "DialogLinks.h"
#include "ErrorText.h"
#include "Machine.h"
#include "Variant.h"

namespace {

// The type list of a call has one slot more than this, 33 in all: slot 0 is the result and slots 1
// to 32 the parameters. With the object's address, that gives the 34 pointers a call can hold.
constexpr uint16_t kMaxHostArguments = 32;

// Engine handles made for host pointers of the call in progress, given back when it ends.
uint32_t HoldAddress(zelThread* t, const void* p) {
    // An address that is not a handle needs no giving back, so it is returned without being
    // recorded.
    uint32_t a = engine::AddressOf(p);
    if (engine::IsHandle(a)) {
        if (t->heldCount < zelThread::kHeldHandles) t->heldHandles[t->heldCount++] = a;
        else engine::ReleaseHandle(a);   // cannot happen: a call holds at most 34 pointers
    }
    return a;
}

// Called by the heap watch that RunProcedure sets up. It leaves the code in the thread's context,
// where RunProcedure looks for it once the code has ended.
void StoreHeapFault(void* thread) { static_cast<zelThread*>(thread)->context.StoreCode(kErrBadAddress, true); }

// Setting the count to zero makes a second call harmless, so failure paths and ClearRunState can
// both use it.
void ReleaseHeld(zelThread* t) {
    for (uint16_t i = 0; i < t->heldCount; ++i) engine::ReleaseHandle(t->heldHandles[i]);
    t->heldCount = 0;
}

// Bytes the result occupies on the Basic stack, not in the host's variable: an Integer takes a
// whole 4-byte word, and a String, Variant or object takes the word that holds an address. 0 means
// there is no result to pop.
uint32_t ResultSlotBytes(uint32_t type) {
    switch (type & kDtKindMask) {
    case kDtDouble: case kDtCurrency: case kDtDate: return 8;
    case kDtString: case kDtVariant: case kDtInteger: case kDtLong: case kDtSingle: return 4;
    default: return IsObjectGroup(type) ? 4 : 0;
    }
}

void PushWord(zelThread* t, uint32_t v) { Put<uint32_t>(t->sp, v); t->sp += 4; }

// Drops whatever the run left on the stack, so a result must be taken off before this is called.
void ClearRunState(zelThread* t) {
    ReleaseHeld(t);
    EndBuiltinRunState(t);
    t->sp = t->fp = t->stackBase;
    t->depth = 0;
    engine::SetCurrent(engine::CurrentInstance(), nullptr);
}

// Pops the slot PushHostArguments reserved. An Integer copies the low 2 bytes of its 4-byte word.
// For a String, Variant or object nothing is copied, because the word pushed was the address of
// the host's own variable.
void DeliverResult(zelThread* t) {
    uint32_t bytes = ResultSlotBytes(t->resultType);
    if (bytes == 0 || !t->resultAddress || t->sp - bytes < t->stackBase) return;
    t->sp -= bytes;
    uint32_t kind = t->resultType & kDtKindMask;
    if (kind == kDtInteger) memcpy(t->resultAddress, t->sp, 2);
    else if (kind == kDtLong || kind == kDtSingle || bytes == 8) memcpy(t->resultAddress, t->sp, bytes);
}

// A nonzero class index marks a class module, whose procedures need an object to run on; any other
// module must be called without one.
int16_t CheckObjectUse(LoadedModule* module, void* object) {
    if (module->image.classIndex != 0 && !object) return kErrNeedsObject;
    if (module->image.classIndex == 0 && object) return kErrRefusesObject;
    return 0;
}

// Prepares the thread but pushes nothing: the caller still has to put the arguments and a blank
// frame record on the stack before ExecuteThreadRun. The code pointer is set after SelectProcedure
// because it starts from the code base of the selected procedure.
int16_t RunFromStart(zelThread* t, LoadedModule* module, uint16_t proc, void* object) {
    t->errorText[0] = 0;
    t->errorTextFresh = 0;
    t->objectData = object ? HoldAddress(t, object) : 0;
    // The host runs the procedure on its own object of the module's class.
    RecordObjectOfClass(t->Inst(), t->objectData, module->image.classIndex & 0x7FFF);
    int16_t status = SelectProcedure(t, module, proc);
    if (status != 0) return status;
    t->pc = t->codeBase;
    t->line = 0;
    return 0;
}

// The objects a host's argument variable holds are objects of the classes it names: an
// object of the parameter's class, or a Variant's object of its own class.
void RecordHostObjects(zelThread* t, uint32_t type, uintptr_t element) {
    // An array's element is the address of the array, not of a single object or Variant, so it is
    // not read here.
    if (!element || (type & (kDtArray | kDtDynamicArray))) return;
    if (IsObjectGroup(type)) {
        uint32_t object;
        memcpy(&object, reinterpret_cast<const void*>(element), sizeof object);
        RecordObjectOfClass(t->Inst(), object, static_cast<uint16_t>(TypeIndexOf(type)));
    } else if ((type & kDtKindMask) == kDtVariant) {
        RecordObjectVariant(t->Inst(), *reinterpret_cast<const ZEL_VARIANT*>(element));
    }
}

// Pushes the result slot and the arguments as the procedure's prototype declares them.
int16_t PushHostArguments(zelThread* t, const uint32_t* types, int16_t n, const uintptr_t* args) {
    // The types and the host's args share one layout: entry 0 is the result and entry i the i-th
    // parameter. A Sub ignores args[0], but its first argument is still args[1].
    uint32_t resultType = types[0];
    t->resultType = resultType;
    t->resultAddress = resultType == zelThread::kDtVoidResult ? nullptr : reinterpret_cast<void*>(args ? args[0] : 0);
    uint32_t kind = resultType & kDtKindMask;
    if (t->resultAddress) {
        if (kind == kDtString) {
            // The old string is given up before the code runs, so the host's descriptor must be
            // valid on entry, and a failing run does not bring the old value back. The Variant
            // case below works the same way.
            ZelFreeDescr(static_cast<ZEL_STRING_DESCR*>(t->resultAddress));
            PushWord(t, HoldAddress(t, t->resultAddress));
        } else if (kind == kDtVariant) {
            ClearVariant(t, static_cast<ZEL_VARIANT*>(t->resultAddress));
            PushWord(t, HoldAddress(t, t->resultAddress));
        } else if (IsObjectGroup(resultType)) {
            PushWord(t, HoldAddress(t, t->resultAddress));
        } else {
            // Reserves zeroed words for DeliverResult to pop: one for a Long, two for a Double.
            for (uint32_t i = 0; i < ResultSlotBytes(resultType); i += 4) PushWord(t, 0);
        }
    }
    // Pushed from last to first, so three arguments go on as 3, 2, 1 and the first lies next to
    // the frame record.
    for (int16_t i = n; i >= 1; --i) {
        uint32_t type = types[i];
        uintptr_t element = args ? args[i] : 0;
        uint32_t k = type & kDtKindMask;
        // An array goes by address even when its type carries the by-value flag.
        bool byValue = (type & kDtByValue) && !(type & (kDtArray | kDtDynamicArray));
        if (byValue && (k == kDtInteger || k == kDtLong || k == kDtSingle)) {
            // The args entry is the value itself and its low 32 bits are pushed unconverted, so a
            // Single must be passed as its bit pattern.
            PushWord(t, static_cast<uint32_t>(element));
        } else if (byValue && (k == kDtDouble || k == kDtCurrency || k == kDtDate)) {
            // An 8-byte value is passed by pointer. On null, what was already pushed stays on the
            // stack; ZelCallProcObject resets the stack and releases the handles.
            if (!element) return 5;
            memcpy(t->sp, reinterpret_cast<const void*>(element), 8);
            t->sp += 8;
        } else {
            PushWord(t, HoldAddress(t, reinterpret_cast<const void*>(element)));
            RecordHostObjects(t, type, element);
        }
    }
    // The first frame's record starts out zeroed, directly above the arguments. ZelRunObject
    // pushes the same for MAIN.
    memset(t->sp, 0, frame::kRecord);
    t->sp += frame::kRecord;
    return 0;
}

}  // namespace

// The failures before any code runs set the state to idle, which makes ExecuteThreadRun clear the
// thread instead of keeping it as a stopped run that could be resumed.
int16_t RunProcedure(zelThread* t, uint32_t module, uint16_t proc, int16_t mode) {
    LoadedModule* record = modules::ByHandle(t->Inst(), module);
    if (!record) { t->runState = kRunIdle; return kErrBadModuleHandle; }
    int16_t status = SelectProcedure(t, record, proc);
    if (status != 0) { t->runState = kRunIdle; return status; }
    // A resumed run keeps its depth, line and countdown, since its frames are still on the stack.
    if (mode == kResumeFresh) {
        t->depth = 0;
        t->line = 0;
        t->countdown = t->Inst()->counterReload;
        t->countRestart.store(0, std::memory_order_relaxed);
    }
    // An error that came from the statement callback arose before its statement ran, so that
    // statement is not skipped. Running out of code while skipping is a normal end: 0 lets the
    // result be delivered.
    if (mode == kResumeNextStatement && !t->error.fromCallback) {
        status = SkipToNextStatement(t);
        if (status == kErrNoMoreCode) return 0;
        if (status != 0) return status;
    }
    // HandleRuntimeError looks for On Error handlers, and offers the error to the host, only while
    // this is set.
    t->trappable = 1;
    // A block the heap refuses while the code runs came from a descriptor the code wrote:
    // the heap is left as it was and the error is raised at the next statement, or ends
    // the run when no statement follows.
    engine::HeapFaultWatch watch(StoreHeapFault, t);
    status = ExecutePcode(t, mode == kResumeAtStatement || mode == kResumeInDialog);
    // Keeps floating-point exception flags raised by the Basic code from showing up in the host's
    // later arithmetic.
    _clearfp();
    // Covers a refusal after the last statement: the run ended with 0, but the code still waits in
    // the context. ExecuteThreadRun then records it as an unhandled error.
    if (status == 0 && watch.Faults() && t->context.code == kErrBadAddress) {
        t->context.ReadCode(true);
        status = kErrBadAddress;
    }
    return status;
}

// The caller holds the thread's lock, has made the thread current and, for a fresh run, has filled
// the stack. On return the thread is either idle and cleared, or stopped or suspended with its
// frames kept.
int16_t ExecuteThreadRun(zelThread* t, uint32_t module, uint16_t proc, int16_t mode) {
    t->runState = kRunRunning;
    if (t->suspendFlags & kSuspendSuspended) {
        t->suspendFlags = kSuspendResuming;
        t->resumeMode = mode;
    }
    int16_t status = RunProcedure(t, module, proc, mode);
    // HandleRuntimeError moves the state off running when it ends a run. A positive status with
    // the state still running has therefore not been recorded yet.
    if (status > 0 && t->runState == kRunRunning) status = EndRunWithError(t, status);
    if (status != 0 && status != kErrHalted) {
        if (status == kErrProcedureSuspended) status = kErrProcedureInterrupted;
        if (t->suspendFlags & kSuspendSuspended) { status = t->suspendReason; t->runState = kRunSuspended; }
        if (t->runState == kRunRunning) t->runState = kRunStoppedOnError;
        // A stopped or suspended run skips this: its stack, frames and held handles must survive
        // for ZelResumeThread.
        if (t->runState == kRunIdle) ClearRunState(t);
        engine::SetCurrent(engine::CurrentInstance(), nullptr);
        return status;
    }
    // The frames are left before ClearRunState resets the frame pointer and depth they are reached
    // through. A halted run delivers no result.
    if (status == kErrHalted) LeaveAllFrames(t);
    t->haltAsked.store(0, std::memory_order_relaxed);   // a halt asked of a run that ended
    t->runState = kRunIdle;
    if (status == 0) DeliverResult(t);
    ClearRunState(t);
    return status;
}

extern "C" {

ZEL_STATUS ZelCallProcObject(void* handle, uint32_t module, uint16_t proc, uintptr_t* args, void* object) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->TakeLock();
    engine::SetCurrent(t->Instance(), t);
    int16_t status = 0;
    LoadedModule* record = modules::ByHandle(t->Inst(), module);
    uint32_t types[kMaxHostArguments + 1] = {zelThread::kDtVoidResult};
    int16_t n = 0;
    // The first failure decides the status and the later steps are skipped. The record must be
    // checked before CheckObjectUse, which reads it.
    if (t->runState != kRunIdle) status = kErrThreadBusy;
    else if (!record) status = kErrBadModuleHandle;
    else status = CheckObjectUse(record, object);
    if (status == 0) {
        // A procedure compiled without a signature is a Sub without parameters.
        const auto& sigs = record->image.signatures;
        bool hasSignature = proc < sigs.size() && sigs[proc].present && !sigs[proc].types.empty();
        if (hasSignature) {
            // Gives the parameter count, or a negative status. Without a signature the types keep
            // their initial void result and n stays 0, so the host's args are not read.
            n = ZelGetProcPrototype(reinterpret_cast<ZEL_INSTANCE>(t->Inst()), module, proc, types, kMaxHostArguments + 1);
            if (n < 0) status = n;
        } else if (proc >= record->image.procedures.size()) {
            status = kErrProcNotFound;
        }
    }
    if (status == 0) status = RunFromStart(t, record, proc, object);
    if (status == 0) status = PushHostArguments(t, types, n, args);
    if (status == 0) status = ExecuteThreadRun(t, module, proc, kResumeFresh);
    else { ReleaseHeld(t); t->sp = t->fp = t->stackBase; engine::SetCurrent(engine::CurrentInstance(), nullptr); }
    t->GiveLock();
    return status;
}

ZEL_STATUS ZelCallProc(void* thread, uint32_t module, uint16_t proc, uintptr_t* args) {
    return ZelCallProcObject(thread, module, proc, args, nullptr);
}

ZEL_STATUS ZelRunObject(void* handle, const char* path, const char* command, void* object) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->TakeLock();
    zelInstance* instance = t->Inst();
    if (t->runState != kRunIdle) { t->GiveLock(); return kErrThreadBusy; }
    uint32_t module = 0;
    // Loading and counting the module as busy happen under one hold of the instance lock, so no
    // other holder of that lock finds it loaded but not yet busy.
    Sema4Take(&instance->instanceLock, GetCurrentThreadId());
    int16_t status = ZelLoad(reinterpret_cast<ZEL_INSTANCE>(instance), path, &module);
    LoadedModule* record = status == 0 ? modules::ByHandle(instance, module) : nullptr;
    if (record) record->busy++;
    Sema4Give(&instance->instanceLock);
    if (status != 0) { t->GiveLock(); return status; }
    uint16_t mainProc = 0;
    status = CheckObjectUse(record, object);
    if (status == 0) status = ZelFindProc(reinterpret_cast<ZEL_INSTANCE>(instance), module, "MAIN", &mainProc);
    if (status == 0) {
        engine::SetCurrent(instance, t);
        // A null command leaves the thread's earlier command line in place.
        if (command) SetThreadCommandLine(t, command, strlen(command));
        status = RunFromStart(t, record, mainProc, object);
        if (status == 0) {
            t->resultType = zelThread::kDtVoidResult;
            t->resultAddress = nullptr;
            memset(t->sp, 0, frame::kRecord);
            t->sp += frame::kRecord;
            status = ExecuteThreadRun(t, module, mainProc, kResumeFresh);
        }
    }
    Sema4Take(&instance->instanceLock, GetCurrentThreadId());
    if (record->busy) record->busy--;
    Sema4Give(&instance->instanceLock);
    if (t->runState != kRunIdle) t->runModule = module;   // the thread ends or resumes it
    else ZelUnload(reinterpret_cast<ZEL_INSTANCE>(instance), module);
    t->GiveLock();
    return status;
}

ZEL_STATUS ZelRun(void* thread, const char* path, const char* command) {
    return ZelRunObject(thread, path, command, nullptr);
}

ZEL_STATUS ZelResumeThread(void* handle, int16_t mode) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->TakeLock();
    int16_t status;
    if (t->runState != kRunStoppedOnError && t->runState != kRunSuspended) {
        status = kErrResumeWithoutError;
    } else {
        engine::SetCurrent(t->Instance(), t);
        // The fromCallback mark is left alone on purpose of order: RunProcedure still reads it to
        // decide whether to skip the failing statement.
        if (t->runState == kRunStoppedOnError) { t->error.line = 0; t->error.code = 0; t->errorText[0] = 0; }
        status = ExecuteThreadRun(t, t->module, t->procedure, mode);
        // Both statuses mean the run is over, so the module ZelRunObject left loaded can go. After
        // another error or suspension it stays for the next resume; clearing the field prevents a
        // second unload.
        if ((status == 0 || status == kErrHalted) && t->runModule) {
            ZelUnload(reinterpret_cast<ZEL_INSTANCE>(t->Inst()), t->runModule);
            t->runModule = 0;
        }
    }
    t->GiveLock();
    return status;
}

ZEL_STATUS ZelGetThreadInfo(void* handle, ZEL_THREAD_INFO* buffer, uint16_t size) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    ZEL_THREAD_INFO info{};
    if (t->runState != kRunIdle) {
        info.module = t->module;
        info.procedure = t->procedure;
        if (t->line) {
            uint16_t first = 0;
            int16_t status = ZelGetProcLine(reinterpret_cast<ZEL_INSTANCE>(t->Inst()), t->module, t->procedure, &first);
            if (status != 0) return status;
            info.line = static_cast<uint16_t>(first + t->line);
        }
        info.runState = t->runState;
        info.depth = t->depth;
    }
    FillDialogLinks(t, &info);
    // Copies no more than the caller's size, so a shorter buffer receives the leading fields.
    if (buffer) memcpy(buffer, &info, size < sizeof info ? size : sizeof info);
    return 0;
}

ZEL_STATUS ZelGetErrorInfo(void* handle, ZEL_ERROR_INFO* buffer, uint16_t size) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    if (t->runState == kRunIdle) return kErrNotInErrorState;
    if (!t->errorText[0] && t->error.code != 0) {
        char text[kInstanceErrorTextMax + 1] = "";
        // Raised by number: the stored text has no arguments to fill in.
        if (!ErrorTextWithoutArguments(static_cast<int16_t>(t->error.code), text, sizeof t->errorText))
            ErrorTextWithoutArguments(kInternalErrorText, text, sizeof t->errorText);
        // CopyErrorText marks the text as fresh. Left set, that mark would make HandleRuntimeError
        // keep this text for a later error that has none of its own.
        CopyErrorText(t, text);
        t->errorTextFresh = 0;   // the standard text, kept only until the next error
    }
    // The text is passed as a pointer into the thread, so the host must copy it before resuming,
    // which clears it.
    ZEL_ERROR_INFO info{t->error.module, t->error.procedure, t->error.line, t->error.code, t->errorText};
    if (buffer) memcpy(buffer, &info, size < sizeof info ? size : sizeof info);
    return 0;
}

ZEL_STATUS ZelGetCurrentThread(void** out) {
    zelThread* t = CurrentBasicThread();
    if (out) *out = t;
    return t ? 0 : kErrBadThread;
}

ZEL_STATUS ZelSetCommandLine(void* handle, const char* text) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    // Null text counts as an empty command line. A text over the limit is refused and the stored
    // one stays.
    size_t length = text ? strlen(text) : 0;
    if (length > 65000) return 5;
    // The one store Command reads.
    SetThreadCommandLine(t, text, length);
    return 0;
}

ZEL_STATUS ZelGetCommandLine(void* handle, char* buffer, uint16_t size) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    // Returning here also keeps size - 1 from wrapping below. A size of 5 yields at most 4
    // characters and the terminator.
    if (!buffer || size == 0) return 0;
    const char* text = ThreadCommandLine(t);
    size_t n = strnlen(text, size - 1u);
    memcpy(buffer, text, n);
    buffer[n] = 0;
    return 0;
}

}  // extern "C"
