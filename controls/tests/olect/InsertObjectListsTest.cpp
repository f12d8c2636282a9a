// The class lists of the Insert Object dialog, read from a registry that holds classes
// that must and must not be offered: a class is offered through the names (ProgIDs) that
// name it, by its "Control" or "Insertable" marker, once per listed text.
#include <algorithm>
#include "OleContainerFixture.h"

namespace {

enum : int { kObjectList = 2104, kControlList = 2105 };

CLSID ListedClass(BYTE number) {
    return {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x01, number}};
}

struct RegisteredClass {
    BYTE number;
    std::vector<std::string> progIds;  // the names that name the class, each described by `text`
    const char* text;                  // null: the names have no description
    std::vector<std::string> markers;  // keys below the class's own key
    int list;                          // where it must be offered, 0 nowhere
    std::string listedAs;              // the text before the tab
};

const RegisteredClass kClasses[] = {
    {1, {"ElvaneList.Insertable"}, "Elvane List Insertable", {"Insertable"}, kObjectList, "Elvane List Insertable"},
    {2, {"ElvaneList.Control"}, "Elvane List Control", {"Control"}, kControlList, "Elvane List Control"},
    {3, {"ElvaneList.Both"}, "Elvane List Both", {"Control", "Insertable"}, kControlList, "Elvane List Both"},
    {4, {"ElvaneList.Versioned.1", "ElvaneList.Versioned"}, "Elvane List Versioned", {"Insertable"}, kObjectList,
     "Elvane List Versioned"},
    {5, {"ElvaneList.Undescribed"}, nullptr, {"Insertable"}, kObjectList, "ElvaneList.Undescribed"},
    {6, {}, "Elvane List Unnamed", {"Insertable"}, 0, "Elvane List Unnamed"},
    {7, {"ElvaneList.Plain"}, "Elvane List Plain", {}, 0, "Elvane List Plain"},
    // Marked by its component category only, which the lists do not read.
    {8, {"ElvaneList.Categorised"}, "Elvane List Categorised",
     {"Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}"}, 0, "Elvane List Categorised"},
};

class InsertObjectLists : public OleContainerTest {
protected:
    void SetUp() override {
        RemoveClasses();
        for (const RegisteredClass& c : kClasses) {
            std::string key = "CLSID\\" + ClassText(ListedClass(c.number));
            ASSERT_TRUE(SetClassesKey(key, c.text ? c.text : c.progIds.empty() ? "" : c.progIds[0].c_str()));
            for (const std::string& marker : c.markers) ASSERT_TRUE(SetClassesKey(key + "\\" + marker, nullptr));
            for (const std::string& name : c.progIds) {
                ASSERT_TRUE(SetClassesKey(name, c.text));
                ASSERT_TRUE(SetClassesKey(name + "\\CLSID", ClassText(ListedClass(c.number)).c_str()));
            }
        }
        // A name whose class has no key of its own.
        ASSERT_TRUE(SetClassesKey("ElvaneList.Nowhere", "Elvane List Nowhere"));
        ASSERT_TRUE(SetClassesKey("ElvaneList.Nowhere\\CLSID", ClassText(ListedClass(9)).c_str()));
        OleContainerTest::SetUp();
    }
    void TearDown() override {
        OleContainerTest::TearDown();
        RemoveClasses();
    }
    static void RemoveClasses() {
        for (const RegisteredClass& c : kClasses) {
            DeleteClassesKey("CLSID\\" + ClassText(ListedClass(c.number)));
            for (const std::string& name : c.progIds) DeleteClassesKey(name);
        }
        DeleteClassesKey("ElvaneList.Nowhere");
    }
};

long CountStartingWith(const std::vector<std::string>& items, const std::string& prefix) {
    return long(std::count_if(items.begin(), items.end(),
                              [&](const std::string& item) { return item.compare(0, prefix.size(), prefix) == 0; }));
}

TEST_F(InsertObjectLists, OfferClassesByTheirNamesAndMarkers) {
    InsertDialogDriver driver(kCreateNew, "");
    HCTL control = nullptr;
    EXPECT_EQ(TRFormAddControl(instance, form, "KVOleCT", nullptr, &control), 0xFFFF);
    ASSERT_TRUE(driver.sawDialog());
    const std::vector<std::string> objects = driver.Items(kObjectList), controls = driver.Items(kControlList);
    for (const RegisteredClass& c : kClasses) {
        std::string item = c.listedAs + "\t" + ClassText(ListedClass(c.number));
        EXPECT_EQ(std::count(objects.begin(), objects.end(), item), c.list == kObjectList ? 1 : 0) << item;
        EXPECT_EQ(std::count(controls.begin(), controls.end(), item), c.list == kControlList ? 1 : 0) << item;
        EXPECT_EQ(CountStartingWith(objects, c.listedAs + "\t") + CountStartingWith(controls, c.listedAs + "\t"),
                  c.list ? 1 : 0)
            << c.listedAs;
    }
    EXPECT_EQ(CountStartingWith(objects, "Elvane List Nowhere\t") + CountStartingWith(controls, "Elvane List Nowhere\t"), 0);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), std::string(kDocumentName) + "\t" + ClassText(kDocumentClass)), 1);
    EXPECT_EQ(std::count(controls.begin(), controls.end(), std::string(kControlName) + "\t" + ClassText(kControlClass)), 1);
}

}  // namespace
