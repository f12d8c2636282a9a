// A short fuzz run of the Stream's readers (see StreamFuzz.h).
#include <gtest/gtest.h>
#include "StreamFuzz.h"

TEST(StreamFuzz, MutatedImagesReadOrFailCleanly) {
    // The seed image mixes length-prefixed strings with fixed-width values, so changed bytes can
    // hit counts as well as plain data.
    Stream writer;
    writer.WriteString("Caption");
    writer.WriteULong(0xFF0105FF);
    writer.WriteShort(3);
    writer.WriteString("a somewhat longer text of a description");
    writer.WriteDouble(320.5);
    writer.WriteUChar(0xF8);
    uint32_t length = 0;
    writer.GetLength(&length);
    std::vector<uint8_t> seed(writer.Data(), writer.Data() + length);
    auto [succeeded, failed] = RunStreamFuzz(seed, FuzzRounds(3000), 0x57EA, [] {
        auto* stream = new Stream();
        stream->AddRef();
        return stream;
    });
    // Both counts must be above zero: a run with only successes or only failures would leave one
    // side of the readers unexercised.
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
}
