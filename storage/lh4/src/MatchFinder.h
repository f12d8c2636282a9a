// Finds the longest earlier occurrence of the bytes at a position within the window,
// through hash chains over three-byte prefixes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lh4 {

struct Match {
    int length = 0;        // 0 when nothing of at least the minimum length was found
    uint32_t distance = 0; // 1..window-1 bytes back
};

class MatchFinder {
public:
    // Positions are 32-bit: inputs stay below 2 GB (Compress takes a 32-bit size).
    MatchFinder(const uint8_t* data, size_t size);
    // Records position so later searches can find it; positions are inserted in order.
    void Insert(size_t position);
    Match Longest(size_t position) const;

private:
    uint32_t HashAt(size_t position) const;

    const uint8_t* data_;
    size_t size_;
    int hashBits_;
    std::vector<int32_t> head_;   // newest position per hash, -1 for none
    std::vector<int32_t> prev_;   // older position of the same hash, by position mod window
};

}  // namespace lh4
