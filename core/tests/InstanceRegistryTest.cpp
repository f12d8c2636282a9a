/*
 * Tests InstanceRegistry by itself: instances are entered under a class name and a requester key,
 * then removed by object, class or requester. Two counters are followed, idInClass within one
 * class and serial across the registry, and neither goes back when an entry is removed.
 */
#include <gtest/gtest.h>
#include "InstanceRegistry.h"

namespace {
// Only the addresses matter; the tests never read the values.
int objects[8];
void* Obj(int i) { return &objects[i]; }
}

TEST(InstanceRegistryTest, ClassNamesShareAnEntryWithoutRegardToCaseAndNumberTheirInstances) {
    InstanceRegistry registry;
    struct Case { const char* className; int object; int32_t id; int32_t serial; };
    // For example, "form" with object 4 is the fourth entry of Form and the fifth overall, hence
    // id 4 and serial 5.
    const Case cases[] = {
        {"Form", 0, 1, 1}, {"Form", 1, 2, 2}, {"Table", 2, 1, 3},
        {"Form", 3, 3, 4}, {"form", 4, 4, 5}, {"TABLE", 5, 2, 6},
    };
    for (const Case& c : cases) {
        const InstanceEntry* entry = registry.Enter(c.className, Obj(c.object), 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->idInClass, c.id) << c.className;
        EXPECT_EQ(entry->serial, c.serial) << c.className;
        EXPECT_EQ(entry->instance, Obj(c.object));
    }
    ASSERT_EQ(registry.ClassCount(), 2);
    EXPECT_EQ(registry.ClassAt(0)->Count(), 4);
    EXPECT_STREQ(registry.ClassAt(0)->className, "Form");   // the first spelling stays
    EXPECT_EQ(registry.Serial(), 6);
}

TEST(InstanceRegistryTest, RemovalTakesTheFirstEntryAndIdsAreNotReused) {
    InstanceRegistry registry;
    registry.Enter("Form", Obj(0), 0);
    registry.Enter("Table", Obj(0), 0);
    registry.Enter("Form", Obj(1), 0);
    EXPECT_TRUE(registry.RemoveFirst(nullptr, Obj(0)));
    EXPECT_EQ(registry.ClassAt(0)->Count(), 1) << "the Form entry went first";
    EXPECT_EQ(registry.ClassAt(1)->Count(), 1);
    EXPECT_FALSE(registry.RemoveFirst("form", Obj(0)));
    EXPECT_TRUE(registry.RemoveFirst("TABLE", Obj(0)));
    EXPECT_FALSE(registry.Holds(Obj(0)));
    EXPECT_TRUE(registry.Holds(Obj(1)));
    // Form had given out ids 1 and 2, so the next is 3 although id 1 was removed.
    EXPECT_EQ(registry.Enter("Form", Obj(2), 0)->idInClass, 3);
    EXPECT_EQ(registry.Enter("Table", Obj(2), 0)->serial, 5);
}

TEST(InstanceRegistryTest, RequesterRemovalPrefersTheRequestersOwnEntry) {
    InstanceRegistry registry;
    registry.Enter("Form", Obj(0), 7);
    registry.Enter("Form", Obj(0), 9);
    registry.Enter("Form", Obj(1), 9);
    // The entries are (0, 7), (0, 9) and (1, 9) as object and key: the second goes, not the first
    // that holds object 0.
    EXPECT_TRUE(registry.RemoveFor(Obj(0), 9));
    // This pointer is used across the removals below, so the class entry must stay even when its
    // last instance goes.
    const InstanceClassEntry* forms = registry.ClassAt(0);
    ASSERT_EQ(forms->Count(), 2);
    EXPECT_EQ(forms->At(0)->requester, 7);
    EXPECT_EQ(forms->At(1)->instance, Obj(1));
    EXPECT_TRUE(registry.RemoveFor(Obj(1), 5)) << "another key still removes the instance";
    EXPECT_TRUE(registry.RemoveOneOfRequester(7));
    EXPECT_FALSE(registry.RemoveOneOfRequester(7));
    EXPECT_EQ(forms->Count(), 0);
}
