// Connections: the description's "Remote" link gives host, port, security and the
// time-out of the wait; the transport opens and connects a handle.
#include <algorithm>
#include <cstring>
#include "RemoteImpl.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "kv/WinSocket.h"

namespace remote {
namespace {
const char* const RemoteClassText = "Remote";
// The longest TimeOut in seconds whose milliseconds fit below INFINITE.
constexpr int32_t MostTimeoutSeconds = 4294966;

// The value of the first attribute of the names that exists; null when none does.
const void* AttributeValue(CompDesc* link, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        KvComponent* found = nullptr;
        if (link->GetAttributeByName(name, &found, 0) != KvOk || !found) continue;
        const void* value = nullptr;
        static_cast<Attribute*>(found)->GetValue(&value);
        found->Release();   // the description keeps the attribute and its value
        return value;
    }
    return nullptr;
}
}

KvStatus RemoteImpl::FindRemoteDescription() {
    if (remoteLink_) remoteLink_->Release();
    remoteLink_ = nullptr;
    int16_t count = 0;
    if (!remoteDescription_ || remoteDescription_->GetLinkCount(&count) != KvOk) return Fail(RemoteErrorNoRemoteLink);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* link = nullptr;
        if (remoteDescription_->GetLink(i, &link, 0) != KvOk || !link) return Fail(RemoteErrorNoRemoteLink);
        const char* classText = nullptr;
        static_cast<CompDesc*>(link)->GetClassText(&classText);
        if (classText && strcmp(classText, RemoteClassText) == 0) {
            remoteLink_ = static_cast<CompDesc*>(link);
            return KvOk;
        }
        link->Release();
    }
    return KvFail;
}

KvStatus RemoteImpl::ConnectTransport() {
    if (FindRemoteDescription() != KvOk) return Fail(RemoteErrorNoRemoteLink);
    auto* host = static_cast<const char*>(AttributeValue(remoteLink_, {"IPAddress"}));
    if (!host || !*host) host = static_cast<const char*>(AttributeValue(remoteLink_, {"DNSName"}));
    auto* secure = static_cast<const int16_t*>(AttributeValue(remoteLink_, {"SecureConnection", "Secure Connection"}));
    auto* port = static_cast<const int32_t*>(AttributeValue(remoteLink_, {"ServerPort", "Server Port"}));
    if (!host || !secure || !port) return KvFail;
    auto* timeout = static_cast<const int32_t*>(AttributeValue(remoteLink_, {"TimeOut"}));
    // TimeOut 0 (or none) sets no limit: a dead peer is found by the transport's keepalive.
    timeoutMilliseconds_ = timeout && *timeout > 0 ? static_cast<uint32_t>(std::min(*timeout, MostTimeoutSeconds)) * 1000u : 0;
    if (connection_) CloseConnection();
    if (transport_->OpenHandle(&connection_) != KvOk) {
        connection_ = 0;
        return Fail(RemoteErrorOpenConnection);
    }
    if (transport_->ConnectHandle(host, *port, connection_, *secure) != KvOk) {
        CloseConnection();
        return Fail(RemoteErrorOpenConnection);
    }
    return KvOk;
}

KvStatus RemoteImpl::CloseConnection() {
    if (!connection_) return KvOk;
    KvStatus status = transport_ ? transport_->CloseHandle(connection_) : KvFail;
    connection_ = 0;
    return status;
}

KvStatus RemoteImpl::ValueSlot28() {
    if (busy_) return Fail(RemoteErrorDeleteWhileBusy);
    KvPtrList none(1);
    KvStatus status = Invoke(0, 4, &none, nullptr);
    if (CloseConnection() != KvOk) status = KvFail;
    return status;
}

void RemoteImpl::RegisterMarker() {
    if (auto* cache = static_cast<ProjectCache*>(Environment())) cache->RegisterObject(1, &waitMarker_);
}

// A host that called the marker's Abort while it waited gets the abort passed on to
// the object registered before it.
void RemoteImpl::UnregisterMarker() {
    auto* cache = static_cast<ProjectCache*>(Environment());
    if (!cache) return;
    cache->RegisterObject(0, &waitMarker_);
    if (!waitMarker_.aborted) return;
    int16_t count = 0;
    KvComponent* last = nullptr;
    if (cache->GetLastRegistered(&count, &last) != KvOk || !last) return;
    static_cast<RemoteWaitMarker*>(last)->Abort();
    last->Release();
}
}
