// Writes LZ77 codes as -lh4- blocks: each block of up to BlockCodes codes is sent with
// its own Huffman tables, built from the block's own symbol counts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "BitWriter.h"

namespace lh4 {

inline constexpr size_t BlockCodes = 16384;   // codes per block; the block header holds 16 bits

struct Token {
    uint16_t code;       // literal byte, or 256 + length - MinMatch
    uint16_t distance;   // distance - 1, for a match
};

void WriteBlocks(BitWriter& out, const std::vector<Token>& tokens);

}  // namespace lh4
