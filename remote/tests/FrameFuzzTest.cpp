// A short fuzz run of the connection's frame reader: mutants of a run of frames are fed
// in chunks of random sizes. The reader must hand out whole frames, ask for more or call
// the bytes malformed, never crash, hang or hand out more than it was given.
#include <gtest/gtest.h>
#include <algorithm>
#include "Framing.h"
#include "Mutator.h"

TEST(FrameFuzz, MutatedFrameRunsReadOrFailCleanly) {
    winsock::Bytes seed;
    const uint8_t payloads[][6] = {{1, 2, 3, 4, 5, 6}, {'h', 'e', 'l', 'l', 'o', 0}, {0xFF, 0, 0xFF, 0, 0xFF, 0}};
    for (uint8_t kind : {winsock::FramePlain, winsock::FrameKeyOffer, winsock::FrameSealed}) {
        winsock::Bytes frame = winsock::EncodeFrame(kind, payloads[kind - 1], sizeof payloads[0]);
        seed.insert(seed.end(), frame.begin(), frame.end());
    }
    Mutator mutator(0xF4A3);
    int frames = 0, malformed = 0;
    for (int round = 0; round < 5000; ++round) {
        winsock::Bytes input = mutator.Mutate(seed);
        winsock::FrameReader reader;
        size_t fed = 0, handedOut = 0;
        bool stop = false;
        while (fed < input.size() && !stop) {
            size_t chunk = std::min(input.size() - fed, 1 + mutator.Below(12));
            reader.Append(input.data() + fed, chunk);
            fed += chunk;
            for (int guard = 0; guard < 64; ++guard) {
                winsock::Frame frame;
                winsock::FrameReader::Result result = reader.Next(&frame);
                if (result == winsock::FrameReader::NeedMore) break;
                if (result == winsock::FrameReader::Malformed) { ++malformed; stop = true; break; }
                ++frames;
                handedOut += winsock::FrameHeaderSize + frame.payload.size();
                ASSERT_LE(frame.payload.size(), winsock::MaxFramePayload);
            }
        }
        ASSERT_LE(handedOut, fed) << "round " << round;
    }
    EXPECT_GT(frames, 0);
    EXPECT_GT(malformed, 0);
}
