// Pseudo-random bytes from MD5: with one seed the output is MD5(X), MD5(X + 1), ...
// for X the MD5 of the seed, X counted as a 128-bit big-endian number.
#include <cstring>
#include "Md5.h"
#include "ToolkitObjects.h"

namespace ck {
namespace {
struct Context {
    uint8_t x[16];
    uint8_t block[16];
    uint8_t step[16];
    uint32_t available;   // unread bytes at the end of block
    uint32_t countdown;
    bool seeded;
    Md5 digest;
};

Context* As(uint8_t* context) { return reinterpret_cast<Context*>(context); }

// x += addend as 128-bit big-endian numbers; the carry out of the first byte is dropped.
void Add128(uint8_t x[16], const uint8_t addend[16]) {
    unsigned carry = 0;
    for (int k = 15; k >= 0; --k) {
        unsigned sum = unsigned(x[k]) + addend[k] + carry;
        x[k] = static_cast<uint8_t>(sum);
        carry = sum >> 8;
    }
}

int ContextSize(uint32_t* size) { *size = sizeof(Context); return MethodOk; }

int Init(uint8_t* context) {
    Context* c = As(context);
    memset(c, 0, sizeof *c);
    c->countdown = 2;
    Md5Init(&c->digest);
    return MethodOk;
}

int Seed(uint8_t* context, const uint8_t* data, uint32_t length) {
    Context* c = As(context);
    if (c->countdown == 2) {
        Md5Final(&c->digest, c->step);
        c->step[15] |= 1;
    }
    if (c->countdown > 0) --c->countdown;
    if (c->countdown == 0 && !c->seeded) Md5Update(&c->digest, c->x, sizeof c->x);
    if (length) Md5Update(&c->digest, data, length);
    c->seeded = true;
    return MethodOk;
}

void NextBlock(Context* c) {
    Md5Update(&c->digest, c->x, sizeof c->x);
    Md5Final(&c->digest, c->block);
    const uint8_t one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    Add128(c->x, c->countdown > 0 ? one : c->step);
    c->available = 16;
}

int Fill(uint8_t* context, uint8_t* out, uint32_t length) {
    Context* c = As(context);
    if (c->seeded) {
        c->seeded = false;
        c->available = 0;
        Md5Final(&c->digest, c->x);
    }
    while (length > c->available) {
        memcpy(out, c->block + 16 - c->available, c->available);
        out += c->available;
        length -= c->available;
        NextBlock(c);
    }
    memcpy(out, c->block + 16 - c->available, length);
    c->available -= length;
    return MethodOk;
}
}

const RandomMethods Md5RandomMethods{ContextSize, Init, Seed, Fill};
}
