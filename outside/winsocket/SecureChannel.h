// The keys of a secure connection: an X25519 agreement gives both ends one secret;
// every message is sealed by the "Crypto" component (RC4 with a 4-byte message check)
// under its own key, SHA-256(secret, direction, message number), so no key stream is
// ever used twice and a replayed, reordered or altered message fails its check.
#pragma once
#include <cstdint>
#include "Framing.h"
#include "X25519.h"

class Crypto;

namespace winsock {
class SecureChannel {
public:
    ~SecureChannel();
    // A fresh key pair; false when no random bytes could be had.
    bool MakeKeyPair();
    const uint8_t* PublicKey() const { return public_; }
    // Derives the secret from the peer's public key; false for a malformed key or one
    // that gives the all-zero secret (a low-order point).
    bool Agree(const Bytes& peerPublic, bool clientSide);
    bool Ready() const { return ready_; }
    bool Seal(Crypto* crypto, Bytes* message);
    bool Open(Crypto* crypto, Bytes* message);

private:
    bool MessageKey(uint8_t direction, uint32_t number, uint8_t key[32]) const;

    uint8_t private_[X25519Size] = {};
    uint8_t public_[X25519Size] = {};
    uint8_t secret_[X25519Size] = {};
    uint8_t sendDirection_ = 0;
    uint8_t receiveDirection_ = 0;
    uint32_t sent_ = 0;
    uint32_t received_ = 0;
    bool ready_ = false;
};

bool Sha256(const uint8_t* data, uint32_t length, uint8_t out[32]);
}
