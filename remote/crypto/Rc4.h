// The RC4 stream cipher: key schedule and keystream XOR.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ck {
struct Rc4 {
    uint8_t permutation[256];
    uint8_t i;
    uint8_t j;
};

// The key is 1 to 256 bytes.
void Rc4Schedule(Rc4* rc4, const uint8_t* key, size_t keyLength);
// out and in may be the same area.
void Rc4Crypt(Rc4* rc4, uint8_t* out, const uint8_t* in, size_t length);
}
