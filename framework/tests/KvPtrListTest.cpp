/*
 * Exercises a list of untyped pointers with 16-bit indices: how its capacity grows, what
 * out-of-range indices give, and how inserting, removing and copying keep the order. The elements
 * are addresses of plain ints, so only pointer identity is compared. The constructor argument is
 * the growth step.
 */
#include <gtest/gtest.h>
#include "kv/KvPtrList.h"

namespace {
int a, b, c, p;
}

TEST(KvPtrList, GrowsLinearlyByTenAndKeepsOrder) {
    KvPtrList list(10);
    int cells[11];
    for (int i = 0; i < 10; ++i) list.Add(&cells[i]);
    EXPECT_EQ(list.GetCapacity(), 10);
    list.Add(&cells[10]);
    EXPECT_EQ(list.GetCapacity(), 20);
    EXPECT_EQ(list.GetCount(), 11);
    for (int16_t i = 0; i < 11; ++i) EXPECT_EQ(list.GetAt(i), &cells[i]);
    list.Add(&a, 0);                            // n < 1 appends nothing
    EXPECT_EQ(list.GetCount(), 11);
}

TEST(KvPtrList, ReserveTakesWholeStepsAtOnce) {
    KvPtrList list(10);
    list.Add(&a);
    list.Reserve(5);                            // room enough already
    EXPECT_EQ(list.GetCapacity(), 10);
    // 12001 is rounded up to 1201 steps of 10, which gives 12010; count and contents stay as they
    // were.
    list.Reserve(12001);
    EXPECT_EQ(list.GetCapacity(), 12010);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAt(0), &a);
    // The next whole step would be 32770, which a signed 16-bit capacity cannot hold, so growth is
    // capped at 32767.
    list.Reserve(32767);                        // the largest 16-bit capacity, not a step past it
    EXPECT_EQ(list.GetCapacity(), 32767);
}

TEST(KvPtrList, InvalidIndicesAreSafe) {
    KvPtrList list(10);
    list.Add(&a);
    EXPECT_EQ(list.GetAt(-1), nullptr);
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_EQ(list.ElementAt(7), nullptr);
    EXPECT_EQ(list.ElementAt(-1), nullptr);
    ASSERT_NE(list.ElementAt(0), nullptr);
    EXPECT_EQ(*list.ElementAt(0), &a);
    *list.ElementAt(0) = &b;                    // the one slot there is
    EXPECT_EQ(list.GetAt(0), &b);
    EXPECT_FALSE(list.IsValidIndex(1));
    EXPECT_EQ(list.GetUpperBound(), 0);
}

TEST(KvPtrList, InsertRemoveAndCopy) {
    KvPtrList list(2);
    list.Add(&a);
    list.Add(&b);
    list.InsertAt(0, &p, 2);
    ASSERT_EQ(list.GetCount(), 4);
    void* expected[] = {&p, &p, &a, &b};
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(list.GetAt(i), expected[i]);
    list.RemoveAt(1);
    // The removal left three elements, p, a and b, so index 3 equals the count and the insertion
    // lands at the end.
    list.InsertAt(3, &c);                       // at the count: appends
    void* after[] = {&p, &a, &b, &c};
    KvPtrList copy(list);
    ASSERT_EQ(copy.GetCount(), 4);
    for (int16_t i = 0; i < 4; ++i) EXPECT_EQ(copy.GetAt(i), after[i]);
    list.RemoveAt(9);                           // invalid: nothing happens
    EXPECT_EQ(list.GetCount(), 4);
}
