// Socket moves with a deadline on non-blocking sockets.
#include "WinSocketImpl.h"

namespace winsock {
namespace {
// True only when the socket is ready for the wanted move; a time-out or an entry in the failed set
// alone gives false. That set is watched because Windows reports a failed connect there, which
// ends the wait early.
bool WaitFor(SOCKET socket, bool writable, int milliseconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    fd_set failed;
    FD_ZERO(&failed);
    FD_SET(socket, &failed);
    // 1500 ms becomes 1 s and 500000 microseconds.
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    int ready = select(0, writable ? nullptr : &set, writable ? &set : nullptr, &failed, &limit);
    return ready > 0 && FD_ISSET(socket, &set);
}
}

bool ConnectWithin(SOCKET socket, const sockaddr* address, int length, int milliseconds) {
    u_long nonBlocking = 1;
    if (ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) return false;
    if (connect(socket, address, length) == 0) return true;
    // On a non-blocking socket this error only means that the connect is under way.
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    if (!WaitFor(socket, true, milliseconds)) return false;
    int error = 0;
    int size = sizeof error;
    // Asks the socket for the outcome of the connect, since being ready is not proof of success.
    return getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
}

// The time limit applies to each wait for buffer space, not to the whole transfer.
bool SendAll(SOCKET socket, const Bytes& data, int milliseconds) {
    size_t done = 0;
    while (done < data.size()) {
        // Pieces of at most 1 MiB keep the size within the int that send takes.
        int chunk = static_cast<int>(std::min<size_t>(data.size() - done, 1u << 20));
        int sent = send(socket, reinterpret_cast<const char*>(data.data() + done), chunk, 0);
        if (sent > 0) { done += static_cast<size_t>(sent); continue; }
        if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(socket, true, milliseconds)) continue;
        return false;
    }
    return true;
}

// Waits for one frame while the thread's messages keep being dispatched: the answer may
// come from a serving WinSocket on this same thread.
bool ReceiveFrameWithin(SOCKET socket, FrameReader* reader, Frame* out, int milliseconds) {
    DWORD deadline = GetTickCount() + static_cast<DWORD>(milliseconds);
    char buffer[4096];
    for (;;) {
        // Asked before the socket, because bytes read earlier may already hold a whole frame.
        FrameReader::Result result = reader->Next(out);
        if (result == FrameReader::Ready) return true;
        if (result == FrameReader::Malformed) return false;
        int got = recv(socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            reader->Append(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(got));
            continue;
        }
        if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return false;
        // Unsigned subtraction read as signed survives the tick counter's wrap: deadline 5 at tick
        // 0xFFFFFFFB leaves 10 ms.
        int left = static_cast<int>(deadline - GetTickCount());
        if (left <= 0) return false;
        // Only messages wake this wait, not the socket, so it is capped at 10 ms before the socket
        // is read again.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::min(left, 10)), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}
}
