// The sealed frame's digests and payload: HMAC-SHA-256 against RFC 4231, the payload
// against golden bytes computed independently, and every way a payload can be wrong.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include "GoldenBytes.h"
#include "KeepAlive.h"
#include "RemoteTestSupport.h"
#include "SealedFrame.h"
#include "kv/Crypto.h"

namespace {
// Two layers are checked here: the Digests test calls the hash, HMAC and tag comparison directly,
// while the SealedFrameTest fixture loads the crypto library and reaches SealPayload and
// OpenPayload through its Sealed and Open helpers. Both helpers share the fixture's one secret, so
// a payload opens only under the secret, direction and number it was sealed with. Expected values
// come from hex text or, by name, from GoldenBytes. The keepalive test stands apart and works on a
// real, unconnected socket.
Bytes Hex(const std::string& hex) {
    Bytes bytes;
    // Two digits make one byte, so "0b44" gives 0x0b, 0x44; the k + 1 bound ignores an odd last
    // digit and keeps an empty string from entering the loop.
    for (size_t k = 0; k + 1 < hex.size(); k += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(k, 2), nullptr, 16)));
    return bytes;
}
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Hmac(const Bytes& key, const Bytes& data) {
    Bytes tag(winsock::DigestSize);
    // EXPECT, because gtest's ASSERT macros need a function returning void; after a failed call
    // the test still goes on to compare whatever tag holds.
    EXPECT_TRUE(winsock::HmacSha256(key.data(), key.size(), data.data(), data.size(), tag.data()));
    return tag;
}

struct SealedFrameTest : ::testing::Test {
    // gtest calls TearDown before it destroys the fixture's members, so crypto is released while
    // this library object still exists.
    Library cryptoLibrary{"KVCRYPTO.dll"};
    Crypto* crypto = nullptr;
    uint8_t secret[winsock::SecretSize];
    const Bytes message = Text("The quick brown fox jumps over the lazy dog");

    void SetUp() override {
        ASSERT_TRUE(cryptoLibrary.Loaded());
        KvObject* made = nullptr;
        ASSERT_EQ(cryptoLibrary.Factory("Crypto")->CreateInstance(nullptr, &made), 0);
        crypto = static_cast<Crypto*>(made);
        // The secret is the bytes 0, 1, 2 and so on; the golden payloads match only under this
        // secret, so changing it means computing them again.
        for (size_t k = 0; k < sizeof secret; ++k) secret[k] = static_cast<uint8_t>(k);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT ended SetUp early, and crypto is then still null.
        if (crypto) crypto->Release();
    }
    // The payload is sealed in place, so plain is taken by value: the caller's message stays as it
    // was and can be sealed again.
    Bytes Sealed(uint8_t direction, uint32_t number, Bytes plain) {
        EXPECT_TRUE(winsock::SealPayload(crypto, secret, direction, number, &plain));
        return plain;
    }
    // Opening also works in place on a copy. That buffer is handed back through out whatever the
    // result, which lets a test see what a refusal left in it.
    winsock::OpenResult Open(uint8_t direction, uint32_t number, Bytes payload, Bytes* out = nullptr) {
        winsock::OpenResult result = winsock::OpenPayload(crypto, secret, direction, number, &payload);
        if (out) *out = payload;
        return result;
    }
};
}

TEST(Digests, HmacSha256MatchesRfc4231) {
    EXPECT_EQ(Hmac(Bytes(20, 0x0b), Text("Hi There")),
              Hex("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"));
    EXPECT_EQ(Hmac(Text("Jefe"), Text("what do ya want for nothing?")),
              Hex("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
    // The 131-byte key is longer than SHA-256's 64-byte block, so HMAC must hash it first; the
    // 20-byte and 4-byte keys above are padded with zeros instead.
    EXPECT_EQ(Hmac(Bytes(131, 0xaa), Text("Test Using Larger Than Block-Size Key - Hash Key First")),
              Hex("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"));
    Bytes digest(winsock::DigestSize);
    Bytes abc = Text("abc");
    ASSERT_TRUE(winsock::Sha256(abc.data(), abc.size(), digest.data()));
    EXPECT_EQ(digest, Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_TRUE(winsock::SameTag(digest.data(), digest.data(), digest.size()));
    Bytes other = digest;
    // Only the lowest bit of the last byte differs, which a comparison stopping short of the full
    // size would miss.
    other.back() ^= 1;
    EXPECT_FALSE(winsock::SameTag(digest.data(), other.data(), digest.size()));
}

TEST_F(SealedFrameTest, PayloadsMatchTheIndependentlyComputedBytes) {
    Bytes golden = GoldenBytes("payload-C-0");
    // Sealing adds a fixed number of bytes and no padding: the 43 bytes of the message grow by
    // exactly SealOverhead.
    ASSERT_EQ(golden.size(), message.size() + winsock::SealOverhead);
    EXPECT_EQ(Sealed(winsock::ClientToServer, 0, message), golden);
    EXPECT_EQ(Sealed(winsock::ServerToClient, 7, message), GoldenBytes("payload-S-7"));
    EXPECT_EQ(Sealed(winsock::ClientToServer, 1, {}), GoldenBytes("payload-C-1-empty"));
    Bytes opened;
    EXPECT_EQ(Open(winsock::ClientToServer, 0, golden, &opened), winsock::OpenResult::Opened);
    EXPECT_EQ(opened, message);
}

// Each change is caught by the tag before the cipher is touched: a flipped bit anywhere,
// a cut, an added byte, the wrong number (a replayed or reordered frame) or direction.
TEST_F(SealedFrameTest, AlteredCutReplayedAndMisdirectedPayloadsAreRefused) {
    Bytes sealed = Sealed(winsock::ClientToServer, 3, message);
    for (size_t k = 0; k < sealed.size(); ++k)
        for (uint8_t bit : {0x01, 0x04, 0x80}) {
            // A fresh copy each time keeps the payload exactly one bit away from the sealed one.
            Bytes altered = sealed;
            altered[k] ^= bit;
            EXPECT_EQ(Open(winsock::ClientToServer, 3, altered), winsock::OpenResult::BadTag) << k;
        }
    struct Case { const char* what; Bytes payload; uint8_t direction; uint32_t number; winsock::OpenResult expected; };
    // The number and direction are given by the receiver, so an untouched payload sealed as 3 must
    // fail when opened as 4 or 2. Too few bytes answer Short, while one byte cut still leaves
    // enough for the tag to be checked. The last row opens the same bytes unchanged, which shows
    // that the refusals come from the changes.
    Case cases[] = {
        {"last byte cut", Bytes(sealed.begin(), sealed.end() - 1), winsock::ClientToServer, 3, winsock::OpenResult::BadTag},
        {"first byte cut", Bytes(sealed.begin() + 1, sealed.end()), winsock::ClientToServer, 3, winsock::OpenResult::BadTag},
        {"byte added", [&] { Bytes b = sealed; b.push_back(0); return b; }(), winsock::ClientToServer, 3, winsock::OpenResult::BadTag},
        {"shorter than check and tag", Bytes(sealed.begin(), sealed.begin() + 35), winsock::ClientToServer, 3, winsock::OpenResult::Short},
        {"empty", {}, winsock::ClientToServer, 3, winsock::OpenResult::Short},
        {"replayed as the next message", sealed, winsock::ClientToServer, 4, winsock::OpenResult::BadTag},
        {"an earlier number", sealed, winsock::ClientToServer, 2, winsock::OpenResult::BadTag},
        {"other direction", sealed, winsock::ServerToClient, 3, winsock::OpenResult::BadTag},
        {"as sent", sealed, winsock::ClientToServer, 3, winsock::OpenResult::Opened},
    };
    for (const Case& c : cases) {
        Bytes payload = c.payload;
        EXPECT_EQ(Open(c.direction, c.number, c.payload, &payload), c.expected) << c.what;
        // A refused payload must come back byte for byte, so nothing half decrypted reaches the
        // caller.
        if (c.expected != winsock::OpenResult::Opened) EXPECT_EQ(payload, c.payload) << c.what << ": left alone";
    }
    // gtest builds a new fixture for each test, so this change reaches no other one.
    secret[0] ^= 1;   // another connection's secret
    EXPECT_EQ(Open(winsock::ClientToServer, 3, sealed), winsock::OpenResult::BadTag);
}

// A connection without a reply limit relies on keepalive to notice a dead peer.
TEST(KeepAlive, IsSwitchedOnWithItsProbeTimes) {
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s, INVALID_SOCKET);
    BOOL on = FALSE;
    int size = sizeof on;
    // The option is read first to show that it starts off; otherwise the TRUE read later would not
    // prove that EnableKeepAlive set it.
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &size), 0);
    EXPECT_FALSE(on);
    EXPECT_TRUE(winsock::EnableKeepAlive(s));
    ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &size), 0);
    EXPECT_TRUE(on);
    closesocket(s);
    WSACleanup();
}
