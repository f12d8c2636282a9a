/*
 * Checks the byte layout that KvNameEntry saves and what it accepts when loading. The tests either
 * save an entry and compare raw bytes, or build an image by hand with the Stream's typed writers
 * and load it. Save and Load return 0 on success; Load gives -1 on a short image.
 */
#include <gtest/gtest.h>
#include <vector>
#include "kv/KvNameEntry.h"
#include "kv/Stream.h"

static std::vector<uint8_t> Bytes(const Stream& s) {
    uint32_t n = 0;
    const_cast<Stream&>(s).GetLength(&n);
    return std::vector<uint8_t>(s.Data(), s.Data() + n);
}

TEST(KvNameEntry, SavesIdThenText) {
    Stream s;
    KvNameEntry entry("Nom", 1036);
    ASSERT_EQ(entry.Save(&s), 0);
    // The id goes first as four little-endian bytes, 1036 = 0x040C giving 0C 04 00 00, then a
    // 16-bit length and the characters without a terminator.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0x0C, 0x04, 0, 0, 3, 0, 'N', 'o', 'm'}));
}

TEST(KvNameEntry, IdWithLowByte25IsWrittenPrefixedAndReadsBack) {
    Stream s;
    KvNameEntry entry("x", 0x119);              // lowest byte 25
    ASSERT_EQ(entry.Save(&s), 0);
    // An id starting with byte 0x19 would look like the prefix 25, so the prefix is written first;
    // the last two bytes are a pair count of zero.
    EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{25, 0x19, 0x01, 0, 0, 1, 0, 'x', 0, 0}));
    KvNameEntry back;
    ASSERT_EQ(back.Load(&s), 0);
    EXPECT_EQ(back.GetId(), 0x119);
    EXPECT_STREQ(back.Text(), "x");
}

TEST(KvNameEntry, LoadSkipsPairsAfterPrefix) {
    Stream s;
    s.WriteUChar(25);
    s.WriteULong(7);
    s.WriteString("seven");
    s.WriteShort(2);
    s.WriteULong(1); s.WriteString("p1");
    s.WriteULong(2); s.WriteString("p2");
    s.WriteUChar(0xAB);                         // what follows the entry
    KvNameEntry entry;
    ASSERT_EQ(entry.Load(&s), 0);
    EXPECT_EQ(entry.GetId(), 7);
    EXPECT_STREQ(entry.Text(), "seven");
    uint8_t next = 0;
    ASSERT_EQ(s.ReadUChar(&next), 0);
    EXPECT_EQ(next, 0xAB);
}

TEST(KvNameEntry, TruncatedPairsFail) {
    Stream s;
    s.WriteUChar(25);
    s.WriteULong(7);
    s.WriteString("seven");
    s.WriteShort(3);                            // promises 3 pairs, holds 1
    s.WriteULong(1); s.WriteString("p1");
    KvNameEntry entry;
    EXPECT_EQ(entry.Load(&s), -1);
}

TEST(KvNameEntry, EqualityIsCaseSensitive) {
    EXPECT_TRUE(KvNameEntry("a", 1) == KvNameEntry("a", 1));
    EXPECT_FALSE(KvNameEntry("a", 1) == KvNameEntry("A", 1));
    EXPECT_FALSE(KvNameEntry("a", 1) == KvNameEntry("a", 2));
}
