// MsgBox, InputBox and PasswordBox from Basic programs, answered by a watcher as a user
// would answer them; the records and sizes the boxes are built from.
#include <gtest/gtest.h>
#include "ProgramRunFixture.h"
#include "DialogWatcher.h"
#include "MessageDialogs.h"
#include "DialogTemplate.h"

namespace {

// Runs small Basic programs that open dialog boxes and compares what they print, and what the
// boxes looked like, with the expected result. Each test that expects a box creates a
// DialogWatcher with one answer per box, in the order the boxes appear, before it calls Run,
// because the program waits inside Run until its box is answered. Afterwards the printed lines
// show what reached the program, and Seen() gives the recorded captions, controls and positions.
// The layout tests at the end open no box and check the measuring and record building functions
// directly.
struct DialogProgram : ProgramRunFixture {};
std::string Main(const std::string& body) { return ProgramRunFixture::Main(body); }

struct MsgBoxCase {
    const char* call;
    const char* press;
    int expected;
    std::vector<const char*> buttons;   // captions in order
    // Independent of the button pressed: it is the one caption expected to carry the default
    // style.
    const char* defaultButton;
};

TEST_F(DialogProgram, MsgBoxReturnsTheButtonTheUserPressed) {
    // The second argument is a sum: the low value picks the button set, and 256 or 512 moves the
    // default to the second or third button. The result depends on the button and not on its
    // position, so Cancel is 2 in every set that has it.
    const MsgBoxCase cases[] = {
        {"MsgBox(\"Saved\")", "OK", 1, {"OK"}, "OK"},
        {"MsgBox(\"Go on?\", 1)", "Cancel", 2, {"OK", "Cancel"}, "OK"},
        {"MsgBox(\"Go on?\", 1 + 256)", "OK", 1, {"OK", "Cancel"}, "Cancel"},
        {"MsgBox(\"Disk\", 2)", "Abort", 3, {"Abort", "Retry", "Ignore"}, "Abort"},
        {"MsgBox(\"Disk\", 2)", "Retry", 4, {"Abort", "Retry", "Ignore"}, "Abort"},
        {"MsgBox(\"Disk\", 2 + 512)", "Ignore", 5, {"Abort", "Retry", "Ignore"}, "Ignore"},
        {"MsgBox(\"Save?\", 3)", "Yes", 6, {"Yes", "No", "Cancel"}, "Yes"},
        {"MsgBox(\"Save?\", 3)", "Cancel", 2, {"Yes", "No", "Cancel"}, "Yes"},
        {"MsgBox(\"Sure?\", 4 + 256)", "No", 7, {"Yes", "No"}, "No"},
        {"MsgBox(\"Sure?\", 4 + 32, \"Asking\")", "Yes", 6, {"Yes", "No"}, "Yes"},
        {"MsgBox(\"Again?\", 5)", "Retry", 4, {"Retry", "Cancel"}, "Retry"},
        {"MsgBox(\"Again?\", 5)", "Cancel", 2, {"Retry", "Cancel"}, "Retry"},
    };
    for (const MsgBoxCase& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " pressing " + c.press);
        // A new watcher for each case keeps the recorded boxes apart, so exactly one box must have
        // been seen and seen[0] belongs to this call.
        DialogWatcher watcher({PressButton(c.press)});
        ASSERT_EQ(Run(Main("    Print " + std::string(c.call))), 0);
        // Print puts a blank before and after a number that is not negative, so a result of 6 is
        // printed as " 6 ".
        EXPECT_EQ(printed, std::vector<std::string>{" " + std::to_string(c.expected) + " "});
        std::vector<SeenDialog> seen = watcher.Seen();
        ASSERT_EQ(seen.size(), 1u);
        std::vector<std::string> buttons;
        for (const SeenControl& control : seen[0].controls) {
            // Window class names ignore case, so the comparison does too. Text and icon controls
            // are skipped and only the captions of the buttons are collected.
            if (_stricmp(control.className.c_str(), "Button") != 0) continue;
            buttons.push_back(control.text);
            // The low four bits of a button's style hold its type. Comparing both sides as
            // booleans checks that the default button has the style and also that no other button
            // does.
            EXPECT_EQ((control.style & 0xF) == BS_DEFPUSHBUTTON, control.text == c.defaultButton) << control.text;
        }
        EXPECT_EQ(buttons, std::vector<std::string>(c.buttons.begin(), c.buttons.end()));
    }
}

TEST_F(DialogProgram, MsgBoxShowsItsTitleTextAndIcon) {
    DialogWatcher watcher({PressButton("OK")});
    ASSERT_EQ(Run(Main("    MsgBox \"Disk full\", 48, \"Backup\"")), 0);
    std::vector<SeenDialog> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Backup");
    EXPECT_NE(seen[0].Find("Static", "Disk full"), nullptr);
    const SeenControl* icon = nullptr;
    // The class is not checked here. An OK push button has type 0 or 1, which cannot be mistaken
    // for SS_ICON, whose value is 3.
    for (const SeenControl& c : seen[0].controls)
        if ((c.style & SS_TYPEMASK) == SS_ICON) icon = &c;
    ASSERT_NE(icon, nullptr) << "the exclamation icon";
    // Compared in pixels with the system icon width, so an icon control sized in unconverted
    // dialog units would fail.
    EXPECT_EQ(icon->rect.right - icon->rect.left, GetSystemMetrics(SM_CXICON));
}

TEST_F(DialogProgram, MsgBoxWithoutTitleUsesTheEngineTitle) {
    DialogWatcher watcher({PressButton("OK")});
    ASSERT_EQ(Run(Main("    MsgBox \"x\"")), 0);
    ASSERT_EQ(watcher.Seen().size(), 1u);
    EXPECT_EQ(watcher.Seen()[0].caption, "Elvane Basic Language");
}

// With no screen of the host's, Input asks with the engine's input box and Print shows
// the engine's message box.
TEST_F(DialogProgram, WithoutAHostScreenInputAndPrintUseTheEngineBoxes) {
    // A null callback takes the host's own input and output away, which is what sends Input and
    // Print to the engine's boxes.
    ASSERT_EQ(ZelSetUserIOCallBack(instance, nullptr), 0);
    DialogWatcher watcher({[](HWND dialog, const SeenDialog&) {
                               TypeInto(FindChildOfClass(dialog, "Edit"), "Ada");
                               Press(FindButton(dialog, "OK"));
                           },
                           PressButton("OK")});
    // Input has to finish before Print runs, so the watcher's first answer goes to the input box
    // and its second to the message box that shows the reply.
    ASSERT_EQ(Run(Main("    Dim n As String\r\n    Input \"Name\", n\r\n    Print \"Hello \" & n")), 0);
    std::vector<SeenDialog> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].Find("Edit", ""), nullptr) << "Input asked with an input box";
    EXPECT_NE(seen[0].Find("Static", "Name"), nullptr);
    EXPECT_EQ(seen[1].caption, "Elvane Basic Language");
    EXPECT_NE(seen[1].Find("Static", "Hello Ada"), nullptr) << "the reply reached the program";
}

TEST_F(DialogProgram, EscapeCancelsOnlyWhereThereIsACancelButton) {
    // Yes, No, Cancel: Escape is Cancel. OK alone: Escape does nothing, OK answers.
    bool escapedOk = false;
    // The first answer goes to the box with Yes, No and Cancel, where Escape alone must end it
    // with 2. The second goes to the box with only OK.
    DialogWatcher watcher({[](HWND dialog, const SeenDialog&) { PressKey(dialog, VK_ESCAPE); },
                           [&escapedOk](HWND dialog, const SeenDialog&) {
                               // Once the box is known to have survived Escape, the key is not
                               // sent again should this answer run more than once.
                               if (!escapedOk) {
                                   PressKey(dialog, VK_ESCAPE);
                                   FlushPosted(dialog);   // the box has handled the key
                                   escapedOk = IsWindowVisible(dialog) != 0;
                               }
                               // Escape leaves this box open, so OK has to be pressed or Run would
                               // not return.
                               Press(FindButton(dialog, "OK"));
                           }});
    ASSERT_EQ(Run(Main("    Print MsgBox(\"a\", 3)\r\n    Print MsgBox(\"b\")")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{" 2 ", " 1 "}));
    EXPECT_TRUE(escapedOk) << "the OK box stayed open after Escape";
}

TEST_F(DialogProgram, MsgBoxRefusesAnUnknownButtonSetOrIcon) {
    // The button sets in use are 0 to 5, so 6 and 7 are refused. 80 is 0x50: its button set is 0,
    // but its icon part is not a known one. No watcher is needed, since the call fails before a
    // box opens.
    for (const char* type : {"6", "80", "7"}) {
        int code = 0;
        // Run reports that the program failed with -1003, and the Basic error number comes back
        // separately in code.
        EXPECT_EQ(Run(Main(std::string("    MsgBox \"x\", ") + type), &code), -1003) << type;
        EXPECT_EQ(code, 5) << type;
    }
}

TEST_F(DialogProgram, InputBoxReturnsWhatTheUserTyped) {
    // Declared before the watcher, whose answer holds a reference to it, so it outlives the
    // watcher.
    std::string shownDefault;
    DialogWatcher watcher({[&shownDefault](HWND dialog, const SeenDialog& seen) {
                               // The default text is taken from the recorded snapshot, because
                               // TypeInto then replaces the content of the edit control.
                               if (const SeenControl* edit = seen.Find("Edit", "")) shownDefault = edit->text;
                               TypeInto(FindChildOfClass(dialog, "Edit"), "Ada Lovelace");
                               Press(FindButton(dialog, "OK"));
                           },
                           PressButton("Cancel")});
    // The second box offers "kept" as its default but is cancelled. The brackets make it visible
    // that the default is not returned.
    ASSERT_EQ(Run(Main("    Print InputBox(\"Your name?\", \"Sign in\", \"nobody\")\r\n"
                       "    Print \"[\" & InputBox(\"Again?\", \"\", \"kept\") & \"]\"")), 0);
    EXPECT_EQ(printed, (std::vector<std::string>{"Ada Lovelace", "[]"}));
    EXPECT_EQ(shownDefault, "nobody");
    std::vector<SeenDialog> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Sign in");
    EXPECT_NE(seen[0].Find("Static", "Your name?"), nullptr);
    EXPECT_EQ(seen[1].caption, "Elvane Basic Language");
}

TEST_F(DialogProgram, PasswordBoxHidesTheTypedCharacters) {
    DialogWatcher watcher({[](HWND dialog, const SeenDialog&) {
        TypeInto(FindChildOfClass(dialog, "Edit"), "s3cret");
        Press(FindButton(dialog, "OK"));
    }});
    ASSERT_EQ(Run(Main("    Print PasswordBox(\"Password?\")")), 0);
    // ES_PASSWORD changes only what is displayed; the program receives the plain text.
    EXPECT_EQ(printed, std::vector<std::string>{"s3cret"});
    ASSERT_EQ(watcher.Seen().size(), 1u);
    const SeenControl* edit = watcher.Seen()[0].Find("Edit", "");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->style & ES_PASSWORD);
}

TEST_F(DialogProgram, InputBoxIsCentredOnTheScreenOrPlacedWhereAsked) {
    DialogWatcher watcher({PressButton("OK"), PressButton("OK")});
    // The first box gives no position and must be centred. The second asks for 20, 16 in dialog
    // units, which are converted to pixels before the comparison with the window's rectangle.
    ASSERT_EQ(Run(Main("    x = InputBox(\"a\")\r\n    x = InputBox(\"b\", \"\", \"\", 20, 16)")), 0);
    std::vector<SeenDialog> seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 2u);
    RECT c = seen[0].rect;
    int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // Halving whole pixels drops a half when a size is odd, so the centres may differ by one.
    EXPECT_NEAR(c.left + (c.right - c.left) / 2, screenW / 2, 1);
    EXPECT_NEAR(c.top + (c.bottom - c.top) / 2, screenH / 2, 1);
    EXPECT_EQ(seen[1].rect.left, DialogToPixelsX(20));
    EXPECT_EQ(seen[1].rect.top, DialogToPixelsY(16));
}

// Sizes of the message box, in dialog units.
TEST(MessageDialogLayout, LinesAndWidthsFollowTheText) {
    // One line is 8 units high, so the heights below count lines: 16 is two lines, and 24 is
    // three, including the blank line between a and b.
    EXPECT_EQ(MeasureMessageText(nullptr, "one line").height, 8);
    EXPECT_EQ(MeasureMessageText(nullptr, "first\r\nsecond").height, 16) << "CR LF counts once";
    EXPECT_EQ(MeasureMessageText(nullptr, "first\n\rsecond").height, 16) << "LF CR counts once";
    EXPECT_EQ(MeasureMessageText(nullptr, "a\r\n\r\nb").height, 24);
    std::string words;
    for (int i = 0; i < 60; ++i) words += "word ";
    // 300 characters with blanks between the words give the text places to break, unlike the
    // single word of 300 letters below.
    MessageTextSize wrapped = MeasureMessageText(nullptr, words);
    EXPECT_GT(wrapped.height, 8) << "a long text wraps";
    std::string oneWord(300, 'w');
    // The height is 24 in total, so the short words on either side add no line of their own.
    EXPECT_EQ(MeasureMessageText(nullptr, "a " + oneWord + " b").height, 24) << "a word wider than the wrap width counts as 3 lines";
    // Widths depend on the font, so they are compared with each other and not with fixed numbers.
    EXPECT_GT(MeasureMessageText(nullptr, "wider text").width, MeasureMessageText(nullptr, "wide").width);
    EXPECT_EQ(MeasureMessageText(nullptr, "").width, 0);
}

TEST(MessageDialogLayout, RecordOfAYesNoBoxWithAnIcon) {
    DialogRecord record;
    // 4 selects Yes and No and 0x20 adds an icon, which gives four controls in a fixed order:
    // icon, text and the two buttons.
    ASSERT_EQ(BuildMessageDialog(record, nullptr, "Sure?", "A rather long title for a box", 4 + 0x20), 0);
    EXPECT_EQ(record.caption, "A rather long title for a box");
    // The title has 29 characters, so the box must be at least 140 units wide although its message
    // is short.
    EXPECT_GE(record.width, 4 * 29 + 24) << "at least 4 units per title character plus 24";
    EXPECT_EQ(record.x, kCentred);
    ASSERT_EQ(record.controls.size(), 4u);
    EXPECT_EQ(record.controls[0].kind, kCtlIcon);
    EXPECT_EQ(record.controls[1].kind, kCtlText);
    // The icon pushes the text to the right, so it starts at 30 units.
    EXPECT_EQ(record.controls[1].x, 8 + 22);
    EXPECT_EQ(record.controls[2].kind, kCtlPushButton);
    EXPECT_EQ(record.controls[2].text, "Yes");
    EXPECT_EQ(record.controls[3].x - record.controls[2].x, 36 + 12);
    // The 8 in the middle is the height of the single text line, so a message with more lines
    // makes the box higher.
    EXPECT_EQ(record.height, 14 + 8 + 24);
    // The builder returns error 5 itself for an unknown button set or icon, the same number that a
    // Basic program gets from MsgBox.
    EXPECT_EQ(BuildMessageDialog(record, nullptr, "x", "", 6), 5);
    EXPECT_EQ(BuildMessageDialog(record, nullptr, "x", "", 0x50), 5);
}

}  // namespace
