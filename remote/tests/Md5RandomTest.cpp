// The MD5 generator: MD5(X), MD5(X + 1), ... for X the MD5 of the seed, served in any
// slices. Expected bytes were computed independently with Python's hashlib:
//   x = int.from_bytes(md5(b"seed bytes").digest(), "big")
//   b"".join(md5(((x + k) % 2**128).to_bytes(16, "big")).digest() for k in range(3))
#include "CryptoTestSupport.h"

namespace {
struct Generator {
    ck::CkAlgorithm* algorithm = nullptr;
    explicit Generator(const Bytes& seed) {
        const ck::MethodEntry* const list[] = {&ck::CkMd5RandomEntry, nullptr};
        ck::CkNewAlgorithm(&algorithm);
        EXPECT_EQ(ck::CkBindAlgorithm(algorithm, ck::CkMd5RandomInfo, nullptr), 0);
        EXPECT_EQ(ck::CkRandomBegin(algorithm, list, nullptr), 0);
        EXPECT_EQ(ck::CkRandomSeed(algorithm, seed.data(), static_cast<uint32_t>(seed.size()), nullptr), 0);
    }
    ~Generator() { ck::CkFreeAlgorithm(&algorithm); }
    Bytes Fill(uint32_t length) {
        Bytes out(length);
        EXPECT_EQ(ck::CkRandomFill(algorithm, out.data(), length, nullptr), 0);
        return out;
    }
};
}

TEST(Md5Random, OutputIsTheDigestOfTheCountedSeedDigest) {
    Generator generator(FromText("seed bytes"));
    EXPECT_EQ(generator.Fill(40), FromHex("62e1925d5ecebf6877fb34dd50cf5b72c6b0aa18f809fd3d9549273efe9ca583a37509f96802ca33"));
}

TEST(Md5Random, SlicesJoinToOneFillAndSameSeedsAgree) {
    Generator whole(FromText("seed bytes"));
    Generator sliced(FromText("seed bytes"));
    Bytes one = whole.Fill(32);
    Bytes first = sliced.Fill(20), second = sliced.Fill(12);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, one);
    EXPECT_NE(Generator(FromText("other seed")).Fill(32), one);
    EXPECT_EQ(Generator(FromText("seed bytes")).Fill(0), Bytes());
}
