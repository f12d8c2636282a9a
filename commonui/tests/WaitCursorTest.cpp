// The wait cursor nests: the cursor shown before the first switch-on comes back only
// when the last switch-off ends the nesting.
#include "CommonUITestSupport.h"

namespace {
struct WaitCursorTest : CommonUITest {
    HCURSOR before = LoadCursor(nullptr, IDC_CROSS);
    HCURSOR hourglass = LoadCursor(nullptr, IDC_WAIT);
    void SetUp() override {
        CommonUITest::SetUp();
        SetCursor(before);
        ASSERT_EQ(GetCursor(), before);
    }
};
}

TEST_F(WaitCursorTest, NestedCallsRestoreOnlyAtTheLastSwitchOff) {
    EXPECT_EQ(ui->SetWaitCursor(1), 0);
    EXPECT_EQ(GetCursor(), hourglass);
    SetCursor(nullptr);   // something else changed the cursor meanwhile
    EXPECT_EQ(ui->SetWaitCursor(1), 0);
    EXPECT_EQ(GetCursor(), hourglass);
    EXPECT_EQ(ui->SetWaitCursor(0), 0);
    EXPECT_EQ(GetCursor(), hourglass);
    EXPECT_EQ(ui->SetWaitCursor(0), 0);
    EXPECT_EQ(GetCursor(), before);
}

TEST_F(WaitCursorTest, UnmatchedSwitchOffIsIgnored) {
    EXPECT_EQ(ui->SetWaitCursor(0), 0);
    EXPECT_EQ(GetCursor(), before);
    EXPECT_EQ(ui->SetWaitCursor(1), 0);
    EXPECT_EQ(GetCursor(), hourglass);
    EXPECT_EQ(ui->SetWaitCursor(0), 0);
    EXPECT_EQ(GetCursor(), before) << "the hourglass stayed after a balanced on and off";
}

TEST_F(WaitCursorTest, DestroyingWhileOnRestoresTheCursor) {
    ui->SetWaitCursor(1);
    ui->SetWaitCursor(1);
    ASSERT_EQ(GetCursor(), hourglass);
    EXPECT_EQ(ui->Release(), 0);
    ui = nullptr;
    EXPECT_EQ(GetCursor(), before);
}
