/*
 * Computes plain and keyed SHA-256 through one shared routine, and compares tags. Both public
 * functions differ only in the provider flag and the key they pass on.
 */
#include "Digests.h"
#include <windows.h>
#include <bcrypt.h>

namespace winsock {
namespace {
bool Digest(ULONG flags, const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t* out) {
    // BCrypt takes 32-bit lengths; a larger one would be cut by the casts below.
    if (keyLength > 0xFFFFFFFFu || length > 0xFFFFFFFFu) return false;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, flags))) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The chain stops at the first failure, and out is filled only by the last step.
    bool done = BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, const_cast<PUCHAR>(key),
                                                static_cast<ULONG>(keyLength), 0)) &&
                BCRYPT_SUCCESS(BCryptHashData(hash, const_cast<PUCHAR>(data), static_cast<ULONG>(length), 0)) &&
                BCRYPT_SUCCESS(BCryptFinishHash(hash, out, DigestSize, 0));
    // The hash goes before the provider it was created from.
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}
}

bool Sha256(const uint8_t* data, size_t length, uint8_t out[DigestSize]) {
    return Digest(0, nullptr, 0, data, length, out);
}

bool HmacSha256(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t out[DigestSize]) {
    return Digest(BCRYPT_ALG_HANDLE_HMAC_FLAG, key, keyLength, data, length, out);
}

bool SameTag(const uint8_t* a, const uint8_t* b, size_t length) {
    uint8_t difference = 0;
    // Differences are gathered without an early exit, so the time depends on the length alone.
    for (size_t k = 0; k < length; ++k) difference |= static_cast<uint8_t>(a[k] ^ b[k]);
    return difference == 0;
}
}
