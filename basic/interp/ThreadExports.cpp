// Host exports of Basic threads: creation and destruction, halt and suspension, the
// suspend-data stack, the thread-state callback and the small per-thread host values.
#include <new>
#include "BasicThread.h"
#include "ErrorText.h"
#include "Machine.h"

namespace {

constexpr int16_t kThreadClientSlot = -3;

zelThread* ThreadOfContext(ZEL_CONTEXT context) {
    zelThreadCore* core = context ? context->GetThread() : nullptr;
    return core ? zelThread::FromHandle(core) : nullptr;
}

}  // namespace

extern "C" {

ZEL_STATUS ZelCreateThreadEx(ZEL_INSTANCE instance, void** out, uint32_t flags) {
    if (!instance || !out) return 5;
    zelThread* thread = nullptr;
    int16_t status = zelThread::Create(InstanceOf(instance), flags, &thread);
    if (status == 0) *out = thread;
    return status;
}

ZEL_STATUS ZelCreateThread(ZEL_INSTANCE instance, void** out) { return ZelCreateThreadEx(instance, out, 0); }

ZEL_STATUS ZelKillThread(void* handle) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    // A thread whose run is still on the native stack (killed from a routine its own
    // run called) is not freed under that run: it is told to stop instead.
    if (t->runState == kRunRunning) {
        t->TellToEnd();
        return kErrThreadBusy;
    }
    zelInstance* instance = t->Inst();
    Sema4Take(&instance->threadListLock, GetCurrentThreadId());
    int16_t status = t->Halt();
    if (status == 0) zelThreadCore::Destroy(t);
    Sema4Give(&instance->threadListLock);
    return status;
}

ZEL_STATUS ZelThreadHalt(void* handle) {
    zelThread* t = zelThread::FromHandle(handle);
    return t ? t->Halt() : kErrBadThread;
}

ZEL_STATUS ZelThreadSuspend(void* handle) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->suspendFlags |= kSuspendSuspended;
    t->suspendReason = kErrProcedureInterrupted;
    return t->NotifyState(2);
}

ZEL_STATUS ZelGetSuspend(ZEL_CONTEXT context, uint16_t* flags) {
    zelThread* t = ThreadOfContext(context);
    if (!t) return kErrBadThread;
    if (flags) *flags = t->suspendFlags;
    return 0;
}

ZEL_STATUS ZelClrResuming(ZEL_CONTEXT context) {
    zelThread* t = ThreadOfContext(context);
    if (!t) return kErrBadThread;
    t->suspendFlags &= ~kSuspendResuming;
    return 0;
}

ZEL_STATUS ZelPushSuspendData(ZEL_CONTEXT context, uint32_t data, ZEL_SUSPEND_CLEANUP cleanup) {
    zelThread* t = ThreadOfContext(context);
    if (!t) return kErrBadThread;
    auto* entry = new (std::nothrow) SuspendDataEntry{t->suspendTop, data, cleanup};
    if (!entry) return 7;
    t->suspendTop = entry;
    return 0;
}

ZEL_STATUS ZelPopSuspendData(ZEL_CONTEXT context, uint32_t* data) {
    zelThread* t = ThreadOfContext(context);
    if (!t) return kErrBadThread;
    SuspendDataEntry* entry = t->suspendTop;
    if (!entry) return kErrSuspendStackEmpty;
    t->suspendTop = entry->next;
    if (data) *data = entry->data;
    delete entry;
    return 0;
}

ZEL_STATUS ZelSetThreadStateCallBack(void* handle, ZEL_THREADSTATE_CALLBACK callback, uint32_t data, uint16_t* code) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->TakeLock();
    t->stateCallback = callback;
    t->stateData = data;
    if (code) *code = t->context.code;
    t->GiveLock();
    return 0;
}

ZEL_STATUS ZelGetThreadStateCallBack(void* handle, ZEL_THREADSTATE_CALLBACK* callback, uint32_t* data) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->TakeLock();
    if (callback) *callback = t->stateCallback;
    if (data) *data = t->stateData;
    t->GiveLock();
    return 0;
}

ZEL_STATUS ZelGetClientThreadData(void* handle, uint32_t* out) {
    zelThread* t = zelThread::FromHandle(handle);
    return t ? t->GetLong(kThreadClientSlot, out) : kErrBadThread;
}

ZEL_STATUS ZelSetClientThreadData(void* handle, uint32_t value) {
    zelThread* t = zelThread::FromHandle(handle);
    return t ? t->SetLong(kThreadClientSlot, value) : kErrBadThread;
}

// Checked as well: a foreign pointer must not be written through.
ZEL_STATUS ZelGetThreadLong(void* handle, int16_t n, uint32_t* out) {
    zelThread* t = zelThread::FromHandle(handle);
    return t ? t->GetLong(n, out) : kErrBadThread;
}

ZEL_STATUS ZelSetThreadLong(void* handle, int16_t n, uint32_t value) {
    zelThread* t = zelThread::FromHandle(handle);
    return t ? t->SetLong(n, value) : kErrBadThread;
}

ZEL_STATUS ZelSetHwndParent(void* handle, HWND parent) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    t->parentWindow = parent;
    return 0;
}

ZEL_STATUS ZelGetHwndParent(void* handle, HWND* out) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    if (out) *out = t->parentWindow;
    return 0;
}

ZEL_STATUS ZelThreadError(void* handle, int16_t code) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    engine::SetCurrent(t->Instance(), t);
    t->trappable = 1;
    // Stored as pending: the machine raises it at the next statement or native-call return.
    return t->context.StoreCode(static_cast<uint16_t>(code), true);
}

void* ZelThreadAllocMem(void* handle, uint16_t size) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return nullptr;
    void* p = ZelAllocMem(t->GetHeap(), size);
    if (!p) ZelThreadError(t, 7);
    return p;
}

// The heap of the instance an engine object belongs to: an instance handle, a Basic
// thread's handle, or the context of either (which every registered routine receives), of
// any live instance.
ZEL_HEAP ZelGetInstanceHeap(void* object) {
    zelInstance* owner = LiveInstanceOf(object);
    return owner ? owner->GetHeap() : nullptr;
}

ZEL_STATUS ZelGetThreadContext(void* handle, ZEL_CONTEXT* out) {
    zelThread* t = zelThread::FromHandle(handle);
    if (!t) return kErrBadThread;
    if (out) *out = &t->context;
    return 0;
}

}  // extern "C"
