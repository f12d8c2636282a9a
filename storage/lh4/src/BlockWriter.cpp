/*
 * Turns a token list into coded blocks, each with Huffman tables built from its own tokens. For
 * every block the symbols are counted first, then code lengths are derived and written, and last
 * the tokens are coded with the tables just sent. The literal/length table is itself compressed
 * through a small temp table, which therefore precedes it. A reader needs the parts in exactly
 * this order: token count, temp table, literal/length table, position table, codes.
 */
#include "BlockWriter.h"
#include <algorithm>
#include "Huffman.h"
#include "Lh4Format.h"

namespace lh4 {
namespace {

// The number of significant bits: 0 gives 0, 1 gives 1, and 4 to 7 all give 3. WriteBlock sends
// the bits below the leading one separately.
int PositionCode(uint32_t distanceMinusOne) {
    int bits = 0;
    while (distanceMinusOne) { distanceMinusOne >>= 1; ++bits; }
    return bits;
}

void PutCode(BitWriter& out, const std::vector<uint8_t>& lengths, const std::vector<uint16_t>& codes, int symbol) {
    out.Put(codes[symbol], lengths[symbol]);
}

// Trailing zero lengths are not sent.
int SentCount(const std::vector<uint8_t>& lengths) {
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[n - 1] == 0) --n;
    return n;
}

// A run of zero lengths in the literal/length table, as temp symbols 0..2.
template <class Emit> void ForEachTempSymbol(const std::vector<uint8_t>& charLengths, Emit emit) {
    // Lengths move up by 2 to leave symbols 0 to 2 for zeros, so length 5 becomes symbol 7. Symbol
    // 1 covers runs of 3 to 18 and symbol 2 starts at 20, so a run of 19 is sent as one zero plus
    // a run of 18 (extra 15).
    int n = SentCount(charLengths);
    for (int i = 0; i < n;) {
        int length = charLengths[i++];
        if (length) { emit(length + 2, -1); continue; }
        int run = 1;
        while (i < n && charLengths[i] == 0) { ++i; ++run; }
        if (run <= 2) { for (int k = 0; k < run; ++k) emit(0, -1); }
        else if (run <= 18) emit(1, run - 3);
        else if (run == 19) { emit(0, -1); emit(1, 15); }
        else emit(2, run - 20);
    }
}

// Lengths of the temp and position tables: 3 bits, lengths of 7 and more as a run of
// ones ended by a zero; the temp table adds a 2-bit count of zeros after three lengths.
void WriteSmallTable(BitWriter& out, const std::vector<uint8_t>& lengths, int countBits, int specialIndex) {
    int n = SentCount(lengths);
    out.Put(n, countBits);
    for (int i = 0; i < n;) {
        int length = lengths[i++];
        // Length 7 becomes 1110 in 4 bits and length 8 becomes 11110 in 5.
        if (length <= 6) out.Put(length, 3);
        else out.Put((1u << (length - 3)) - 2, length - 3);
        if (i == specialIndex) {
            // Zeros are skipped only up to index 6, so from index 3 the count is at most 3 and
            // fits 2 bits. Lengths 2,3,3,0,0,4 send a count of 2 after the third, then go on with
            // the 4.
            int start = i;
            while (i < 6 && i < n && lengths[i] == 0) ++i;
            out.Put(i - start, 2);
        }
    }
}

// A count of 0 tells the reader that one symbol follows in place of a list of lengths.
void WriteSingle(BitWriter& out, int countBits, int symbol) {
    out.Put(0, countBits);
    out.Put(symbol, countBits);
}

struct BlockTables {
    std::vector<uint8_t> charLengths, positionLengths;
    std::vector<uint16_t> charCodes, positionCodes;
};

BlockTables WriteTables(BitWriter& out, const Token* tokens, size_t count) {
    std::vector<uint32_t> charCounts(CharCodes, 0), positionCounts(PositionCodes, 0);
    for (size_t i = 0; i < count; ++i) {
        ++charCounts[tokens[i].code];
        // Only codes from 256 up are matches and carry a distance; literals must not count here.
        if (tokens[i].code >= 256) ++positionCounts[PositionCode(tokens[i].distance)];
    }
    BlockTables t;
    int singleChar = BuildCodeLengths(charCounts, t.charLengths);
    if (singleChar >= 0) {
        // The temp table has its place in the stream even when no lengths will be coded with it.
        WriteSingle(out, TempCountBits, 0);
        WriteSingle(out, CharCountBits, singleChar);
    } else {
        std::vector<uint32_t> tempCounts(TempCodes, 0);
        // This pass only counts. The pass below must produce the same symbols, or it would need
        // codes the temp table does not have.
        ForEachTempSymbol(t.charLengths, [&](int symbol, int) { ++tempCounts[symbol]; });
        std::vector<uint8_t> tempLengths;
        int singleTemp = BuildCodeLengths(tempCounts, tempLengths);
        if (singleTemp >= 0) WriteSingle(out, TempCountBits, singleTemp);
        else WriteSmallTable(out, tempLengths, TempCountBits, TempSpecialIndex);
        std::vector<uint16_t> tempCodes = CanonicalCodes(tempLengths);
        out.Put(SentCount(t.charLengths), CharCountBits);
        ForEachTempSymbol(t.charLengths, [&](int symbol, int extra) {
            PutCode(out, tempLengths, tempCodes, symbol);
            if (symbol == 1) out.Put(extra, 4);
            else if (symbol == 2) out.Put(extra, CharCountBits);
        });
    }
    int singlePosition = BuildCodeLengths(positionCounts, t.positionLengths);
    if (singlePosition >= 0) WriteSingle(out, PositionCountBits, singlePosition);
    else WriteSmallTable(out, t.positionLengths, PositionCountBits, -1);
    t.charCodes = CanonicalCodes(t.charLengths);
    t.positionCodes = CanonicalCodes(t.positionLengths);
    return t;
}

void WriteBlock(BitWriter& out, const Token* tokens, size_t count) {
    out.Put(static_cast<uint32_t>(count), BlockSizeBits);
    BlockTables t = WriteTables(out, tokens, count);
    for (size_t i = 0; i < count; ++i) {
        PutCode(out, t.charLengths, t.charCodes, tokens[i].code);
        if (tokens[i].code < 256) continue;
        int p = PositionCode(tokens[i].distance);
        PutCode(out, t.positionLengths, t.positionCodes, p);
        // The leading one is implied by p and left out: distance 5 has p = 3 and sends the two
        // bits 01. For p of 0 or 1 the code alone gives the distance.
        if (p > 1) out.Put(tokens[i].distance & ((1u << (p - 1)) - 1), p - 1);
    }
}

}  // namespace

// No tokens write no block; the last block takes whatever remains below BlockCodes.
void WriteBlocks(BitWriter& out, const std::vector<Token>& tokens) {
    for (size_t start = 0; start < tokens.size(); start += BlockCodes)
        WriteBlock(out, tokens.data() + start, std::min(BlockCodes, tokens.size() - start));
}

}  // namespace lh4
