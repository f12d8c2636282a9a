/*
 * Checks the -lh4- coder from both ends: streams from lh4::Encode must expand back to their input,
 * while cut, altered or malformed ones must end in a plain status without a write past the output.
 * Expansion goes through GuardedExpand, which pads the output with known bytes and looks at them
 * afterwards. Streams that the encoder would not produce come from Stream, which runs a small
 * builder over a BitWriter. The last tests go below the stream to the code-length builder, the
 * Huffman decoder and the CRC.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "BitWriter.h"
#include "Huffman.h"
#include "Lh4Corpus.h"
#include "Lh4DeepSample.h"
#include "lh4/Lh4.h"

namespace {

constexpr uint8_t Canary = 0xCD;
constexpr size_t CanaryBytes = 64;

// Expands into a buffer of exactly unpacked bytes followed by guard bytes; fails the
// test when anything was written past the unpacked size.
int32_t GuardedExpand(const std::vector<uint8_t>& coded, uint32_t unpacked, std::vector<uint8_t>* out = nullptr) {
    // The padding lies in the same allocation, so an overrun of up to 64 bytes lands in it and is
    // reported by the loop below instead of damaging other memory.
    std::vector<uint8_t> buffer(unpacked + CanaryBytes, Canary);
    int32_t status = lh4::Expand(coded.data(), buffer.data(), unpacked, static_cast<uint32_t>(coded.size()));
    for (size_t i = unpacked; i < buffer.size(); ++i)
        if (buffer[i] != Canary) { ADD_FAILURE() << "write past the unpacked size at " << i; break; }
    if (out) out->assign(buffer.begin(), buffer.begin() + unpacked);
    return status;
}

std::vector<uint8_t> Stream(void (*build)(lh4::BitWriter&)) {
    lh4::BitWriter w;
    build(w);
    return w.Finish();
}

}  // namespace

TEST(Lh4, CorpusRoundTripsAndCompressAgreesWithEncode) {
    for (const auto& sample : lh4test::Corpus()) {
        SCOPED_TRACE(sample.name);
        const auto& in = sample.bytes;
        std::vector<uint8_t> coded = lh4::Encode(in.data(), in.size());
        std::vector<uint8_t> back;
        ASSERT_EQ(GuardedExpand(coded, static_cast<uint32_t>(in.size()), &back), 0);
        EXPECT_TRUE(back == in);

        std::vector<uint8_t> packed(in.size() + 1, Canary);
        int32_t answer = lh4::Compress(in.data(), packed.data(), static_cast<uint32_t>(in.size()));
        EXPECT_EQ(packed.back(), Canary) << "compress wrote past its destination";
        // A stream exactly as long as the input counts as no gain and must come back raw, which
        // also covers the empty sample.
        if (coded.size() < in.size()) {
            ASSERT_EQ(answer, static_cast<int32_t>(coded.size()));
            EXPECT_EQ(0, std::memcmp(packed.data(), coded.data(), coded.size()));
        } else {
            ASSERT_EQ(answer, lh4::StoredRaw);
            EXPECT_EQ(0, std::memcmp(packed.data(), in.data(), in.size()));
        }
    }
}

TEST(Lh4, CompressionRatiosOfTypicalInputs) {
    struct Case { std::vector<uint8_t> in; double maxRatio; };
    // The limits come to 1000 bytes for the run, 25000 for the text and 7362 for the far repeats
    // (0.3 of 6 * 4090 = 24540). The last leaves room for one incompressible 4090-byte chunk, but
    // not for two.
    Case cases[] = {
        {std::vector<uint8_t>(100000, 'x'), 0.01},
        {lh4test::Text(50000), 0.5},
        {lh4test::FarRepeats(), 0.3},   // only matches 4090 bytes back make this small
    };
    for (auto& c : cases) {
        std::vector<uint8_t> packed(c.in.size());
        int32_t n = lh4::Compress(c.in.data(), packed.data(), static_cast<uint32_t>(c.in.size()));
        ASSERT_GT(n, 0);
        EXPECT_LT(n, c.maxRatio * c.in.size());
    }
    std::vector<uint8_t> random = lh4test::RandomBytes(5000, 11), packed(5000);
    EXPECT_EQ(lh4::Compress(random.data(), packed.data(), 5000), lh4::StoredRaw);
    EXPECT_EQ(lh4::Compress(nullptr, nullptr, 0), lh4::StoredRaw);
    EXPECT_EQ(lh4::Compress(nullptr, packed.data(), 10), -1);
}

TEST(Lh4, TruncatedInputIsRejected) {
    for (const auto& sample : lh4test::Corpus()) {
        if (sample.bytes.empty()) continue;
        SCOPED_TRACE(sample.name);
        std::vector<uint8_t> coded = lh4::Encode(sample.bytes.data(), sample.bytes.size());
        // Keeping all but the last byte is the tightest case: the decoder must notice that it
        // needs bits beyond the input rather than take them as zeros.
        for (size_t keep : {size_t{0}, size_t{1}, coded.size() / 2, coded.size() - 1}) {
            std::vector<uint8_t> cut(coded.begin(), coded.begin() + keep);
            EXPECT_EQ(GuardedExpand(cut, static_cast<uint32_t>(sample.bytes.size())), -1) << "kept " << keep;
        }
    }
}

TEST(Lh4, WrongUnpackedSizeIsRejectedWithoutOverrun) {
    std::vector<uint8_t> in = lh4test::Text(20000);
    std::vector<uint8_t> coded = lh4::Encode(in.data(), in.size());
    EXPECT_EQ(GuardedExpand(coded, 19999), -1);   // codes left in the last block
    EXPECT_EQ(GuardedExpand(coded, 10000), -1);
    EXPECT_EQ(GuardedExpand(coded, 20001), -1);   // input ends first
    std::vector<uint8_t> runs(1000, 'x');
    coded = lh4::Encode(runs.data(), runs.size());
    EXPECT_EQ(GuardedExpand(coded, 500), -1);     // a 256-byte copy would cross the end
}

TEST(Lh4, CorruptStreamsNeverWritePastTheOutput) {
    std::vector<uint8_t> in = lh4test::Text(30000);
    std::vector<uint8_t> coded = lh4::Encode(in.data(), in.size());
    uint32_t seed = 17;
    int rejected = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bad = coded;
        // Three single-bit flips cannot cancel out completely: if two hit the same bit, the third
        // still changes one, so each round tests a stream that differs from the valid one.
        for (int k = 0; k < 3; ++k) bad[lh4test::NextRandom(seed) % bad.size()] ^= 1u << (lh4test::NextRandom(seed) % 8);
        int32_t status = GuardedExpand(bad, static_cast<uint32_t>(in.size()));
        EXPECT_TRUE(status == 0 || status == -1);
        rejected += status == -1;
    }
    EXPECT_GT(rejected, 200);
    for (int round = 0; round < 100; ++round) {
        std::vector<uint8_t> noise = lh4test::RandomBytes(1 + round * 37, round);
        int32_t status = GuardedExpand(noise, 4096);
        EXPECT_TRUE(status == 0 || status == -1);
    }
}

// Hand-made streams for each check of the block header and its tables.
TEST(Lh4, MalformedTablesAreRejected) {
    using lh4::BitWriter;
    struct Case { const char* what; void (*build)(BitWriter&); uint32_t unpacked; int32_t expected; };
    // Each stream starts with a 16-bit code count, then come three tables: temp lengths (5-bit
    // count), literal and length codes (9-bit count) and positions (4-bit count). A count of 0
    // means that one symbol follows in the same width and serves for every code, at no cost in
    // bits. So the valid block at the end needs just 52 bits to produce 'q' twice.
    Case cases[] = {
        {"block of zero codes", [](BitWriter& w) { w.Put(0, 16); w.Put(0, 24); }, 3, -1},
        {"temp table count above 19", [](BitWriter& w) { w.Put(1, 16); w.Put(20, 5); w.Put(0, 24); }, 1, -1},
        {"single literal code outside the alphabet",
         [](BitWriter& w) { w.Put(1, 16); w.Put(0, 5); w.Put(0, 5); w.Put(0, 9); w.Put(510, 9); w.Put(0, 8); }, 1, -1},
        {"literal table count above 510",
         [](BitWriter& w) { w.Put(1, 16); w.Put(0, 5); w.Put(0, 5); w.Put(511, 9); w.Put(0, 16); }, 1, -1},
        {"over-subscribed position lengths",   // three codes of one bit
         [](BitWriter& w) { w.Put(1, 16); w.Put(0, 5); w.Put(0, 5); w.Put(0, 9); w.Put('a', 9);
                            w.Put(3, 4); w.Put(1, 3); w.Put(1, 3); w.Put(1, 3); w.Put(0, 8); }, 1, -1},
        {"length code with an endless run of ones",
         [](BitWriter& w) { w.Put(1, 16); w.Put(0, 5); w.Put(0, 5); w.Put(0, 9); w.Put('a', 9);
                            // A 3-bit length of 7 goes on with one more per following 1 bit, so
                            // these 24 ones ask for 7 + 21 = 28, above the limit of 16.
                            w.Put(2, 4); w.Put(0xFFFFFF, 24); }, 1, -1},
        {"match longer than the output",   // one code: length 256 at distance 1
         [](BitWriter& w) { w.Put(1, 16); w.Put(0, 5); w.Put(0, 5); w.Put(0, 9); w.Put(509, 9);
                            w.Put(0, 4); w.Put(0, 4); }, 10, -1},
        {"valid single-literal block",
         [](BitWriter& w) { w.Put(2, 16); w.Put(0, 5); w.Put(0, 5); w.Put(0, 9); w.Put('q', 9);
                            w.Put(0, 4); w.Put(0, 4); }, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GuardedExpand(Stream(c.build), c.unpacked), c.expected);
    }
}

TEST(Lh4, MatchesBeforeTheStartReadSpaces) {
    // One code: length 3 at distance 1, with nothing produced yet.
    std::vector<uint8_t> coded = Stream([](lh4::BitWriter& w) {
        // Symbol 256 is the shortest match, 256 - 253 = 3 bytes. It reads the window in front of
        // the output, which must count as filled with spaces.
        w.Put(1, 16); w.Put(0, 5); w.Put(0, 5); w.Put(0, 9); w.Put(256, 9); w.Put(0, 4); w.Put(0, 4);
    });
    std::vector<uint8_t> out;
    ASSERT_EQ(GuardedExpand(coded, 3, &out), 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{' ', ' ', ' '}));
}

TEST(Lh4, CodeLengthsStayWithinSixteenBitsAndComplete) {
    // With 40 Fibonacci counts an unlimited Huffman tree would be 39 levels deep, so the limit of
    // 16 has to reshape much of it.
    std::vector<uint32_t> counts(40);
    uint32_t a = 1, b = 1;
    for (auto& c : counts) { c = a; uint32_t next = a + b; a = b; b = next; }   // Fibonacci
    std::vector<uint8_t> lengths;
    ASSERT_EQ(lh4::BuildCodeLengths(counts, lengths), -1);
    uint64_t kraft = 0;
    for (size_t i = 0; i < lengths.size(); ++i) {
        ASSERT_GE(lengths[i], 1);
        ASSERT_LE(lengths[i], 16);
        // A code of length L takes 2^(16 - L) of 65536 slots: 32768 for 1 bit, 1 for 16 bits. A
        // sum of exactly 65536 means that no bit pattern is left unused or claimed twice.
        kraft += 1ull << (16 - lengths[i]);
        if (i) { EXPECT_LE(lengths[i], lengths[i - 1]) << "a more frequent symbol got a longer code"; }
    }
    EXPECT_EQ(kraft, 1ull << 16);
    lh4::HuffmanDecoder decoder;
    EXPECT_TRUE(decoder.Build(lengths.data(), static_cast<int>(lengths.size())));

    // With a single used symbol there is nothing to tell apart, so the builder returns its index,
    // 7 here, where several used symbols gave -1 above.
    std::vector<uint32_t> one(10, 0);
    one[7] = 5;
    EXPECT_EQ(lh4::BuildCodeLengths(one, lengths), 7);
}

TEST(Lh4, LengthLimitedBlocksDecode) {
    lh4test::TokenSample deep = lh4test::DeepLiterals();
    std::vector<uint32_t> counts(256, 0);
    for (uint8_t b : deep.bytes) ++counts[b];
    std::vector<uint8_t> lengths;
    lh4::BuildCodeLengths(counts, lengths);
    EXPECT_EQ(*std::max_element(lengths.begin(), lengths.end()), 16);   // the limit was needed and held
    std::vector<uint8_t> back;
    ASSERT_EQ(GuardedExpand(lh4test::EncodeTokens(deep.tokens), static_cast<uint32_t>(deep.bytes.size()), &back), 0);
    EXPECT_EQ(back, deep.bytes);
}

TEST(Lh4, Crc16MatchesTheArcCheckValue) {
    const char* text = "123456789";
    EXPECT_EQ(lh4::Crc16(reinterpret_cast<const uint8_t*>(text), 9), 0xBB3D);
}
