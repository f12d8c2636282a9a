// The private side of our "WinSocket": Winsock TCP connections whose events arrive as
// messages at a hidden window of the creating thread (WSAAsyncSelect), framed whole
// messages, and optional sealing through the "Crypto" component.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <deque>
#include <map>
#include <memory>
#include "Framing.h"
#include "SecureChannel.h"
#include "kv/WinSocket.h"

class Crypto;

namespace winsock {
struct Connection {
    SOCKET socket = INVALID_SOCKET;
    bool accepted = false;     // the serving end of a connection
    bool wantsSecure = false;  // a client asked for a secure connection
    bool failed = false;
    bool spoken = false;       // a message passed: no key offer any more
    bool handshaking = false;  // the client reads the key answer itself; socket events wait
    FrameReader reader;
    SecureChannel channel;
    std::deque<Bytes> inbox;
    intptr_t value = 0;
};

class WinSocketImpl : public WinSocket {
public:
    WinSocketImpl();
    ~WinSocketImpl() override;

    KvStatus StartAccepting(int32_t reserved, KvComponent* listener, int32_t* out, int32_t port) override;
    KvStatus OpenHandle(int32_t* out) override;
    KvStatus CloseHandle(int32_t handle) override;
    KvStatus ConnectHandle(const char* host, int32_t port, int32_t handle, int16_t secure) override;
    KvStatus SendStream(Stream* stream, int32_t handle) override;
    KvStatus ReceiveStream(Stream* stream, int32_t handle, int16_t* status) override;
    KvStatus PutValue(intptr_t value, int32_t handle) override;
    KvStatus GetValue(intptr_t* out, int32_t handle) override;
    KvStatus IsInUse() override { return delivering_ ? 1 : 0; }
    KvStatus Shutdown() override;

    // Called by the hidden window for each socket event.
    void OnSocketEvent(SOCKET socket, long event, int error);

private:
    Connection* Find(int32_t handle);
    int32_t HandleOf(SOCKET socket) const;
    bool Handshake(Connection* connection);
    bool SendFrame(Connection* connection, uint8_t kind, const Bytes& payload);
    void Pump(int32_t handle);
    bool TakeFrame(Connection* connection, const Frame& frame);
    void Deliver(int32_t handle);
    void Accept();
    void Drop(int32_t handle);
    Crypto* SharedCrypto();
    void ReportConnectionError(int16_t code, const char* text);

    HWND window_ = nullptr;
    bool started_ = false;
    std::map<int32_t, std::unique_ptr<Connection>> connections_;
    int32_t nextHandle_ = 1;
    SOCKET listening_ = INVALID_SOCKET;
    int32_t listeningHandle_ = 0;
    KvComponent* listener_ = nullptr;   // one reference while listening
    Crypto* crypto_ = nullptr;
    int delivering_ = 0;
};

HWND CreateEventWindow(WinSocketImpl* owner);

// The errors a connection ends with on our side, entered in the thread's error list.
enum WinSocketError : int16_t { ErrorSealBroken = 1, ErrorSealCutOff = 2 };

// Blocking helpers over a socket with a deadline, for the connect and the key offer.
bool ConnectWithin(SOCKET socket, const sockaddr* address, int length, int milliseconds);
bool SendAll(SOCKET socket, const Bytes& data, int milliseconds);
bool ReceiveFrameWithin(SOCKET socket, FrameReader* reader, Frame* out, int milliseconds);
}
