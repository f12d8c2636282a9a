// The boxes as a user meets them: caption, text, icon and buttons, task-modal, and
// what the component makes of the button pressed.
#include <functional>
#include "BoxPresser.h"
#include "CommonUITestSupport.h"

namespace {
// Runs the message boxes from a table: a row holds the call, the button to press, the look the box
// must have and the status that must come back. The loop sets up a BoxPresser first, because the
// call returns only once the box is closed. Two further tests cover boxes that cannot open and the
// larger dialogs when they are cancelled or closed.
struct BoxCase {
    const char* what;
    std::function<KvStatus(CommonUI*)> show;
    int press;
    const char* caption;
    const char* text;
    bool icon;
    std::vector<int> buttons;
    // Only ValidateAction turns the button into an answer: Yes gives 0 and No gives -1, while the
    // MessageBoxFlags row that presses Cancel still expects 0.
    KvStatus status;
};

// A null caption is treated in three ways: MessageBoxFlags shows an empty one, MessageBoxPlain
// shows "Error", and ValidateAction shows "Elvane Validate Action".
const BoxCase boxCases[] = {
    {"error box", [](CommonUI* ui) { return ui->ErrorBox("The disk is full"); },
     IDOK, "Elvane Error", "The disk is full", false, {IDOK}, 0},
    {"flags passed on", [](CommonUI* ui) { return ui->MessageBoxFlags("Refused", "Security", MB_OKCANCEL | MB_ICONSTOP); },
     IDCANCEL, "Security", "Refused", true, {IDOK, IDCANCEL}, 0},
    {"flags with null caption", [](CommonUI* ui) { return ui->MessageBoxFlags("No caption", nullptr, 0); },
     IDOK, "", "No caption", false, {IDOK}, 0},
    {"plain", [](CommonUI* ui) { return ui->MessageBoxPlain("Plain words", "Plain"); },
     IDOK, "Plain", "Plain words", false, {IDOK}, 0},
    {"plain with null caption", [](CommonUI* ui) { return ui->MessageBoxPlain("System caption", nullptr); },
     IDOK, "Error", "System caption", false, {IDOK}, 0},
    {"validate, default caption, yes", [](CommonUI* ui) { return ui->ValidateAction("Allow it?", nullptr); },
     IDYES, "Elvane Validate Action", "Allow it?", true, {IDYES, IDNO}, 0},
    {"validate, given caption, no",
     [](CommonUI* ui) { return ui->ValidateAction("Files.  Do you want to allow this operation?", "Client Security Violation"); },
     IDNO, "Client Security Violation", "Files.  Do you want to allow this operation?", true, {IDYES, IDNO}, -1},
};
}

TEST_F(CommonUITest, BoxesLookAsSpecifiedAndAnswerThePressedButton) {
    for (const BoxCase& c : boxCases) {
        SCOPED_TRACE(c.what);
        BoxPresser user(c.press);
        EXPECT_EQ(c.show(ui), c.status);
        const SeenBox& seen = user.seen;
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.caption, c.caption);
        EXPECT_EQ(seen.text, c.text);
        EXPECT_EQ(seen.hasIcon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_TRUE(seen.otherWindowsDisabled) << "the box is not task-modal";
    }
}

TEST_F(CommonUITest, BoxThatCannotOpenRefusesTheActionAndReportsFailure) {
    WindowCreationRefused noWindows;
    ASSERT_TRUE(noWindows.Active());
    // A question that could not be asked gives the same -1 as the answer No, so the action is not
    // allowed.
    EXPECT_EQ(ui->ValidateAction("Allow it?", nullptr), -1);
    EXPECT_EQ(ui->ErrorBox("lost"), -1);
    EXPECT_EQ(ui->MessageBoxFlags("lost", "c", 0), -1);
    EXPECT_EQ(ui->MessageBoxPlain("lost", "c"), -1);
}

TEST_F(CommonUITest, DialogsAnswerAsSpecifiedHoweverTheyAreClosed) {
    // Both results start with junk values, so the null and the 0 checked after the cancel must
    // have been written by the call.
    CompDesc* chosen = reinterpret_cast<CompDesc*>(0x1);
    int16_t linkRoot = 7;
    {
        BoxPresser cancel(1012);   // the wizard's Cancel
        EXPECT_EQ(ui->InsertComponent(nullptr, &chosen, &linkRoot, nullptr, 1), -1);
        EXPECT_TRUE(cancel.seen.shown);
        EXPECT_EQ(cancel.seen.caption, "Insert Elvane Component");
    }
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(linkRoot, 0);
    EXPECT_EQ(ui->EditRelations(nullptr, nullptr), -1);   // nothing to edit: no dialog
    // OK and Cancel both give 0, so a caller cannot tell from the status how the dialog was
    // closed.
    for (int button : {IDOK, IDCANCEL}) {
        BoxPresser press(button);
        EXPECT_EQ(ui->ShowSecurityPreferences(nullptr, 1), 0);
        EXPECT_EQ(press.seen.caption, "Elvane Client Security Preferences");
    }
}
