// A short fuzz run of StorageStream's readers (see StreamFuzz.h).
#include <gtest/gtest.h>
#include "StorageStream.h"
#include "StreamFuzz.h"

TEST(StorageStreamFuzz, MutatedImagesReadOrFailCleanly) {
    StorageStream writer;
    writer.WriteString("ComponentOrdering");
    writer.WriteULong(0xFF0105FF);
    writer.WriteShort(2);
    writer.WriteString("Form1");
    writer.WriteString("a longer name of a member");
    writer.WriteDouble(320.5);
    uint32_t length = 0;
    writer.GetLength(&length);
    std::vector<uint8_t> seed(writer.Data(), writer.Data() + length);
    // The factory makes a new StorageStream on each call, with one reference already taken for
    // whoever receives it. Both counts must be above zero: a run in which all mutants failed, or
    // none did, would exercise just one outcome.
    auto [succeeded, failed] = RunStreamFuzz(seed, FuzzRounds(3000), 0x5757, [] {
        auto* stream = new StorageStream();
        stream->AddRef();
        return static_cast<Stream*>(stream);
    });
    EXPECT_GT(succeeded, 0);
    EXPECT_GT(failed, 0);
}
