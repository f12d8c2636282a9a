// The Clipboard object's members against the real Windows clipboard: what a script puts
// there another reader finds, and what others put there the script reads, bounded by the
// size of the data.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include "BuiltinFixture.h"
#include "ClipboardObject.h"
#include "kvclipboard.h"

namespace {

// Two routes to the same clipboard stand side by side: SetText and GetText go through the object's
// members, Put and TextOnClipboard straight through the Windows calls, so a test can write by one
// and read by the other.
struct ClipboardMembers : BuiltinFixture {
    HWND owner = nullptr;
    ClipboardObject object{};
    void SetUp() override {
        BuiltinFixture::SetUp();
        owner = CreateWindowA("STATIC", "owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        instance->owner = owner;
        object = {instance, 1};
    }
    void TearDown() override {
        // The instance lets go of the window before it is destroyed, so it holds no dead handle
        // while the base fixture tears down.
        instance->owner = nullptr;
        DestroyWindow(owner);
        BuiltinFixture::TearDown();
    }
    // Puts data on the clipboard as another program would.
    void Put(UINT format, HANDLE data) {
        ASSERT_TRUE(KvOpenClipboard(owner));
        // Emptying first leaves the new data as the sole format put there. Once SetClipboardData
        // succeeds the system owns the handle, so it is not freed here.
        EmptyClipboard();
        SetClipboardData(format, data);
        CloseClipboard();
    }
    static HGLOBAL Block(const void* bytes, size_t size) {
        // The clipboard takes memory data as a movable block. Exactly size bytes are copied and no
        // NUL is added: the caller decides whether the text is terminated.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        return block;
    }
    std::string TextOnClipboard() {
        // Three outcomes stay apart: "(not opened)", "(none)" when there is no CF_TEXT, and an
        // empty string for a text that is there but empty. The text is copied before the unlock
        // because the data still belongs to the clipboard.
        std::string text = "(none)";
        if (!KvOpenClipboard(owner)) return "(not opened)";
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
        return text;
    }
    std::string GetText(int16_t format) { return Take(clipboard::GetText(&object, Ctx(), format)); }
    void SetText(const std::string& text, int16_t format) {
        ZEL_STRING_DESCR d = Descr(text);
        clipboard::SetText(&object, Ctx(), &d, format);
        ZelFreeDescr(&d);
    }
};

TEST_F(ClipboardMembers, TextGoesToTheClipboardAndComesBack) {
    SetText("from Basic", 0);
    EXPECT_EQ(TextOnClipboard(), "from Basic") << "another reader finds it";
    EXPECT_EQ(GetText(0), "from Basic");
    EXPECT_EQ(GetText(CF_TEXT), "from Basic");
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_TEXT), 1);
    SetText("ignored", 8);
    EXPECT_EQ(TextOnClipboard(), "from Basic") << "format 8 changes nothing";
    EXPECT_EQ(GetText(CF_BITMAP), "");
    EXPECT_EQ(Raised(), 0);
}

TEST_F(ClipboardMembers, SetTextKeepsOtherFormatsAndClearEmpties) {
    Put(CF_BITMAP, CreateBitmap(2, 2, 1, 32, nullptr));
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_BITMAP), 1);
    EXPECT_EQ(GetText(CF_BITMAP), "") << "a bitmap is no text";
    // SetText puts its text beside the formats already there, so even an empty one leaves the
    // bitmap alone and makes CF_TEXT present.
    SetText("", 0);
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_BITMAP), 1) << "the bitmap stays";
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_TEXT), 1) << "an empty text is on the clipboard";
    EXPECT_EQ(TextOnClipboard(), "");
    EXPECT_EQ(clipboard::Clear(&object, Ctx()), 1);
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_TEXT), 0);
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_BITMAP), 0);
}

TEST_F(ClipboardMembers, TextOfAnotherProgramIsBoundedByItsData) {
    const char unterminated[] = {'a', 'b', 'c'};
    Put(CF_TEXT, Block(unterminated, sizeof unterminated));
    // Nothing past the block is read (the platform may itself end the text inside it).
    std::string text = GetText(0);
    EXPECT_LE(text.size(), sizeof unterminated);
    // A prefix check, since the length may vary: "ab" would pass, "abx" would not.
    EXPECT_EQ(std::string("abc").substr(0, text.size()), text);
    EXPECT_FALSE(text.empty());
    // The array has 8 bytes, counting the NUL in the middle and the one at the end, so reading
    // must stop at index 3 and not at the block's size.
    const char embedded[] = "one\0two";
    Put(CF_TEXT, Block(embedded, sizeof embedded));
    EXPECT_EQ(GetText(0), "one") << "the text ends at the first NUL";
}

TEST_F(ClipboardMembers, OversizedTextIsAClearError) {
    std::string huge(40000, 'x');
    Put(CF_TEXT, Block(huge.c_str(), huge.size() + 1));
    EXPECT_EQ(GetText(0), "");
    EXPECT_EQ(Raised(), 14);
    // The limit counts characters without the NUL: a text of exactly kClipboardTextMax comes back
    // whole, and the 14 raised before must not linger.
    std::string fits(kClipboardTextMax, 'y');
    Put(CF_TEXT, Block(fits.c_str(), fits.size() + 1));
    EXPECT_EQ(GetText(0).size(), kClipboardTextMax);
    EXPECT_EQ(Raised(), 0);
}

// An instance the host gave no owner window opens the clipboard for the calling thread:
// the text still goes there and comes back.
TEST_F(ClipboardMembers, WithoutAnOwnerWindowTheCallingThreadOpensTheClipboard) {
    Put(CF_TEXT, Block("kept", 5));
    instance->owner = nullptr;
    SetText("placed", 0);
    EXPECT_EQ(GetText(0), "placed");
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_TEXT), 1);
    EXPECT_EQ(clipboard::Clear(&object, Ctx()), 1);
    EXPECT_EQ(clipboard::GetFormat(&object, Ctx(), CF_TEXT), 0);
    instance->owner = owner;
    // This reader opens the clipboard with the fixture's own window; "(none)" also shows that the
    // opening succeeded.
    EXPECT_EQ(TextOnClipboard(), "(none)");
}

}  // namespace
