// Static Huffman codes of the -lh4- blocks: length-limited code lengths from symbol
// counts, canonical codes from lengths, and a decoder that checks what it is given.
#pragma once
#include <cstdint>
#include <vector>
#include "BitReader.h"

namespace lh4 {

// Code lengths (at most MaxCodeBits) for the symbols with non-zero counts. Answers the
// only used symbol when fewer than two are used (its length stays 0, as the format
// sends such a table as one symbol of zero bits), else -1.
int BuildCodeLengths(const std::vector<uint32_t>& counts, std::vector<uint8_t>& lengths);

// Canonical codes: shorter codes first, equal lengths in symbol order.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths);

// Decodes through a table indexed by the next TableBits bits for codes that short, and
// walks the canonical code for longer ones.
class HuffmanDecoder {
public:
    // Fails on lengths above MaxCodeBits or an over-subscribed code; an incomplete code
    // is accepted, and decoding one of its unused bit patterns fails.
    bool Build(const uint8_t* lengths, int count);
    // Every decode answers symbol and reads no bits.
    void BuildSingle(int symbol);
    bool Decode(BitReader& reader, int& symbol) const {
        if (single_ >= 0) { symbol = single_; return true; }
        uint32_t bits = reader.Peek16();
        const Entry& entry = table_[bits >> (16 - TableBits)];
        if (entry.length) {
            symbol = entry.symbol;
            return reader.Skip(entry.length);
        }
        return DecodeLong(reader, bits, symbol);
    }

private:
    static constexpr int TableBits = 10;
    struct Entry {
        uint16_t symbol;
        uint8_t length;   // 0: the code is longer than TableBits, or unused
    };
    bool DecodeLong(BitReader& reader, uint32_t bits, int& symbol) const;

    int single_ = -1;
    uint16_t lengthCounts_[17] = {};
    std::vector<uint16_t> symbols_;   // ordered by length, then by symbol
    Entry table_[1 << TableBits] = {};
};

}  // namespace lh4
