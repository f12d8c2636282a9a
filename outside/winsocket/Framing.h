// The frames of a WinSocket connection: a 32-bit little-endian payload length, one kind
// byte and the payload. A reader collects received bytes and hands out whole frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace winsock {
using Bytes = std::vector<uint8_t>;

enum FrameKind : uint8_t { FramePlain = 1, FrameKeyOffer = 2, FrameSealed = 3 };

constexpr size_t FrameHeaderSize = 5;
// The largest payload accepted; a longer announced length marks a broken peer.
constexpr uint32_t MaxFramePayload = 16u * 1024u * 1024u;

Bytes EncodeFrame(uint8_t kind, const uint8_t* payload, size_t length);

struct Frame {
    uint8_t kind = 0;
    Bytes payload;
};

class FrameReader {
public:
    enum Result { Ready, NeedMore, Malformed };
    void Append(const uint8_t* data, size_t length) { buffer_.insert(buffer_.end(), data, data + length); }
    // Takes the next whole frame out of the collected bytes.
    Result Next(Frame* out);
    size_t Pending() const { return buffer_.size(); }

private:
    Bytes buffer_;
};
}
