/*
 * Holds the key agreement and message counters of one connection. MakeKeyPair comes first, then
 * Agree with the peer's key; until that succeeds, Seal and Open refuse.
 */
#include "SecureChannel.h"
#include <windows.h>
#include <bcrypt.h>

namespace winsock {
SecureChannel::~SecureChannel() {
    SecureZeroMemory(private_, sizeof private_);
    SecureZeroMemory(secret_, sizeof secret_);
}

bool SecureChannel::MakeKeyPair() {
    if (BCryptGenRandom(nullptr, private_, sizeof private_, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return false;
    X25519Public(public_, private_);
    return true;
}

bool SecureChannel::Agree(const Bytes& peerPublic, bool clientSide) {
    if (peerPublic.size() != X25519Size) return false;
    X25519(secret_, private_, peerPublic.data());
    // The private key serves one agreement and is wiped even if that fails, so another needs a new
    // pair.
    SecureZeroMemory(private_, sizeof private_);
    uint8_t any = 0;
    for (uint8_t b : secret_) any |= b;
    if (!any) return false;
    // The ends take mirrored directions, so what one sends with is what the other expects.
    sendDirection_ = clientSide ? ClientToServer : ServerToClient;
    receiveDirection_ = clientSide ? ServerToClient : ClientToServer;
    ready_ = true;
    return true;
}

bool SecureChannel::Seal(Crypto* crypto, Bytes* message) {
    if (!ready_ || !SealPayload(crypto, secret_, sendDirection_, sent_, message)) return false;
    ++sent_;
    return true;
}

OpenResult SecureChannel::Open(Crypto* crypto, Bytes* payload) {
    if (!ready_) return OpenResult::Failed;
    OpenResult result = OpenPayload(crypto, secret_, receiveDirection_, received_, payload);
    // A refused payload does not advance the count, so the expected number stays the same.
    if (result == OpenResult::Opened) ++received_;
    return result;
}
}
