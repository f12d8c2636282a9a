// What a serving Remote lets a connection address: only the components created on that
// same connection. Other requests get an error reply and the connection stays; ids are
// forgotten on delete and when their connection closes. Raw clients speak plain frames.
#include <algorithm>
#include "RemoteFixture.h"
#include "Framing.h"
#include "kv/WinSocket.h"

namespace {
void PumpMessages() {
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A plain client on a blocking socket; the server runs on this thread, so each wait
// for a reply dispatches the thread's messages.
class RawClient {
public:
    explicit RawClient(int32_t port) {
        socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<u_short>(port));
        connected = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        u_long nonBlocking = 1;
        ioctlsocket(socket_, FIONBIO, &nonBlocking);
    }
    ~RawClient() { Close(); }
    void Close() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    void Send(const Bytes& message) {
        Bytes frame = winsock::EncodeFrame(winsock::FramePlain, message.data(), message.size());
        send(socket_, reinterpret_cast<const char*>(frame.data()), static_cast<int>(frame.size()), 0);
    }
    // Sends one message and waits up to 5 s for one reply; empty when none came.
    Bytes Exchange(const Bytes& message) {
        Send(message);
        DWORD started = GetTickCount();
        winsock::Frame reply;
        while (GetTickCount() - started < 5000) {
            if (reader_.Next(&reply) == winsock::FrameReader::Ready) return reply.payload;
            char buffer[4096];
            int got = recv(socket_, buffer, sizeof buffer, 0);
            if (got > 0) {
                reader_.Append(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(got));
                continue;
            }
            if (got == 0 || WSAGetLastError() != WSAEWOULDBLOCK) break;
            PumpMessages();
        }
        return {};
    }
    bool connected = false;

private:
    SOCKET socket_ = INVALID_SOCKET;
    winsock::FrameReader reader_;
};

Bytes CreateRequest(const char* component) {
    return ByteWriter().I16(1).I16(13).Str("C:\\srv.kvd", 18).I16(13).Str(component, 18).I16(12).U32(0).bytes;
}
// The id of a create reply (tag 1, tag 15 status 0, tag 12 id, ...), or 0.
uint32_t CreatedId(const Bytes& reply) {
    Bytes head = ByteWriter().I16(1).I16(15).I16(0).I16(12).bytes;
    if (reply.size() < head.size() + 4 || !std::equal(head.begin(), head.end(), reply.begin())) return 0;
    uint32_t id = 0;
    for (int i = 0; i < 4; ++i) id |= static_cast<uint32_t>(reply[head.size() + i]) << (8 * i);
    return id;
}
// Get property 0 ("Count", a Long) of a component.
Bytes GetCount(uint32_t id) { return ByteWriter().I16(5).I16(12).U32(id).I16(0).I16(7).U32(0).bytes; }
Bytes CountReply(uint32_t id) { return ByteWriter().I16(5).I16(12).U32(id).I16(0).I16(7).U32(41).bytes; }
Bytes Refusal() {
    return ByteWriter().I16(16).Str("A request addressed a component the server did not make for this connection.", 18).bytes;
}
}

TEST_F(RemoteTest, RequestsForOtherComponentsGetAnErrorReplyOnAnOpenConnection) {
    RawClient first(portEngine.port), second(portEngine.port);
    ASSERT_TRUE(first.connected && second.connected);
    uint32_t mine = CreatedId(first.Exchange(CreateRequest("Calc")));
    ASSERT_NE(mine, 0u);

    EXPECT_EQ(second.Exchange(GetCount(mine)), Refusal());   // another connection's component
    EXPECT_EQ(LastError().substr(0, 3), "31 ");              // and the server notes it
    uint32_t own = CreatedId(second.Exchange(CreateRequest("Calc")));   // the connection stayed
    ASSERT_NE(own, 0u);
    EXPECT_NE(own, mine);
    EXPECT_EQ(second.Exchange(GetCount(own)), CountReply(own));
    EXPECT_EQ(second.Exchange(GetCount(12345)), Refusal());  // an id never made

    Bytes deleted = second.Exchange(ByteWriter().I16(3).I16(12).U32(own).bytes);
    ASSERT_FALSE(deleted.empty());
    EXPECT_EQ(second.Exchange(GetCount(own)), Refusal());    // forgotten on delete
    EXPECT_EQ(first.Exchange(GetCount(mine)), CountReply(mine));
}

namespace {
// A listener that records what the transport hands it.
class RecordingListener : public Remote {
public:
    std::vector<std::string> calls;
    KvStatus ServeRequest(Stream* message, int32_t connection) override {
        calls.push_back((message ? "message on " : "closed ") + std::to_string(connection));
        return 0;
    }
    KvStatus SendReply(InvokeCmp*, CompDesc*) override { return -1; }
    KvStatus StartListening() override { return -1; }
    KvStatus ReleaseTransport() override { return -1; }
    KvStatus ShutdownTransport() override { return -1; }
    KvStatus Init(int32_t) override { return -1; }
    KvStatus FindRemoteDescription() override { return -1; }
    KvStatus ConnectTransport() override { return -1; }
    KvStatus EndInvoke(int16_t, Stream*, InvokeCmp*, int16_t) override { return -1; }
};
}

// The transport tells its listener when an accepted connection ends, so what was made
// for it is forgotten.
TEST_F(RemoteTest, TransportReportsClosedConnectionsToItsListener) {
    RecordingListener listener;
    listener.AddRef();
    KvObject* made = nullptr;
    ASSERT_EQ(cache.CreateComponent("WinSocket", &made), 0);
    auto* transport = static_cast<WinSocket*>(made);
    int32_t port = FreePort(), listening = 0;
    ASSERT_EQ(transport->StartAccepting(0, &listener, &listening, port), 0);
    auto pumpUntil = [&](size_t calls) {
        for (DWORD started = GetTickCount(); listener.calls.size() < calls && GetTickCount() - started < 5000;) PumpMessages();
    };
    RawClient client(port);
    ASSERT_TRUE(client.connected);
    client.Send(CreateRequest("Calc"));
    pumpUntil(1);
    client.Close();
    pumpUntil(2);
    ASSERT_EQ(listener.calls.size(), 2u);
    EXPECT_EQ(listener.calls[0].substr(0, 11), "message on ");
    EXPECT_EQ(listener.calls[1], "closed " + listener.calls[0].substr(11));
    EXPECT_EQ(transport->Shutdown(), 0);
    transport->Release();
}
