/*
 * Feeds a frame reader the input in small pieces and drains every ready frame after each one,
 * checking kind, payload size and the byte count. It then encodes the whole input as one plain
 * frame and expects a fresh reader to return it unchanged.
 */
#include "FuzzTargets.h"
#include "Framing.h"

namespace fuzz {
int Frames(const uint8_t* data, size_t size) {
    // The first byte picks the chunk sizes, so frames arrive split at every place.
    size_t chunk = size ? data[0] % 17 + 1 : 1;
    winsock::FrameReader reader;
    size_t given = 0, handedOut = 0;
    for (size_t at = size ? 1 : 0; at < size; at += chunk) {
        // The last piece is cut to what is left: a first byte of 20 gives chunks of 4, so 10 bytes
        // arrive as 4, 4 and 1.
        size_t length = at + chunk <= size ? chunk : size - at;
        reader.Append(data + at, length);
        given += length;
        winsock::Frame frame;
        winsock::FrameReader::Result result;
        while ((result = reader.Next(&frame)) == winsock::FrameReader::Ready) {
            FuzzCheck(frame.kind >= winsock::FramePlain && frame.kind <= winsock::FrameSealed);
            FuzzCheck(frame.payload.size() <= winsock::MaxFramePayload);
            handedOut += winsock::FrameHeaderSize + frame.payload.size();
        }
        // No byte is lost or counted twice, even when the reader has just answered Malformed.
        FuzzCheck(handedOut + reader.Pending() == given);
        if (result == winsock::FrameReader::Malformed) break;
    }
    // What the reader hands out is what the writer makes.
    if (size >= 1) {
        winsock::Bytes encoded = winsock::EncodeFrame(winsock::FramePlain, data, size);
        winsock::FrameReader again;
        again.Append(encoded.data(), encoded.size());
        winsock::Frame frame;
        FuzzCheck(again.Next(&frame) == winsock::FrameReader::Ready);
        FuzzCheck(frame.payload == winsock::Bytes(data, data + size) && again.Pending() == 0);
    }
    return 0;
}
}  // namespace fuzz
