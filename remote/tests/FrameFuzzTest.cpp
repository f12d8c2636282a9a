// A short fuzz run of a connection's receiving side: mutants of a run of frames as a
// secure connection sends them (the key offer, sealed messages, a plain message) are fed
// to the frame reader in chunks of random sizes, and every sealed frame it hands out is
// opened as the receiver would, numbered from 0. The reader must hand out whole frames,
// ask for more or call the bytes malformed, never crash or hand out more than it was
// given; a mutated sealed frame must be refused, never opened into other bytes.
#include <gtest/gtest.h>
#include <algorithm>
#include "Framing.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "RemoteTestSupport.h"
#include "SealedFrame.h"
#include "kv/Crypto.h"

namespace {
struct FrameFuzz : ::testing::Test {
    Library cryptoLibrary{"KVCRYPTO.dll"};
    Crypto* crypto = nullptr;
    uint8_t secret[winsock::SecretSize];
    const std::vector<winsock::Bytes> messages = {
        {0x02, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00},   // a method call's start
        {'h', 'e', 'l', 'l', 'o'},
        {},
    };

    void SetUp() override {
        ASSERT_TRUE(cryptoLibrary.Loaded());
        KvObject* made = nullptr;
        ASSERT_EQ(cryptoLibrary.Factory("Crypto")->CreateInstance(nullptr, &made), 0);
        crypto = static_cast<Crypto*>(made);
        for (size_t k = 0; k < sizeof secret; ++k) secret[k] = static_cast<uint8_t>(0xA0 + k);
    }
    void TearDown() override {
        if (crypto) crypto->Release();
    }

    // The bytes a client sends: its key offer, the messages sealed in turn, a plain frame.
    winsock::Bytes Seed() {
        winsock::Bytes seed, offer(32, 0x5A);
        Append(&seed, winsock::FrameKeyOffer, offer);
        for (uint32_t n = 0; n < messages.size(); ++n) {
            winsock::Bytes sealed = messages[n];
            EXPECT_TRUE(winsock::SealPayload(crypto, secret, winsock::ClientToServer, n, &sealed));
            Append(&seed, winsock::FrameSealed, sealed);
        }
        Append(&seed, winsock::FramePlain, messages[0]);
        return seed;
    }
    static void Append(winsock::Bytes* to, uint8_t kind, const winsock::Bytes& payload) {
        winsock::Bytes frame = winsock::EncodeFrame(kind, payload.data(), payload.size());
        to->insert(to->end(), frame.begin(), frame.end());
    }
};

struct Tally {
    int frames = 0, malformed = 0, opened = 0, refused = 0;
};
}

TEST_F(FrameFuzz, MutatedFrameRunsReadOrFailCleanly) {
    const winsock::Bytes seed = Seed();
    Mutator mutator(0xF4A3);
    Tally tally;
    // Round 0 feeds the seed itself: every sealed frame in it must open.
    for (int round = 0, rounds = FuzzRounds(3000); round < rounds; ++round) {
        winsock::Bytes input = round == 0 ? seed : mutator.Mutate(seed);
        winsock::FrameReader reader;
        size_t fed = 0, handedOut = 0;
        uint32_t nextNumber = 0;   // the receiver's count of opened messages
        bool stop = false;
        while (fed < input.size() && !stop) {
            size_t chunk = std::min(input.size() - fed, 1 + mutator.Below(12));
            reader.Append(input.data() + fed, chunk);
            fed += chunk;
            for (int guard = 0; guard < 64; ++guard) {
                winsock::Frame frame;
                winsock::FrameReader::Result result = reader.Next(&frame);
                if (result == winsock::FrameReader::NeedMore) break;
                if (result == winsock::FrameReader::Malformed) { ++tally.malformed; stop = true; break; }
                ++tally.frames;
                handedOut += winsock::FrameHeaderSize + frame.payload.size();
                ASSERT_LE(frame.payload.size(), winsock::MaxFramePayload);
                if (frame.kind != winsock::FrameSealed) continue;
                winsock::Bytes payload = frame.payload;
                winsock::OpenResult opened =
                    winsock::OpenPayload(crypto, secret, winsock::ClientToServer, nextNumber, &payload);
                if (opened != winsock::OpenResult::Opened) {
                    ASSERT_EQ(payload, frame.payload) << "round " << round << ": a refused payload was changed";
                    ++tally.refused;
                    stop = true;   // the connection ends here
                    break;
                }
                // Only the message sealed under this number can pass its tag.
                ASSERT_LT(nextNumber, messages.size()) << "round " << round;
                ASSERT_EQ(payload, messages[nextNumber]) << "round " << round;
                ++nextNumber;
                ++tally.opened;
            }
        }
        ASSERT_LE(handedOut, fed) << "round " << round;
        if (round == 0) ASSERT_EQ(nextNumber, messages.size());
    }
    EXPECT_GT(tally.frames, 0);
    EXPECT_GT(tally.malformed, 0);
    EXPECT_GT(tally.opened, static_cast<int>(messages.size()));
    EXPECT_GT(tally.refused, 0);
}
