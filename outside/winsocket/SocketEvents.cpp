// The receiving side: socket events reach a hidden message-only window of the thread
// that made the WinSocket; received bytes become frames, frames become messages, and
// messages of accepted connections go to the listener one at a time.
#include "KeepAlive.h"
#include "WinSocketImpl.h"
#include "kv/KvFactory.h"
#include "kv/Remote.h"
#include "kv/Stream.h"

namespace winsock {
namespace {
constexpr UINT SocketMessage = WM_APP + 1;
const char* const WindowClass = "KvWinSocketEvents";

LRESULT CALLBACK EventWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != SocketMessage) return DefWindowProcA(window, message, wParam, lParam);
    auto* owner = reinterpret_cast<WinSocketImpl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (owner) owner->OnSocketEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    return 0;
}
}

HWND CreateEventWindow(WinSocketImpl* owner) {
    static ATOM registered = 0;
    // The class belongs to this library, so its procedure never outlives the code.
    HMODULE instance = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&EventWindowProc), &instance);
    if (!registered) {
        WNDCLASSA type{};
        type.lpfnWndProc = EventWindowProc;
        type.hInstance = instance;
        type.lpszClassName = WindowClass;
        registered = RegisterClassA(&type);
        if (!registered && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) registered = 1;
    }
    HWND window = CreateWindowExA(0, WindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return window;
}

void WinSocketImpl::OnSocketEvent(SOCKET socket, long event, int) {
    if (event == FD_ACCEPT && socket == listening_) {
        Accept();
        return;
    }
    int32_t handle = HandleOf(socket);
    // Events for a socket number still in its handshake can only be stale ones of an
    // earlier socket: the handshake reads the socket itself.
    if (!handle || Find(handle)->handshaking) return;
    // A close is taken from the socket itself, never from the event alone: the events of a
    // socket closed earlier may still wait in the queue when a new socket gets the same
    // number, and a stale FD_CLOSE would end the new connection before it has spoken.
    // Pump sees a real close as the end of the stream or a reset.
    Pump(handle);
    Deliver(handle);
}

void WinSocketImpl::Accept() {
    SOCKET accepted = accept(listening_, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return;
    if (!EnableKeepAlive(accepted) || WSAAsyncSelect(accepted, window_, SocketMessage, FD_READ | FD_CLOSE) != 0) {
        closesocket(accepted);
        return;
    }
    auto connection = std::make_unique<Connection>();
    connection->socket = accepted;
    connection->accepted = true;
    connections_[nextHandle_++] = std::move(connection);
}

// Reads what has arrived without blocking and sorts it into whole messages.
void WinSocketImpl::Pump(int32_t handle) {
    Connection* connection = Find(handle);
    if (!connection || connection->socket == INVALID_SOCKET || connection->failed) return;
    char buffer[16384];
    bool peerGone = false;
    for (;;) {
        int got = recv(connection->socket, buffer, sizeof buffer, 0);
        if (got > 0) {
            connection->reader.Append(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(got));
            continue;
        }
        peerGone = got == 0 || WSAGetLastError() != WSAEWOULDBLOCK;
        break;
    }
    Frame frame;
    for (;;) {
        FrameReader::Result result = connection->reader.Next(&frame);
        if (result == FrameReader::NeedMore) break;
        if (result == FrameReader::Malformed || !TakeFrame(connection, frame)) {
            connection->failed = true;
            return;
        }
    }
    if (!peerGone) return;
    connection->failed = true;
    // A secure peer that goes away in the middle of a frame leaves a message cut off.
    if (connection->channel.Ready() && connection->reader.Pending() > 0)
        ReportConnectionError(ErrorSealCutOff, "A sealed message was cut off; the connection was closed.");
}

// A secure connection carries only sealed messages after its key offer; a plain one
// only plain messages. A key offer is answered once, before any message.
bool WinSocketImpl::TakeFrame(Connection* connection, const Frame& frame) {
    bool secure = connection->channel.Ready() || connection->wantsSecure;
    switch (frame.kind) {
    case FramePlain:
        if (secure) return false;
        connection->inbox.push_back(frame.payload);
        connection->spoken = true;
        return true;
    case FrameSealed: {
        Bytes message = frame.payload;
        if (!connection->channel.Ready()) return false;
        if (connection->channel.Open(SharedCrypto(), &message) != OpenResult::Opened) {
            ReportConnectionError(ErrorSealBroken, "A sealed message was altered, cut, replayed or out of order; the connection was closed.");
            return false;
        }
        connection->inbox.push_back(std::move(message));
        connection->spoken = true;
        return true;
    }
    case FrameKeyOffer: {
        if (!connection->accepted || connection->spoken || connection->channel.Ready() || !SharedCrypto() ||
            !connection->channel.MakeKeyPair())
            return false;
        Bytes answer(connection->channel.PublicKey(), connection->channel.PublicKey() + X25519Size);
        return connection->channel.Agree(frame.payload, false) && SendFrame(connection, FrameKeyOffer, answer);
    }
    default:
        return false;
    }
}

// Hands each whole request of an accepted connection to the listener; a request it
// refuses, a broken frame or a closed peer ends the connection.
void WinSocketImpl::Deliver(int32_t handle) {
    Connection* connection = Find(handle);
    if (!connection || !connection->accepted) return;
    while (listener_ && (connection = Find(handle)) && !connection->inbox.empty()) {
        Bytes message = std::move(connection->inbox.front());
        connection->inbox.pop_front();
        KvObject* made = nullptr;
        if (!GetFactory() || GetFactory()->CreateComponent("Stream", &made) != KvOk || !made) break;
        auto* stream = static_cast<Stream*>(made);
        uint32_t moved = 0;
        KvStatus status = message.empty() ? KvOk : stream->Write(message.data(), static_cast<uint32_t>(message.size()), &moved);
        ++delivering_;
        if (status == KvOk) status = static_cast<Remote*>(listener_)->ServeRequest(stream, handle);
        --delivering_;
        stream->Release();
        if (status != KvOk && Find(handle)) Find(handle)->failed = true;
    }
    connection = Find(handle);
    if (connection && connection->failed && connection->inbox.empty()) Drop(handle);
}
}

namespace {
KvSimpleFactory<winsock::WinSocketImpl> winSocketFactory("WinSocket");
}

// One class: any name gives its factory.
KV_EXPORT KvFactory* GetDllFactory(const char*) { return &winSocketFactory; }
