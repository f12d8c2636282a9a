// The MEM layer and the engine's lists.
#include "EngineFixture.h"

TEST(Memory, BlocksAreZeroedWithSpareBytesAndNullFreesAreNotCounted) {
    // Snapshot for the whole test: the count in second must rise by one for a zero-size block,
    // stay put on a null free, and the full pair must match again at the end.
    auto before = LiveTally();
    auto* empty = static_cast<unsigned char*>(MEMAlloc(0, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], 0);
    EXPECT_EQ(LiveTally().second, before.second + 1);
    EXPECT_EQ(MEMFree(nullptr), 0);
    EXPECT_EQ(LiveTally().second, before.second + 1);
    MEMFree(empty);

    auto* block = static_cast<unsigned char*>(MEMAlloc(0, 10));
    memset(block, 0xAB, 12);  // the two spare bytes belong to the caller too
    block = static_cast<unsigned char*>(MEMReAlloc(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[9], 0xAB);
    // The fill covered bytes 0 to 11, ten requested plus two spare, so zeroed growth is checked
    // from 12 on.
    for (int i = 12; i < 5000; ++i) ASSERT_EQ(block[i], 0) << i;
    MEMFree(block);
    EXPECT_EQ(LiveTally(), before);
}

TEST(Memory, StringsReplaceAndCopyWithinBounds) {
    char* field = nullptr;
    ASSERT_EQ(MEMReplaceString(&field, "first"), 0);
    EXPECT_STREQ(field, "first");
    ASSERT_EQ(MEMReplaceString(&field, "a much longer second text"), 0);
    EXPECT_STREQ(field, "a much longer second text");
    // Here the new value is the very string being replaced, so source and target overlap.
    EXPECT_EQ(MEMReplaceString(&field, field), 0);
    MEMFreeString(field);
    EXPECT_STREQ(MEMStringOrEmpty(nullptr), "");

    char buffer[4] = {'x', 'x', 'x', 'x'};
    // A size of 0 leaves no room even for a terminator, so the buffer must stay untouched.
    MEMCopyStringN(buffer, "abcdef", 0);
    EXPECT_EQ(buffer[0], 'x');
    // Size 4 counts the terminator: three characters fit, giving "abc".
    MEMCopyStringN(buffer, "abcdef", sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
    char* empty = MEMAllocString(0, 20);
    EXPECT_STREQ(empty, "");
    MEMFreeString(empty);
}

namespace {
int g_freed = 0;
// Handed to LISTDestroy, which leaves freeing each node to this callback.
void CALLBACK CountFree(void* data) {
    ++g_freed;
    LISTFreeNode(data);
}
}  // namespace

TEST(Lists, InsertRemoveAndWalkBothWays) {
    TRList* list = LISTCreate(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LISTFirst(list), nullptr);
    EXPECT_EQ(LISTLast(list), nullptr);
    int* values[3];
    // Null inserts at the head; each later node follows the previous one, giving 0, 1, 2.
    void* after = nullptr;
    for (int i = 0; i < 3; ++i) {
        values[i] = static_cast<int*>(LISTAllocNode(0, sizeof(int)));
        *values[i] = i;
        LISTInsertAfter(list, values[i], after);
        after = values[i];
    }
    EXPECT_EQ(LISTCount(list), 3u);
    std::vector<int> forward, backward;
    for (void* d = LISTFirst(list); d; d = LISTNext(d)) forward.push_back(*static_cast<int*>(d));
    for (void* d = LISTLast(list); d; d = LISTPrev(d)) backward.push_back(*static_cast<int*>(d));
    EXPECT_EQ(forward, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(backward, (std::vector<int>{2, 1, 0}));
    // Removal only unlinks the node and returns it, so the caller must free it.
    EXPECT_EQ(LISTRemoveNext(list, values[0]), values[1]);
    LISTFreeNode(values[1]);
    EXPECT_EQ(LISTRemoveNext(list, values[2]), nullptr);
    EXPECT_EQ(LISTNext(values[0]), values[2]);
    g_freed = 0;
    LISTDestroy(list, CountFree);
    // Three nodes were inserted and one was removed by hand, so two reach the callback.
    EXPECT_EQ(g_freed, 2);
}
