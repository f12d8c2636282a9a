// A secure connection as a listener on the wire sees it: a relay between the calling
// Remote and the server records the client's bytes, and spoils its first sealed frame
// in each way an attacker could. Every spoiled frame ends the connection with an entry.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include "RemoteFixture.h"
#include "Framing.h"

namespace {
enum class Spoil { None, FlipBit, CutByte, Replay, CutOff };

class Relay {
public:
    Relay(int32_t serverPort, Spoil spoil) : serverPort_(serverPort), spoil_(spoil) {
        listening_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = Loopback(0);
        bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int size = sizeof address;
        getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        listen(listening_, 1);
        worker_ = std::thread([this] { Run(); });
    }
    ~Relay() {
        stop_ = true;
        worker_.join();
        closesocket(listening_);
    }
    Bytes FromClient() {
        std::lock_guard<std::mutex> hold(lock_);
        return fromClient_;
    }
    int32_t port = 0;

private:
    static sockaddr_in Loopback(int32_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<u_short>(port));
        return address;
    }
    bool Readable(SOCKET s) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval limit{0, 20000};
        return select(0, &set, nullptr, nullptr, &limit) > 0;
    }
    static bool SendAll(SOCKET s, const Bytes& bytes) {
        return bytes.empty() || send(s, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0) ==
                                    static_cast<int>(bytes.size());
    }
    void Run() {
        while (!stop_ && !Readable(listening_)) {}
        if (stop_) return;
        SOCKET client = accept(listening_, nullptr, nullptr);
        SOCKET server = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = Loopback(serverPort_);
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) Copy(client, server);
        closesocket(client);
        closesocket(server);
    }
    void Copy(SOCKET client, SOCKET server) {
        winsock::FrameReader frames;
        char buffer[8192];
        while (!stop_) {
            if (Readable(server)) {
                int got = recv(server, buffer, sizeof buffer, 0);
                if (got <= 0 || !SendAll(client, Bytes(buffer, buffer + got))) return;
            }
            if (!Readable(client)) continue;
            int got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            {
                std::lock_guard<std::mutex> hold(lock_);
                fromClient_.insert(fromClient_.end(), buffer, buffer + got);
            }
            frames.Append(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(got));
            winsock::Frame frame;
            while (frames.Next(&frame) == winsock::FrameReader::Ready)
                if (!Forward(server, frame)) return;
        }
    }
    // Passes a frame on, spoiling the first sealed one; false ends the relay.
    bool Forward(SOCKET server, winsock::Frame frame) {
        bool spoil = frame.kind == winsock::FrameSealed && !spoiled_ && spoil_ != Spoil::None;
        if (spoil) spoiled_ = true;
        Bytes bytes = winsock::EncodeFrame(frame.kind, frame.payload.data(), frame.payload.size());
        if (!spoil) return SendAll(server, bytes);
        switch (spoil_) {
        case Spoil::FlipBit:
            bytes[winsock::FrameHeaderSize + frame.payload.size() / 2] ^= 0x04;
            return SendAll(server, bytes);
        case Spoil::CutByte:
            frame.payload.pop_back();
            return SendAll(server, winsock::EncodeFrame(frame.kind, frame.payload.data(), frame.payload.size()));
        case Spoil::Replay: {   // both copies in one send, so the server reads them together
            Bytes twice = bytes;
            twice.insert(twice.end(), bytes.begin(), bytes.end());
            return SendAll(server, twice);
        }
        case Spoil::CutOff:
            bytes.resize(bytes.size() / 2);
            SendAll(server, bytes);
            return false;
        default:
            return SendAll(server, bytes);
        }
    }

    int32_t serverPort_;
    Spoil spoil_;
    bool spoiled_ = false;
    SOCKET listening_ = INVALID_SOCKET;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    Bytes fromClient_;
};

bool Contains(const Bytes& haystack, const std::string& needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}
}

// The names of the create request travel readable on a plain connection and nowhere
// in the bytes of a secure one, while the calls work the same.
TEST_F(RemoteTest, SecureConnectionHidesTheMessagesOnTheWire) {
    for (int16_t secure : {0, 1}) {
        Bytes wire;
        {
            Relay relay(portEngine.port, Spoil::None);
            KvStatus attached = -1;
            Instance* instance = Attach(RemoteDescription(relay.port, "Calc", secure), &attached);
            ASSERT_EQ(attached, 0) << LastError();
            int32_t b = 10;
            double sum = 0;
            ASSERT_EQ(CallAdd(instance, 5, &b, &sum), 0) << LastError();
            EXPECT_EQ(sum, 15.0);
            EXPECT_EQ(RemoteOf(instance)->DeleteRemote(), 0);
            wire = relay.FromClient();
        }
        ASSERT_GT(wire.size(), 60u) << secure;   // the create, the call and the delete
        EXPECT_EQ(Contains(wire, "C:\\srv.kvd"), secure == 0) << secure;
        EXPECT_EQ(Contains(wire, "Calc"), secure == 0) << secure;
        EXPECT_EQ(wire[4], secure ? winsock::FrameKeyOffer : winsock::FramePlain) << secure;
    }
}

// Whatever happens to the first sealed frame, the server ends the connection and says
// why in an error entry, and the call fails.
TEST_F(RemoteTest, SpoiledSealedFramesEndTheConnectionWithAnEntry) {
    struct Case { Spoil spoil; const char* entry; } cases[] = {
        {Spoil::FlipBit, "1 A sealed message was altered, cut, replayed or out of order; the connection was closed. WinSocket"},
        {Spoil::CutByte, "1 A sealed message was altered, cut, replayed or out of order; the connection was closed. WinSocket"},
        {Spoil::Replay, "1 A sealed message was altered, cut, replayed or out of order; the connection was closed. WinSocket"},
        {Spoil::CutOff, "2 A sealed message was cut off; the connection was closed. WinSocket"},
    };
    for (const Case& c : cases) {
        static_cast<ErrorList*>(errors)->Clear();
        int before = calc.requests;
        {
            Relay relay(portEngine.port, c.spoil);
            KvStatus attached = 0;
            Attach(RemoteDescription(relay.port, "Calc", 1), &attached);
            EXPECT_EQ(attached, -1) << c.entry;
            // The server notices the spoiled frame on this thread's message loop, which may
            // be after the client's call has already failed: pump, with the relay still
            // passing bytes on, until its entry is there. Which side's entry comes last is
            // not defined, so look among all of them.
            EXPECT_TRUE(PumpUntil([&] {
                std::vector<std::string> all = AllErrors();
                return std::find(all.begin(), all.end(), std::string(c.entry)) != all.end();
            })) << c.entry << "; last entry: " << LastError();
        }
        if (c.spoil != Spoil::Replay) {
            EXPECT_EQ(calc.requests, before) << c.entry;   // nothing spoiled was served
        }
    }
}
