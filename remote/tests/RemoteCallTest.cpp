// A calling and a serving Remote over loopback: create, method and property calls in
// clear and on a secure connection, what the server refuses, and the ways a wait ends.
#include <thread>
#include "RemoteFixture.h"
#include "Framing.h"

namespace {
void CallsCarryArgumentsAndResults(RemoteTest& test, int16_t secure) {
    KvStatus attached = -1;
    Instance* instance = test.Attach(test.RemoteDescription(test.portEngine.port, "Calc", secure), &attached);
    ASSERT_EQ(attached, 0) << test.LastError();
    const char* classText = nullptr;
    CompDesc* now = nullptr;
    instance->GetAttached(reinterpret_cast<KvComponent**>(&now), 0);
    ASSERT_NE(now, nullptr);
    now->GetName(&classText, 0);
    EXPECT_STREQ(classText, "Calc");   // the server's description replaced the local one
    now->Release();

    int32_t b = 10;
    double sum = 0;
    ASSERT_EQ(test.CallAdd(instance, 5, &b, &sum), 0) << test.LastError();
    EXPECT_EQ(sum, 15.0);
    EXPECT_EQ(b, 10 * 0 + 5 * 2);

    int32_t count = 0;
    void* result = &count;
    ASSERT_EQ(instance->Invoke(0, InvokeGetProperty, nullptr, &result), 0);
    EXPECT_EQ(count, 41);
    EXPECT_EQ(test.ui.cursorOn, 0);   // every wait switched the cursor back off

    EXPECT_EQ(RemoteTest::RemoteOf(instance)->DeleteRemote(), 0);
    EXPECT_EQ(test.calc.requests, 4);
}
}

TEST_F(RemoteTest, CreateMethodPropertyAndDeleteOverLoopback) { CallsCarryArgumentsAndResults(*this, 0); }

TEST_F(RemoteTest, SecureConnectionCarriesTheSameCalls) { CallsCarryArgumentsAndResults(*this, 1); }

// A server's description arrives without the trust mark, whatever its flag word said:
// only a local permission check grants it.
TEST_F(RemoteTest, ServerCannotGrantTrust) {
    target->SetFlag(FlagTrustedRequester, 1);
    KvStatus attached = -1;
    Instance* instance = Attach(RemoteDescription(portEngine.port), &attached);
    ASSERT_EQ(attached, 0) << LastError();
    CompDesc* now = nullptr;
    instance->GetAttached(reinterpret_cast<KvComponent**>(&now), 0);
    ASSERT_NE(now, nullptr);
    int16_t trusted = 1;
    now->TestFlag(FlagTrustedRequester, &trusted);
    EXPECT_EQ(trusted, 0);
    now->Release();
}

// Socket numbers are reused: the close event of a socket closed earlier can still wait in
// the queue when a new connection gets its number. Such a stale event must not end the
// live connection; only the socket itself says when the peer has gone.
TEST_F(RemoteTest, StaleCloseEventLeavesALiveConnectionOpen) {
    KvStatus attached = -1;
    Instance* instance = Attach(RemoteDescription(portEngine.port), &attached);
    ASSERT_EQ(attached, 0) << LastError();
    std::vector<SOCKET> clientEnds;   // sockets of this process whose peer is the server's port
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        sockaddr_in peer{};
        int size = sizeof peer;
        if (getpeername(static_cast<SOCKET>(value), reinterpret_cast<sockaddr*>(&peer), &size) == 0 &&
            ntohs(peer.sin_port) == portEngine.port)
            clientEnds.push_back(static_cast<SOCKET>(value));
    }
    ASSERT_FALSE(clientEnds.empty());
    int posted = 0;
    for (HWND window = nullptr; (window = FindWindowExA(HWND_MESSAGE, window, "KvWinSocketEvents", nullptr));)
        for (SOCKET socket : clientEnds)
            posted += PostMessageA(window, WM_APP + 1, static_cast<WPARAM>(socket), WSAMAKESELECTREPLY(FD_CLOSE, 0)) ? 1 : 0;
    ASSERT_GT(posted, 0);
    PumpMessages();
    int32_t b = 1;
    double sum = 0;
    EXPECT_EQ(CallAdd(instance, 2, &b, &sum), 0) << LastError();
    EXPECT_EQ(sum, 3.0);
}

TEST_F(RemoteTest, UnpublishedComponentIsRefusedWithTheServersError) {
    KvStatus attached = 0;
    Attach(RemoteDescription(portEngine.port, "Secret"), &attached);
    EXPECT_EQ(attached, -1);
    EXPECT_EQ(LastError(), "0 not published Remote");
}

TEST_F(RemoteTest, RefusedConnectionReportsConnectFailure) {
    KvStatus attached = 0;
    int32_t port = 0;
    SOCKET held = BoundPort(&port);   // a port another test's server cannot take meanwhile
    Attach(RemoteDescription(port), &attached);
    closesocket(held);
    EXPECT_EQ(attached, -1);
    EXPECT_EQ(LastError().substr(0, 2), "7 ");
    EXPECT_EQ(calc.requests, 0);
}

TEST_F(RemoteTest, LinkClassTextIsComparedExactly) {
    auto* description = RemoteDescription(portEngine.port);
    KvComponent* link = nullptr;
    description->GetLink(0, &link, 0);
    static_cast<CompDesc*>(link)->SetClassText("remote");
    link->Release();
    KvStatus attached = 0;
    Attach(description, &attached);   // the Instance itself finds no "Remote" link
    EXPECT_EQ(attached, -1);
    EXPECT_EQ(calc.requests, 0);
}

namespace {
Remote* nested = nullptr;
KvStatus nestedStatus = 0;
// A second call made while the first one waits for its reply.
void CallAgain() {
    int32_t count = 0;
    void* result = &count;
    nestedStatus = nested->Invoke(0, InvokeGetProperty, nullptr, &result);
}
}

// A server that never answers: the wait ends at the link's time-out, a second call
// during the wait is refused as busy, and the Remote is free again afterwards.
TEST_F(RemoteTest, SilentServerTimesOutAndRefusesNestedCall) {
    KvStatus attached = -1;
    Instance* instance = Attach(RemoteDescription(portEngine.port, "Calc", 0, 1), &attached);
    ASSERT_EQ(attached, 0);
    calc.answer = false;
    nested = RemoteOf(instance);
    nestedStatus = 0;
    // The server holds the call while the caller waits for it: the second call comes then,
    // long before the time-out however slowly the machine runs.
    calc.onHold = CallAgain;
    int32_t b = 1;
    double sum = 0;
    DWORD started = GetTickCount();
    EXPECT_EQ(CallAdd(instance, 1, &b, &sum), -1);
    DWORD waited = GetTickCount() - started;
    calc.onHold = nullptr;
    EXPECT_GE(waited, 900u);
    EXPECT_LT(waited, 30000u);   // ended by the time-out, not by something far later
    EXPECT_EQ(nestedStatus, -1);
    EXPECT_EQ(LastError().substr(0, 3), "30 ");
    EXPECT_EQ(calc.requests, 2);   // the create and the silent call; the nested one never left
    calc.answer = true;
    EXPECT_EQ(CallAdd(instance, 1, &b, &sum), -1);   // the connection was closed with the wait
    EXPECT_EQ(LastError().substr(0, 3), "11 ");
}

// A peer whose reply is cut off or is not a message: one raw server thread per case.
struct BrokenPeerTest : RemoteTest {
    SOCKET listening = INVALID_SOCKET;
    int32_t port = 0;
    std::thread peer;

    void Listen() {
        listening = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        int size = sizeof address;
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        listen(listening, 1);
    }
    // Takes one request frame, answers with the bytes and closes.
    void AnswerOnce(winsock::Bytes reply) {
        peer = std::thread([this, reply] {
            SOCKET accepted = accept(listening, nullptr, nullptr);
            char header[5];
            int got = 0;
            while (got < 5) got += recv(accepted, header + got, 5 - got, 0);
            uint32_t length = 0;
            for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(header[i])) << (8 * i);
            std::vector<char> body(length + 1);
            for (uint32_t read = 0; read < length;) read += recv(accepted, body.data() + read, length - read, 0);
            send(accepted, reinterpret_cast<const char*>(reply.data()), static_cast<int>(reply.size()), 0);
            shutdown(accepted, SD_SEND);
            closesocket(accepted);
        });
    }
    void TearDown() override {
        if (peer.joinable()) peer.join();
        if (listening != INVALID_SOCKET) closesocket(listening);
        RemoteTest::TearDown();
    }
};

TEST_F(BrokenPeerTest, ReplyCutOffMidwayFailsWithoutANumber) {
    Listen();
    winsock::Bytes partial = winsock::EncodeFrame(winsock::FramePlain, reinterpret_cast<const uint8_t*>("0123456789"), 10);
    partial.resize(8);   // the header promises ten bytes; three arrive
    AnswerOnce(partial);
    KvStatus attached = 0;
    Attach(RemoteDescription(port), &attached);
    EXPECT_EQ(attached, -1);
    EXPECT_EQ(LastError(), "<none>");
}

TEST_F(BrokenPeerTest, MalformedReplyIsReportedAsUnreadable) {
    Listen();
    const uint8_t junk[] = {0x63, 0x00, 0x01};
    AnswerOnce(winsock::EncodeFrame(winsock::FramePlain, junk, sizeof junk));
    KvStatus attached = 0;
    Attach(RemoteDescription(port), &attached);
    EXPECT_EQ(attached, -1);
    EXPECT_EQ(LastError().substr(0, 3), "12 ");
}
