// MD5 as RFC 1321 publishes it: 64-byte blocks, little-endian words, 16-byte digest.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ck {
struct Md5 {
    uint32_t state[4];
    uint64_t bitCount;
    uint8_t block[64];
    uint32_t blockUsed;
};

void Md5Init(Md5* md5);
void Md5Update(Md5* md5, const uint8_t* data, size_t length);
// Writes the digest and starts the context over.
void Md5Final(Md5* md5, uint8_t digest[16]);
}
