// Inputs every codec check runs over: empty, tiny, text, highly repetitive, random,
// skewed (deep Huffman trees) and inputs above 64 KB. Deterministic, so a failure
// reproduces.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lh4test {

struct Sample {
    std::string name;
    std::vector<uint8_t> bytes;
};

inline uint32_t NextRandom(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    for (auto& b : out) b = static_cast<uint8_t>(NextRandom(seed));
    return out;
}

inline std::vector<uint8_t> Text(size_t n) {
    static const char words[] =
        "Form1 Button1 Click Caption Left Top Width Height Attribute Method Event Relation ";
    std::vector<uint8_t> out;
    uint32_t seed = 7;
    while (out.size() < n) {
        size_t start = NextRandom(seed) % (sizeof words - 12);
        for (size_t i = start; i < start + 10 && out.size() < n; ++i) out.push_back(static_cast<uint8_t>(words[i]));
    }
    return out;
}

// Byte k appears with probability about 2^-(k+1): an ideal code would need lengths
// far above 16 bits.
inline std::vector<uint8_t> Skewed(size_t n) {
    std::vector<uint8_t> out(n);
    uint32_t seed = 99;
    for (auto& b : out) {
        uint32_t r = NextRandom(seed) | (NextRandom(seed) << 24);
        uint8_t k = 0;
        while ((r & 1) && k < 40) { r >>= 1; ++k; }
        b = static_cast<uint8_t>(k * 5 + 1);
    }
    return out;
}

// A random chunk repeated at a period just below the window, so matches reach far back.
inline std::vector<uint8_t> FarRepeats() {
    std::vector<uint8_t> chunk = RandomBytes(4090, 5), out;
    for (int i = 0; i < 6; ++i) out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

inline std::vector<uint8_t> AllByteValues(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return out;
}

inline std::vector<Sample> Corpus() {
    std::vector<Sample> c;
    c.push_back({"empty", {}});
    c.push_back({"one", {'A'}});
    c.push_back({"tiny", {'a', 'b', 'c'}});
    c.push_back({"aaaa", std::vector<uint8_t>(4, 'a')});
    c.push_back({"text", Text(5000)});
    c.push_back({"runs", std::vector<uint8_t>(100000, 'x')});
    c.push_back({"far", FarRepeats()});
    c.push_back({"random", RandomBytes(70000, 1)});
    c.push_back({"skewed", Skewed(90000)});
    c.push_back({"bytes", AllByteValues(20000)});
    std::vector<uint8_t> mixed = Text(150000);
    std::vector<uint8_t> noise = RandomBytes(30000, 3);
    mixed.insert(mixed.begin() + 60000, noise.begin(), noise.end());
    c.push_back({"mixed", mixed});
    return c;
}

}  // namespace lh4test
