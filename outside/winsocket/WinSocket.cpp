// The operations of our "WinSocket": connection handles, connect (with the key offer of
// a secure connection), whole-message send and receive, and the listening side that
// hands each received request to its listener.
#include <ws2tcpip.h>
#include <string>
#include "KeepAlive.h"
#include "WinSocketImpl.h"
#include "kv/Crypto.h"
#include "kv/ErrorList.h"
#include "kv/ProjectCache.h"
#include "kv/KvFactory.h"
#include "kv/Remote.h"
#include "kv/Stream.h"

namespace winsock {
namespace {
// Connections live in a map under integer handles: OpenHandle adds an empty entry, ConnectHandle
// gives it a connected socket, and Drop closes the socket and erases the entry. Outgoing messages
// go from SendStream through SendFrame to SendAll, while incoming ones wait in the connection's
// inbox until ReceiveStream takes the oldest. Socket events go to the window the constructor
// makes, so that thread has to dispatch messages. While the listener is being called, delivering_
// is above zero and Shutdown refuses to run.
constexpr int ConnectMilliseconds = 10000;
constexpr int SendMilliseconds = 10000;
constexpr UINT SocketMessage = WM_APP + 1;
constexpr long ConnectionEvents = FD_READ | FD_CLOSE;
}

WinSocketImpl::WinSocketImpl() {
    WSADATA data;
    // The result is kept because WSACleanup may only balance a successful WSAStartup; OpenHandle
    // and StartAccepting also refuse to work without it.
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    window_ = CreateEventWindow(this);
}

WinSocketImpl::~WinSocketImpl() {
    // Runs first because it closes sockets and may call the listener, which needs Winsock and the
    // window still in place.
    Shutdown();
    if (crypto_) crypto_->Release();
    if (window_) DestroyWindow(window_);
    if (started_) WSACleanup();
}

Connection* WinSocketImpl::Find(int32_t handle) {
    auto it = connections_.find(handle);
    return it == connections_.end() ? nullptr : it->second.get();
}

int32_t WinSocketImpl::HandleOf(SOCKET socket) const {
    // A linear search by socket. Handles count up from 1, so 0 can mean "no such connection".
    // INVALID_SOCKET would match an entry that is not connected yet.
    for (const auto& [handle, connection] : connections_)
        if (connection->socket == socket) return handle;
    return 0;
}

Crypto* WinSocketImpl::SharedCrypto() {
    // Created on first need and then kept until the destructor. A failed creation leaves crypto_
    // null, so the next call tries again and callers must expect null.
    if (!crypto_ && GetFactory()) {
        KvObject* made = nullptr;
        if (GetFactory()->CreateComponent("Crypto", &made) == KvOk) crypto_ = static_cast<Crypto*>(made);
    }
    return crypto_;
}

// An entry in the thread's error list: why a connection was ended on our side.
void WinSocketImpl::ReportConnectionError(int16_t code, const char* text) {
    KvObject* errors = nullptr;
    if (!GetFactory() || GetFactory()->GetService(ServiceErrorInfo, &errors) != KvOk || !errors) return;
    KvObject* message = nullptr;
    KvObject* source = nullptr;
    if (GetFactory()->CreateComponent("String", &message) == KvOk && message &&
        GetFactory()->CreateComponent("String", &source) == KvOk && source) {
        static_cast<KvStringBase*>(message)->SetText(text);
        static_cast<KvStringBase*>(source)->SetText("WinSocket");
        static_cast<ErrorList*>(errors)->AddError(code, static_cast<KvStringBase*>(message), static_cast<KvStringBase*>(source));
    }
    // Each object is released on its own test, because the first string may exist when creating
    // the second failed.
    if (message) message->Release();
    if (source) source->Release();
    errors->Release();
}

KvStatus WinSocketImpl::OpenHandle(int32_t* out) {
    if (!out || !started_ || !window_) return KvFail;
    int32_t handle = nextHandle_++;
    connections_[handle] = std::make_unique<Connection>();
    *out = handle;
    return KvOk;
}

// The listener hears of every accepted connection that ends (a request without a
// message), so it can forget what it made for that connection.
void WinSocketImpl::Drop(int32_t handle) {
    Connection* connection = Find(handle);
    if (!connection) return;
    // Read before the erase, which destroys the Connection.
    bool accepted = connection->accepted;
    if (connection->socket != INVALID_SOCKET) closesocket(connection->socket);
    // The entry goes before the listener is told, so a listener that calls CloseHandle on this
    // handle gets KvFail instead of a second drop.
    connections_.erase(handle);
    if (accepted && listener_) {
        // A counter rather than a flag, since the listener may close another accepted connection
        // from inside this call and so nest deliveries.
        ++delivering_;
        static_cast<Remote*>(listener_)->ServeRequest(nullptr, handle);
        --delivering_;
    }
}

KvStatus WinSocketImpl::CloseHandle(int32_t handle) {
    if (!Find(handle)) return KvFail;
    Drop(handle);
    return KvOk;
}

KvStatus WinSocketImpl::ConnectHandle(const char* host, int32_t port, int32_t handle, int16_t secure) {
    Connection* connection = Find(handle);
    // A handle can be connected only while it has no socket. The port is checked here because the
    // string made from it below would carry any number.
    if (!connection || connection->socket != INVALID_SOCKET || !host || port <= 0 || port > 65535) return KvFail;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // An empty host is refused up front, as getaddrinfo would resolve it to the local computer.
    // Only the first IPv4 address found is tried.
    if (!*host || getaddrinfo(host, std::to_string(port).c_str(), &hints, &found) != 0 || !found) return KvFail;
    SOCKET made = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    bool connected = made != INVALID_SOCKET &&
                     ConnectWithin(made, found->ai_addr, static_cast<int>(found->ai_addrlen), ConnectMilliseconds);
    freeaddrinfo(found);
    if (!connected) {
        if (made != INVALID_SOCKET) closesocket(made);
        return KvFail;
    }
    // Stored before the handshake, which sends and receives through connection->socket.
    connection->socket = made;
    connection->wantsSecure = secure != 0;
    connection->handshaking = true;
    bool ready = EnableKeepAlive(made) && (!secure || Handshake(connection));
    connection->handshaking = false;
    // Events are requested only after the key exchange, so the window gets no read event for the
    // key answer. On failure the handle stays in the map without a socket until CloseHandle.
    if (!ready || WSAAsyncSelect(made, window_, SocketMessage, ConnectionEvents) != 0) {
        closesocket(made);
        connection->socket = INVALID_SOCKET;
        return KvFail;
    }
    return KvOk;
}

// The client offers its public key and takes the server's before any message.
bool WinSocketImpl::Handshake(Connection* connection) {
    if (!SharedCrypto() || !connection->channel.MakeKeyPair()) return false;
    Bytes offer(connection->channel.PublicKey(), connection->channel.PublicKey() + X25519Size);
    Frame answer;
    // The steps run in order and stop at the first failure; ConnectHandle then closes the socket,
    // so a secure request never falls back to a plain connection.
    return SendFrame(connection, FrameKeyOffer, offer) &&
           ReceiveFrameWithin(connection->socket, &connection->reader, &answer, ConnectMilliseconds) &&
           answer.kind == FrameKeyOffer && connection->channel.Agree(answer.payload, true);
}

bool WinSocketImpl::SendFrame(Connection* connection, uint8_t kind, const Bytes& payload) {
    return SendAll(connection->socket, EncodeFrame(kind, payload.data(), payload.size()), SendMilliseconds);
}

KvStatus WinSocketImpl::SendStream(Stream* stream, int32_t handle) {
    Connection* connection = Find(handle);
    uint32_t length = 0;
    // SealOverhead is subtracted for plain messages too, so the size limit is the same whether or
    // not the channel is sealed. GetLength runs before the comparison that uses length.
    if (!connection || !stream || connection->socket == INVALID_SOCKET || connection->failed ||
        stream->GetLength(&length) != KvOk || length > MaxFramePayload - SealOverhead)
        return KvFail;
    // Sealing changes the bytes in place, so it works on a copy and leaves the caller's stream as
    // it was.
    Bytes message(stream->Data(), stream->Data() + length);
    bool sealed = connection->channel.Ready();
    if (sealed && !connection->channel.Seal(SharedCrypto(), &message)) return KvFail;
    connection->spoken = true;
    if (SendFrame(connection, sealed ? FrameSealed : FramePlain, message)) return KvOk;
    // Part of the frame may already be on the wire, and a further frame would be read as its
    // remainder. The flag makes later sends fail.
    connection->failed = true;
    return KvFail;
}

// KvFail means nothing has arrived yet and the caller may ask again. KvOk with status 0 means a
// message was taken, and KvOk with -1 means none will be handed over, for instance because the
// handle is unknown or the connection has ended.
KvStatus WinSocketImpl::ReceiveStream(Stream* stream, int32_t handle, int16_t* status) {
    if (!stream || !status) return KvFail;
    Pump(handle);
    // Looked up after Pump, so an entry that went away meanwhile shows as missing and not as a
    // stale pointer.
    Connection* connection = Find(handle);
    *status = -1;
    if (!connection) return KvOk;
    // The inbox is checked before the failed flag, so messages that came in before the connection
    // ended can still be read. An empty message skips Write but still counts as received.
    if (!connection->inbox.empty()) {
        Bytes message = std::move(connection->inbox.front());
        connection->inbox.pop_front();
        uint32_t moved = 0;
        if (!message.empty() && stream->Write(message.data(), static_cast<uint32_t>(message.size()), &moved) != KvOk)
            return KvOk;
        *status = 0;
        return KvOk;
    }
    return connection->failed || connection->socket == INVALID_SOCKET ? KvOk : KvFail;
}

KvStatus WinSocketImpl::PutValue(intptr_t value, int32_t handle) {
    Connection* connection = Find(handle);
    if (!connection) return KvFail;
    connection->value = value;
    return KvOk;
}

KvStatus WinSocketImpl::GetValue(intptr_t* out, int32_t handle) {
    Connection* connection = Find(handle);
    if (!connection || !out) return KvFail;
    *out = connection->value;
    return KvOk;
}

KvStatus WinSocketImpl::StartAccepting(int32_t, KvComponent* listener, int32_t* out, int32_t port) {
    if (!listener || !out || !started_ || !window_ || listening_ != INVALID_SOCKET || port <= 0 || port > 65535)
        return KvFail;
    SOCKET made = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (made == INVALID_SOCKET) return KvFail;
    BOOL exclusive = TRUE;
    // Set before bind, because it decides whether another socket may share the port.
    setsockopt(made, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<u_short>(port));
    if (bind(made, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(made, SOMAXCONN) != 0 ||
        WSAAsyncSelect(made, window_, SocketMessage, FD_ACCEPT) != 0) {
        closesocket(made);
        return KvFail;
    }
    listening_ = made;
    // The number comes from the same sequence as connection handles but is not in connections_, so
    // CloseHandle refuses it; listening ends through Shutdown.
    listeningHandle_ = nextHandle_++;
    listener_ = listener;
    listener_->AddRef();
    *out = listeningHandle_;
    return KvOk;
}

// Drops the connections while listener_ is still set, so the listener hears of each accepted one.
// The loop starts again from the first entry each time because Drop erases it and the listener may
// change the map.
KvStatus WinSocketImpl::Shutdown() {
    if (delivering_) return KvFail;   // never from inside a delivery
    while (!connections_.empty()) Drop(connections_.begin()->first);
    if (listening_ != INVALID_SOCKET) closesocket(listening_);
    listening_ = INVALID_SOCKET;
    listeningHandle_ = 0;
    // The member is cleared before Release, so code that runs during the release no longer finds a
    // listener here.
    KvComponent* listener = listener_;
    listener_ = nullptr;
    if (listener) listener->Release();
    return KvOk;
}
}
