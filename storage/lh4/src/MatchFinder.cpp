#include "MatchFinder.h"
#include <algorithm>
#include <cstring>
#include "Lh4Format.h"

namespace lh4 {
namespace {
// The hash table has up to 2^15 heads; a small input gets a table its size, so coding
// the many small sections of a project does not fill a large table for each.
constexpr int MaxHashBits = 15;
constexpr int MinHashBits = 10;
constexpr int ChainLimit = 64;
// Once a match this long is found, a shorter walk is enough: the rest of a long chain
// rarely holds a longer one, and binaries make chains long.
constexpr size_t GoodLength = 8;
constexpr int GoodChainLimit = 32;
// Distances stay below the window size, so a match never reaches a byte that a decoder
// with a ring of exactly WindowSize bytes has already overwritten.
constexpr uint32_t MaxDistance = WindowSize - 1;
constexpr uint32_t WindowMask = WindowSize - 1;

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// How many bytes from a and b agree, up to limit; eight at a time while eight remain.
size_t CommonLength(const uint8_t* a, const uint8_t* b, size_t limit) {
    size_t length = 0;
    while (length + 8 <= limit) {
        uint64_t difference = Load64(a + length) ^ Load64(b + length);
        if (difference) return length + static_cast<size_t>(__builtin_ctzll(difference) >> 3);
        length += 8;
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

int HashBitsFor(size_t size) {
    int bits = MinHashBits;
    while (bits < MaxHashBits && (size_t{1} << bits) < size) ++bits;
    return bits;
}
}  // namespace

MatchFinder::MatchFinder(const uint8_t* data, size_t size)
    : data_(data), size_(size), hashBits_(HashBitsFor(size)), head_(size_t{1} << hashBits_, -1),
      prev_(WindowSize, -1) {}

uint32_t MatchFinder::HashAt(size_t position) const {
    uint32_t v = (static_cast<uint32_t>(data_[position]) << 16) |
                 (static_cast<uint32_t>(data_[position + 1]) << 8) | data_[position + 2];
    return (v * 2654435761u) >> (32 - hashBits_);
}

void MatchFinder::Insert(size_t position) {
    if (position + MinMatch > size_) return;
    uint32_t h = HashAt(position);
    prev_[position & WindowMask] = head_[h];
    head_[h] = static_cast<int32_t>(position);
}

// The longest match wins, the nearest among equals. A candidate can only be longer than
// the best so far when it agrees at the best's length, which is checked first. Chains
// run from newer to older positions, so the walk ends at the first candidate outside the
// window or one that is not older than the last (its ring slot was reused).
Match MatchFinder::Longest(size_t position) const {
    Match best;
    if (position + MinMatch > size_) return best;
    size_t limit = std::min<size_t>(MaxMatch, size_ - position);
    const uint8_t* here = data_ + position;
    const int32_t oldest = position > MaxDistance ? static_cast<int32_t>(position - MaxDistance) : 0;
    int32_t candidate = head_[HashAt(position)];
    size_t bestLength = MinMatch - 1;
    int chainLimit = ChainLimit;
    for (int steps = 0; candidate >= oldest && steps < chainLimit; ++steps) {
        const uint8_t* there = data_ + candidate;
        if (there[bestLength] == here[bestLength]) {
            size_t length = CommonLength(there, here, limit);
            if (length > bestLength) {
                bestLength = length;
                best.length = static_cast<int>(length);
                best.distance = static_cast<uint32_t>(position - static_cast<size_t>(candidate));
                if (length == limit) break;
                if (length >= GoodLength) chainLimit = GoodChainLimit;
            }
        }
        int32_t older = prev_[static_cast<uint32_t>(candidate) & WindowMask];
        if (older >= candidate) break;
        candidate = older;
    }
    return best;
}

}  // namespace lh4
