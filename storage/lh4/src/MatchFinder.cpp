#include "MatchFinder.h"
#include <algorithm>
#include "Lh4Format.h"

namespace lh4 {
namespace {
constexpr int HashBits = 15;
constexpr int ChainLimit = 256;
// Distances stay below the window size, so a match never reaches a byte that a decoder
// with a ring of exactly WindowSize bytes has already overwritten.
constexpr uint32_t MaxDistance = WindowSize - 1;
}

MatchFinder::MatchFinder(const uint8_t* data, size_t size)
    : data_(data), size_(size), head_(1u << HashBits, -1), prev_(WindowSize, -1) {}

uint32_t MatchFinder::HashAt(size_t position) const {
    uint32_t v = (static_cast<uint32_t>(data_[position]) << 16) |
                 (static_cast<uint32_t>(data_[position + 1]) << 8) | data_[position + 2];
    return (v * 2654435761u) >> (32 - HashBits);
}

void MatchFinder::Insert(size_t position) {
    if (position + MinMatch > size_) return;
    uint32_t h = HashAt(position);
    prev_[position % WindowSize] = head_[h];
    head_[h] = static_cast<int64_t>(position);
}

Match MatchFinder::Longest(size_t position) const {
    Match best;
    if (position + MinMatch > size_) return best;
    size_t limit = std::min<size_t>(MaxMatch, size_ - position);
    int64_t candidate = head_[HashAt(position)];
    for (int steps = 0; candidate >= 0 && steps < ChainLimit; ++steps) {
        size_t from = static_cast<size_t>(candidate);
        if (from >= position || position - from > MaxDistance) break;
        size_t length = 0;
        while (length < limit && data_[from + length] == data_[position + length]) ++length;
        if (length >= static_cast<size_t>(MinMatch) && static_cast<int>(length) > best.length) {
            best.length = static_cast<int>(length);
            best.distance = static_cast<uint32_t>(position - from);
            if (length == limit) break;
        }
        int64_t older = prev_[from % WindowSize];
        if (older >= candidate) break;   // the slot was reused by a newer position
        candidate = older;
    }
    return best;
}

}  // namespace lh4
