// The interface of the "Crypto" component class: RC4 with a 4-byte message check,
// random bytes from an MD5-based generator, and a byte-wise mask.
#pragma once
#include "kv/KvComponent.h"

class Crypto : public KvComponent {
public:
    // In place: the buffer holds length + 4 bytes; *length becomes length + 4.
    virtual KvStatus CryptoEncrypt(const uint8_t* key, int32_t keyLength, uint8_t* buffer, int32_t* length) = 0; // 27
    // In place: *outLength becomes inLength - 4 when the message check matches.
    virtual KvStatus CryptoDecrypt(const uint8_t* key, int32_t keyLength, uint8_t* buffer, int32_t inLength,
                                   int32_t* outLength) = 0;                                                     // 28
    virtual KvStatus CryptoRandomBytes(int32_t seedLength, int32_t count, uint8_t* out) = 0;                    // 29
    virtual KvStatus CryptoAndMask(uint8_t* buffer, uint32_t bufferLength, const uint8_t* mask, uint32_t maskLength) = 0; // 30
};
