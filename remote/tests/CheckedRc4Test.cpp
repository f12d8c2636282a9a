// RC4 with the keyed message check: the ciphertext layout, decryption in chunks, and
// every way a message or a key can be wrong.
#include "CryptoTestSupport.h"
#include "Rc4.h"

namespace {
const Bytes key = FromHex("0102030405");
const Bytes message = FromText("The quick brown fox jumps over the lazy dog");
}

TEST(CheckedRc4, CiphertextIsTheRc4OfThePlaintextFollowedByTheCheck) {
    Bytes sealed = Encrypt(key, message);
    ASSERT_EQ(sealed.size(), message.size() + 4);
    // The plaintext part is plain RC4 under the key (RFC 6229's keystream for this key).
    Bytes keystream = FromHex("b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919");
    for (size_t k = 0; k < 32; ++k) EXPECT_EQ(sealed[k] ^ message[k], keystream[k]) << k;
    EXPECT_EQ(Encrypt(key, {}).size(), 4u);   // an empty message is the encrypted check alone
    for (uint32_t n : {2u, 16u}) EXPECT_EQ(Encrypt(key, message, n).size(), message.size() + n);
    EXPECT_NE(Encrypt(key, message, 4, FromText("salt")), sealed);   // the salt joins the key material
}

TEST(CheckedRc4, DecryptionInAnyChunksGivesThePlaintextAndVerdict) {
    Bytes sealed = Encrypt(key, message);
    std::vector<std::vector<uint32_t>> patterns = {{0x7FFFFFFF}, {1}, {3}, {4}, {5}, {0, 2, 7}, {46, 1}, {45, 2}, {2, 43}};
    for (const auto& steps : patterns) {
        Bytes plain;
        EXPECT_EQ(Decrypt(key, sealed, &plain, steps), 0) << steps[0];
        EXPECT_EQ(plain, message) << steps[0];
    }
    Bytes plain;
    EXPECT_EQ(Decrypt(key, Encrypt(key, {}), &plain), 0);
    EXPECT_TRUE(plain.empty());
    Bytes salted = Encrypt(key, message, 8, FromText("pepper"));
    EXPECT_EQ(Decrypt(key, salted, &plain, {5}, 8, FromText("pepper")), 0);
    EXPECT_EQ(plain, message);
}

TEST(CheckedRc4, AlteredMessagesAndWrongKeysAreRefused) {
    Bytes sealed = Encrypt(key, message);
    Bytes plain;
    for (size_t k = 0; k < sealed.size(); ++k) {
        Bytes altered = sealed;
        altered[k] ^= 0x01;
        EXPECT_EQ(Decrypt(key, altered, &plain, {7}), ck::CkCheckMismatch) << k;
    }
    EXPECT_EQ(Decrypt(FromHex("0102030406"), sealed, &plain), ck::CkCheckMismatch);
    EXPECT_EQ(Decrypt(key, Bytes(sealed.begin(), sealed.begin() + 3), &plain), ck::CkInputShorterThanCheck);
    EXPECT_EQ(Decrypt(key, {}, &plain), ck::CkInputShorterThanCheck);
}

TEST(CheckedRc4, KeyMaterialAndCheckLengthLimits) {
    Bytes plain;
    CheckedCipher longest(Bytes(256, 7), 4, true);
    EXPECT_EQ(longest.begin, 0);
    EXPECT_EQ(CheckedCipher(Bytes(257, 7), 4, true).begin, ck::CkBadKeyLength);
    EXPECT_EQ(CheckedCipher(Bytes(200, 7), 4, true, Bytes(57, 1)).begin, ck::CkBadKeyLength);
    EXPECT_EQ(CheckedCipher(Bytes(200, 7), 4, true, Bytes(56, 1)).begin, 0);
    EXPECT_EQ(CheckedCipher(Bytes(), 4, false).begin, ck::CkBadKeyLength);
    EXPECT_EQ(CheckedCipher(key, 1, true).begin, ck::CkBadParameters);
    EXPECT_EQ(CheckedCipher(key, 17, true).begin, ck::CkBadParameters);
}

TEST(CheckedRc4, EndingUnkeysAndCapacitiesAreChecked) {
    CheckedCipher cipher(key, 4, true);
    ASSERT_EQ(cipher.begin, 0);
    uint8_t out[64];
    uint32_t length = 0;
    EXPECT_EQ(ck::CkEncryptStep(cipher.algorithm, out, &length, 3, message.data(), 4, nullptr, nullptr), ck::CkOutputTooSmall);
    EXPECT_EQ(ck::CkEncryptEnd(cipher.algorithm, out, &length, 3, nullptr, nullptr), ck::CkOutputTooSmall);
    EXPECT_EQ(ck::CkEncryptEnd(cipher.algorithm, out, &length, 4, nullptr, nullptr), 0);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(ck::CkEncryptEnd(cipher.algorithm, out, &length, 4, nullptr, nullptr), ck::CkNotKeyed);
    EXPECT_EQ(ck::CkEncryptStep(cipher.algorithm, out, &length, 4, message.data(), 4, nullptr, nullptr), ck::CkNotKeyed);
    EXPECT_EQ(ck::CkEncryptStep(cipher.algorithm, out, &length, 4, message.data(), 0, nullptr, nullptr), 0);
    EXPECT_EQ(ck::CkEncryptBegin(cipher.algorithm, cipher.key, allMethods, nullptr), 0);   // a begin keys it again
    EXPECT_EQ(ck::CkEncryptStep(cipher.algorithm, out, &length, 4, message.data(), 4, nullptr, nullptr), 0);

    CheckedCipher decipher(key, 4, false);
    // Holding back 4 bytes, 10 input bytes need room for 6.
    EXPECT_EQ(ck::CkDecryptStep(decipher.algorithm, out, &length, 5, message.data(), 10, nullptr, nullptr), ck::CkOutputTooSmall);
    EXPECT_EQ(ck::CkDecryptStep(decipher.algorithm, out, &length, 6, message.data(), 10, nullptr, nullptr), 0);
    EXPECT_EQ(length, 6u);
}

// Flipped ciphertext bits flip the same plaintext bits; with an affine check table the
// pattern "bit 7 of byte i, bit 2 of bytes i + 3 and i + 4" kept the check intact for
// every message. Every such three-byte pattern must now be caught.
TEST(CheckedRc4, NoPatternOfFlippedBitsKeepsTheCheck) {
    int accepted = 0, tried = 0;
    for (uint8_t seed = 1; seed <= 8; ++seed) {
        Bytes keyBytes(32), plain(12);
        for (size_t k = 0; k < keyBytes.size(); ++k) keyBytes[k] = static_cast<uint8_t>(seed * 37 + k * 11);
        for (size_t k = 0; k < plain.size(); ++k) plain[k] = static_cast<uint8_t>(seed * 101 + k * 59);
        Bytes sealed = Encrypt(keyBytes, plain);
        for (size_t i = 0; i < plain.size(); ++i)
            for (size_t j = i + 1; j < plain.size(); ++j)
                for (size_t k = j + 1; k < plain.size(); ++k) {
                    Bytes forged = sealed;
                    forged[i] ^= 0x80;
                    forged[j] ^= 0x04;
                    forged[k] ^= 0x04;
                    Bytes out;
                    accepted += Decrypt(keyBytes, forged, &out) == 0;
                    ++tried;
                }
    }
    EXPECT_EQ(tried, 8 * 220);
    EXPECT_EQ(accepted, 0);
}
