// Writes every corpus sample twice into the current folder: <name>.bin as is, and
// <name>.lzh, a one-member LHA archive (level-0 header, method "-lh4-") whose member
// holds our coded stream ("deep" is a hand-made code stream that needs length-limited
// Huffman codes). An outside LHA reader then checks those streams.
#include <cstdio>
#include <string>
#include <vector>
#include "Lh4Corpus.h"
#include "Lh4DeepSample.h"
#include "lh4/Lh4.h"

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); }
void Put32(std::vector<uint8_t>& out, uint32_t v) { Put16(out, v & 0xFFFF); Put16(out, v >> 16); }

// Level-0 header: size and checksum of the rest, method, packed and original sizes,
// MS-DOS time and date, attribute, level, name, CRC-16 of the original bytes.
std::vector<uint8_t> Archive(const std::string& member, const std::vector<uint8_t>& original,
                             const std::vector<uint8_t>& coded) {
    std::vector<uint8_t> rest;
    for (char c : std::string("-lh4-")) rest.push_back(static_cast<uint8_t>(c));
    Put32(rest, static_cast<uint32_t>(coded.size()));
    Put32(rest, static_cast<uint32_t>(original.size()));
    Put16(rest, 0);        // time 00:00:00
    Put16(rest, 0x0021);   // date 1980-01-01
    rest.push_back(0x20);  // archive attribute
    rest.push_back(0);     // header level
    rest.push_back(static_cast<uint8_t>(member.size()));
    for (char c : member) rest.push_back(static_cast<uint8_t>(c));
    Put16(rest, lh4::Crc16(original.data(), original.size()));
    uint8_t sum = 0;
    for (uint8_t b : rest) sum = static_cast<uint8_t>(sum + b);
    std::vector<uint8_t> out{static_cast<uint8_t>(rest.size()), sum};
    out.insert(out.end(), rest.begin(), rest.end());
    out.insert(out.end(), coded.begin(), coded.end());
    out.push_back(0);   // end of archive
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main() {
    int written = 0;
    std::vector<lh4test::Sample> samples = lh4test::Corpus();
    lh4test::TokenSample deep = lh4test::DeepLiterals();
    samples.push_back({"deep", deep.bytes});
    for (const auto& sample : samples) {
        std::vector<uint8_t> coded = sample.name == "deep" ? lh4test::EncodeTokens(deep.tokens)
                                                           : lh4::Encode(sample.bytes.data(), sample.bytes.size());
        if (!WriteFile(sample.name + ".bin", sample.bytes) ||
            !WriteFile(sample.name + ".lzh", Archive(sample.name + ".dat", sample.bytes, coded))) {
            std::fprintf(stderr, "cannot write %s\n", sample.name.c_str());
            return 1;
        }
        std::printf("%s %zu -> %zu\n", sample.name.c_str(), sample.bytes.size(), coded.size());
        ++written;
    }
    std::printf("%d archives\n", written);
    return written > 0 ? 0 : 1;
}
