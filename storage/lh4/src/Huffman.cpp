#include "Huffman.h"
#include <algorithm>
#include <queue>
#include "Lh4Format.h"

namespace lh4 {
namespace {

// Depth of every leaf in an ordinary (unlimited) Huffman tree over the used symbols.
std::vector<int> TreeDepths(const std::vector<uint32_t>& counts, const std::vector<int>& used) {
    struct Node { uint64_t weight; int left, right; };
    std::vector<Node> nodes;
    using Entry = std::pair<uint64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (int symbol : used) {
        nodes.push_back({counts[symbol], -1, -1});
        queue.push({counts[symbol], static_cast<int>(nodes.size()) - 1});
    }
    while (queue.size() > 1) {
        Entry a = queue.top(); queue.pop();
        Entry b = queue.top(); queue.pop();
        nodes.push_back({a.first + b.first, a.second, b.second});
        queue.push({a.first + b.first, static_cast<int>(nodes.size()) - 1});
    }
    std::vector<int> depth(nodes.size(), 0);
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        if (nodes[i].left < 0) continue;
        depth[nodes[i].left] = depth[nodes[i].right] = depth[i] + 1;
    }
    depth.resize(used.size());
    return depth;
}

// Leaves per length with every depth above the limit cut to it, then rebalanced so the
// lengths describe a complete code again (Kraft sum exactly one).
std::vector<uint32_t> LimitedLengthCounts(const std::vector<int>& depths) {
    std::vector<uint32_t> perLength(MaxCodeBits + 2, 0);
    for (int d : depths) ++perLength[std::min(d, MaxCodeBits)];
    uint64_t kraft = 0;
    for (int i = 1; i <= MaxCodeBits; ++i) kraft += static_cast<uint64_t>(perLength[i]) << (MaxCodeBits - i);
    while (kraft > (1u << MaxCodeBits)) {
        --perLength[MaxCodeBits];   // one longest leaf goes below a shorter one
        for (int i = MaxCodeBits - 1; i > 0; --i) {
            if (perLength[i]) { --perLength[i]; perLength[i + 1] += 2; break; }
        }
        --kraft;
    }
    return perLength;
}

}  // namespace

int BuildCodeLengths(const std::vector<uint32_t>& counts, std::vector<uint8_t>& lengths) {
    lengths.assign(counts.size(), 0);
    std::vector<int> used;
    for (size_t i = 0; i < counts.size(); ++i)
        if (counts[i]) used.push_back(static_cast<int>(i));
    if (used.size() < 2) return used.empty() ? 0 : used[0];
    std::vector<uint32_t> perLength = LimitedLengthCounts(TreeDepths(counts, used));
    // The rarest symbols take the longest codes.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return counts[a] < counts[b]; });
    size_t next = 0;
    for (int length = MaxCodeBits; length > 0; --length)
        for (uint32_t k = 0; k < perLength[length]; ++k) lengths[used[next++]] = static_cast<uint8_t>(length);
    return -1;
}

std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
    uint32_t perLength[MaxCodeBits + 1] = {};
    for (uint8_t l : lengths) ++perLength[l];
    perLength[0] = 0;
    uint32_t next[MaxCodeBits + 2] = {};
    for (int i = 1; i <= MaxCodeBits; ++i) next[i + 1] = (next[i] + perLength[i]) << 1;
    std::vector<uint16_t> codes(lengths.size(), 0);
    for (size_t s = 0; s < lengths.size(); ++s)
        if (lengths[s]) codes[s] = static_cast<uint16_t>(next[lengths[s]]++);
    return codes;
}

bool HuffmanDecoder::Build(const uint8_t* lengths, int count) {
    single_ = -1;
    std::fill(std::begin(lengthCounts_), std::end(lengthCounts_), 0);
    for (int s = 0; s < count; ++s) {
        if (lengths[s] > MaxCodeBits) return false;
        ++lengthCounts_[lengths[s]];
    }
    lengthCounts_[0] = 0;
    int32_t left = 1;   // codes still free at the current length
    for (int l = 1; l <= MaxCodeBits; ++l) {
        left = left * 2 - lengthCounts_[l];
        if (left < 0) return false;
    }
    symbols_.clear();
    for (int l = 1; l <= MaxCodeBits; ++l)
        for (int s = 0; s < count; ++s)
            if (lengths[s] == l) symbols_.push_back(static_cast<uint16_t>(s));
    // Short codes fill every table slot that starts with them; the rest stay 0.
    std::fill(std::begin(table_), std::end(table_), Entry{0, 0});
    uint32_t code = 0;
    size_t index = 0;
    for (int l = 1; l <= TableBits; ++l) {
        for (uint32_t k = 0; k < lengthCounts_[l]; ++k, ++code, ++index) {
            uint32_t first = code << (TableBits - l);
            uint32_t slots = 1u << (TableBits - l);
            for (uint32_t slot = 0; slot < slots; ++slot) table_[first + slot] = Entry{symbols_[index], static_cast<uint8_t>(l)};
        }
        code <<= 1;
    }
    return true;
}

void HuffmanDecoder::BuildSingle(int symbol) {
    single_ = symbol;
    symbols_.clear();
}

// The canonical walk over the peeked bits: the first length whose codes hold the prefix
// read so far names the symbol.
bool HuffmanDecoder::DecodeLong(BitReader& reader, uint32_t bits, int& symbol) const {
    int32_t code = 0, first = 0, index = 0;
    for (int l = 1; l <= MaxCodeBits; ++l) {
        code |= static_cast<int32_t>((bits >> (16 - l)) & 1u);
        int32_t here = lengthCounts_[l];
        if (code - first < here) {
            symbol = symbols_[index + code - first];
            return reader.Skip(l);
        }
        index += here;
        first = (first + here) << 1;
        code <<= 1;
    }
    return false;
}

}  // namespace lh4
