// Writes every corpus sample twice into the current folder: <name>.bin as is, and
// <name>.lzh, a one-member LHA archive (level-0 header, method "-lh4-") whose member
// holds our coded stream ("deep" is a hand-made code stream that needs length-limited
// Huffman codes). An outside LHA reader then checks those streams.
#include <cstdio>
#include <string>
#include <vector>
#include "Lh4Archive.h"
#include "Lh4Corpus.h"
#include "Lh4DeepSample.h"
#include "lh4/Lh4.h"

namespace {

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
            !WriteFile(sample.name + ".lzh", lh4test::Archive(sample.name + ".dat", sample.bytes, coded))) {
            std::fprintf(stderr, "cannot write %s\n", sample.name.c_str());
            return 1;
        }
        std::printf("%s %zu -> %zu\n", sample.name.c_str(), sample.bytes.size(), coded.size());
        ++written;
    }
    std::printf("%d archives\n", written);
    return written > 0 ? 0 : 1;
}
