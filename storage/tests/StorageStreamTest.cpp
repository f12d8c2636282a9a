/*
 * Pins down the byte layout, capacity steps and refusals of StorageStream. Values are read back in
 * the order they were written, through a read position separate from the write position. The write
 * position also marks the end of the data, so moving it back shortens the stream. A read or copy
 * that does not fit returns -1 and leaves the read position where it was. Bytes looks at the
 * buffer directly, so it can check the layout without consuming anything.
 */
#include <gtest/gtest.h>
#include <vector>
#include "StorageStream.h"
#include "kv/KvString.h"

namespace {
std::vector<uint8_t> Bytes(Stream& s) {
    uint32_t n = 0;
    s.GetLength(&n);
    return std::vector<uint8_t>(s.Data(), s.Data() + n);
}
}

TEST(StorageStream, TextsAreSixteenBitUnitsAndNumbersAsTheStream) {
    StorageStream s;
    ASSERT_EQ(s.WriteString("abc"), 0);
    ASSERT_EQ(s.WriteString("\xE9"), 0);
    ASSERT_EQ(s.WriteString(""), 0);
    s.WriteULong(1);
    s.WriteShort(-2);
    s.WriteDouble(-2.0);
    // Each text is a 16-bit count of units, then the units, low byte first and without a
    // terminator. The character 0xE9 is widened with its sign, hence 0xE9, 0xFF; -2.0 has only its
    // top byte set, 0xC0.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{3, 0, 'a', 0, 'b', 0, 'c', 0, 1, 0, 0xE9, 0xFF, 0, 0,
                                               1, 0, 0, 0, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xC0}));
    char text[8];
    uint32_t u32 = 0; int16_t i16 = 0; double d = 0;
    ASSERT_EQ(s.ReadString(text, sizeof text), 0); EXPECT_STREQ(text, "abc");
    ASSERT_EQ(s.ReadString(text, sizeof text), 0); EXPECT_STREQ(text, "\xE9");
    ASSERT_EQ(s.ReadString(text, sizeof text), 0); EXPECT_STREQ(text, "");
    ASSERT_EQ(s.ReadULong(&u32), 0); EXPECT_EQ(u32, 1u);
    ASSERT_EQ(s.ReadShort(&i16), 0); EXPECT_EQ(i16, -2);
    ASSERT_EQ(s.ReadDouble(&d), 0); EXPECT_EQ(d, -2.0);
    EXPECT_EQ(s.ReadUChar(reinterpret_cast<uint8_t*>(text)), -1);
}

TEST(StorageStream, ReadStringRefusesTextsThatDoNotFitOrAreCut) {
    StorageStream s;
    s.WriteString("hello");
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(s.ReadString(small, sizeof small), -1);   // needs 6 bytes with its terminator
    EXPECT_EQ(small[0], 'x');
    char fits[6];
    ASSERT_EQ(s.ReadString(fits, sizeof fits), 0);      // nothing was consumed by the refusal
    EXPECT_STREQ(fits, "hello");

    StorageStream cut;
    // The count promises 5 units, which is 10 bytes, but only 4 follow.
    const uint8_t bytes[] = {5, 0, 'a', 0, 'b', 0};
    cut.Write(bytes, sizeof bytes, nullptr);
    char buffer[16];
    EXPECT_EQ(cut.ReadString(buffer, sizeof buffer), -1);
    EXPECT_EQ(cut.ReadString(nullptr, 0), -1);
}

TEST(StorageStream, KvStringSavesAndLoadsThroughIt) {
    StorageStream s;
    // The literal is split so that the hex escape ends at E9 and does not take in the digit 1. Six
    // characters give 2 + 12 = 14 bytes.
    KvString out("Form\xE9" "1");
    ASSERT_EQ(out.Save(&s), 0);
    EXPECT_EQ(Bytes(s).size(), 2u + 2 * 6);
    KvString in;
    ASSERT_EQ(in.Load(&s), 0);
    EXPECT_STREQ(static_cast<const char*>(in), "Form\xE9" "1");
}

TEST(StorageStream, GrowthReserveAndEmptying) {
    StorageStream s;
    std::vector<uint8_t> block(512, 7);
    uint32_t moved = 0;
    ASSERT_EQ(s.Write(block.data(), 512, &moved), 0);
    EXPECT_EQ(moved, 512u);
    EXPECT_EQ(s.Capacity(), 1024u);   // the first 512-byte write takes 1024

    StorageStream r;
    ASSERT_EQ(r.Reserve(600), 0);
    EXPECT_EQ(r.Capacity(), 1024u);
    const uint8_t* buffer = r.Data();
    ASSERT_EQ(r.Reserve(700), 0);
    EXPECT_EQ(r.Data(), buffer);

    // Reserving less than the data cuts the data to the new capacity.
    std::vector<uint8_t> big(1500, 1);
    r.Write(big.data(), 1500, nullptr);
    // Capacities go in steps of 512, so 100 becomes 512 and 988 of the 1500 bytes are dropped.
    ASSERT_EQ(r.Reserve(100), 0);
    uint32_t length = 0;
    r.GetLength(&length);
    EXPECT_EQ(length, 512u);

    s.WriteString("x");
    uint32_t position = 99;
    ASSERT_EQ(s.SeekWrite(0, Stream::SeekStart, &position), 0);
    EXPECT_EQ(position, 0u);
    s.GetLength(&length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(s.Capacity(), 1024u);   // the buffer stays
    char text[4];
    EXPECT_EQ(s.ReadString(text, sizeof text), -1);
}

TEST(StorageStream, ReadsNeverPassTheData) {
    StorageStream s;
    uint32_t moved = 77;
    uint8_t four[4] = {};
    EXPECT_EQ(s.Read(four, 4, &moved), -1);   // no buffer at all
    s.WriteUShort(0x0201);
    // Only 2 of the 4 bytes exist: the read is refused as a whole and sets the moved count to 0,
    // so the next one still starts at the first byte.
    EXPECT_EQ(s.Read(four, 4, &moved), -1);
    EXPECT_EQ(moved, 0u);
    ASSERT_EQ(s.Read(four, 2, &moved), 0);
    EXPECT_EQ(moved, 2u);
    EXPECT_EQ(four[0], 1);
    // Moving the write position back shortens the data below the read position.
    s.SeekWrite(1, Stream::SeekStart, nullptr);
    EXPECT_EQ(s.Read(four, 1, &moved), -1);
}

TEST(StorageStream, SeeksAndCopy) {
    StorageStream s;
    EXPECT_EQ(s.SeekRead(0, Stream::SeekStart, nullptr), -1);   // no buffer yet
    s.WriteULong(0x04030201);
    uint32_t position = 0;
    ASSERT_EQ(s.SeekRead(0, Stream::SeekEnd, &position), 0);
    EXPECT_EQ(position, 512u);   // origin 2 counts back from the end of the buffer
    EXPECT_EQ(s.SeekRead(-1, Stream::SeekStart, &position), -1);
    // Position 512 itself is valid although just 4 bytes hold data: the limit is the end of the
    // buffer, not of the data.
    EXPECT_EQ(s.SeekRead(513, Stream::SeekStart, &position), -1);
    ASSERT_EQ(s.SeekRead(1, Stream::SeekStart, &position), 0);

    Stream plain;
    uint32_t moved = 0;
    EXPECT_EQ(s.CopyTo(nullptr, 1, &moved), -1);
    EXPECT_EQ(s.CopyTo(&plain, 4, &moved), -1);   // only 3 bytes left
    ASSERT_EQ(s.CopyTo(&plain, 3, &moved), 0);
    EXPECT_EQ(moved, 3u);
    EXPECT_EQ(Bytes(plain), (std::vector<uint8_t>{2, 3, 4}));
    uint8_t rest = 0;
    EXPECT_EQ(s.ReadUChar(&rest), -1);   // the copy advanced the read position
}
