// The keys of a secure connection: an X25519 agreement gives both ends one secret;
// every message then travels as a sealed payload (SealedFrame.h) numbered per
// direction, so no key stream is used twice and an altered, cut, reordered or replayed
// message fails its tag.
#pragma once
#include <cstdint>
#include "Framing.h"
#include "SealedFrame.h"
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
    OpenResult Open(Crypto* crypto, Bytes* payload);

private:
    uint8_t private_[X25519Size] = {};
    uint8_t public_[X25519Size] = {};
    uint8_t secret_[SecretSize] = {};
    uint8_t sendDirection_ = 0;
    uint8_t receiveDirection_ = 0;
    uint32_t sent_ = 0;
    uint32_t received_ = 0;
    bool ready_ = false;
};
}
