// The "Crypto" component of KVCRYPTO through its interface.
#include <windows.h>
#include <set>
#include "CryptoTestSupport.h"
#include "GoldenBytes.h"
#include "kv/Crypto.h"
#include "kv/KvFactory.h"

namespace {
// Each test gets a fresh fixture, and so its own load of the DLL and its own Crypto object, made
// through the exported factory just as a client would.
struct CryptoTest : ::testing::Test {
    HMODULE module = LoadLibraryA("KVCRYPTO.dll");
    Crypto* crypto = nullptr;
    const Bytes key = FromHex("0102030405");
    void SetUp() override {
        ASSERT_NE(module, nullptr);
        auto entry = reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(module, "GetDllFactory"));
        ASSERT_NE(entry, nullptr);
        KvObject* object = nullptr;
        ASSERT_EQ(entry("Crypto")->CreateInstance(nullptr, &object), 0);
        crypto = static_cast<Crypto*>(object);
    }
    void TearDown() override {
        // The object goes before the library, because its Release runs code inside the DLL. It is
        // null when SetUp stopped early, as TearDown still runs then.
        if (crypto) crypto->Release();
        FreeLibrary(module);
    }
    // Encrypts in place. The length goes in as the plaintext size and comes back with the check
    // included, so the buffer is first grown by 4: 10 bytes in, 14 out.
    Bytes Seal(Bytes plain) {
        auto length = static_cast<int32_t>(plain.size());
        plain.resize(plain.size() + 4);
        EXPECT_EQ(crypto->CryptoEncrypt(key.data(), static_cast<int32_t>(key.size()), plain.data(), &length), 0);
        plain.resize(static_cast<size_t>(length));
        return plain;
    }
};
}

TEST_F(CryptoTest, EncryptAndDecryptTenBytesInPlace) {
    // RC4 XORs the plaintext with its keystream, so ten zero bytes encrypt to the keystream itself
    // and can be compared directly.
    Bytes sealed = Seal(Bytes(10, 0));
    ASSERT_EQ(sealed.size(), 14u);
    EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 10), FromHex("b2396305f03dc027ccc3"));   // RFC 6229 keystream
    Bytes buffer = sealed;
    int32_t outLength = -1;
    ASSERT_EQ(crypto->CryptoDecrypt(key.data(), 5, buffer.data(), 14, &outLength), 0);
    EXPECT_EQ(outLength, 10);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), Bytes(10, 0));
    EXPECT_EQ(Seal({}).size(), 4u);
}

// The check bytes follow the S-box table: pinned by bytes that a separate script
// computed with its own RC4 and table.
TEST_F(CryptoTest, CheckBytesMatchTheIndependentlyComputedOnes) {
    Bytes golden = GoldenBytes("check");
    ASSERT_EQ(golden.size(), 14u);
    EXPECT_EQ(Seal(FromText("ten bytes!")), golden);
}

TEST_F(CryptoTest, WrongChecksKeysAndLengthsAreRefusedWithoutChanges) {
    Bytes sealed = Seal(FromText("ten bytes!"));
    // Bytes 10 to 13 are the check. Flipping one bit in any of them must fail and leave both the
    // buffer and the length, preset to 99, as they were.
    for (size_t k = 10; k < 14; ++k) {
        Bytes altered = sealed;
        altered[k] ^= 0x80;
        Bytes before = altered;
        int32_t outLength = 99;
        EXPECT_EQ(crypto->CryptoDecrypt(key.data(), 5, altered.data(), 14, &outLength), -1) << k;
        EXPECT_EQ(altered, before) << k;
        EXPECT_EQ(outLength, 99) << k;
    }
    Bytes other = FromHex("0102030406");
    Bytes buffer = sealed;
    int32_t outLength = 0;
    EXPECT_EQ(crypto->CryptoDecrypt(other.data(), 5, buffer.data(), 14, &outLength), -1);
    EXPECT_EQ(crypto->CryptoDecrypt(key.data(), 5, buffer.data(), 3, &outLength), -1);
    // RC4 keys end at 256 bytes. The 20-byte buffer has ample room for 10 bytes and the check, so
    // only the key can cause the refusal.
    Bytes longKey(257, 1), data(20, 0);
    int32_t length = 10;
    EXPECT_EQ(crypto->CryptoEncrypt(longKey.data(), 257, data.data(), &length), -1);
    EXPECT_EQ(data, Bytes(20, 0));
    // Set again because the call receives the length by pointer and may write to it.
    length = 10;
    EXPECT_EQ(crypto->CryptoEncrypt(key.data(), 0, data.data(), &length), -1);
    EXPECT_EQ(crypto->CryptoDecrypt(key.data(), 0, buffer.data(), 14, &outLength), -1);
    length = -1;
    EXPECT_EQ(crypto->CryptoEncrypt(key.data(), 5, data.data(), &length), -1);
}

TEST_F(CryptoTest, RandomBytesComeFromAFreshSeedEachCall) {
    Bytes first(48, 0), second(48, 0);
    // The first argument is the seed length, the second the number of bytes wanted.
    ASSERT_EQ(crypto->CryptoRandomBytes(16, 48, first.data()), 0);
    ASSERT_EQ(crypto->CryptoRandomBytes(16, 48, second.data()), 0);
    EXPECT_NE(first, Bytes(48, 0));
    EXPECT_NE(first, second);
    EXPECT_EQ(crypto->CryptoRandomBytes(16, 4, nullptr), -1);
    EXPECT_EQ(crypto->CryptoRandomBytes(-1, 4, first.data()), -1);
    EXPECT_EQ(crypto->CryptoRandomBytes(16, -1, first.data()), -1);
}

// However short a seed the caller asks for, at least 16 system bytes seed the generator:
// with one seed byte there would be only 256 streams, and 600 draws must repeat one.
TEST_F(CryptoTest, ShortSeedsStillGiveDistinctStreams) {
    for (int32_t seedLength : {0, 1}) {
        std::set<Bytes> seen;
        for (int draw = 0; draw < 600; ++draw) {
            Bytes out(16, 0);
            ASSERT_EQ(crypto->CryptoRandomBytes(seedLength, 16, out.data()), 0);
            seen.insert(out);
        }
        // The set drops duplicates, so 600 entries mean that no two draws were equal.
        EXPECT_EQ(seen.size(), 600u) << seedLength;
    }
}

TEST_F(CryptoTest, AndMaskNeedsAMaskAsLongAsTheBuffer) {
    Bytes buffer = FromHex("f0f0ff00"), mask = FromHex("3c0f0fff");
    // A mask one byte short is refused before any byte is changed, not applied to the first three.
    EXPECT_EQ(crypto->CryptoAndMask(buffer.data(), 4, mask.data(), 3), -1);
    EXPECT_EQ(buffer, FromHex("f0f0ff00"));
    EXPECT_EQ(crypto->CryptoAndMask(buffer.data(), 4, mask.data(), 4), 0);
    // Byte by byte: f0 & 3c = 30, f0 & 0f = 00, ff & 0f = 0f, 00 & ff = 00.
    EXPECT_EQ(buffer, FromHex("30000f00"));
}
