// Every engine instance offers its programs the Clipboard object from the start: a plain
// instance's script puts text on the Windows clipboard and reads it back.
#include <gtest/gtest.h>
#include <windows.h>
#include "Instance.h"
#include "ProgramRunFixture.h"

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

}  // namespace
