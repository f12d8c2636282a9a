/*
 * Builds frames for sending and cuts received bytes back into frames.
 */
#include "Framing.h"

namespace winsock {
Bytes EncodeFrame(uint8_t kind, const uint8_t* payload, size_t length) {
    Bytes frame;
    frame.reserve(FrameHeaderSize + length);
    for (int i = 0; i < 4; ++i) frame.push_back(static_cast<uint8_t>(length >> (8 * i)));
    frame.push_back(kind);
    frame.insert(frame.end(), payload, payload + length);
    return frame;
}

FrameReader::Result FrameReader::Next(Frame* out) {
    if (buffer_.size() < FrameHeaderSize) return NeedMore;
    uint32_t length = 0;
    // Lowest byte first: 2C 01 00 00 gives 300.
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(buffer_[i]) << (8 * i);
    uint8_t kind = buffer_[4];
    // Judged from the header alone, so an oversized frame is refused before its payload is
    // collected.
    if (length > MaxFramePayload || kind < FramePlain || kind > FrameSealed) return Malformed;
    // The subtraction cannot wrap, as a whole header is present.
    if (buffer_.size() - FrameHeaderSize < length) return NeedMore;
    out->kind = kind;
    out->payload.assign(buffer_.begin() + FrameHeaderSize, buffer_.begin() + FrameHeaderSize + length);
    buffer_.erase(buffer_.begin(), buffer_.begin() + FrameHeaderSize + length);
    return Ready;
}
}
