// Binding the shared transport and Marshaller, the serving side (listening, received
// requests, replies) and giving the transport back.
#include <windows.h>
#include <string>
#include "RemoteImpl.h"
#include "kv/CompDesc.h"
#include "kv/InvokeCmp.h"
#include "kv/KvFactory.h"
#include "kv/Marshaller.h"
#include "kv/ProjectCache.h"
#include "kv/ServerEngine.h"
#include "kv/Stream.h"
#include "kv/WinSocket.h"

namespace remote {
// A client closes its connection before handing the transport back, because ReleaseTransport
// refuses for as long as the transport reports itself in use.
RemoteImpl::~RemoteImpl() {
    if (remoteLink_) remoteLink_->Release();
    if (mode_ == RemoteClientMode) {
        CloseConnection();
        // On success this nulls both pointers, so the two checks after it do nothing. When it
        // refuses, both pointers are still set and each reference is dropped exactly once below.
        ReleaseTransport();
        // A refusal is not kept: this Remote's own references always go.
        if (transport_) transport_->Release();
        if (marshaller_) marshaller_->Release();
    }
}

// Null without a factory. BindShared and Init turn that into KvFail, while ReleaseTransport merely
// skips clearing the shared slots.
KvObject* RemoteImpl::Environment() const { return GetFactory() ? GetFactory()->Environment() : nullptr; }

void RemoteImpl::Report(int16_t error) {
    if (GetFactory()) GetFactory()->ReportError(0, error);
}

// Takes the shared object, or makes it by class name and shares it.
KvStatus RemoteImpl::BindShared(int32_t service, const char* className, KvObject** out) {
    // A pointer that is already bound is kept, so calling Init again after a partial failure takes
    // no second reference.
    if (*out) return KvOk;
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return KvFail;
    if (cache->GetSharedObject(service, out) == KvOk && *out) return KvOk;
    *out = nullptr;
    if (cache->CreateComponent(className, out) != KvOk || !*out) return KvFail;
    // The new object counts as bound only once it is shared. If sharing fails, the reference is
    // given back and *out is null again, so the caller never holds a private copy that others
    // cannot find.
    if (cache->SetSharedObject(service, *out) == KvOk) return KvOk;
    (*out)->Release();
    *out = nullptr;
    return KvFail;
}

KvStatus RemoteImpl::Init(int32_t mode) {
    auto* cache = static_cast<ProjectCache*>(Environment());
    // Both bindings come before the mode is looked at, since client and server need them alike. If
    // a later lookup fails, they stay bound and mode_ keeps its earlier value.
    if (!cache || BindShared(ServiceWinSocket, "WinSocket", reinterpret_cast<KvObject**>(&transport_)) != KvOk ||
        BindShared(ServiceMarshaller, "Marshaller", reinterpret_cast<KvObject**>(&marshaller_)) != KvOk)
        return KvFail;
    KvObject* needed = nullptr;
    if (mode == RemoteServerMode) {
        if (cache->GetSharedObject(ServiceRequestQueue, &needed) != KvOk || !needed) return KvFail;
        requestQueue_ = static_cast<KvComponent*>(needed);
        // The lookup's reference is given back at once, so requestQueue_ is a borrowed pointer:
        // this class must not release it.
        needed->Release();
    } else {
        // The client only checks that these services are present; it keeps no pointer to either.
        for (int32_t service : {ServiceCommonUI, ServiceLoader}) {
            if (cache->GetSharedObject(service, &needed) != KvOk || !needed) return KvFail;
            needed->Release();
        }
    }
    // Set last, so ServeRequest, which insists on server mode, turns requests away until Init has
    // found everything. Any value other than RemoteServerMode counts as client.
    mode_ = mode == RemoteServerMode ? RemoteServerMode : RemoteClientMode;
    return KvOk;
}

KvStatus RemoteImpl::StartListening() {
    KvObject* engine = nullptr;
    if (!transport_ || !GetFactory() || GetFactory()->GetService(ServiceEngine, &engine) != KvOk || !engine) return KvFail;
    int32_t port = 0;
    // The port starts at 0 and the call's status is not looked at, so an engine that sets no port
    // ends in RemoteErrorNoPort.
    static_cast<ServerEngine*>(engine)->GetPort(&port);
    engine->Release();
    if (port == 0) return Fail(RemoteErrorNoPort);
    int32_t listening = 0;
    if (transport_->StartAccepting(0, this, &listening, port) != KvOk) return Fail(RemoteErrorAccept);
    return KvOk;
}

// Requests that name a project and component (create, connection, description) go to
// the request queue, which serves only what it publishes; every other request must
// address a component created for this same connection.
bool RemoteImpl::Addressable(InvokeCmp* invocation, int32_t connection) {
    // An invocation whose kind or id cannot be read is not addressable, whatever the connection
    // has created.
    int32_t kind = -1;
    int32_t id = 0;
    if (invocation->GetKind(&kind) != KvOk || invocation->GetComponentId(&id) != KvOk) return false;
    if (kind == InvokeCreate || kind == InvokeConnectionInformation || kind == InvokeComponentDescription) return true;
    return created_.count({connection, id}) != 0;
}

// A message without a stream is the transport's notice that the connection closed:
// the components made for it can no longer be addressed.
KvStatus RemoteImpl::ServeRequest(Stream* message, int32_t connection) {
    if (mode_ != RemoteServerMode || !requestQueue_ || !marshaller_) return KvFail;
    if (!message) {
        ForgetConnection(connection);
        return KvOk;
    }
    // Each request gets its own InvokeCmp, which the marshaller fills from the stream.
    KvObject* made = nullptr;
    if (!GetFactory() || GetFactory()->CreateComponent("InvokeCmp", &made) != KvOk || !made) return KvFail;
    auto* invocation = static_cast<InvokeCmp*>(made);
    KvStatus status = marshaller_->UnmarshalInvoke(invocation, message);
    // This must run before the delete below erases the pair, or every delete would be refused. A
    // message that failed to unmarshal skips the check, falls through the status chain and returns
    // its own error.
    if (status == KvOk && !Addressable(invocation, connection)) {
        invocation->Release();
        Report(RemoteErrorNotPublished);
        return RefuseRequest(connection);
    }
    int32_t kind = -1, id = 0;
    invocation->GetKind(&kind);
    invocation->GetComponentId(&id);
    // The id is forgotten before the delete is queued, so later requests cannot reach a component
    // that is about to go. If connection 3 created id 7, its first delete removes {3, 7} and a
    // second one is refused.
    if (status == KvOk && kind == InvokeDelete) created_.erase({connection, id});
    // SendReply reads this number back from the invocation to find the connection to answer and to
    // record what was created.
    if (status == KvOk) status = invocation->SetConnection(connection);
    if (status == KvOk) status = invocation->SetRemote(this);
    if (status == KvOk) status = static_cast<RequestQueue*>(requestQueue_)->QueueRequest(invocation);
    invocation->Release();
    return status;
}

// A request for a component this connection did not create is answered with an error
// reply carrying the text of error 31; the connection stays open.
KvStatus RemoteImpl::RefuseRequest(int32_t connection) {
    KvObject* made = nullptr;
    KvObject* text = nullptr;
    if (!GetFactory() || GetFactory()->CreateComponent("InvokeCmp", &made) != KvOk || !made) return KvFail;
    auto* reply = static_cast<InvokeCmp*>(made);
    // From here each step runs only if the previous one succeeded, so a single check at the end
    // covers them all.
    KvStatus status = GetFactory()->CreateComponent("String", &text) == KvOk && text ? KvOk : KvFail;
    if (status == KvOk) status = static_cast<KvStringBase*>(text)->SetText(ErrorText(RemoteErrorNotPublished).c_str());
    if (status == KvOk) status = reply->InsertArgumentObject(0, static_cast<KvComponent*>(text));
    // The non-zero status also keeps SendReply from recording a created component for this reply.
    if (status == KvOk) status = reply->SetStatus(-1);
    if (status == KvOk) status = reply->SetConnection(connection);
    // Our own reference to the text goes whether or not the reply accepted it.
    if (text) text->Release();
    if (status != KvOk) {
        reply->Release();
        return KvFail;
    }
    return SendReply(reply, nullptr);   // takes the reply's reference
}

// The text of one of our error numbers, from this library's string table.
std::string RemoteImpl::ErrorText(int16_t error) {
    HMODULE self = nullptr;
    // Looking the module up by an address inside it finds this library rather than the host
    // program. The reference count is left unchanged, so no FreeLibrary is due.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&RemoteImpl::ErrorText), &self);
    char text[256] = {};
    // LoadStringA cuts longer texts to 255 characters and answers 0 for a missing entry; number 31
    // would then read "Remote error 31".
    int length = self ? LoadStringA(self, static_cast<UINT>(error), text, sizeof text) : 0;
    return length > 0 ? std::string(text, static_cast<size_t>(length)) : "Remote error " + std::to_string(error);
}

void RemoteImpl::ForgetConnection(int32_t connection) {
    // The walk continues from the iterator that erase returns, since the erased one is no longer
    // valid. Once it ends, a new connection given the same number cannot address the old one's
    // components.
    for (auto it = created_.begin(); it != created_.end();)
        it = it->first == connection ? created_.erase(it) : std::next(it);
}

// Takes over the caller's reference to the invocation on success and failure alike, so callers
// must not touch it afterwards.
KvStatus RemoteImpl::SendReply(InvokeCmp* invocation, CompDesc* description) {
    if (!invocation) return KvFail;
    int32_t connection = 0, kind = -1, id = 0;
    // Starts as a failure, so a status that cannot be read never records a component.
    int16_t status = -1;
    invocation->GetConnection(&connection);
    invocation->GetKind(&kind);
    invocation->GetComponentId(&id);
    invocation->GetStatus(&status);
    // Recorded before the reply is sent: the client may use the new id as soon as the reply
    // arrives, and Addressable must already know it.
    if (status == 0 && kind == InvokeCreate) created_.insert({connection, id});
    KvObject* made = nullptr;
    KvStatus result = KvFail;
    if (transport_ && marshaller_ && GetFactory() && GetFactory()->CreateComponent("Stream", &made) == KvOk && made) {
        auto* stream = static_cast<Stream*>(made);
        result = marshaller_->MarshalInvoke(invocation, stream, description);
        invocation->Release();
        // Nulled so that the release at the end, meant for the path where no stream was made, does
        // not drop the reference twice.
        invocation = nullptr;
        if (result == KvOk) result = transport_->SendStream(stream, connection);
        stream->Release();
    }
    if (invocation) invocation->Release();
    return result;
}

KvStatus RemoteImpl::ReleaseTransport() {
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (transport_) {
        // Tested before anything is released, so a refusal leaves the transport and the marshaller
        // both bound and usable.
        if (transport_->IsInUse() != 0) return Fail(RemoteErrorTransportBusy);
        // When Release answers 0 the shared slot is cleared, so a later BindShared makes a new
        // object instead of finding the old pointer.
        if (transport_->Release() == 0 && cache) cache->SetSharedObject(ServiceWinSocket, nullptr);
        transport_ = nullptr;
    }
    if (marshaller_) {
        if (marshaller_->Release() == 0 && cache) cache->SetSharedObject(ServiceMarshaller, nullptr);
        marshaller_ = nullptr;
    }
    return KvOk;
}

KvStatus RemoteImpl::ShutdownTransport() {
    // Having no transport is reported with the same error as a failed shutdown. The pointer stays
    // bound; only ReleaseTransport gives it up.
    if (!transport_ || transport_->Shutdown() != KvOk) return Fail(RemoteErrorTransportBusy);
    return KvOk;
}
}
