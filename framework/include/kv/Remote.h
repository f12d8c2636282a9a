// The interface of the "Remote" component class (KVREMOTE): the stand-in for a
// component that lives in another process. On the calling side Invoke (slot 14) packs
// each call into an InvokeCmp, sends it as a Marshaller message over the shared
// WinSocket and waits for the reply; on the serving side it hands received requests to
// the request queue and sends the replies back.
#pragma once
#include "kv/KvValue.h"

class InvokeCmp;
class Stream;

// The modes of Remote::Init.
enum RemoteMode : int32_t { RemoteClientMode = 0, RemoteServerMode = 1 };

// Error numbers the Remote reports through its factory.
enum RemoteError : int16_t {
    RemoteErrorBusy = 2,
    RemoteErrorCreateInvocation = 3,
    RemoteErrorSetMember = 4,
    RemoteErrorSetKind = 5,
    RemoteErrorSetArguments = 6,
    RemoteErrorConnect = 7,
    RemoteErrorComponentId = 8,
    RemoteErrorCreateStream = 9,
    RemoteErrorWriteMessage = 10,
    RemoteErrorSend = 11,
    RemoteErrorReadReply = 12,
    RemoteErrorReadStatus = 13,
    RemoteErrorCreatedDescription = 14,
    RemoteErrorResult = 15,
    RemoteErrorStringResult = 16,
    RemoteErrorNoPort = 17,
    RemoteErrorAccept = 18,
    RemoteErrorTransportBusy = 19,
    RemoteErrorNoRemoteLink = 20,
    RemoteErrorOpenConnection = 21,
    RemoteErrorDeleteWhileBusy = 26,
    RemoteErrorCancelled = 29,
    RemoteErrorTimedOut = 30,
    RemoteErrorNotPublished = 31,
};

// The event whose arrival at the Remote's cancel sink ends a wait.
inline constexpr int16_t EventCancelCall = -9978;

// Slot 28, the value base's ValueSlot28, is DeleteRemote: delete the remote component
// and close the connection. Slots 27 and 29 to 35 keep the value-base defaults.
class Remote : public KvValueBase {
public:
    KvStatus DeleteRemote() { return ValueSlot28(); }

    // Server side: send the reply of a served request. The caller's reference of the
    // invocation passes to this operation.
    virtual KvStatus SendReply(InvokeCmp* invocation, CompDesc* description) = 0;        // 36
    virtual KvStatus StartListening() = 0;                                               // 37
    // One received request; no message: the connection closed, and what was made for
    // it can no longer be addressed.
    virtual KvStatus ServeRequest(Stream* message, int32_t connection) = 0;              // 38
    virtual KvStatus ReleaseTransport() = 0;                                             // 39
    virtual KvStatus ShutdownTransport() = 0;                                            // 40
    virtual KvStatus Init(int32_t mode) = 0;                                             // 41
    virtual KvStatus FindRemoteDescription() = 0;                                        // 42
    virtual KvStatus ConnectTransport() = 0;                                             // 43
    virtual KvStatus EndInvoke(int16_t result, Stream* reply, InvokeCmp* invocation, int16_t error) = 0; // 44
};

// The marker a Remote registers with the environment while it waits: a host that
// postpones its own closing calls Abort on the last registered object.
class RemoteWaitMarker : public KvComponent {
public:
    virtual KvStatus Abort() = 0;                                                        // 27
};

// The request queue of a serving process (service 11): takes each served request.
class RequestQueue : public KvComponent {
public:
    virtual KvStatus QueueSlot27() { return KvFail; }                                    // 27
    virtual KvStatus QueueSlot28() { return KvFail; }                                    // 28
    virtual KvStatus QueueSlot29() { return KvFail; }                                    // 29
    // The queue takes one reference of the invocation.
    virtual KvStatus QueueRequest(InvokeCmp* invocation) = 0;                            // 30
};
