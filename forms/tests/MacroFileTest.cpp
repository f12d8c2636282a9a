// The memory files through which the Basic engine reads a form's generated source and
// writes its compiled image, reached as the engine reaches them: by the decimal name of
// the file's record and the handle the file table answers.
#include <string>
#include "ScriptBridge.h"
#include "ScriptFormFixture.h"

namespace {

using MacroFiles = ScriptFormFixture;

// A seek moves the read position only within the file's bytes: before the start, past
// the end and an unknown origin are refused and leave the position; exactly the end is
// allowed. Writes go on at the write position, which a seek does not move, and grow the
// block beyond the size the file was made with.
TEST_F(MacroFiles, SeeksStayWithinTheBytesAndWritesGoOnAtTheWritePosition) {
    ASSERT_EQ(IOBJSetScript(button, "Click", "Print 1", FALSE), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    auto* macro = static_cast<TRMacro*>(Record(form)->scriptModule);
    ASSERT_TRUE(macro && macro->objectCode.inMemory);
    const ZEL_FILE_SYSTEM& files = macro->engine->fileSystem;
    const std::string name = std::to_string(ZelPointerToEngineAddress(&macro->objectCode));

    uint16_t handle = files.create(name.c_str(), 0, 100);
    ASSERT_NE(handle, 0xFFFF);
    char bytes[100];
    for (int i = 0; i < 100; ++i) bytes[i] = char(i);
    ASSERT_EQ(files.write(handle, bytes, 100), 100);

    struct Move {
        int32_t offset;
        int16_t origin;
        int32_t answer;   // the new read position, or -1 with the position kept
    };
    const Move moves[] = {
        {10, 2, 90},  {0, 0, 0},      {100, 0, 100}, {101, 0, -1}, {-1, 0, -1}, {0, 2, 100}, {101, 2, -1},
        {-1, 2, -1},  {-5, 1, 95},    {-95, 1, 0},   {-1, 1, -1},  {40, 1, 40}, {61, 1, -1}, {60, 1, 100},
        {0, 3, -1},   {5, -1, -1},
    };
    int32_t position = 0;
    for (const Move& move : moves) {
        SCOPED_TRACE(std::to_string(move.offset) + " from " + std::to_string(move.origin));
        EXPECT_EQ(files.seek(handle, move.offset, move.origin), move.answer);
        if (move.answer >= 0) position = move.answer;
        EXPECT_EQ(files.seek(handle, 0, 1), position) << "the read position";
    }

    // Reads stop at the end; at exactly the end nothing is left.
    char read[16] = {};
    ASSERT_EQ(files.seek(handle, 95, 0), 95);
    EXPECT_EQ(files.read(handle, read, 16), 5);
    EXPECT_EQ(read[0], char(95));
    EXPECT_EQ(files.read(handle, read, 16), 0);

    // A write after a refused seek past the end lands at the write position, after the
    // 100 bytes, and the file grows by it.
    EXPECT_EQ(files.seek(handle, 150, 0), -1);
    const char more[] = "0123456789";
    ASSERT_EQ(files.write(handle, more, 10), 10);
    EXPECT_EQ(files.seek(handle, 0, 2), 110);
    ASSERT_EQ(files.seek(handle, 100, 0), 100);
    EXPECT_EQ(files.read(handle, read, 16), 10);
    EXPECT_EQ(std::string(read, 10), "0123456789");

    // Closed and opened again, the file keeps its bytes with both positions at the start.
    EXPECT_EQ(files.close(handle), 0);
    EXPECT_EQ(files.seek(handle, 0, 0), -1) << "a closed handle";
    handle = files.open(name.c_str(), 0);
    ASSERT_NE(handle, 0xFFFF);
    EXPECT_EQ(files.seek(handle, 0, 1), 0);
    EXPECT_EQ(files.seek(handle, 0, 2), 110);
    EXPECT_EQ(files.close(handle), 0);
}

}  // namespace
