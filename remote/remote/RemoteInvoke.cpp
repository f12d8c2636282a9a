// The calling side: one invocation at a time, packed into an InvokeCmp, written by the
// Marshaller, sent over the transport, and its reply awaited while the thread's
// messages keep being dispatched, up to the connection's time-out.
#include <cstring>
#include "RemoteImpl.h"
#include "kv/CommonUI.h"
#include "kv/InvokeCmp.h"
#include "kv/KvFactory.h"
#include "kv/Marshaller.h"
#include "kv/ProjectCache.h"
#include "kv/Stream.h"
#include "kv/WinSocket.h"

namespace remote {
namespace {
// The cast is unchecked, so T must be the type that className makes. A null factory or a failed
// creation both give null, and the caller releases what it gets.
template <class T> T* Create(KvFactory* factory, const char* className) {
    KvObject* made = nullptr;
    if (!factory || factory->CreateComponent(className, &made) != KvOk) return nullptr;
    return static_cast<T*>(made);
}
}

KvStatus RemoteImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    // AwaitReply dispatches messages, so host code can call in again before the first call ends.
    // That second call is refused here without EndInvoke, which would clear the flag of the call
    // still running.
    if (busy_) return Fail(RemoteErrorBusy);
    busy_ = true;
    int16_t error = 0;
    InvokeCmp* invocation = nullptr;
    if (!transport_ || !marshaller_ || NewInvocation(member, kind, params, result, &invocation, &error) != KvOk)
        return EndInvoke(KvFail, nullptr, invocation, error);
    // These three kinds open a connection of their own; every other kind goes out over the
    // connection_ an earlier call left open.
    bool byNames = kind == InvokeCreate || kind == InvokeConnectionInformation || kind == InvokeComponentDescription;
    if (byNames && ConnectFor(kind, params) != KvOk)
        return EndInvoke(KvFail, nullptr, invocation, RemoteErrorConnect);
    // A create request has no component id yet; ReadReply takes it from the reply, and later calls
    // send it from here.
    if (kind != InvokeCreate && invocation->SetComponentId(componentId_) != KvOk)
        return EndInvoke(KvFail, nullptr, invocation, RemoteErrorComponentId);
    if (SendRequest(invocation, &error) != KvOk) return EndInvoke(KvFail, nullptr, invocation, error);
    Stream* reply = Create<Stream>(GetFactory(), "Stream");
    if (!reply) return EndInvoke(KvFail, nullptr, invocation, RemoteErrorCreateStream);
    if (AwaitReply(reply, &error) != KvOk) return EndInvoke(KvFail, reply, invocation, error);
    error = ReadReply(kind, invocation, reply, result);
    // ReadReply's -1 still fails the call but is passed on as 0, so EndInvoke reports nothing
    // more.
    return EndInvoke(error ? KvFail : KvOk, reply, invocation, error > 0 ? error : 0);
}

KvStatus RemoteImpl::NewInvocation(int16_t member, int16_t kind, KvPtrList* params, void* result, InvokeCmp** out,
                                   int16_t* error) {
    *out = Create<InvokeCmp>(GetFactory(), "InvokeCmp");
    // From here on a failure leaves the invocation in *out, so that the caller's EndInvoke can
    // release it.
    if (!*out) { *error = RemoteErrorCreateInvocation; return KvFail; }
    InvokeCmp* invocation = *out;
    // The first setter that fails picks the error and skips the rest. The return value is read
    // from *error, so the caller must pass it in as 0.
    if (invocation->SetMember(member) != KvOk) *error = RemoteErrorSetMember;
    else if (invocation->SetKind(kind) != KvOk) *error = RemoteErrorSetKind;
    else if (params && invocation->SetArgumentList(params) != KvOk) *error = RemoteErrorSetArguments;
    else if (invocation->SetResultObject(result ? *static_cast<void**>(result) : nullptr) != KvOk) *error = RemoteErrorResult;
    return *error ? KvFail : KvOk;
}

// Kinds 5 and 9 without a description of their own take the one in the arguments.
KvStatus RemoteImpl::ConnectFor(int16_t kind, KvPtrList* params) {
    // Cleared before registering, because UnregisterMarker passes an abort on whenever this flag
    // is set.
    waitMarker_.aborted = false;
    RegisterMarker();
    KvStatus status = KvOk;
    if (!remoteDescription_ && kind != InvokeCreate) {
        // The list must reach past the index: with four parameters, kind
        // InvokeConnectionInformation finds 4 > 4 false, takes no description and fails without
        // connecting.
        int16_t index = kind == InvokeConnectionInformation ? 4 : 6;
        void* given = params && params->GetCount() > index ? params->GetAt(index) : nullptr;
        remoteDescription_ = static_cast<CompDesc*>(given);
        if (!given) status = KvFail;
    }
    if (status == KvOk) status = ConnectTransport();
    UnregisterMarker();
    return status;
}

KvStatus RemoteImpl::SendRequest(InvokeCmp* invocation, int16_t* error) {
    Stream* message = Create<Stream>(GetFactory(), "Stream");
    if (!message) { *error = RemoteErrorCreateStream; return KvFail; }
    KvStatus status = KvFail;
    if (marshaller_->MarshalInvoke(invocation, message, remoteDescription_) != KvOk) {
        *error = RemoteErrorWriteMessage;
    } else if (transport_->SendStream(message, connection_) != KvOk) {
        connection_ = 0;
        *error = RemoteErrorSend;
    } else {
        status = KvOk;
    }
    message->Release();
    return status;
}

// Waits for the reply while dispatching the thread's messages. A lost connection, the
// cancel event, a quit request (posted again for the caller's loop) or the time-out,
// when the link sets one, end the wait and close the connection.
KvStatus RemoteImpl::AwaitReply(Stream* reply, int16_t* error) {
    KvObject* ui = nullptr;
    if (GetFactory()->GetService(ServiceCommonUI, &ui) != KvOk) ui = nullptr;
    if (ui) static_cast<CommonUI*>(ui)->SetWaitCursor(1);
    waitMarker_.aborted = false;
    RegisterMarker();
    // Only a cancel event that arrives during this wait counts; an earlier one is dropped here.
    cancelled_ = false;
    int16_t status = 0;
    DWORD started = GetTickCount();
    bool timedOut = false;
    bool quit = false;
    WPARAM quitCode = 0;
    // KvFail alone means keep waiting; any other answer leaves the loop, and status then tells a
    // reply from a lost connection (-1). A cancel raised during dispatch wins even if this receive
    // completes the reply.
    while (!quit && transport_->ReceiveStream(reply, connection_, &status) == KvFail && !cancelled_) {
        DWORD waitFor = INFINITE;
        if (timeoutMilliseconds_) {
            // Unsigned subtraction stays right when the tick count wraps. The start is never
            // reset, so messages do not extend the limit: with 5000 ms set and 1200 gone, the next
            // wait is at most 3800.
            DWORD waited = GetTickCount() - started;
            if (waited >= timeoutMilliseconds_) { timedOut = true; break; }
            waitFor = timeoutMilliseconds_ - waited;
        }
        // MWMO_INPUTAVAILABLE makes the wait return for input already seen but still queued;
        // without it the thread could sleep while a message is pending.
        MsgWaitForMultipleObjectsEx(0, nullptr, waitFor, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (!cancelled_ && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // PM_REMOVE has taken the quit message off the queue, so its code is kept for the
            // PostQuitMessage below.
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    UnregisterMarker();
    if (ui) {
        static_cast<CommonUI*>(ui)->SetWaitCursor(0);
        ui->Release();
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    if (status != -1 && !cancelled_ && !quit && !timedOut) return KvOk;
    // Closing keeps a late answer to this request from being read as the reply to the next one.
    CloseConnection();
    *error = cancelled_ || quit ? RemoteErrorCancelled : timedOut ? RemoteErrorTimedOut : 0;
    return KvFail;
}

// The reply's status, arguments and result; answers 0, an error number, or -1 for a
// failure without a number of its own.
int16_t RemoteImpl::ReadReply(int16_t kind, InvokeCmp* invocation, Stream* reply, void* result) {
    if (marshaller_->UnmarshalInvoke(invocation, reply) != KvOk) return RemoteErrorReadReply;
    // The id is stored before the status is looked at, so a reply with a failed status updates it
    // too.
    if (invocation->GetComponentId(&componentId_) != KvOk) return RemoteErrorComponentId;
    int16_t status = 0;
    if (invocation->GetStatus(&status) != KvOk) return RemoteErrorReadStatus;
    // -1: the server's error, already recorded; any other failed status (a connection
    // or description reply that described nothing) has no error of its own.
    bool query = kind == InvokeConnectionInformation || kind == InvokeComponentDescription;
    if (status != 0) {
        // The connection of a query serves that one call, so it is closed here on failure and
        // below on success.
        if (query) CloseConnection();
        return -1;
    }
    if (kind == InvokeCreate) {
        void* created = nullptr;
        if (invocation->GetArgumentAt(3, &created) != KvOk || !created) return RemoteErrorCreatedDescription;
        remoteDescription_ = static_cast<CompDesc*>(created);
    }
    if (kind == 0 || kind == InvokeGetProperty) {
        int16_t copied = CopyResult(invocation, result);
        if (copied) return copied;
    }
    if (query && CloseConnection() != KvOk) return -1;
    return 0;
}

int16_t RemoteImpl::CopyResult(InvokeCmp* invocation, void* result) {
    int16_t type = -1;
    if (invocation->GetResultType(&type) != KvOk) return RemoteErrorResult;
    // Type -1 means the invocation has no result, which is success with nothing to copy.
    if (type == -1) return 0;
    void* value = nullptr;
    if (invocation->GetResultObject(&value) != KvOk) return RemoteErrorResult;
    void* storage = result ? *static_cast<void**>(result) : nullptr;
    // NewInvocation handed over the caller's own storage, so a component result loaded in place is
    // already there and must not be copied onto itself.
    if (!storage || !value || storage == value) return 0;
    // A string's storage is an object that holds its text, so it is set through SetText rather
    // than overwritten byte by byte.
    if (type == KvTypeString) {
        char* text = nullptr;
        if (static_cast<KvStringBase*>(value)->GetText(&text) != KvOk ||
            static_cast<KvStringBase*>(storage)->SetText(text ? text : "") != KvOk)
            return RemoteErrorStringResult;
        return 0;
    }
    // A type without a width copies nothing and still succeeds.
    size_t width = KvTypeElementWidth(type);
    if (width) memcpy(storage, value, width);
    return 0;
}

// Every path of Invoke after busy_ is set ends here, so reply and invocation may each be null,
// depending on how far the call got.
KvStatus RemoteImpl::EndInvoke(int16_t result, Stream* reply, InvokeCmp* invocation, int16_t error) {
    if (error) Report(error);
    if (reply) reply->Release();
    if (invocation) {
        // The argument list belongs to the caller, so it is detached before the invocation is
        // released.
        invocation->SetArgumentList(nullptr);
        invocation->Release();
    }
    // Cleared last, so a call made from the error report or the releases above is still refused as
    // busy.
    busy_ = false;
    return result;
}
}
