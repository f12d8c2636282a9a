/*
 * Tests a collection that holds counted references to its members and keeps their names unique
 * whatever their case. Members are created with one reference owned by the test, so reference
 * counts show whether the collection took or gave back its own. The watching of members is tested
 * through their connection counts and through renames that the collection vetoes. Small and large
 * sizes are both used, because lookup by name changes to an index as the collection grows.
 */
#include <string>
#include <vector>
#include "CoreLibraryFixture.h"
#include "kv/Collection.h"

namespace {
class Member : public KvComponent {
public:
    // The AddRef is the test's own reference, so a member outlives its removal from the collection
    // and can still be inspected.
    explicit Member(const char* name) { KvObject::SetName(name, 0); AddRef(); }
};

// Releases the collection first and the members after it; each must then drop to 0, which catches
// both a reference kept by the collection and one released too often.
struct CollectionTest : ::testing::Test {
    CoreLibrary core;
    Collection* collection = nullptr;
    std::vector<Member*> members;
    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        collection = core.Create<Collection>("collection");
        ASSERT_NE(collection, nullptr);
    }
    void TearDown() override {
        if (collection) EXPECT_EQ(collection->Release(), 0);
        for (Member* m : members) EXPECT_EQ(m->Release(), 0) << "collection kept a reference";
    }
    // Every member made is recorded, including those the collection later refuses, so members[i]
    // is the i-th created and not the i-th held.
    Member* Make(const std::string& name) { members.push_back(new Member(name.c_str())); return members.back(); }
    int16_t Count() { int16_t n = -1; collection->GetCount(&n); return n; }
};
}

TEST_F(CollectionTest, NamesAreUniqueWithoutRegardToCase) {
    int16_t empty = 0;
    collection->IsEmpty(&empty);
    EXPECT_EQ(empty, 1);
    ASSERT_EQ(collection->Add(Make("Alpha")), 0);
    EXPECT_EQ(collection->Add(Make("ALPHA")), -1);
    EXPECT_EQ(collection->Add(nullptr), -1);
    EXPECT_EQ(Count(), 1);
    // One reference belongs to the test and one to the collection; the refused duplicate below
    // keeps only the test's.
    EXPECT_EQ(members[0]->GetRefCount(), 2);
    EXPECT_EQ(members[1]->GetRefCount(), 1);
    collection->IsEmpty(&empty);
    EXPECT_EQ(empty, 0);
}

TEST_F(CollectionTest, InsertPositionsAndIndexBounds) {
    collection->Add(Make("b"));
    EXPECT_EQ(collection->InsertAt(Make("a"), 0), 0);
    EXPECT_EQ(collection->InsertAt(Make("c"), 2), 0);    // at the count: appends
    // The count is 3 by now, so position 3 would still append and 4 is the first one refused.
    EXPECT_EQ(collection->InsertAt(Make("x"), 4), -1);   // past the count
    EXPECT_EQ(collection->InsertAt(Make("y"), -1), -1);
    const char* expected[] = {"a", "b", "c"};
    for (int16_t i = 0; i < 3; ++i) {
        KvComponent* item = nullptr;
        ASSERT_EQ(collection->GetItem(i, &item), 0);
        const char* name = nullptr;
        item->GetName(&name, 0);
        EXPECT_STREQ(name, expected[i]);
        item->Release();
    }
    KvComponent* untouched = reinterpret_cast<KvComponent*>(0x1);
    EXPECT_EQ(collection->GetItem(3, &untouched), -1);
    // A failed GetItem leaves the caller's pointer as it was and does not clear it, so callers
    // must check the status before using it.
    EXPECT_EQ(untouched, reinterpret_cast<KvComponent*>(0x1));
    EXPECT_EQ(collection->RemoveAt(-1), -1);
    EXPECT_EQ(collection->RemoveAt(3), -1);
    int16_t index = 0;
    EXPECT_EQ(collection->IndexOf("C", &index), 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(collection->IndexOf("zz", &index), -1);
}

TEST_F(CollectionTest, RemoveTakesANameAndReleases) {
    collection->Add(Make("one"));
    collection->Add(Make("two"));
    EXPECT_EQ(collection->Remove("nobody"), -1);
    EXPECT_EQ(collection->Remove("ONE"), 0);
    EXPECT_EQ(members[0]->GetRefCount(), 1);
    EXPECT_EQ(members[0]->ConnectionCount(), 0);          // no longer watched
    EXPECT_EQ(Count(), 1);
    // "two" has moved down to position 0 after the removal of "one".
    EXPECT_EQ(collection->RemoveAt(0), 0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(CollectionTest, IndexPastTwelveFindsEveryMemberInAnyCase) {
    // Forty members are well past the twelve at which the index comes into play; their common
    // prefix makes the names differ only in the digits.
    for (int i = 0; i < 40; ++i) ASSERT_EQ(collection->Add(Make("Member" + std::to_string(i))), 0);
    for (int i = 0; i < 40; ++i) {
        KvComponent* found = nullptr;
        std::string lower = "member" + std::to_string(i);
        ASSERT_EQ(collection->GetItemByName(lower.c_str(), &found), 0) << lower;
        EXPECT_EQ(found, members[i]);
        found->Release();
    }
    EXPECT_EQ(collection->Add(Make("MEMBER7")), -1);
    // Removing nodes with two children keeps every other member findable.
    for (int i = 0; i < 40; i += 3) ASSERT_EQ(collection->Remove(("Member" + std::to_string(i)).c_str()), 0);
    for (int i = 0; i < 40; ++i) {
        KvComponent* found = nullptr;
        KvStatus status = collection->GetItemByName(("MEMBER" + std::to_string(i)).c_str(), &found);
        EXPECT_EQ(status, i % 3 == 0 ? -1 : 0) << i;
        // Only a successful lookup hands out a reference; for the 14 removed members the pointer
        // is expected to stay null.
        if (found) found->Release();
    }
}

// A large collection grows ahead of its members; order, positions and refusals stay as
// one step at a time gave them.
TEST_F(CollectionTest, LargeCollectionKeepsOrderAcrossGrowth) {
    for (int i = 0; i < 3000; ++i) {
        Member* member = Make("M" + std::to_string(i));
        // Every seventh member goes in at the front, the others at the end.
        ASSERT_EQ(i % 7 == 3 ? collection->InsertAt(member, 0) : collection->Add(member), 0) << i;
    }
    EXPECT_EQ(collection->Add(Make("m2999")), -1);
    // With 3000 members, position 3000 would append, so 3002 lies past the end; the refused call
    // must not change the count.
    EXPECT_EQ(collection->InsertAt(Make("extra"), 3002), -1);
    ASSERT_EQ(Count(), 3000);
    std::vector<Member*> expected;
    // Each front insertion pushes the earlier ones back, so these members come out newest first:
    // 2999, which is 7 * 428 + 3, leads and 3 is the last of the 429. The rest follow in order of
    // creation.
    for (int i = 2999; i >= 0; --i)
        if (i % 7 == 3) expected.push_back(members[i]);
    for (int i = 0; i < 3000; ++i)
        if (i % 7 != 3) expected.push_back(members[i]);
    for (int16_t i = 0; i < 3000; ++i) {
        KvComponent* item = nullptr;
        ASSERT_EQ(collection->GetItem(i, &item), 0);
        EXPECT_EQ(item, expected[i]) << i;
        item->Release();
    }
}

TEST_F(CollectionTest, RenameVetoBelowAndAboveTheIndexThreshold) {
    // The same steps run with 3 members, found without the index, and with 20, found through it,
    // since a rename has to keep the index up to date as well.
    for (int size : {3, 20}) {
        Collection* c = core.Create<Collection>("Collection");
        std::vector<Member*> local;
        for (int i = 0; i < size; ++i) {
            // These members are not recorded in the fixture, so the loop releases them itself,
            // after the collection.
            local.push_back(new Member(("m" + std::to_string(i)).c_str()));
            ASSERT_EQ(c->Add(local.back()), 0);
        }
        // "M1" collides with "m1" despite the case; the veto must leave the old name in place.
        EXPECT_NE(local[0]->SetName("M1", 0), 0) << size;      // held by another member
        const char* name = nullptr;
        local[0]->GetName(&name, 0);
        EXPECT_STREQ(name, "m0");
        ASSERT_EQ(local[0]->SetName("renamed", 0), 0) << size;
        KvComponent* found = nullptr;
        ASSERT_EQ(c->GetItemByName("RENAMED", &found), 0) << size;
        EXPECT_EQ(found, local[0]);
        found->Release();
        // The old name must no longer lead to the member, or adding a new "m0" further down would
        // be refused.
        EXPECT_EQ(c->GetItemByName("m0", &found), -1);
        ASSERT_EQ(local[1]->SetName("alias", 7), 0);            // an alternate name
        ASSERT_EQ(c->GetItemByName("m1", &found), 0) << size;   // still found by its name
        found->Release();
        local.push_back(new Member("m0"));
        EXPECT_EQ(c->Add(local.back()), 0);                     // the old name is free again
        EXPECT_EQ(c->Release(), 0);
        for (Member* m : local) EXPECT_EQ(m->Release(), 0);
    }
}

TEST_F(CollectionTest, UnwatchedCollectionDoesNotConnect) {
    // Set while the collection is still empty, so that no member is ever connected.
    collection->SetFlag(FlagNotWatched, 1);
    collection->Add(Make("a"));
    collection->Add(Make("b"));
    EXPECT_EQ(members[0]->ConnectionCount(), 0);
    // The collection already holds a "b", and a watched one would refuse this; without watching,
    // the uniqueness of names is checked on adding but not on renaming.
    EXPECT_EQ(members[0]->SetName("b", 0), 0);   // nothing vetoes
}
