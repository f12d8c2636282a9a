// The name index stays balanced whatever order names arrive in, and finds, refuses and
// removes by name as a search tree must.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>
#include "NameIndex.h"

namespace {
struct Named : KvObject {
    explicit Named(const std::string& name) { SetName(name.c_str(), 0); }
};

std::string NameOf(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "Member%05d", i);
    return text;
}
}  // namespace

TEST(NameIndex, StaysBalancedForNamesInOrderAndFindsEveryOne) {
    constexpr int Count = 3000;
    std::vector<std::unique_ptr<Named>> items;
    KvNameIndex index;
    for (int i = 0; i < Count; ++i) {
        items.push_back(std::make_unique<Named>(NameOf(i)));
        ASSERT_EQ(index.Insert(NameOf(i).c_str(), items.back().get()), KvOk) << i;
    }
    // An AVL tree of n nodes is at most 1.44 log2(n) deep: 17 for 3000.
    EXPECT_LE(index.Depth(), 17);
    EXPECT_EQ(index.Insert("MEMBER00007", items[0].get()), KvFail);   // names compare without case
    for (int i = 0; i < Count; ++i) ASSERT_EQ(index.Find(NameOf(i).c_str()), items[i].get()) << i;
    EXPECT_EQ(index.Find("Member99999"), nullptr);

    // Removing in a shuffled order keeps the rest findable and the tree shallow.
    std::vector<int> order(Count);
    for (int i = 0; i < Count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int k = 0; k < Count / 2; ++k) ASSERT_EQ(index.Remove(NameOf(order[k]).c_str()), KvOk);
    EXPECT_EQ(index.Remove(NameOf(order[0]).c_str()), KvFail);
    EXPECT_LE(index.Depth(), 16);
    for (int k = 0; k < Count; ++k)
        EXPECT_EQ(index.Find(NameOf(order[k]).c_str()), k < Count / 2 ? nullptr : items[order[k]].get());
}
