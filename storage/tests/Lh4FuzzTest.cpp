// A short fuzz run of the -lh4- decoder: mutants of coded samples, each read from bytes
// that end at an inaccessible page and decoded into a buffer that does too, so any read
// or write past either faults. Every mutant must decode or fail cleanly.
#include <gtest/gtest.h>
#include "GuardedBuffer.h"
#include "Lh4Corpus.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "lh4/Lh4.h"

TEST(Lh4Fuzz, MutatedStreamsDecodeOrFailCleanly) {
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<uint32_t> sizes;
    for (const auto& sample : lh4test::Corpus()) {
        if (sample.bytes.empty() || sample.bytes.size() > 20000) continue;   // small seeds keep the run short
        seeds.push_back(lh4::Encode(sample.bytes.data(), sample.bytes.size()));
        sizes.push_back(static_cast<uint32_t>(sample.bytes.size()));
    }
    ASSERT_GE(seeds.size(), 3u);
    Mutator mutator(0x1A4);
    int decoded = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(4000); round < rounds; ++round) {
        size_t pick = mutator.Below(seeds.size());
        std::vector<uint8_t> input = mutator.Mutate(seeds[pick]);
        // The size claimed beside the stream is mutated too, now and then.
        uint32_t unpacked = mutator.Below(8) ? sizes[pick] : static_cast<uint32_t>(mutator.Below(2 * sizes[pick] + 2));
        GuardedBuffer in(input);
        GuardedBuffer out(std::vector<uint8_t>(unpacked, 0));
        ASSERT_NE(in.Data(), nullptr);
        int32_t answer = lh4::Expand(in.Data(), out.Data(), unpacked, static_cast<uint32_t>(input.size()));
        ASSERT_TRUE(answer == 0 || answer == -1) << "round " << round << " answered " << answer;
        (answer == 0 ? decoded : refused)++;
    }
    // Both outcomes occur: the run reaches past the first checks.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
}
