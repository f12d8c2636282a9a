// Loopback ports for tests that run a server and its callers in one process.
#pragma once
#include <winsock2.h>
#include <cstdint>

// A loopback port bound by the returned socket and not listening: connects to it are
// refused, and no other process can take the port while the socket is held.
inline SOCKET BoundPort(int32_t* port) {
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return probe;
}

// A loopback port nothing listens on at the moment.
inline int32_t FreePort() {
    int32_t port = 0;
    closesocket(BoundPort(&port));
    return port;
}
