// The clipboard at the base controls: what each kind can paste and the text it copies.
#include "OneOfEach.h"

namespace {

bool PutText(HWND owner, const char* text) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(block), text, strlen(text) + 1);
    GlobalUnlock(block);
    bool put = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    return put;
}

std::string ClipboardText(HWND owner) {
    std::string text;
    if (!OpenClipboard(owner)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

}  // namespace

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
