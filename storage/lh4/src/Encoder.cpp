// The -lh4- encoder: greedy LZ77 with one step of lazy matching over the window, then
// the codes written as blocks.
#include <cstring>
#include "BlockWriter.h"
#include "Lh4Format.h"
#include "MatchFinder.h"
#include "lh4/Lh4.h"

namespace lh4 {
namespace {

std::vector<Token> Tokenize(const uint8_t* data, size_t size) {
    std::vector<Token> tokens;
    MatchFinder finder(data, size);
    size_t position = 0;
    while (position < size) {
        Match match = finder.Longest(position);
        finder.Insert(position);
        // Lazy step: a longer match one byte further wins over this one.
        if (match.length && match.length < MaxMatch && position + 1 < size) {
            Match next = finder.Longest(position + 1);
            if (next.length > match.length) match.length = 0;
        }
        if (!match.length) {
            tokens.push_back({data[position], 0});
            ++position;
            continue;
        }
        tokens.push_back({static_cast<uint16_t>(256 + match.length - MinMatch),
                          static_cast<uint16_t>(match.distance - 1)});
        for (size_t i = 1; i < static_cast<size_t>(match.length); ++i) finder.Insert(position + i);
        position += match.length;
    }
    return tokens;
}

}  // namespace

std::vector<uint8_t> Encode(const uint8_t* source, size_t size) {
    BitWriter out;
    WriteBlocks(out, Tokenize(source, size));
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
