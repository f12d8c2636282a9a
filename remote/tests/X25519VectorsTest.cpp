// The key agreement of secure connections against RFC 7748's published vectors.
#include <gtest/gtest.h>
#include <string>
#include "X25519.h"

namespace {
// Runs X25519 and X25519Public on fixed 32-byte inputs and compares the results as lowercase hex,
// so a mismatch prints readably. One multiplication is checked alone, then a whole agreement
// between two key pairs.
std::string Hex(const uint8_t* bytes) {
    std::string text;
    char pair[3];
    for (int i = 0; i < 32; ++i) { snprintf(pair, sizeof pair, "%02x", bytes[i]); text += pair; }
    return text;
}
// Reads exactly 64 digits, so text must hold at least that many.
void FromHex(const char* text, uint8_t* out) {
    for (int i = 0; i < 32; ++i) out[i] = static_cast<uint8_t>(std::stoi(std::string(text + 2 * i, 2), nullptr, 16));
}
}

TEST(X25519Vectors, ScalarMultiplicationAndAgreement) {
    uint8_t scalar[32], point[32], out[32];
    FromHex("a546e36bf0527c9d3b16154b82465edd62144c0ac1fc5a18506a2244ba449ac4", scalar);
    FromHex("e6db6867583030db3594c1a424b15f7c726624ec26b3353b10a903a6d0ab1c4c", point);
    // The scalar goes in unclamped: its first byte a5 has low bits set that X25519 must clear,
    // giving a0, or the result differs.
    winsock::X25519(out, scalar, point);
    EXPECT_EQ(Hex(out), "c3da55379de9c6908e94ea4df28d084f32eccf03491c71f754b4075577a28552");

    uint8_t alice[32], bob[32], alicePublic[32], bobPublic[32], shared1[32], shared2[32];
    FromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a", alice);
    FromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb", bob);
    winsock::X25519Public(alicePublic, alice);
    winsock::X25519Public(bobPublic, bob);
    EXPECT_EQ(Hex(alicePublic), "8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    EXPECT_EQ(Hex(bobPublic), "de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    winsock::X25519(shared1, alice, bobPublic);
    winsock::X25519(shared2, bob, alicePublic);
    EXPECT_EQ(Hex(shared1), "4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    // Both sides must reach the same secret from opposite halves.
    EXPECT_EQ(Hex(shared2), Hex(shared1));
}
