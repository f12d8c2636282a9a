// A short fuzz run of the plug-in's page documents: mutants of the sample project are
// delivered to embeds of a page; each shows its form or an error, never a crash, and the
// page beside them still shows the good project. Half the mutants damage the file
// anywhere (its header and directory too); the other half damage one section's bytes
// inside a sound directory, so the readers behind the directory's checks get them.
#include <cstring>
#include "FuzzRounds.h"
#include "Mutator.h"
#include "PluginFixture.h"
#include "QuickBoxCloser.h"

namespace npelvnxtest {
namespace {

using PageStreamFuzz = PluginTest;

uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutU32(std::string& bytes, size_t at, uint32_t value) { memcpy(&bytes[at], &value, 4); }

constexpr size_t kHeader = 12, kEntry = 80;

// The stored bytes of the file's sections, in directory order; false when the directory is
// not as the writer makes it (right after the sections, each section inside the file).
bool SectionsOf(const std::string& file, std::vector<std::string>* sections) {
    const uint32_t directory = U32At(file, 4), count = U32At(file, 8);
    if (count == 0 || directory < kHeader || directory + size_t(count) * kEntry != file.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + i * kEntry;
        const uint32_t stored = U32At(file, entry + 4), offset = U32At(file, entry + 76);
        if (offset < kHeader || size_t(offset) + stored > directory) return false;
        sections->push_back(file.substr(offset, stored));
    }
    return true;
}

// The project file with one section's stored bytes mutated and the directory made to fit
// again (a raw section's two sizes both the new size; a coded one's stored size). The
// whole file is kept as the input in flight.
std::string WithSectionMutated(const std::string& file, Mutator& mutator) {
    std::vector<std::string> sections;
    if (!SectionsOf(file, &sections)) return file;
    const size_t chosen = mutator.Below(sections.size());
    const std::vector<uint8_t> mutant = mutator.Mutate(std::vector<uint8_t>(sections[chosen].begin(), sections[chosen].end()));
    sections[chosen].assign(mutant.begin(), mutant.end());
    std::string out = file.substr(0, kHeader);
    std::string entries = file.substr(U32At(file, 4));
    for (size_t i = 0; i < sections.size(); ++i) {
        const size_t entry = i * kEntry;
        const bool raw = U32At(entries, entry) == U32At(entries, entry + 4);
        if (raw) PutU32(entries, entry, uint32_t(sections[i].size()));
        PutU32(entries, entry + 4, uint32_t(sections[i].size()));
        PutU32(entries, entry + 76, uint32_t(out.size()));
        out += sections[i];
    }
    PutU32(out, 4, uint32_t(out.size()));
    out += entries;
    mutator.Keep(std::vector<uint8_t>(out.begin(), out.end()));
    return out;
}

TEST_F(PageStreamFuzz, MutatedProjectDocumentsShowTheirFormOrAnError) {
    const std::string good = ReadWhole(Sample());
    ASSERT_GT(good.size(), 1000u);
    const std::vector<uint8_t> seed(good.begin(), good.end());
    std::vector<std::string> sections;
    ASSERT_TRUE(SectionsOf(good, &sections)) << "the sample's directory is read as the writer makes it";
    TestBrowser::Page* page = browser->OpenPage(900, 700);
    ASSERT_NE(ShownFrame(EmbedSample(page, SampleUrl(), {450, 0, 870, 300})), nullptr);
    QuickBoxCloser boxes;
    Mutator mutator(0x9A6E5);
    int shown = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(24); round < rounds; ++round) {
        const std::string name = "Fuzz" + std::to_string(round) + ".kvd";
        std::string mutant;
        if (round % 2) {
            mutant = WithSectionMutated(good, mutator);
        } else {
            const std::vector<uint8_t> bytes = mutator.Mutate(seed);
            mutant.assign(bytes.begin(), bytes.end());
        }
        ASSERT_TRUE(WriteWhole(Sample(name.c_str()), mutant));
        TestBrowser::Page* fuzzed = browser->OpenPage(500, 400);
        TestBrowser::Embed* embed = EmbedSample(fuzzed, SampleUrl(name.c_str()), {0, 0, 420, 300});
        ASSERT_EQ(embed->created, NPERR_NO_ERROR) << "round " << round;
        ++(ShownFrame(embed) ? shown : refused);
        browser->ClosePage(fuzzed);
        DeleteFileA(Sample(name.c_str()).c_str());
    }
    printf("%d shown, %d refused, %d boxes\n", shown, refused, boxes.Closed());
    EXPECT_GT(refused, 0);
    EXPECT_NE(ShownFrame(EmbedSample(page, SampleUrl(), {450, 310, 870, 600})), nullptr) << "the page goes on";
}

}  // namespace
}  // namespace npelvnxtest
