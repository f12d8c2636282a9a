// The tree control wrapper on its own: creating and taking over controls, top-level
// items and the notifications it turns into virtual calls.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include "../src/KvTreeBase.h"

namespace {
// A tree whose four notification operations answer what tells them apart.
class AnsweringTree : public commonui::KvTreeBase {
protected:
    // Tests the tree wrapper against real windows under an owner made for each test: creating a
    // control, attaching to one in a dialog, adding items and passing notifications on. Items go
    // in through the wrapper and are read back through it, with the control asked directly for
    // pictures, font and styles. The operations of this class give 11 to 14, so the number
    // returned by Notify tells which of them was reached.
    int OnItemActivated() override { return 11; }
    int OnCurrentItemChanged() override { return 12; }
    int OnNotify1214() override { return 13; }
    int OnNotify1224() override { return 14; }
};

struct TreeControlTest : ::testing::Test {
    HWND owner = nullptr;

    void SetUp() override {
        owner = CreateWindowExA(0, "Static", "owner", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    // The trees are locals of the test bodies and are gone by now; destroying the owner takes its
    // remaining child windows along.
    void TearDown() override { DestroyWindow(owner); }

    // Counts the owner's direct children, so a window left behind by a refused Create would show
    // up.
    int Children() const {
        int count = 0;
        for (HWND child = GetWindow(owner, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) ++count;
        return count;
    }
    static int PictureOf(HWND tree, HTREEITEM item) {
        TVITEMA record{};
        record.mask = TVIF_IMAGE;
        record.hItem = item;
        // An item that cannot be read gives -1, which keeps it apart from the real picture index
        // 0.
        return TreeView_GetItem(tree, &record) ? record.iImage : -1;
    }
};
}

TEST_F(TreeControlTest, CreateMakesATreeWindowAndSetsItUpOnce) {
    commonui::KvTreeBase tree;
    ASSERT_TRUE(tree.Create(0, WS_CHILD | WS_VISIBLE, 0, 0, 120, 90, owner, 1038));
    HWND window = tree.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetParent(window), owner);
    EXPECT_EQ(GetDlgCtrlID(window), 1038);
    char name[32] = "";
    GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, "PCTREE");
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    HIMAGELIST pictures = TreeView_GetImageList(window, TVSIL_NORMAL);
    EXPECT_NE(font, nullptr);
    EXPECT_NE(pictures, nullptr);
    EXPECT_TRUE(GetWindowLongPtrA(window, GWL_STYLE) & TVS_HASBUTTONS);

    // A second set-up changes nothing; a second window is refused and destroyed again.
    EXPECT_EQ(tree.InitializeTree(), 1);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(TreeView_GetImageList(window, TVSIL_NORMAL), pictures);
    EXPECT_FALSE(tree.Create(0, WS_CHILD, 0, 0, 50, 50, owner, 1039));
    EXPECT_EQ(tree.Window(), window);
    EXPECT_EQ(Children(), 1);

    // A child window needs a parent: nothing is made.
    commonui::KvTreeBase orphan;
    EXPECT_FALSE(orphan.Create(0, WS_CHILD, 0, 0, 50, 50, nullptr, 1));
    EXPECT_EQ(orphan.Window(), nullptr);
}

TEST_F(TreeControlTest, RootItemsFollowInInsertionOrderWithPictureZeroWhenNoneCouldBeDefined) {
    commonui::KvTreeBase tree;
    ASSERT_TRUE(tree.Create(0, WS_CHILD, 0, 0, 120, 90, owner, 1038));
    HTREEITEM first = tree.InsertRootItem("Forms", "Shop|Forms");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(tree.AddItem(first, "Main", "Shop|Main"), nullptr);
    ASSERT_NE(tree.InsertRootItem("Code", "Shop|Code"), nullptr);
    ASSERT_NE(tree.InsertRootItem("Arrays", "Shop|Arrays"), nullptr);   // not sorted in
    // Counts nested items too: three at the top and Main below Forms. TopLevelItem skips Main, so
    // index 1 is Code.
    EXPECT_EQ(tree.ItemCount(), 4);
    const char* expected[][2] = {{"Forms", "Shop|Forms"}, {"Code", "Shop|Code"}, {"Arrays", "Shop|Arrays"}};
    for (int i = 0; i < 3; ++i) {
        HTREEITEM item = tree.TopLevelItem(i);
        EXPECT_EQ(tree.ItemText(item), expected[i][0]);
        EXPECT_EQ(tree.ItemData(item), expected[i][1]);
        // This executable holds none of the library's bitmaps.
        EXPECT_EQ(PictureOf(tree.Window(), item), 0);
    }
    // One past the last item gives null, so a loop over the top level can stop there.
    EXPECT_EQ(tree.TopLevelItem(3), nullptr);
}

TEST_F(TreeControlTest, NoControlMeansNoSetUpAndNoItems) {
    // A plain Static stands under id 7. Attaching to it succeeds below, so the control is found by
    // its id and its class is not checked.
    CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, owner, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    commonui::KvTreeBase tree;
    // Two ways to find nothing: an id the owner does not have, and an id that exists but no owner
    // to look in.
    EXPECT_EQ(tree.AttachToDialogItem(owner, 1038), 0);
    EXPECT_EQ(tree.AttachToDialogItem(nullptr, 7), 0);
    EXPECT_EQ(tree.Window(), nullptr);
    EXPECT_EQ(tree.InsertRootItem("Forms", "Shop|Forms"), nullptr);
    EXPECT_EQ(tree.ItemCount(), 0);
    EXPECT_EQ(tree.AttachToDialogItem(owner, 7), 1);   // the control that is there is taken over
    EXPECT_EQ(tree.Window(), GetDlgItem(owner, 7));
}

TEST_F(TreeControlTest, NotificationCodesReachTheirOperationsAndOthersGiveZero) {
    AnsweringTree tree;
    // Besides the four codes, the table tries the direct neighbours of 1184 and its negative, so a
    // range check or a dropped sign would be noticed.
    const std::pair<int, int> cases[] = {
        {1184, 12}, {1194, 11}, {1214, 13}, {1224, 14},   // the four the panes rely on
        {1183, 0},  {1185, 0},  {1200, 0},  {1225, 0},  {0, 0}, {-1184, 0},
    };
    for (const auto& [code, answer] : cases) EXPECT_EQ(tree.Notify(code), answer) << code;
    // The base class answers 0 to the same codes, so a tree that overrides nothing ignores them.
    commonui::KvTreeBase plain;
    for (int code : {1184, 1194, 1214, 1224}) EXPECT_EQ(plain.Notify(code), 0) << code;
}
