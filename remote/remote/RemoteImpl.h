// The private side of KVREMOTE's "Remote" component.
#pragma once
#include <set>
#include <string>
#include <utility>
#include "kv/Remote.h"

class Marshaller;
class WinSocket;

namespace remote {
class RemoteImpl;

// The delete request's kind, which ends a component's life on the server.
inline constexpr int32_t InvokeDelete = 4;

// Registered with the environment while a Remote waits; its references do nothing.
class WaitMarker : public RemoteWaitMarker {
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KvStatus Abort() override { aborted = true; return KvFail; }
    bool aborted = false;
};

// Set the owner's cancel flag when event -9978 reaches it.
class CancelSink : public KvComponent {
public:
    explicit CancelSink(bool* flag) : flag_(flag) {}
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    KvStatus Invoke(int16_t member, int16_t, KvPtrList*, void*) override {
        if (member == EventCancelCall) *flag_ = true;
        return KvOk;
    }

private:
    bool* flag_;
};

class RemoteImpl : public Remote {
public:
    explicit RemoteImpl(CompDesc* description = nullptr) : remoteDescription_(description) {}
    ~RemoteImpl() override;

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;
    KvStatus ValueSlot28() override;   // DeleteRemote
    KvStatus SendReply(InvokeCmp* invocation, CompDesc* description) override;
    KvStatus StartListening() override;
    KvStatus ServeRequest(Stream* message, int32_t connection) override;
    KvStatus ReleaseTransport() override;
    KvStatus ShutdownTransport() override;
    KvStatus Init(int32_t mode) override;
    KvStatus FindRemoteDescription() override;
    KvStatus ConnectTransport() override;
    KvStatus EndInvoke(int16_t result, Stream* reply, InvokeCmp* invocation, int16_t error) override;

    // The extension of a Remote is its cancel sink: a host connects it to the source of
    // its cancel event (-9978). The sink lives as long as the Remote; its references do
    // nothing.
    KvStatus GetExtension(KvObject** out) override {
        *out = &cancelSink_;
        return KvOk;
    }

private:
    KvStatus Fail(int16_t error) { Report(error); return KvFail; }
    void Report(int16_t error);
    KvObject* Environment() const;
    KvStatus BindShared(int32_t service, const char* className, KvObject** out);
    KvStatus NewInvocation(int16_t member, int16_t kind, KvPtrList* params, void* result, InvokeCmp** out, int16_t* error);
    KvStatus ConnectFor(int16_t kind, KvPtrList* params);
    KvStatus SendRequest(InvokeCmp* invocation, int16_t* error);
    KvStatus AwaitReply(Stream* reply, int16_t* error);
    int16_t ReadReply(int16_t kind, InvokeCmp* invocation, Stream* reply, void* result);
    int16_t CopyResult(InvokeCmp* invocation, void* result);
    void RegisterMarker();
    void UnregisterMarker();
    KvStatus CloseConnection();
    bool Addressable(InvokeCmp* invocation, int32_t connection);
    KvStatus RefuseRequest(int32_t connection);
    void ForgetConnection(int32_t connection);
    static std::string ErrorText(int16_t error);

    CompDesc* remoteDescription_;   // not owned
    WinSocket* transport_ = nullptr;
    Marshaller* marshaller_ = nullptr;
    int32_t mode_ = RemoteClientMode;
    int32_t componentId_ = 0;
    int32_t connection_ = 0;
    CompDesc* remoteLink_ = nullptr;   // owned
    bool busy_ = false;
    KvComponent* requestQueue_ = nullptr;   // no reference
    uint32_t timeoutMilliseconds_ = 0;
    WaitMarker waitMarker_;
    bool cancelled_ = false;
    CancelSink cancelSink_{&cancelled_};
    // Server side: the components created for each connection, so a peer reaches
    // only what the server made for it.
    std::set<std::pair<int32_t, int32_t>> created_;
};
}
