// RC4 whose plaintext is followed by a keyed message check of 2 to 16 bytes. The check
// is a ring of n bytes mixed through a fixed substitution table; it starts from the
// key material, takes in the plaintext and n zero bytes, and travels encrypted.
#include <array>
#include <cstring>
#include "Rc4.h"
#include "ToolkitObjects.h"

namespace ck {
namespace {
constexpr uint32_t MaxCheck = 16;
constexpr uint32_t MaxKeyMaterial = 256;

// The check's substitution table is the AES S-box: the multiplicative inverse in
// GF(2^8) (modulus x^8 + x^4 + x^3 + x + 1, 0 kept as 0) followed by the affine map
// b ^ rotl(b,1) ^ rotl(b,2) ^ rotl(b,3) ^ rotl(b,4) ^ 0x63. No input difference leads to
// one output difference in more than 4 of the 256 inputs, so no pattern of flipped
// ciphertext bits passes the check with certainty, as it did with an affine table.
constexpr uint8_t GfMultiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (b & 1) product ^= a;
        bool carry = a & 0x80;
        a = static_cast<uint8_t>(a << 1);
        if (carry) a ^= 0x1B;
        b >>= 1;
    }
    return product;
}

// x^254 is the inverse of x (and 0 for 0), since x^255 = 1 for every x but 0.
constexpr uint8_t GfInverse(uint8_t x) {
    uint8_t result = 1;
    for (int bit = 7; bit >= 0; --bit) {
        result = GfMultiply(result, result);
        if ((254 >> bit) & 1) result = GfMultiply(result, x);
    }
    return result;
}

constexpr uint8_t RotateLeft(uint8_t b, int by) { return static_cast<uint8_t>((b << by) | (b >> (8 - by))); }

constexpr std::array<uint8_t, 256> MakeTable() {
    std::array<uint8_t, 256> table{};
    for (uint32_t x = 0; x < 256; ++x) {
        uint8_t b = GfInverse(static_cast<uint8_t>(x));
        table[x] = static_cast<uint8_t>(b ^ RotateLeft(b, 1) ^ RotateLeft(b, 2) ^ RotateLeft(b, 3) ^ RotateLeft(b, 4) ^ 0x63);
    }
    return table;
}
constexpr std::array<uint8_t, 256> CheckTable = MakeTable();
// Published values of the S-box.
static_assert(CheckTable[0x00] == 0x63 && CheckTable[0x01] == 0x7C && CheckTable[0x53] == 0xED && CheckTable[0xFF] == 0x16);

constexpr bool IsPermutation(const std::array<uint8_t, 256>& table) {
    bool seen[256] = {};
    for (uint8_t value : table) {
        if (seen[value]) return false;
        seen[value] = true;
    }
    return true;
}
static_assert(IsPermutation(CheckTable));

struct Context {
    Rc4 rc4;
    bool keyed;
    uint32_t n;          // check length
    uint32_t p;          // ring position
    uint8_t ring[MaxCheck];
    uint32_t held;       // ciphertext bytes held back while decrypting
    uint8_t holdBack[MaxCheck];
    uint8_t scratch[MaxCheck];
    uint32_t materialLength;
    // With a salt, the key bytes and the salt bytes follow the context.
};

Context* As(uint8_t* context) { return reinterpret_cast<Context*>(context); }
uint8_t* MaterialArea(Context* context) { return reinterpret_cast<uint8_t*>(context + 1); }

void CheckUpdate(Context* c, const uint8_t* data, uint32_t length) {
    for (uint32_t k = 0; k < length; ++k) {
        c->ring[c->p] = CheckTable[c->ring[c->p] ^ c->ring[(c->p + 1) % c->n]] ^ data[k];
        c->p = (c->p + 1) % c->n;
    }
}

void CheckZeros(Context* c) {
    const uint8_t zeros[MaxCheck] = {};
    CheckUpdate(c, zeros, c->n);
}

int CheckFinal(Context* c, uint8_t* out, uint32_t capacity) {
    if (capacity < c->n) return MethodOutputTooSmall;
    uint32_t written = 0;
    for (uint32_t k = c->p; k < c->n; ++k) out[written++] = c->ring[k];
    for (uint32_t k = 0; k < c->p; ++k) out[written++] = c->ring[k];
    memset(c->ring, 0, sizeof c->ring);
    c->p = 0;
    return MethodOk;
}

int ContextSize(uint32_t* size, const void* keyInfo, const void* parameters) {
    auto* key = static_cast<const CkKeyBytesParameters*>(keyInfo);
    auto* given = static_cast<const CkRc4CheckParameters*>(parameters);
    uint64_t material = uint64_t(key->length) + given->saltLength;
    if (material < 1 || material > MaxKeyMaterial) return MethodBadKeyLength;
    if (given->checkLength > MaxCheck) return MethodBadCheckLength;
    *size = static_cast<uint32_t>(sizeof(Context) + (given->saltLength ? material : 0));
    return MethodOk;
}

int Init(uint8_t* context, const void* keyInfo, const void* parameters) {
    auto* key = static_cast<const CkKeyBytesParameters*>(keyInfo);
    auto* given = static_cast<const CkRc4CheckParameters*>(parameters);
    Context* c = As(context);
    const uint8_t* material = key->data;
    uint32_t materialLength = key->length;
    if (given->saltLength) {
        memcpy(MaterialArea(c), key->data, key->length);
        memcpy(MaterialArea(c) + key->length, given->salt, given->saltLength);
        material = MaterialArea(c);
        materialLength += given->saltLength;
    }
    c->held = 0;
    Rc4Schedule(&c->rc4, material, materialLength);
    c->keyed = true;
    c->n = given->checkLength;
    c->p = 0;
    memset(c->ring, 0, sizeof c->ring);
    c->materialLength = materialLength;
    CheckUpdate(c, material, materialLength);
    return MethodOk;
}

// The checks every run of the cipher makes before it touches anything.
int RunAllowed(Context* c, uint32_t capacity, uint32_t length) {
    if (capacity < length) return MethodOutputTooSmall;
    if (length && !c->keyed) return MethodNotKeyed;
    return MethodOk;
}

int EncryptStep(uint8_t* context, uint8_t* out, uint32_t* outLength, uint32_t capacity, const uint8_t* in, uint32_t length) {
    Context* c = As(context);
    int error = RunAllowed(c, capacity, length);
    if (error != MethodOk) return error;
    CheckUpdate(c, in, length);
    Rc4Crypt(&c->rc4, out, in, length);
    *outLength = length;
    return MethodOk;
}

int EncryptEnd(uint8_t* context, uint8_t* out, uint32_t* outLength, uint32_t capacity) {
    Context* c = As(context);
    if (!c->keyed) return MethodNotKeyed;
    if (capacity < c->n) return MethodOutputTooSmall;
    CheckZeros(c);
    CheckFinal(c, out, capacity);
    Rc4Crypt(&c->rc4, out, out, c->n);
    c->keyed = false;
    *outLength = c->n;
    return MethodOk;
}

// The last n ciphertext bytes may be the encrypted check, so they are held back until
// more input shows they were not.
int DecryptStep(uint8_t* context, uint8_t* out, uint32_t* outLength, uint32_t capacity, const uint8_t* in, uint32_t length) {
    Context* c = As(context);
    if (uint64_t(c->n - c->held) + capacity < length) return MethodOutputTooSmall;
    if (length && !c->keyed) return MethodNotKeyed;
    uint32_t fill = c->n - c->held < length ? c->n - c->held : length;
    memcpy(c->holdBack + c->held, in, fill);
    c->held += fill;
    in += fill;
    uint32_t r = length - fill;
    if (r < c->n) {
        Rc4Crypt(&c->rc4, out, c->holdBack, r);
        memmove(c->holdBack, c->holdBack + r, c->n - r);
        memcpy(c->holdBack + c->n - r, in, r);
    } else {
        Rc4Crypt(&c->rc4, out, c->holdBack, c->n);
        Rc4Crypt(&c->rc4, out + c->n, in, r - c->n);
        memcpy(c->holdBack, in + r - c->n, c->n);
    }
    CheckUpdate(c, out, r);
    *outLength = r;
    return MethodOk;
}

int DecryptEnd(uint8_t* context, uint8_t*, uint32_t* outLength, uint32_t) {
    Context* c = As(context);
    if (!c->keyed) return MethodNotKeyed;
    if (c->held != c->n) return MethodInputShort;
    CheckZeros(c);
    Rc4Crypt(&c->rc4, c->holdBack, c->holdBack, c->n);
    CheckFinal(c, c->scratch, sizeof c->scratch);
    bool same = memcmp(c->holdBack, c->scratch, c->n) == 0;
    memset(c->scratch, 0, sizeof c->scratch);
    c->keyed = false;
    *outLength = 0;
    return same ? MethodOk : MethodCheckMismatch;
}

int EndSize(uint8_t* context, uint32_t* size, uint32_t coming) {
    Context* c = As(context);
    *size = coming < c->n - c->held ? 0 : coming + c->held - c->n;
    return MethodOk;
}

int EncryptEndSize(uint8_t* context, uint32_t* size, uint32_t coming) { return EndSize(context, size, coming); }
int BlockSize(uint32_t* size) { *size = 1; return MethodOk; }
}

const CipherMethods Rc4CheckEncryptMethods{ContextSize, Init, EncryptStep, EncryptEnd, EncryptEndSize, BlockSize};
const CipherMethods Rc4CheckDecryptMethods{ContextSize, Init, DecryptStep, DecryptEnd, EndSize, BlockSize};
}
