// SHA-256 and HMAC-SHA-256 through the system's BCrypt, for the keys and the
// integrity tags of sealed frames.
#pragma once
#include <cstddef>
#include <cstdint>

namespace winsock {
constexpr size_t DigestSize = 32;

bool Sha256(const uint8_t* data, size_t length, uint8_t out[DigestSize]);
// The tag of the data under the key; any key length (BCrypt hashes a long key first).
bool HmacSha256(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t out[DigestSize]);
// Compares two tags in time that does not depend on where they differ.
bool SameTag(const uint8_t* a, const uint8_t* b, size_t length);
}
