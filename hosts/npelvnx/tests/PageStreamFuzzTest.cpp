// A short fuzz run of the plug-in's page documents: mutants of the sample project are
// delivered to embeds of a page; each shows its form or an error, never a crash, and the
// page beside them still shows the good project.
#include "FuzzRounds.h"
#include "Mutator.h"
#include "PluginFixture.h"
#include "QuickBoxCloser.h"

namespace npelvnxtest {
namespace {

using PageStreamFuzz = PluginTest;

TEST_F(PageStreamFuzz, MutatedProjectDocumentsShowTheirFormOrAnError) {
    const std::string good = ReadWhole(Sample());
    ASSERT_GT(good.size(), 1000u);
    const std::vector<uint8_t> seed(good.begin(), good.end());
    TestBrowser::Page* page = browser->OpenPage(900, 700);
    ASSERT_NE(ShownFrame(EmbedSample(page, SampleUrl(), {450, 0, 870, 300})), nullptr);
    QuickBoxCloser boxes;
    Mutator mutator(0x9A6E5);
    int shown = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(24); round < rounds; ++round) {
        const std::string name = "Fuzz" + std::to_string(round) + ".kvd";
        std::vector<uint8_t> mutant = mutator.Mutate(seed);
        ASSERT_TRUE(WriteWhole(Sample(name.c_str()), std::string(mutant.begin(), mutant.end())));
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
