// Control record files: a host writes an object (with what it contains) into a file it
// opened itself and reads it back into a form.
#include <cstring>
#include <string>
#include "DesignSurfaceFixture.h"
#include "../designer/Designer.h"

namespace {

// A file the test host keeps in memory: requests 15 read, 16 write and 20 seek.
struct HostFile {
    std::string bytes;
    size_t position = 0;

    LPARAM Serve(const HostMessage& m) {
        switch (m.id) {
        case 15: {
            size_t count = std::min(size_t(m.p3), bytes.size() - position);
            memcpy(reinterpret_cast<void*>(m.p2), bytes.data() + position, count);
            position += count;
            return LPARAM(count);
        }
        case 16:
            bytes.replace(position, std::min(size_t(m.p3), bytes.size() - position),
                          reinterpret_cast<const char*>(m.p2), size_t(m.p3));
            position += size_t(m.p3);
            return m.p3;
        case 20: position = size_t(m.p2); return LPARAM(position);
        default: return 0;
        }
    }
};

constexpr LPARAM kHostHandle = 0x51;

}  // namespace

TEST_F(DesignSurface, ControlRecordFilesCarryAnObjectWithItsContents) {
    HostFile file;
    host.answer = [&](const HostMessage& m) -> LPARAM { return file.Serve(m); };
    HCTL frame = Placed("KVTestFrame", 100, 50, 200, 150);
    HCTL child = Placed("KVTestButton", 30, 40, 60, 25, frame);
    Placed("KVTestButton", 5, 5, 20, 20);  // not part of the file
    ASSERT_EQ(TRWriteControlToFile(instance, form, frame, kHostHandle), 0);
    ASSERT_GT(file.bytes.size(), 20u);

    UINT other = NewForm(WS_POPUP);
    TRForm* record = Record(other);
    const int empty = record->objectCount;
    file.position = 0;
    HCTL last = TRReadControlFromFile(instance, other, kHostHandle, 0);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(record->objectCount, empty + 2);  // the frame and its child
    HCTL frameCopy = record->objects[empty];
    EXPECT_EQ(last, record->objects[empty + 1]);
    EXPECT_EQ(last->container, frameCopy);
    EXPECT_EQ(last->containerId, frameCopy->objectId);
    EXPECT_EQ(Rect(frameCopy), Rect(frame));
    EXPECT_EQ(Rect(last), Rect(child));
    EXPECT_STREQ(IOBJGetName(last), IOBJGetName(child));

    // Damaged or newer records leave the form as it was. The file has no end record, so
    // the cut falls inside the last record (a cut between records is a shorter file).
    const std::string good = file.bytes;
    std::string newer = good;
    newer[4 + 8] = 99;   // the first record's version, after the two offset words and the header
    for (const std::string& bytes : {good.substr(0, good.size() - 3), newer, std::string("\x01")}) {
        file.bytes = bytes;
        file.position = 0;
        EXPECT_EQ(TRReadControlFromFile(instance, other, kHostHandle, 0), nullptr);
        EXPECT_EQ(record->objectCount, empty + 2);
    }
    EXPECT_EQ(TRReadControlFromFile(instance, other, 0, 0), nullptr) << "no host file";
    TRDeleteForm(instance, other);
}
