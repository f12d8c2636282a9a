// The interface of the "WinSocket" class (service 13): the transport that carries the
// Marshaller's messages between Remote components, one whole message per send and
// receive, on 32-bit connection handles. The reserved slots keep the used ones in
// place and answer -1.
#pragma once
#include "kv/KvComponent.h"

class Stream;

#define KV_WINSOCKET_RESERVED(n) virtual KvStatus SocketSlot##n() { return KvFail; }

class WinSocket : public KvComponent {
public:
    KV_WINSOCKET_RESERVED(27)
    // Listens on the port; each whole message received on an accepted connection goes
    // to listener's ServeRequest (a Remote), and an accepted connection that ends is
    // reported there with no message. *out receives the listening handle.
    virtual KvStatus StartAccepting(int32_t reserved, KvComponent* listener, int32_t* out, int32_t port) = 0; // 28
    virtual KvStatus OpenHandle(int32_t* out) = 0;                                            // 29
    KV_WINSOCKET_RESERVED(30) KV_WINSOCKET_RESERVED(31)
    virtual KvStatus CloseHandle(int32_t handle) = 0;                                         // 32
    KV_WINSOCKET_RESERVED(33) KV_WINSOCKET_RESERVED(34)
    virtual KvStatus ConnectHandle(const char* host, int32_t port, int32_t handle, int16_t secure) = 0; // 35
    virtual KvStatus SendStream(Stream* stream, int32_t handle) = 0;                          // 36
    // -1 while no whole message has arrived; otherwise 0 with *status 0 and the message
    // appended to the stream, or *status -1 when the connection failed.
    virtual KvStatus ReceiveStream(Stream* stream, int32_t handle, int16_t* status) = 0;     // 37
    KV_WINSOCKET_RESERVED(38) KV_WINSOCKET_RESERVED(39) KV_WINSOCKET_RESERVED(40)
    // A value the owner keeps with a connection.
    virtual KvStatus PutValue(intptr_t value, int32_t handle) = 0;                            // 41
    virtual KvStatus GetValue(intptr_t* out, int32_t handle) = 0;                             // 42
    KV_WINSOCKET_RESERVED(43)
    // Non-zero while connections are open: the transport cannot be released now.
    virtual KvStatus IsInUse() = 0;                                                           // 44
    virtual KvStatus Shutdown() = 0;                                                          // 45
};

#undef KV_WINSOCKET_RESERVED
