// The -lh4- encoder: greedy LZ77 with one step of lazy matching over the window, then
// the codes written as blocks.
#include <algorithm>
#include <cstring>
#include "BlockWriter.h"
#include "Lh4Format.h"
#include "MatchFinder.h"
#include "lh4/Lh4.h"

namespace lh4 {
namespace {
constexpr int LazyLimit = 16;

// Greedy matching with one lazy step: a longer match one byte further wins over this
// one. A match of LazyLimit bytes or more is taken as it is; looking one byte further
// would seldom find a longer one. That look-ahead is the next position's own search (the state it ran in is the
// same), so it is kept rather than searched again. Codes go out a block at a time.
void Tokenize(const uint8_t* data, size_t size, BitWriter& out) {
    std::vector<Token> tokens;
    tokens.reserve(std::min(BlockCodes, size));
    MatchFinder finder(data, size);
    size_t position = 0;
    Match match;
    bool known = false;   // match already holds the search at position
    while (position < size) {
        if (!known) match = finder.Longest(position);
        known = false;
        finder.Insert(position);
        if (match.length && match.length < LazyLimit && position + 1 < size) {
            Match next = finder.Longest(position + 1);
            if (next.length > match.length) {
                tokens.push_back({data[position], 0});
                ++position;
                match = next;
                known = true;
                if (tokens.size() == BlockCodes) { WriteBlocks(out, tokens); tokens.clear(); }
                continue;
            }
        }
        if (!match.length) {
            tokens.push_back({data[position], 0});
            ++position;
        } else {
            tokens.push_back({static_cast<uint16_t>(256 + match.length - MinMatch),
                              static_cast<uint16_t>(match.distance - 1)});
            for (size_t i = 1; i < static_cast<size_t>(match.length); ++i) finder.Insert(position + i);
            position += match.length;
        }
        if (tokens.size() == BlockCodes) { WriteBlocks(out, tokens); tokens.clear(); }
    }
    if (!tokens.empty()) WriteBlocks(out, tokens);
}

}  // namespace

std::vector<uint8_t> Encode(const uint8_t* source, size_t size) {
    if (size > 0x7FFFFFFF) return {};   // the match finder counts positions in 32 bits
    BitWriter out;
    out.Reserve(size / 2 + 64);
    Tokenize(source, size, out);
    return out.Finish();
}

int32_t Compress(const uint8_t* source, uint8_t* destination, uint32_t size) {
    if (size && (!source || !destination)) return -1;
    if (size > 0x7FFFFFFF) return -1;   // the answer is a signed 32-bit length
    std::vector<uint8_t> coded = Encode(source, size);
    if (size == 0 || coded.size() >= size) {
        if (size) std::memmove(destination, source, size);
        return StoredRaw;
    }
    std::memcpy(destination, coded.data(), coded.size());
    return static_cast<int32_t>(coded.size());
}

}  // namespace lh4
