#include "SecureChannel.h"
#include <windows.h>
#include <bcrypt.h>
#include "kv/Crypto.h"

namespace winsock {
namespace {
constexpr uint8_t ClientToServer = 'C';
constexpr uint8_t ServerToClient = 'S';
}

bool Sha256(const uint8_t* data, uint32_t length, uint8_t out[32]) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool done = BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
                BCryptHashData(hash, const_cast<PUCHAR>(data), length, 0) == 0 &&
                BCryptFinishHash(hash, out, 32, 0) == 0;
    if (hash) BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return done;
}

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
    SecureZeroMemory(private_, sizeof private_);
    uint8_t any = 0;
    for (uint8_t b : secret_) any |= b;
    if (!any) return false;
    sendDirection_ = clientSide ? ClientToServer : ServerToClient;
    receiveDirection_ = clientSide ? ServerToClient : ClientToServer;
    ready_ = true;
    return true;
}

bool SecureChannel::MessageKey(uint8_t direction, uint32_t number, uint8_t key[32]) const {
    uint8_t material[X25519Size + 5];
    memcpy(material, secret_, X25519Size);
    material[X25519Size] = direction;
    for (int i = 0; i < 4; ++i) material[X25519Size + 1 + i] = static_cast<uint8_t>(number >> (8 * i));
    bool done = Sha256(material, sizeof material, key);
    SecureZeroMemory(material, sizeof material);
    return done;
}

bool SecureChannel::Seal(Crypto* crypto, Bytes* message) {
    uint8_t key[32];
    if (!ready_ || !crypto || message->size() > MaxFramePayload - 4 || !MessageKey(sendDirection_, sent_, key)) return false;
    int32_t length = static_cast<int32_t>(message->size());
    message->resize(message->size() + 4);
    bool done = crypto->CryptoEncrypt(key, sizeof key, message->data(), &length) == 0 &&
                length == static_cast<int32_t>(message->size());
    SecureZeroMemory(key, sizeof key);
    if (done) ++sent_;
    return done;
}

bool SecureChannel::Open(Crypto* crypto, Bytes* message) {
    uint8_t key[32];
    if (!ready_ || !crypto || message->size() < 4 || !MessageKey(receiveDirection_, received_, key)) return false;
    int32_t length = 0;
    bool done = crypto->CryptoDecrypt(key, sizeof key, message->data(), static_cast<int32_t>(message->size()), &length) == 0 &&
                length >= 0 && static_cast<size_t>(length) + 4 == message->size();
    SecureZeroMemory(key, sizeof key);
    if (!done) return false;
    message->resize(static_cast<size_t>(length));
    ++received_;
    return true;
}
}
