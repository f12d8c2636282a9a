// Curve25519 key agreement (X25519): both ends of a secure connection derive the same
// secret from their own private key and the other's public key.
#pragma once
#include <cstdint>

namespace winsock {
constexpr int X25519Size = 32;
// out = scalar * point (u-coordinates, 32 bytes little-endian each).
void X25519(uint8_t out[X25519Size], const uint8_t scalar[X25519Size], const uint8_t point[X25519Size]);
// out = scalar * the base point 9: the public key of a private key.
void X25519Public(uint8_t out[X25519Size], const uint8_t scalar[X25519Size]);
}
