/*
 * Checks the hash maps from text, pointer and short keys to their values through their public
 * calls. Lookups report 1 or 0 and write the value through a reference, and walks start at
 * GetStartPosition and move on with GetNextAssoc until the position is null. Several tests fix
 * exact hash values and the bucket order, so a change of hash function or default table size shows
 * here even if lookups still work.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kv/KvMaps.h"

namespace {
// Turns a small number into a pointer that serves as a key or value only and is never followed.
void* P(intptr_t v) { return reinterpret_cast<void*>(v); }

template <class Map, class Key, class Value>
std::vector<Key> KeysInOrder(const Map& map) {
    std::vector<Key> keys;
    __KVPOSITION* position = map.GetStartPosition();
    while (position) {
        Key key{};
        Value value{};
        // GetNextAssoc moves position on by itself and sets it to null after the last entry, which
        // ends the loop.
        map.GetNextAssoc(position, key, value);
        keys.push_back(key);
    }
    return keys;
}
}

TEST(KvMaps, NewMapsAreEmpty) {
    KvMapKvstringToKvpvoid text;
    KvMapKvpvoidToKvshort pointers(4);
    // The starting value is one that no map holds, so the check below shows that a failed Lookup
    // leaves the caller's variable alone.
    void* value = P(5);
    EXPECT_EQ(text.GetCount(), 0);
    EXPECT_EQ(text.IsEmpty(), 1);
    EXPECT_EQ(text.GetStartPosition(), nullptr);
    EXPECT_EQ(text.Lookup("a", value), 0);
    EXPECT_EQ(value, P(5));
    EXPECT_EQ(text.RemoveKey("a"), 0);
    EXPECT_EQ(text.GetHashTableSize(), 17);
    short s = 3;
    EXPECT_EQ(pointers.Lookup(P(16), s), 0);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(kvEmptyString.GetLength(), 0);
    EXPECT_STREQ(static_cast<const char*>(kvEmptyString), "");
}

TEST(KvMaps, SetAtReplacesAndIndexInsertsZero) {
    KvMapKvpvoidToKvpvoid map;
    map.SetAt(P(0x100), P(1));
    map.SetAt(P(0x100), P(2));
    EXPECT_EQ(map.GetCount(), 1);
    void* value = nullptr;
    ASSERT_EQ(map.Lookup(P(0x100), value), 1);
    EXPECT_EQ(value, P(2));
    // Just reading a missing key through the index operator adds it with a null value, so the
    // count goes from 1 to 2. Use Lookup to ask without inserting.
    EXPECT_EQ(map[P(0x200)], nullptr);
    EXPECT_EQ(map.GetCount(), 2);
    map[P(0x200)] = P(9);
    ASSERT_EQ(map.Lookup(P(0x200), value), 1);
    EXPECT_EQ(value, P(9));
}

TEST(KvMaps, TextKeysIgnoreCaseInEqualityAndHash) {
    KvMapKvstringToKvpvoid map;
    EXPECT_EQ(map.HashKey(""), 0);
    // Each step multiplies the hash by 33 and adds the upper-case letter: 65 * 33 + 66 = 2211.
    EXPECT_EQ(map.HashKey("ab"), 'A' * 33 + 'B');
    EXPECT_EQ(map.HashKey("Form1"), map.HashKey("FORM1"));
    map.SetAt("Form1", P(1));
    map.SetAt("FORM1", P(2));
    map.SetAt("form2", P(3));
    EXPECT_EQ(map.GetCount(), 2);
    void* value = nullptr;
    ASSERT_EQ(map.Lookup("fOrM1", value), 1);
    EXPECT_EQ(value, P(2));
    // The key keeps the spelling of its first insertion.
    __KVPOSITION* position = map.GetStartPosition();
    std::vector<std::string> keys;
    while (position) {
        KvString key;
        map.GetNextAssoc(position, key, value);
        keys.push_back(static_cast<const char*>(key));
    }
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Form1"), keys.end());
    EXPECT_EQ(map.RemoveKey("FORM1"), 1);
    EXPECT_EQ(map.Lookup("Form1", value), 0);
    EXPECT_EQ(map.GetCount(), 1);
}

TEST(KvMaps, IterationGoesBucketByBucketNewestFirst) {
    KvMapKvshortToKvpvoid map;
    // Short keys hash to key >> 4; buckets are the hash modulo 17.
    map.SetAt(0x20, P(1));    // bucket 2
    map.SetAt(0x10, P(2));    // bucket 1
    map.SetAt(0x120, P(3));   // hash 18: bucket 1
    map.SetAt(-16, P(4));     // 0xFFF0 >> 4 = 4095: bucket 15
    EXPECT_EQ(map.HashKey(-16), 4095);
    // Keys 0x10 and 0x120 share bucket 1, since 18 modulo 17 is 1, and the later 0x120 comes
    // first. Bucket 2 and then 15 follow, as 4095 is 240 * 17 + 15.
    EXPECT_EQ((KeysInOrder<KvMapKvshortToKvpvoid, short, void*>(map)), (std::vector<short>{0x120, 0x10, 0x20, -16}));
}

TEST(KvMaps, BlocksFreeListAndRemoveAll) {
    KvMapKvstringToKvpvoid map(3);
    for (int i = 0; i < 100; ++i) map.SetAt(("member" + std::to_string(i)).c_str(), P(i + 1));
    EXPECT_EQ(map.GetCount(), 100);
    for (int i = 0; i < 100; i += 2) EXPECT_EQ(map.RemoveKey(("MEMBER" + std::to_string(i)).c_str()), 1);
    EXPECT_EQ(map.GetCount(), 50);
    EXPECT_EQ((KeysInOrder<KvMapKvstringToKvpvoid, KvString, void*>(map)).size(), 50u);
    for (int i = 0; i < 100; ++i) {
        void* value = nullptr;
        // Even members were removed and odd ones kept, so i % 2 is itself the expected answer of
        // Lookup.
        EXPECT_EQ(map.Lookup(("member" + std::to_string(i)).c_str(), value), i % 2);
        if (i % 2) { EXPECT_EQ(value, P(i + 1)); }
    }
    map.InitHashTable(31);   // entries already in the map stay reachable
    EXPECT_EQ(map.GetHashTableSize(), 31);
    EXPECT_EQ((KeysInOrder<KvMapKvstringToKvpvoid, KvString, void*>(map)).size(), 50u);
    map.InitHashTable(0);    // refused: a table needs at least one bucket
    EXPECT_EQ(map.GetHashTableSize(), 31);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    // RemoveAll drops the entries but keeps the chosen table size of 31.
    EXPECT_EQ(map.GetHashTableSize(), 31);
    map.SetAt("again", P(1));
    void* value = nullptr;
    EXPECT_EQ(map.Lookup("AGAIN", value), 1);
}

TEST(KvMaps, PointerKeysCompareExactly) {
    KvMapKvpvoidToKvshort map;
    // Two neighbouring ints may hash alike because the low four bits of the address are dropped,
    // so equality has to use the whole pointer.
    int a = 0, b = 0;
    map[&a] = 7;
    map[&b] = -7;
    short value = 0;
    ASSERT_EQ(map.Lookup(&a, value), 1);
    EXPECT_EQ(value, 7);
    ASSERT_EQ(map.Lookup(&b, value), 1);
    EXPECT_EQ(value, -7);
    // Only the low 16 bits count: 0x12345 becomes 0x2345, and shifted right by four that is 0x234.
    EXPECT_EQ(map.HashKey(P(0x12345)), 0x2345 >> 4);
    EXPECT_EQ(map.RemoveKey(nullptr), 0);
}
