/*
 * Turns on TCP keepalive for one socket and sets its timing, failing if either step does.
 */
#include "KeepAlive.h"
#include <mstcpip.h>

namespace winsock {
bool EnableKeepAlive(SOCKET socket) {
    BOOL on = TRUE;
    if (setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<const char*>(&on), sizeof on) != 0) return false;
    // The leading 1 switches the probes on; times are in milliseconds.
    tcp_keepalive settings{1, KeepAliveIdleMilliseconds, KeepAliveIntervalMilliseconds};
    DWORD returned = 0;
    return WSAIoctl(socket, SIO_KEEPALIVE_VALS, &settings, sizeof settings, nullptr, 0, &returned, nullptr, nullptr) == 0;
}
}
