// X25519 over radix-2^16 limbs, constant time in the scalar: conditional swaps are
// masks, never branches.
#include "X25519.h"
#include <cstring>

namespace winsock {
namespace {
using Field = int64_t[16];

// Multiplies a curve point by a secret scalar with a Montgomery ladder, working modulo 2^255 - 19.
// X25519 unpacks the point, does the same steps for each of 255 scalar bits, and divides once at
// the end through Invert; Pack then writes the one fully reduced form. Add and Sub do not carry,
// so limbs may be negative or exceed 16 bits until the next Mul carries them.
void Carry(int64_t* o) {
    for (int i = 0; i < 16; ++i) {
        o[i] += int64_t{1} << 16;
        int64_t c = o[i] >> 16;
        // The last limb's carry wraps to limb 0 times 38, since 2^256 is 38 modulo the prime. The
        // c - 1 takes back the 2^16 added above: a limb of 70000 becomes 135536, c is 2, the next
        // limb gains 1 and 4464 stays.
        o[(i + 1) * (i < 15)] += c - 1 + 37 * (c - 1) * (i == 15);
        o[i] -= c * 65536;
    }
}

void Select(int64_t* p, int64_t* q, int64_t bit) {
    // Bit 1 gives all ones and swaps; bit 0 gives zero and changes nothing.
    int64_t mask = ~(bit - 1);
    for (int i = 0; i < 16; ++i) {
        int64_t t = mask & (p[i] ^ q[i]);
        p[i] ^= t;
        q[i] ^= t;
    }
}

void Pack(uint8_t* out, const int64_t* n) {
    Field t, m;
    for (int i = 0; i < 16; ++i) t[i] = n[i];
    Carry(t);
    Carry(t);
    Carry(t);
    // After the carries the value is below 2^256, which is twice the prime plus 38, so two trial
    // subtractions suffice. A borrow means the value was already smaller, and t is kept.
    for (int pass = 0; pass < 2; ++pass) {
        m[0] = t[0] - 0xffed;
        for (int i = 1; i < 15; ++i) {
            m[i] = t[i] - 0xffff - ((m[i - 1] >> 16) & 1);
            m[i - 1] &= 0xffff;
        }
        m[15] = t[15] - 0x7fff - ((m[14] >> 16) & 1);
        int64_t borrow = (m[15] >> 16) & 1;
        m[14] &= 0xffff;
        Select(t, m, 1 - borrow);
    }
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = static_cast<uint8_t>(t[i] & 0xff);
        out[2 * i + 1] = static_cast<uint8_t>(t[i] >> 8);
    }
}

void Unpack(int64_t* o, const uint8_t* n) {
    for (int i = 0; i < 16; ++i) o[i] = n[2 * i] + (int64_t{n[2 * i + 1]} << 8);
    o[15] &= 0x7fff;
}

void Add(int64_t* o, const int64_t* a, const int64_t* b) { for (int i = 0; i < 16; ++i) o[i] = a[i] + b[i]; }
void Sub(int64_t* o, const int64_t* a, const int64_t* b) { for (int i = 0; i < 16; ++i) o[i] = a[i] - b[i]; }

void Mul(int64_t* o, const int64_t* a, const int64_t* b) {
    // A separate product array lets o be the same array as a or b, as the callers here do.
    int64_t t[31] = {};
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) t[i + j] += a[i] * b[j];
    for (int i = 0; i < 15; ++i) t[i] += 38 * t[i + 16];
    for (int i = 0; i < 16; ++i) o[i] = t[i];
    Carry(o);
    Carry(o);
}

void Square(int64_t* o, const int64_t* a) { Mul(o, a, a); }

void Invert(int64_t* o, const int64_t* in) {
    Field c;
    for (int i = 0; i < 16; ++i) c[i] = in[i];
    for (int a = 253; a >= 0; --a) {
        // Raises to the prime minus 2, which is 2^255 - 21: every bit from 254 down is set except
        // bits 4 and 2. The starting copy accounts for bit 254.
        Square(c, c);
        if (a != 2 && a != 4) Mul(c, c, in);
    }
    for (int i = 0; i < 16; ++i) o[i] = c[i];
}
}

void X25519(uint8_t out[X25519Size], const uint8_t scalar[X25519Size], const uint8_t point[X25519Size]) {
    static const Field a24 = {0xDB41, 1};
    uint8_t z[32];
    memcpy(z, scalar, 32);
    // Clears bit 255 and sets bit 254; the next line makes the scalar a multiple of 8.
    z[31] = static_cast<uint8_t>((scalar[31] & 127) | 64);
    z[0] &= 248;
    Field x, a = {}, b, c = {}, d = {}, e, f;
    Unpack(x, point);
    for (int i = 0; i < 16; ++i) b[i] = x[i];
    a[0] = d[0] = 1;
    for (int i = 254; i >= 0; --i) {
        int64_t bit = (z[i >> 3] >> (i & 7)) & 1;
        Select(a, b, bit);
        Select(c, d, bit);
        Add(e, a, c);
        Sub(a, a, c);
        Add(c, b, d);
        Sub(b, b, d);
        Square(d, e);
        Square(f, a);
        Mul(a, c, a);
        Mul(c, b, e);
        Add(e, a, c);
        Sub(a, a, c);
        Square(b, a);
        Sub(c, d, f);
        Mul(a, c, a24);
        Add(a, a, d);
        Mul(c, c, a);
        Mul(a, d, f);
        Mul(d, b, x);
        Square(b, e);
        Select(a, b, bit);
        Select(c, d, bit);
    }
    // The result is the fraction a / c. If c is zero, Invert gives zero and the output is all
    // zeros.
    Invert(c, c);
    Mul(a, a, c);
    Pack(out, a);
    memset(z, 0, sizeof z);
}

void X25519Public(uint8_t out[X25519Size], const uint8_t scalar[X25519Size]) {
    static const uint8_t base[X25519Size] = {9};
    X25519(out, scalar, base);
}
}
