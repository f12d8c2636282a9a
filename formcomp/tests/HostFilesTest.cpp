// The host files through which the forms engine reads and writes a form's file: the
// description's stream, opened, read, written, moved in and closed.
#include "FormTestSupport.h"
#include "../src/HostFiles.h"

using namespace formcomp;

namespace {
struct HostFiles : FormEnvironmentTest {
    CompDesc* description = nullptr;
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        ASSERT_NE(description, nullptr);
    }
};
}  // namespace

TEST_F(HostFiles, WriteThenReadBackThroughTheDescriptionsStream) {
    LPARAM file = OpenHostFile(description);
    ASSERT_NE(file, 0);
    const char data[] = "form file bytes";
    EXPECT_EQ(WriteHostFile(file, data, 15), 15);
    EXPECT_EQ(SeekHostFile(file, 5, 0), 5);
    char buffer[16] = "";
    EXPECT_EQ(ReadHostFile(file, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "file");
    EXPECT_EQ(CloseHostFile(file), 0);
    EXPECT_EQ(StreamBytes(description), "form file bytes");

    // A new open starts again at the beginning, and a read never passes the data.
    file = OpenHostFile(description);
    char whole[64] = "";
    EXPECT_EQ(ReadHostFile(file, whole, 64), 15);
    EXPECT_EQ(std::string(whole, 15), "form file bytes");
    EXPECT_EQ(ReadHostFile(file, whole, 64), 0);
    CloseHostFile(file);
}

TEST_F(HostFiles, SeekOriginsMoveBothPositionsAndOthersMoveNothing) {
    LPARAM file = OpenHostFile(description);
    ASSERT_NE(file, 0);
    WriteHostFile(file, "0123456789", 10);
    EXPECT_EQ(SeekHostFile(file, 2, 0), 2);
    EXPECT_EQ(SeekHostFile(file, 3, 1), 5);
    char one = 0;
    EXPECT_EQ(ReadHostFile(file, &one, 1), 1);
    EXPECT_EQ(one, '5');
    EXPECT_EQ(SeekHostFile(file, 0, 3), 0);             // an unknown origin
    EXPECT_EQ(ReadHostFile(file, &one, 1), 1);
    EXPECT_EQ(one, '6');
    EXPECT_EQ(SeekHostFile(file, -1, 0), 0);            // before the start: refused
    CloseHostFile(file);
}

TEST_F(HostFiles, CountsAreSixteenBitsAndHandlesHoldAReference) {
    Stream* stream = nullptr;
    ASSERT_EQ(description->GetStream(&stream), 0);
    const int32_t before = stream->GetRefCount();
    LPARAM file = OpenHostFile(description);
    EXPECT_EQ(stream->GetRefCount(), before + 1);
    std::string block(70000, 'x');
    EXPECT_EQ(WriteHostFile(file, block.data(), 0x10000 + 3), 3);   // only the low 16 bits count
    CloseHostFile(file);
    EXPECT_EQ(stream->GetRefCount(), before);
    stream->Release();
    EXPECT_EQ(OpenHostFile(nullptr), 0);
    EXPECT_EQ(ReadHostFile(0, &block[0], 4), 0);
}
