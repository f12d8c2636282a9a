// KVCRYPTO's one class: the Crypto component over the toolkit. Every call makes and
// frees its own toolkit objects, and every copy of key material is wiped before its
// memory is released.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <windows.h>
#include <bcrypt.h>
#include "CryptoToolkit.h"
#include "kv/Crypto.h"
#include "kv/KvFactory.h"

namespace {
// Encrypts and decrypts messages in the caller's buffer, fills buffers with random bytes and masks
// bytes. The class has no fields, so nothing carries over between calls. Both cipher methods work
// in a temporary area and copy back to the buffer only on success. Each toolkit step runs only
// while error is still CkOk, so a failure falls through to the common freeing and wiping at the
// end.
constexpr uint32_t CheckLength = 4;
constexpr int32_t LeastSeed = 16;
constexpr int32_t MostBytes = 0x7FFFFFFF - 5;   // room for the check and the spare byte

// The lists end in nullptr because no count is passed along with them.
const ck::MethodEntry* const methodList[] = {&ck::CkRc4CheckEncryptEntry, &ck::CkRc4CheckDecryptEntry,
                                             &ck::CkMd5RandomEntry, nullptr};
const ck::MethodEntry* const randomList[] = {&ck::CkMd5RandomEntry, nullptr};

// A key object holding its own copy of the bytes; the caller's bytes are copied once
// and the copy wiped as soon as the key object has it.
int MakeKey(const uint8_t* key, int32_t keyLength, ck::CkKey** out) {
    // Checked before the casts, which would turn a negative length into a huge size.
    if (!key || keyLength <= 0) return ck::CkBadKeyLength;
    uint8_t* copy = static_cast<uint8_t*>(malloc(static_cast<size_t>(keyLength)));
    if (!copy) return ck::CkNoMemory;
    memcpy(copy, key, static_cast<size_t>(keyLength));
    int error = ck::CkNewKey(out);
    ck::CkKeyBytesParameters bytes{copy, static_cast<uint32_t>(keyLength)};
    if (error == ck::CkOk) error = ck::CkBindKey(*out, ck::CkKeyBytesInfo, &bytes);
    // Reached on failure as well, so the copy never outlives this call. The key object in *out is
    // the caller's to free, even after an error.
    ck::WipeAndFree(copy, static_cast<uint32_t>(keyLength));
    return error;
}

int MakeCipher(ck::CkAlgorithm** out) {
    int error = ck::CkNewAlgorithm(out);
    // No salt is given, so the key bytes alone are the key material, and the method's ContextSize
    // accepts 1 to 256 of them. Both directions use this function because the check length has to
    // match.
    ck::CkRc4CheckParameters parameters{nullptr, 0, CheckLength};
    return error == ck::CkOk ? ck::CkBindAlgorithm(*out, ck::CkRc4CheckInfo, &parameters) : error;
}

class CryptoImpl : public Crypto {
public:
    KvStatus CryptoEncrypt(const uint8_t* key, int32_t keyLength, uint8_t* buffer, int32_t* length) override;
    KvStatus CryptoDecrypt(const uint8_t* key, int32_t keyLength, uint8_t* buffer, int32_t inLength, int32_t* outLength) override;
    KvStatus CryptoRandomBytes(int32_t seedLength, int32_t count, uint8_t* out) override;
    KvStatus CryptoAndMask(uint8_t* buffer, uint32_t bufferLength, const uint8_t* mask, uint32_t maskLength) override;
};

// The buffer must have room for CheckLength bytes beyond *length, which cannot be verified here:
// 10 bytes in become 14 out. Once the work has started, *length is overwritten even on failure, so
// a caller that needs the old length must keep it.
KvStatus CryptoImpl::CryptoEncrypt(const uint8_t* key, int32_t keyLength, uint8_t* buffer, int32_t* length) {
    if (!length || *length < 0 || *length > MostBytes || (!buffer && *length > 0)) return KvFail;
    auto plain = static_cast<uint32_t>(*length);
    // The MostBytes limit keeps this sum from overflowing.
    auto* area = static_cast<uint8_t*>(malloc(plain + CheckLength + 1));
    if (!area) return KvFail;
    ck::CkKey* keyObject = nullptr;
    ck::CkAlgorithm* cipher = nullptr;
    uint32_t produced = 0, ended = 0;
    int error = MakeKey(key, keyLength, &keyObject);
    if (error == ck::CkOk) error = MakeCipher(&cipher);
    if (error == ck::CkOk) error = ck::CkEncryptBegin(cipher, keyObject, methodList, nullptr);
    if (error == ck::CkOk) error = ck::CkEncryptStep(cipher, area, &produced, plain, buffer, plain, nullptr, nullptr);
    // The end step appends the encrypted check right after the ciphertext, with just the remaining
    // capacity: for 10 plain bytes, 14 - 10 = 4.
    if (error == ck::CkOk)
        error = ck::CkEncryptEnd(cipher, area + produced, &ended, plain + CheckLength - produced, nullptr, nullptr);
    // Both pointers start as null and are freed on every path from here, including when only the
    // key was made.
    ck::CkFreeKey(&keyObject);
    ck::CkFreeAlgorithm(&cipher);
    if (error == ck::CkOk) {
        memcpy(buffer, area, produced + ended);
        produced += ended;
    }
    *length = static_cast<int32_t>(produced);
    ck::WipeAndFree(area, plain + CheckLength + 1);
    return error == ck::CkOk ? KvOk : KvFail;
}

KvStatus CryptoImpl::CryptoDecrypt(const uint8_t* key, int32_t keyLength, uint8_t* buffer, int32_t inLength, int32_t* outLength) {
    // Anything shorter than the check cannot be a message. Exactly 4 bytes is an empty message and
    // yields length 0.
    if (!outLength || inLength < static_cast<int32_t>(CheckLength) || inLength > MostBytes || !buffer) return KvFail;
    auto cipherLength = static_cast<uint32_t>(inLength);
    ck::CkKey* keyObject = nullptr;
    ck::CkAlgorithm* cipher = nullptr;
    int error = MakeKey(key, keyLength, &keyObject);
    if (error == ck::CkOk) error = MakeCipher(&cipher);
    if (error == ck::CkOk) error = ck::CkDecryptBegin(cipher, keyObject, methodList, nullptr);
    auto* area = static_cast<uint8_t*>(malloc(cipherLength + 1));
    if (!area && error == ck::CkOk) error = ck::CkNoMemory;
    uint32_t produced = 0, ended = 0;
    // The cipher holds back the last 4 bytes as the possible check, so 14 bytes in put 10 in the
    // area.
    if (error == ck::CkOk) error = ck::CkDecryptStep(cipher, area, &produced, cipherLength, buffer, cipherLength, nullptr, nullptr);
    if (error == ck::CkOk)
        error = ck::CkDecryptEnd(cipher, area + produced, &ended, cipherLength - produced, nullptr, nullptr);
    // The plaintext reaches the caller only after the end step has matched the check. On a
    // mismatch the buffer still holds the ciphertext and *outLength is unchanged.
    if (error == ck::CkOk) {
        memcpy(buffer, area, produced);
        *outLength = static_cast<int32_t>(produced);
    }
    ck::CkFreeKey(&keyObject);
    ck::CkFreeAlgorithm(&cipher);
    if (area) ck::WipeAndFree(area, cipherLength + 1);
    return error == ck::CkOk ? KvOk : KvFail;
}

// The seed comes from the platform's cryptographically sound source and is never
// shorter than LeastSeed bytes, whatever the caller asks: a one-byte seed would allow
// only 256 different outputs.
KvStatus CryptoImpl::CryptoRandomBytes(int32_t seedLength, int32_t count, uint8_t* out) {
    if (seedLength < 0 || count < 0 || !out) return KvFail;
    // The raised value is used from here on for the allocation, the seeding and the wipe, so all
    // three cover the same bytes. A request for 1 becomes 16.
    seedLength = std::max(seedLength, LeastSeed);
    auto* seed = static_cast<uint8_t*>(malloc(static_cast<size_t>(seedLength)));
    if (!seed) return KvFail;
    ck::CkAlgorithm* generator = nullptr;
    int error = ck::CkNewAlgorithm(&generator);
    if (error == ck::CkOk) error = ck::CkBindAlgorithm(generator, ck::CkMd5RandomInfo, nullptr);
    if (error == ck::CkOk) error = ck::CkRandomBegin(generator, randomList, nullptr);
    // The null algorithm handle is valid only together with the system-preferred flag. If the
    // system source fails, the call fails and the generator is not run on an unfilled seed.
    if (error == ck::CkOk && !BCRYPT_SUCCESS(BCryptGenRandom(nullptr, seed, static_cast<ULONG>(seedLength),
                                                             BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        error = ck::CkMethodError;
    if (error == ck::CkOk) error = ck::CkRandomSeed(generator, seed, static_cast<uint32_t>(seedLength), nullptr);
    if (error == ck::CkOk) {
        // The caller's memory is not touched until seeding has succeeded.
        memset(out, 0, static_cast<size_t>(count));
        error = ck::CkRandomFill(generator, out, static_cast<uint32_t>(count), nullptr);
    }
    ck::CkFreeAlgorithm(&generator);
    ck::WipeAndFree(seed, static_cast<uint32_t>(seedLength));
    return error == ck::CkOk ? KvOk : KvFail;
}

KvStatus CryptoImpl::CryptoAndMask(uint8_t* buffer, uint32_t bufferLength, const uint8_t* mask, uint32_t maskLength) {
    // The mask may be longer than the buffer, and its extra bytes are ignored. Null pointers are
    // accepted when bufferLength is 0.
    if (maskLength < bufferLength || (bufferLength && (!buffer || !mask))) return KvFail;
    // Works in place and can only clear bits: 0xAB with mask 0x0F becomes 0x0B.
    for (uint32_t k = 0; k < bufferLength; ++k) buffer[k] &= mask[k];
    return KvOk;
}

KvSimpleFactory<CryptoImpl> factory{"Crypto"};
}

// Returns the address of the static factory above whatever the argument is, so the pointer holds
// only while this module stays loaded.
KV_EXPORT KvFactory* GetDllFactory(const char*) { return &factory; }
