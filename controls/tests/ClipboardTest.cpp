// The clipboard at the base controls: what each kind can paste and the text it copies.
#include "ClipboardBlocks.h"
#include "OneOfEach.h"

TEST_F(OneOfEach, TextOnTheClipboardSuitsTheKindsThatShowText) {
    ASSERT_TRUE(PutText(edit->window, "pasted"));
    EXPECT_EQ(TRSendControlMsg(edit, 0x100A, 0, 0), 1);
    EXPECT_EQ(TRSendControlMsg(label, 0x100A, 0, 0), 1);
    EXPECT_EQ(TRSendControlMsg(list, 0x100A, 0, 0), 0);
    EXPECT_EQ(TRSendControlMsg(vscroll, 0x100A, 0, 0), 0);
}

TEST_F(OneOfEach, CopyPutsTheWindowTextOnTheClipboard) {
    SetWindowTextA(button->window, "Press me");
    EXPECT_EQ(TRSendControlMsg(button, 0x100C, 0, 0), 1);
    EXPECT_EQ(ClipboardText(button->window), "Press me");
}
