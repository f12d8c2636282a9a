/*
 * Tests the in-memory byte stream: little-endian typed values, buffer growth, seeking, and copying
 * to another stream. Reading and writing have separate positions, so a test can write first and
 * then read from the start without seeking. Operations return 0 or -1, and a failed read leaves
 * the read position where it was. The length is the furthest point written, not the current write
 * position.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "kv/Stream.h"

namespace {
std::vector<uint8_t> Bytes(Stream& s) {
    uint32_t n = 0;
    s.GetLength(&n);
    return std::vector<uint8_t>(s.Data(), s.Data() + n);
}
}

TEST(Stream, TypedWritesAreLittleEndian) {
    Stream s;
    s.WriteString("");
    s.WriteString("abc");
    s.WriteULong(1);
    s.WriteShort(-2);
    s.WriteUShort(0xBEEF);
    s.WriteLong(-1);
    s.WriteUChar(0xFE);
    s.WriteChar(-1);
    s.WriteFloat(1.0f);
    s.WriteDouble(-2.0);
    // Strings are a 16-bit count plus characters, with no terminator, so "" is just 0 0. 1.0f is
    // 0x3F800000 and appears as 00 00 80 3F; -2.0 is seven zero bytes and then C0.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{
        0, 0, 3, 0, 'a', 'b', 'c', 1, 0, 0, 0, 0xFE, 0xFF, 0xEF, 0xBE, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFE, 0xFF, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0}));

    char text[8];
    uint32_t u32; int16_t i16; uint16_t u16; int32_t i32; uint8_t u8; int8_t i8; float f; double d;
    ASSERT_EQ(s.ReadString(text, sizeof text), 0); EXPECT_STREQ(text, "");
    ASSERT_EQ(s.ReadString(text, sizeof text), 0); EXPECT_STREQ(text, "abc");
    ASSERT_EQ(s.ReadULong(&u32), 0); EXPECT_EQ(u32, 1u);
    ASSERT_EQ(s.ReadShort(&i16), 0); EXPECT_EQ(i16, -2);
    ASSERT_EQ(s.ReadUShort(&u16), 0); EXPECT_EQ(u16, 0xBEEF);
    ASSERT_EQ(s.ReadLong(&i32), 0); EXPECT_EQ(i32, -1);
    ASSERT_EQ(s.ReadUChar(&u8), 0); EXPECT_EQ(u8, 0xFE);
    ASSERT_EQ(s.ReadChar(&i8), 0); EXPECT_EQ(i8, -1);
    ASSERT_EQ(s.ReadFloat(&f), 0); EXPECT_EQ(f, 1.0f);
    ASSERT_EQ(s.ReadDouble(&d), 0); EXPECT_EQ(d, -2.0);
    EXPECT_EQ(s.ReadUChar(&u8), -1);
}

TEST(Stream, GrowsIn512StepsKeepingOneByteFree) {
    Stream s;
    EXPECT_EQ(s.Capacity(), 0u);
    s.WriteUChar(1);
    EXPECT_EQ(s.Capacity(), 512u);
    std::vector<uint8_t> more(511, 7);
    s.Write(more.data(), 511, nullptr);
    // One byte plus 511 would fill the 512-byte buffer exactly; as one byte must stay free, a
    // second step is added.
    EXPECT_EQ(s.Capacity(), 1024u);
    s.Reserve(5000);
    // 5000 bytes need ten steps of 512.
    EXPECT_EQ(s.Capacity(), 5120u);
    EXPECT_EQ(Bytes(s).size(), 512u);
    EXPECT_EQ(Bytes(s)[511], 7);
}

TEST(Stream, ReadsPastDataFailAndMoveNothing) {
    Stream s;
    s.WriteULong(0xA1B2C3D4);
    uint32_t value = 0;
    ASSERT_EQ(s.ReadULong(&value), 0);
    EXPECT_EQ(value, 0xA1B2C3D4u);
    EXPECT_EQ(s.ReadULong(&value), -1);
    EXPECT_EQ(s.LastCount(), 0u);

    Stream t;
    t.WriteUShort(2);
    uint32_t u = 0;
    EXPECT_EQ(t.ReadULong(&u), -1);             // only 2 of 4 bytes there
    uint16_t w = 0;
    ASSERT_EQ(t.ReadUShort(&w), 0);             // position unchanged by the failure
    EXPECT_EQ(w, 2);
}

TEST(Stream, ReadStringRefusals) {
    Stream empty;
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(empty.ReadString(buffer, sizeof buffer), -1);
    EXPECT_EQ(buffer[0], 'x');

    Stream s;
    s.WriteString("hello");
    // "hello" needs six bytes with its terminator. The refusal also puts back the count already
    // looked at, so the larger read below starts at the same string.
    EXPECT_EQ(s.ReadString(buffer, sizeof buffer), -1);   // does not fit 4 bytes
    char big[16];
    ASSERT_EQ(s.ReadString(big, sizeof big), 0);          // nothing was consumed
    EXPECT_STREQ(big, "hello");

    Stream truncated;
    truncated.WriteUShort(9);
    truncated.Write("abc", 3, nullptr);
    EXPECT_EQ(truncated.ReadString(big, sizeof big), -1);
    uint16_t count = 0;
    // The count 9 can be read again, because the failed ReadString left the position in front of
    // it.
    ASSERT_EQ(truncated.ReadUShort(&count), 0);
    EXPECT_EQ(count, 9);
}

TEST(Stream, SeeksByOrigin) {
    Stream s;
    uint32_t position = 99;
    EXPECT_EQ(s.SeekRead(0, 0, &position), -1);          // no buffer yet
    s.WriteString("abc");
    uint16_t n = 0;
    s.ReadUShort(&n);
    ASSERT_EQ(s.SeekRead(-2, Stream::SeekCurrent, &position), 0);
    EXPECT_EQ(position, 0u);
    // SeekEnd counts back from capacity minus one, 512 - 1 = 511, and not from the five bytes
    // written; an offset of 10 therefore gives 501.
    ASSERT_EQ(s.SeekRead(10, Stream::SeekEnd, &position), 0);
    EXPECT_EQ(position, 511u - 10u);
    position = 99;
    // The call still reports success, but the position output is not filled in and keeps its 99.
    EXPECT_EQ(s.SeekRead(1, 7, &position), 0);            // unknown origin: nothing moves
    EXPECT_EQ(position, 99u);
    EXPECT_EQ(s.SeekRead(-1, Stream::SeekStart, &position), -1);
    // The target lies beyond the 512-byte buffer, and a seek fails there instead of growing it.
    EXPECT_EQ(s.SeekWrite(100000, Stream::SeekStart, &position), -1);
}

TEST(Stream, OverwriteKeepsHighWaterAndSurvivesGrowth) {
    Stream s;
    s.Write("abcdef", 6, nullptr);
    s.SeekWrite(0, 0, nullptr);
    s.Write("XY", 2, nullptr);
    uint32_t length = 0;
    s.GetLength(&length);
    // The write position is now 2, but overwriting does not shorten the content.
    EXPECT_EQ(length, 6u);
    std::vector<uint8_t> big(600, 1);
    // 2 + 600 = 602 bytes no longer fit in 512, so the buffer is enlarged and "XY" must be carried
    // over.
    s.Write(big.data(), 600, nullptr);                    // grows from position 2
    s.GetLength(&length);
    EXPECT_EQ(length, 602u);
    EXPECT_EQ(Bytes(s)[0], 'X');
    // With the write position at 0, growth must copy by length; copying only what lies before the
    // position would lose everything.
    s.SeekWrite(0, 0, nullptr);
    s.Reserve(2000);
    EXPECT_EQ(std::memcmp(s.Data(), "XY", 2), 0);
}

TEST(Stream, CopyToFailsLoudly) {
    Stream source, destination;
    uint32_t moved = 5;
    EXPECT_EQ(source.CopyTo(&destination, 1, &moved), -1);   // nothing written yet
    source.Write("abcdef", 6, nullptr);
    EXPECT_EQ(source.CopyTo(nullptr, 1, &moved), -1);
    EXPECT_EQ(source.CopyTo(&destination, 7, &moved), -1);  // more than remains
    EXPECT_EQ(moved, 0u);
    ASSERT_EQ(source.CopyTo(&destination, 4, &moved), 0);
    EXPECT_EQ(moved, 4u);
    EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    uint8_t next = 0;
    // The copy advanced the source's read position by the four bytes moved, so 'e' comes next.
    source.ReadUChar(&next);
    EXPECT_EQ(next, 'e');

    // A destination whose write fails makes the copy fail and leaves the source alone.
    struct FullStream : Stream {
        // CopyTo delivers through the virtual Write, so this override is what makes it fail; the
        // source must then still stand at 'f'.
        KvStatus Write(const void*, uint32_t, uint32_t* m) override { if (m) *m = 0; return -1; }
    } full;
    EXPECT_EQ(source.CopyTo(&full, 1, &moved), -1);
    source.ReadUChar(&next);
    EXPECT_EQ(next, 'f');
}
