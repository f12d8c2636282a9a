// Constants of the -lh4- bit stream.
#pragma once
#include <cstdint>

namespace lh4 {

inline constexpr int WindowBits = 12;
inline constexpr uint32_t WindowSize = 1u << WindowBits;   // 4096
inline constexpr int MinMatch = 3;
inline constexpr int MaxMatch = 256;
inline constexpr int MaxCodeBits = 16;

// Literal/length alphabet: 256 literals, then match lengths 3..256.
inline constexpr int CharCodes = 256 + MaxMatch - MinMatch + 1;   // 510
inline constexpr int CharCountBits = 9;
// Alphabet that codes the literal/length code lengths: 0..2 run-length codes of zeros,
// then lengths 1..16 as 3..18.
inline constexpr int TempCodes = 19;
inline constexpr int TempCountBits = 5;
inline constexpr int TempSpecialIndex = 3;   // after three lengths, a 2-bit run of zeros
// Position alphabet: code 0 for distance 1, code k for a distance-1 of k bits.
inline constexpr int PositionCodes = WindowBits + 1;   // 13
inline constexpr int PositionCountBits = 4;
inline constexpr int PositionCodesMax = 1 << PositionCountBits;   // what the 4-bit count can name

inline constexpr int BlockSizeBits = 16;

}  // namespace lh4
