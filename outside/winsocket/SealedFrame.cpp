/*
 * Seals a message in place and opens it again. Sealing encrypts under a key made for one direction
 * and number, then appends a tag over the number and ciphertext. Opening recomputes the tag first
 * and decrypts only when it matches. Both ends must therefore use the same secret, direction and
 * number.
 */
#include "SealedFrame.h"
#include <windows.h>
#include <cstddef>
#include <cstring>
#include <utility>
#include "kv/Crypto.h"

namespace winsock {
namespace {
void PutNumber(uint8_t* out, uint32_t number) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(number >> (8 * i));
}

// Hashing direction and number with the secret gives each message its own key, so the stream
// cipher does not repeat its key stream within a direction or across the two.
bool MessageKey(const uint8_t secret[SecretSize], uint8_t direction, uint32_t number, uint8_t key[DigestSize]) {
    uint8_t material[SecretSize + 5];
    memcpy(material, secret, SecretSize);
    material[SecretSize] = direction;
    PutNumber(material + SecretSize + 1, number);
    bool done = Sha256(material, sizeof material, key);
    SecureZeroMemory(material, sizeof material);
    return done;
}

// The tag of a ciphertext: n first, so a frame only passes at its own place in the order.
bool Tag(const uint8_t secret[SecretSize], uint8_t direction, uint32_t number, const uint8_t* cipherText, size_t length,
         uint8_t tag[SealTagSize]) {
    // These 34 bytes, marked 'M', can never equal the 37 bytes hashed for a message key, which
    // keeps the two kinds of key apart.
    uint8_t material[SecretSize + 2];
    memcpy(material, secret, SecretSize);
    material[SecretSize] = 'M';
    material[SecretSize + 1] = direction;
    uint8_t macKey[DigestSize];
    bool done = Sha256(material, sizeof material, macKey);
    SecureZeroMemory(material, sizeof material);
    Bytes tagged(4 + length);
    PutNumber(tagged.data(), number);
    if (length) memcpy(tagged.data() + 4, cipherText, length);
    done = done && HmacSha256(macKey, sizeof macKey, tagged.data(), tagged.size(), tag);
    SecureZeroMemory(macKey, sizeof macKey);
    return done;
}
}

bool SealPayload(Crypto* crypto, const uint8_t secret[SecretSize], uint8_t direction, uint32_t number, Bytes* message) {
    uint8_t key[DigestSize];
    // Leaves room for check and tag: at most 16777216 - 36 = 16777180 message bytes fit a frame.
    if (!crypto || message->size() > MaxFramePayload - SealOverhead || !MessageKey(secret, direction, number, key))
        return false;
    // Goes in as the message length and must come back including the check: 10 becomes 14, and the
    // tag makes the payload 46 bytes.
    int32_t length = static_cast<int32_t>(message->size());
    message->resize(message->size() + MessageCheckSize);
    bool done = crypto->CryptoEncrypt(key, sizeof key, message->data(), &length) == 0 &&
                length == static_cast<int32_t>(message->size());
    SecureZeroMemory(key, sizeof key);
    uint8_t tag[SealTagSize];
    if (!done || !Tag(secret, direction, number, message->data(), message->size(), tag)) return false;
    message->insert(message->end(), tag, tag + SealTagSize);
    return true;
}

OpenResult OpenPayload(Crypto* crypto, const uint8_t secret[SecretSize], uint8_t direction, uint32_t number, Bytes* payload) {
    if (!crypto) return OpenResult::Failed;
    if (payload->size() < SealOverhead) return OpenResult::Short;
    // Cannot wrap after the size check; a payload of 46 bytes has 14 of ciphertext.
    size_t cipherLength = payload->size() - SealTagSize;
    uint8_t tag[SealTagSize];
    if (!Tag(secret, direction, number, payload->data(), cipherLength, tag)) return OpenResult::Failed;
    if (!SameTag(tag, payload->data() + cipherLength, SealTagSize)) return OpenResult::BadTag;
    uint8_t key[DigestSize];
    if (!MessageKey(secret, direction, number, key)) return OpenResult::Failed;
    // Decryption works on a copy, so a failure leaves the caller's payload as it was.
    Bytes message(payload->begin(), payload->begin() + static_cast<ptrdiff_t>(cipherLength));
    int32_t length = 0;
    // The length reported must account for the whole ciphertext: 10 + 4 = 14.
    bool opened = crypto->CryptoDecrypt(key, sizeof key, message.data(), static_cast<int32_t>(cipherLength), &length) == 0 &&
                  length >= 0 && static_cast<size_t>(length) + MessageCheckSize == cipherLength;
    SecureZeroMemory(key, sizeof key);
    if (!opened) return OpenResult::BadCheck;
    message.resize(static_cast<size_t>(length));
    *payload = std::move(message);
    return OpenResult::Opened;
}
}
