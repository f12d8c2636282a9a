// Every engine instance offers its programs the Clipboard object from the start: a plain
// instance's script puts text on the Windows clipboard and reads it back.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include "DialogWatcher.h"
#include "Instance.h"
#include "PictureControl.h"
#include "ProgramRunFixture.h"
#include "kvclipboard.h"

namespace {

struct ClipboardProgram : ProgramRunFixture {
    HWND owner = nullptr;
    void SetUp() override {
        ProgramRunFixture::SetUp();
        owner = CreateWindowA("STATIC", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        InstanceOf(instance)->owner = owner;
    }
    void TearDown() override {
        InstanceOf(instance)->owner = nullptr;
        DestroyWindow(owner);
        ProgramRunFixture::TearDown();
    }
};

TEST_F(ClipboardProgram, APlainInstanceOffersTheClipboardObject) {
    EXPECT_EQ(Run(Main("    Clipboard.SetText \"from a script\"\r\n    Print Clipboard.GetText()\r\n"
                       "    Print Clipboard.GetFormat(1)\r\n    Clipboard.Clear\r\n    Print Clipboard.GetText(1) & \"|\"")),
              0)
        << MessagesText();
    EXPECT_EQ(printed, (std::vector<std::string>{"from a script", " 1 ", "|"}));
}

// A picture control whose source is 3 shows the bitmap on the clipboard when the dialog
// opens: a one-colour bitmap put there fills the middle of the control with its colour.
TEST_F(ClipboardProgram, APictureControlOfSourceThreeShowsTheClipboardsBitmap) {
    const COLORREF colour = RGB(0x20, 0x80, 0xC0);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ASSERT_TRUE(KvOpenClipboard(owner));
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_BITMAP, bitmap), nullptr);   // the clipboard owns it now
    CloseClipboard();
    std::atomic<bool> shown{false};
    DialogWatcher watcher({[&](HWND dialog, const SeenDialog&) {
        static HWND handled = nullptr;
        if (handled == dialog) return;
        handled = dialog;
        HWND picture = FindWindowExA(dialog, nullptr, kPictureClassName, nullptr);
        shown = WaitUntil([&] {
            RECT r{};
            GetClientRect(picture, &r);
            HDC pictureDc = GetDC(picture);
            COLORREF c = GetPixel(pictureDc, r.right / 2, r.bottom / 2);
            ReleaseDC(picture, pictureDc);
            return c == colour;
        });
        Press(FindButton(dialog, "OK"));
    }});
    EXPECT_EQ(Run(Main("    Begin Dialog D 160, 100, \"From the clipboard\"\r\n"
                       "        Picture 4, 4, 100, 50, \"\", 3, .Pic\r\n"
                       "        OKButton 4, 80, 40, 14\r\n"
                       "    End Dialog\r\n    Dim d As D\r\n    r = Dialog(d)\r\n    Print r")),
              0)
        << MessagesText();
    EXPECT_TRUE(shown) << "the clipboard's colour in the middle of the control";
    EXPECT_EQ(printed, (std::vector<std::string>{"-1 "}));
}

}  // namespace
