/*
 * Checks the text value that the core library creates under the class name "String": setting,
 * appending, comparing, transferring, and refusing to be saved or loaded. Each test gets a fresh
 * value and reads it back through Held and Length, which check the status of the getters as well.
 * UnreadableText serves as a source whose text cannot be fetched.
 */
#include <string>
#include "CoreLibraryFixture.h"
#include "kv/KvValue.h"
#include "kv/Stream.h"

namespace {
struct StringValueTest : ::testing::Test {
    CoreLibrary core;
    StringValue* text = nullptr;
    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        text = core.Create<StringValue>("String");
        ASSERT_NE(text, nullptr);
    }
    void TearDown() override {
        // The value must reach a count of zero here, so a reference left behind by a test or a
        // method shows up. The null check matters because TearDown also runs when SetUp has
        // failed.
        if (text) EXPECT_EQ(text->Release(), 0);
    }
    std::string Held() {
        char* out = nullptr;
        EXPECT_EQ(text->GetText(&out), 0);
        return out;
    }
    int16_t Length() {
        int16_t n = -1;
        EXPECT_EQ(text->GetLength(&n), 0);
        return n;
    }
};

// A text value of another library whose text cannot be read.
class UnreadableText : public KvStringBase {
public:
    KvStatus GetText(char**) override { return -1; }
    KvStatus SetText(const char*) override { return 0; }
    KvStatus GetLength(int16_t*) override { return -1; }
};
}

TEST_F(StringValueTest, StartsEmptyAndKeepsSetAndAppendedText) {
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(Length(), 0);
    EXPECT_EQ(text->SetText("Form1"), 0);
    EXPECT_EQ(text->Append(".Caption"), 0);
    // Appending null succeeds and changes nothing, whereas setting null empties the value. The
    // length of 13 is 5 for "Form1" plus 8 for ".Caption".
    EXPECT_EQ(text->Append(nullptr), 0);
    EXPECT_EQ(Held(), "Form1.Caption");
    EXPECT_EQ(Length(), 13);
    EXPECT_EQ(text->SetText(nullptr), 0);
    EXPECT_EQ(Held(), "");
    EXPECT_EQ(text->GetText(nullptr), -1);
}

TEST_F(StringValueTest, LongTextsAreCutToTheStorableLength) {
    std::string huge(40000, 'x');
    text->SetText(huge.c_str());
    EXPECT_EQ(Length(), KvString::MaxStorableLength);
    EXPECT_EQ(Held().size(), static_cast<size_t>(KvString::MaxStorableLength));
}

TEST_F(StringValueTest, CompareFollowsCaseFlagAndCOrdering) {
    struct Case { const char* held; const char* other; int16_t caseSensitive; int16_t expected; };
    // Results are exactly -1, 0 or 1. With case, 'a' (97) sorts after 'A' (65), so "abc" against
    // "ABC" gives 1. A prefix sorts before the longer text, and null sorts before "abc".
    const Case cases[] = {
        {"abc", "ABC", 0, 0}, {"abc", "ABC", 1, 1}, {"ABC", "abc", 1, -1},
        {"abc", "abd", 0, -1}, {"abc", "ab", 1, 1}, {"", "", 1, 0}, {"abc", nullptr, 0, 1},
    };
    for (const Case& c : cases) {
        text->SetText(c.held);
        int16_t result = 99;
        ASSERT_EQ(text->Compare(c.other, c.caseSensitive, &result), 0);
        EXPECT_EQ(result, c.expected) << c.held << " vs " << (c.other ? c.other : "(null)") << " case " << c.caseSensitive;
    }
}

TEST_F(StringValueTest, TransferValueCopiesFromItsArgument) {
    StringValue* source = core.Create<StringValue>("String");
    source->SetText("from the source");
    text->SetText("before");
    EXPECT_EQ(text->TransferValue(source), 0);
    EXPECT_EQ(Held(), "from the source");
    char* sourceText = nullptr;
    source->GetText(&sourceText);
    EXPECT_STREQ(sourceText, "from the source");
    EXPECT_EQ(source->Release(), 0);

    UnreadableText unreadable;
    text->SetText("unchanged");
    // The source's text must be fetched before the held one is replaced, otherwise this failure
    // would lose "unchanged".
    EXPECT_EQ(text->TransferValue(&unreadable), -1);
    EXPECT_EQ(text->TransferValue(nullptr), -1);
    EXPECT_EQ(Held(), "unchanged");
}

TEST_F(StringValueTest, SaveAndLoadAreRefusedAndTouchNothing) {
    Stream stream;
    text->SetText("not persisted");
    EXPECT_EQ(text->Save(&stream, 0), -1);
    uint32_t length = 99;
    stream.GetLength(&length);
    EXPECT_EQ(length, 0u);

    // Gives Load something it could consume; reading 10 afterwards proves the position did not
    // move.
    stream.WriteUChar(10);
    stream.WriteString("name");
    EXPECT_EQ(text->Load(&stream, 0), -1);
    uint8_t first = 0;
    EXPECT_EQ(stream.ReadUChar(&first), 0);
    EXPECT_EQ(first, 10) << "Load read nothing";
    EXPECT_EQ(Held(), "not persisted");
}
