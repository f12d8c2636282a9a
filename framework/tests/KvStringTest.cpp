/*
 * Pins down the string class: when it owns a buffer and how that grows, joining and number
 * conversion, comparison, searching, and its stream format. Lengths and positions are 16-bit,
 * which sets the limits tested here. The string converts to C text implicitly, so EXPECT_STREQ
 * takes it directly. Compare returns -1, 0 or 1, while Find returns 1 or 0 and gives the index
 * through its pointer.
 */
#include <gtest/gtest.h>
#include <string>
#include "kv/KvString.h"
#include "kv/Stream.h"

TEST(KvString, DefaultIsSharedEmptyAndOwnsNothing) {
    KvString a, b;
    EXPECT_EQ(a.GetLength(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetBuffer(), b.GetBuffer());   // one shared empty text
    EXPECT_STREQ(a, "");
    KvString fromEmpty("");
    EXPECT_EQ(fromEmpty.GetCapacity(), 15);    // the C-text constructor always owns
}

TEST(KvString, CapacityGrowsInStepsOfFifteen) {
    // The result is (n / 15 + 1) * 15, always above n: 14 gives 15, but 15 gives 30. 32760 is the
    // last step that fits in 16 bits, as the next would be 32775.
    struct { int n; int capacity; } rule[] = {{0, 15}, {14, 15}, {15, 30}, {29, 30}, {32759, 32760}};
    for (auto r : rule) EXPECT_EQ(KvString::CapacityFor(r.n), r.capacity) << r.n;

    KvString s;
    s = "abcdefghijklmnopqrst";                 // 20 characters
    EXPECT_EQ(s.GetCapacity(), 30);
    // Appending reallocates only when the new length exceeds the capacity, so 20 + 10 = 30 stays
    // in place even though CapacityFor(30) is 45. The 31st character then brings the step to 45.
    s += "0123456789";                          // 30: still fits
    EXPECT_EQ(s.GetCapacity(), 30);
    s += 'x';
    EXPECT_EQ(s.GetCapacity(), 45);
    EXPECT_STREQ(s, "abcdefghijklmnopqrst0123456789x");
}

TEST(KvString, AppendToItselfAlsoWhenGrowing) {
    KvString s("abcdefghij");                   // capacity 15
    // The source text is the string's own buffer, so the old characters must stay readable until
    // they have been copied into the larger one.
    s += s;                                     // needs 20: grows while reading itself
    EXPECT_STREQ(s, "abcdefghijabcdefghij");
    KvString t("ab");
    t += t;
    EXPECT_STREQ(t, "abab");
}

TEST(KvString, JoinsAndNumbers) {
    KvString a("ab");
    EXPECT_STREQ(a + KvString("cd"), "abcd");
    EXPECT_STREQ(a + "cd", "abcd");
    EXPECT_STREQ("cd" + a, "cdab");
    KvString n;
    n = static_cast<int16_t>(-5);
    EXPECT_STREQ(n, "-5");
    n = static_cast<int32_t>(123456789);
    EXPECT_STREQ(n, "123456789");
    n = 2.5;
    EXPECT_STREQ(n, "2.500000");
    n.FormatHex(255);
    EXPECT_STREQ(n, "0x000000FF");
    EXPECT_EQ(n.GetLength(), 10);
    KvString digits("-12abc");
    EXPECT_EQ(digits.ToShort(), -12);
    // ToShort keeps the low 16 bits instead of clamping: 70000 - 65536 = 4464.
    EXPECT_EQ(KvString("70000").ToShort(), static_cast<int16_t>(70000));
    EXPECT_EQ(KvString("70000").ToLong(), 70000);
    EXPECT_DOUBLE_EQ(KvString("2.25").ToDouble(), 2.25);
}

TEST(KvString, CompareRules) {
    KvString abc("abc");
    EXPECT_EQ(abc.Compare("ABC", 0), 0);
    EXPECT_EQ(abc.Compare("ABC", 1), 1);
    EXPECT_EQ(KvString("ab").Compare("abc", 0), -1);
    EXPECT_EQ(abc.Compare("ab", 0), 1);
    EXPECT_EQ(abc.Compare(nullptr, 0), 1);
    // As a signed char 0xE9 is -23, below 'a' at 97.
    EXPECT_EQ(KvString("\xE9").Compare("a", 1), -1);   // signed bytes sort below ASCII
    // Without regard to case letters compare as upper case, so "_" (between the two
    // cases) sorts after letters; in the C locale bytes above ASCII have no case.
    EXPECT_EQ(KvString("_").Compare("a", 0), 1);
    EXPECT_EQ(KvString("_").Compare("a", 1), -1);
    // The first six letters match once case is ignored; then '_' (95) is compared with 'A' (65)
    // and wins.
    EXPECT_EQ(KvString("Member_1").Compare("MEMBERA1", 0), 1);
    EXPECT_EQ(KvString("\xE9").Compare("\xC9", 0), 1);
    EXPECT_TRUE(abc == "ABC");
    EXPECT_TRUE(abc != "abd");
    EXPECT_TRUE(abc < "abd");
    EXPECT_TRUE(KvString("b") > "A");
}

TEST(KvString, FindGetAtMid) {
    KvString s("a.b.c");
    int16_t position = 99;
    EXPECT_EQ(s.Find('.', &position, 1), 1);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(s.Find('.', &position, 0), 1);
    EXPECT_EQ(position, 3);                     // backward gives the last one
    EXPECT_EQ(s.Find('x', &position, 1), 0);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(s.Find('x', &position, 0), 0);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(*s.GetAt(2), 'b');
    // Index 5 is the length, and -1 lies before the text; both give a pointer to a zero character,
    // not a null pointer, so the result can be dereferenced.
    EXPECT_EQ(*s.GetAt(5), 0);
    EXPECT_EQ(*s.GetAt(-1), 0);
    KvString out;
    s.Mid(2, 3, out);
    EXPECT_STREQ(out, "b.c");
    s.Mid(4, 10, out);                          // clipped to the text
    EXPECT_STREQ(out, "c");
}

TEST(KvString, SafeLengthStopsAtLimit) {
    EXPECT_EQ(KvString::SafeLength(nullptr), 0);
    std::string big(40000, 'x');
    EXPECT_EQ(KvString::SafeLength(big.c_str()), 32767);
}

TEST(KvString, SaveLoadRoundTripAndRefusals) {
    Stream stream;
    KvString s("hello");
    ASSERT_EQ(s.Save(&stream), 0);
    KvString back;
    ASSERT_EQ(back.Load(&stream), 0);
    EXPECT_STREQ(back, "hello");
    EXPECT_EQ(back.GetLength(), 5);

    Stream empty;
    EXPECT_EQ(back.Load(&empty), -1);           // no data at all

    Stream negative;
    negative.WriteShort(-3);
    EXPECT_EQ(back.Load(&negative), -1);

    Stream tooLong;                             // a capacity 16 bits cannot hold
    // CapacityFor(32765) would need 2185 steps, or 32775, so Load must refuse the length even
    // though all the bytes are present.
    tooLong.WriteShort(32765);
    std::string body(32765, 'y');
    tooLong.Write(body.data(), 32765, nullptr);
    EXPECT_EQ(back.Load(&tooLong), -1);

    Stream truncated;                           // says 10 bytes, holds 3
    truncated.WriteShort(10);
    truncated.Write("abc", 3, nullptr);
    KvString partial("keep");
    EXPECT_EQ(partial.Load(&truncated), -1);
    // The former text "keep" is not restored after a failed load; the string is left empty.
    EXPECT_EQ(partial.GetLength(), 0);          // never a length over unread bytes
}
