// TCP keepalive on a connection: a wait without a time-out still ends when the peer's
// machine is gone, because the system's probes then fail and the connection closes.
#pragma once
#include <winsock2.h>

namespace winsock {
// First probe after 30 s of silence, then every 5 s until the system gives up.
constexpr unsigned long KeepAliveIdleMilliseconds = 30000;
constexpr unsigned long KeepAliveIntervalMilliseconds = 5000;

bool EnableKeepAlive(SOCKET socket);
}
