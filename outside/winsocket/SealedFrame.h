// The payload of a sealed frame (kind 3), encrypt-then-MAC:
//   ciphertext = the "Crypto" component's RC4 encryption of the message with its
//                4-byte message check, under K(n) = SHA-256(secret | d | u32 n);
//   tag        = HMAC-SHA-256 under M = SHA-256(secret | 'M' | d) over u32 n | ciphertext;
//   payload    = ciphertext | tag.
// d is the direction byte ('C' client to server, 'S' server to client), n the message
// number of that direction, from 0, little-endian; neither travels. The tag is checked
// before anything is decrypted, so an altered, cut or replayed frame (whose n is not
// the one the receiver expects) is refused without touching the cipher.
#pragma once
#include <cstdint>
#include "Digests.h"
#include "Framing.h"

class Crypto;

namespace winsock {
constexpr size_t SecretSize = 32;
constexpr size_t SealTagSize = DigestSize;
constexpr size_t MessageCheckSize = 4;
constexpr size_t SealOverhead = MessageCheckSize + SealTagSize;
constexpr uint8_t ClientToServer = 'C';
constexpr uint8_t ServerToClient = 'S';

// Turns the message into the sealed payload.
bool SealPayload(Crypto* crypto, const uint8_t secret[SecretSize], uint8_t direction, uint32_t number, Bytes* message);

enum class OpenResult { Opened, Short, BadTag, BadCheck, Failed };
// Turns a sealed payload back into its message; the payload is left alone unless opened.
OpenResult OpenPayload(Crypto* crypto, const uint8_t secret[SecretSize], uint8_t direction, uint32_t number, Bytes* payload);
}
