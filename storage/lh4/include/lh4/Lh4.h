// The LHA -lh4- compressor of project sections: LZ77 over a 4096-byte window with static
// Huffman blocks, bit for bit the published method, so any LHA reader decodes our output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh4 {

// Compress's answer when the coded stream would not be shorter than the input: the
// input was copied to the destination unchanged.
inline constexpr int32_t StoredRaw = -16;

// Codes size bytes into destination, which holds size bytes. Answers the coded length
// (always below size), StoredRaw after copying the input unchanged, or -1 for bad arguments.
int32_t Compress(const uint8_t* source, uint8_t* destination, uint32_t size);

// Decodes storedSize bytes of a coded stream into destination, which holds unpackedSize
// bytes. Answers 0 when exactly unpackedSize bytes came out; -1 for truncated or corrupt
// input, which never writes past unpackedSize.
int32_t Expand(const uint8_t* source, uint8_t* destination, uint32_t unpackedSize, uint32_t storedSize);

// The most a coded stream of storedSize bytes can decode to. A block of single-symbol
// tables codes each of its up to 65535 codes in zero bits, so a few bytes may stand for
// megabytes: readers check a claimed unpacked size against this before allocating.
uint64_t MaxExpansion(uint64_t storedSize);

// The complete coded stream of the input, of any length below 2 GB (nothing beyond);
// Compress falls back to raw storage when this is not shorter than the input.
std::vector<uint8_t> Encode(const uint8_t* source, size_t size);

// CRC-16 as LHA archives carry it (polynomial 0xA001 reflected, start 0).
uint16_t Crc16(const uint8_t* data, size_t size, uint16_t crc = 0);

}  // namespace lh4
