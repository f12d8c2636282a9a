// A code stream made by hand rather than by the match finder: literal codes whose
// counts follow the Fibonacci numbers, for which an unlimited Huffman code would need
// 18 bits, so the block writer must limit the lengths to 16.
#pragma once
#include <utility>
#include <vector>
#include "BlockWriter.h"
#include "Lh4Corpus.h"

namespace lh4test {

struct TokenSample {
    std::vector<uint8_t> bytes;
    std::vector<lh4::Token> tokens;
};

inline TokenSample DeepLiterals() {
    TokenSample sample;
    uint32_t a = 1, b = 1, seed = 21;
    for (int symbol = 0; symbol < 19; ++symbol) {
        sample.bytes.insert(sample.bytes.end(), a, static_cast<uint8_t>('A' + symbol));
        uint32_t next = a + b;
        a = b;
        b = next;
    }
    for (size_t i = sample.bytes.size() - 1; i > 0; --i) std::swap(sample.bytes[i], sample.bytes[NextRandom(seed) % (i + 1)]);
    for (uint8_t byte : sample.bytes) sample.tokens.push_back({byte, 0});
    return sample;
}

inline std::vector<uint8_t> EncodeTokens(const std::vector<lh4::Token>& tokens) {
    lh4::BitWriter out;
    lh4::WriteBlocks(out, tokens);
    return out.Finish();
}

}  // namespace lh4test
