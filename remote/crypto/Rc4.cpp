// RC4, with the bulk of a run taken four bytes at a time and its tail byte by byte.
#include "Rc4.h"
#include <utility>

namespace ck {
// Encrypts or decrypts by XOR with a keystream. Rc4Schedule shuffles the permutation from the key
// and must run first; Rc4Crypt then draws one key byte per data byte. The positions i and j
// persist between calls, so a run may be split anywhere.
void Rc4Schedule(Rc4* rc4, const uint8_t* key, size_t keyLength) {
    for (int k = 0; k < 256; ++k) rc4->permutation[k] = static_cast<uint8_t>(k);
    uint8_t j = 0;
    for (int k = 0; k < 256; ++k) {
        // The key repeats: with 5 bytes, k = 7 uses key[2].
        j = static_cast<uint8_t>(j + rc4->permutation[k] + key[static_cast<size_t>(k) % keyLength]);
        std::swap(rc4->permutation[k], rc4->permutation[j]);
    }
    rc4->i = 0;
    rc4->j = 0;
}

namespace {
inline uint8_t NextKeyByte(Rc4* rc4) {
    uint8_t* s = rc4->permutation;
    rc4->i = static_cast<uint8_t>(rc4->i + 1);
    rc4->j = static_cast<uint8_t>(rc4->j + s[rc4->i]);
    std::swap(s[rc4->i], s[rc4->j]);
    return s[static_cast<uint8_t>(s[rc4->i] + s[rc4->j])];
}
}

void Rc4Crypt(Rc4* rc4, uint8_t* out, const uint8_t* in, size_t length) {
    size_t done = 0;
    for (; done + 4 <= length; done += 4) {
        // Separate initializers run in order, which keeps the key bytes matched to their
        // positions.
        uint8_t k0 = NextKeyByte(rc4), k1 = NextKeyByte(rc4), k2 = NextKeyByte(rc4), k3 = NextKeyByte(rc4);
        out[done] = in[done] ^ k0;
        out[done + 1] = in[done + 1] ^ k1;
        out[done + 2] = in[done + 2] ^ k2;
        out[done + 3] = in[done + 3] ^ k3;
    }
    for (; done < length; ++done) out[done] = in[done] ^ NextKeyByte(rc4);
}
}
