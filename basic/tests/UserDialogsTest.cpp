// User dialogs built by the helpers a Begin Dialog block compiles to, shown with the
// Dialog function and answered by a watcher: values go in and, only for OK or a push
// button, come back; the record's rules (sizes, ids, shared button field) and template.
#include <gtest/gtest.h>
#include <cstring>
#include "BuiltinEntries.h"
#include "BuiltinFixture.h"
#include "DialogTemplate.h"
#include "DialogWatcher.h"

namespace {

// The dialog variable of the test dialog, laid out as the compiler lays out its fields.
struct Values {
    ZEL_STRING_DESCR name{};   // 0: text box
    int16_t agree = 0;         // 8: check box
    int16_t colour = 0;        // 10: list box
    int16_t size = 0;          // 12: option group
    int16_t button = 0;        // 14: button group
};
// Build passes these offsets as plain numbers, so a field moved or added here needs the same
// change there. The descriptor takes 8 bytes and the four integers 2 each: 8 + 4 * 2 = 16.
static_assert(sizeof(Values) == 16);

// Keeps the dialog record in a string descriptor that starts empty; a test that needs a real
// dialog calls Build first.
struct UserDialog : BuiltinFixture {
    ZEL_STRING_DESCR dialog{};
    void TearDown() override {
        ZelFreeDescr(&dialog);
        BuiltinFixture::TearDown();
    }
    // Lends the text in a temporary descriptor, freed once the control is added. field is the byte
    // offset in Values, or 0x8000 for a control that has none.
    void Control(int field, const std::string& text, int style, int x, int y, int w, int h, int kind) {
        ZEL_STRING_DESCR t = Descr(text);
        DialogControlStatement(Ctx(), field, &t, style, x, y, w, h, kind, &dialog);
        ZelFreeDescr(&t);
    }
    // Name, Agree, a colour list, two sizes, OK, Cancel and a push button "Later".
    void Build() {
        BeginDialog(Ctx(), -1, 10, 10, 200, 120, &dialog);
        Control(0x8000, "Preferences", 0, 0, 0, 0, 0, kCtlCaption);
        Control(0, "", 0, 10, 10, 100, 12, kCtlTextBox);
        Control(8, "I agree", 0, 10, 26, 100, 12, kCtlCheckBox);
        Control(10, "red\tgreen\tblue", 0, 10, 42, 80, 40, kCtlListBox);
        // Both buttons name offset 12, which makes them one group; the field holds the index of
        // the chosen one, 0 for Small and 1 for Large.
        Control(12, "Small", 0, 110, 42, 60, 12, kCtlOptionButton);
        Control(12, "Large", 0, 110, 56, 60, 12, kCtlOptionButton);
        Control(0x8000, "", 0, 10, 95, 40, 14, kCtlOkButton);
        Control(0x8000, "", 0, 60, 95, 40, 14, kCtlCancelButton);
        Control(14, "Later", 0, 110, 95, 40, 14, kCtlPushButton);
        // Zero bytes separate the names and an empty name ends them, so the length must be given:
        // read as a C string the list would stop after Name. The option group has its own entry,
        // @Size, ahead of its buttons.
        ZEL_STRING_DESCR ids = Descr(std::string("Name\0Agree\0Colour\0@Size\0Small\0Large\0OK\0Cancel\0Later\0\0", 53));
        EndDialog(Ctx(), &dialog, &ids);
        ZelFreeDescr(&ids);
        ASSERT_EQ(Raised(), 0);
    }
};

TEST_F(UserDialog, OkWritesBackWhatTheUserSetAndCancelLeavesTheValues) {
    Build();
    Values v;
    v.name = Descr("Ada");
    v.colour = 2;
    v.size = 1;
    v.agree = -1;
    SeenDialog first;
    // One action for each dialog shown, in order: the first call gets OK, the second Cancel.
    DialogWatcher watcher({ChooseOnceThenOk(
                               [](HWND dialog) {
                                   TypeInto(FindChildOfClass(dialog, "Edit"), "Grace");
                                   // Ids run from 11 in the order of Build, without the caption,
                                   // so 13 is the colour list and 14 is Small. Index 0 selects red
                                   // in place of 2, blue.
                                   PostMessageA(GetDlgItem(dialog, 13), LB_SETCURSEL, 0, 0);
                                   PostMessageA(GetDlgItem(dialog, 14), BM_CLICK, 0, 0);
                               },
                               &first),
                           PressButton("Cancel")});
    EXPECT_EQ(DialogFunction(Ctx(), &v, &dialog), -1);
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(std::string(TextOf(&v.name)), "Grace");
    EXPECT_EQ(v.agree, -1) << "an unchanged grey box writes -1 back";
    EXPECT_EQ(v.colour, 0);
    EXPECT_EQ(v.size, 0);
    EXPECT_EQ(first.caption, "Preferences");
    const SeenControl* edit = first.Find("Edit", "");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text, "Ada") << "the text box opens with the variable's text";
    // The low four bits of a button's style are its type; the mask drops the rest.
    EXPECT_EQ(first.Find("Button", "I agree")->style & 0xF, unsigned(BS_AUTO3STATE)) << "-1 opens grey and three-state";
    EXPECT_NE(first.Find("Button", "Cancel"), nullptr);
    EXPECT_EQ(first.Find("Button", "Cancel")->id, 2) << "Cancel has id 2 wherever it stands";
    EXPECT_EQ(first.Find("Edit", "")->id, 11) << "the first control is 11";

    // Cancel: the Dialog function returns 0 and nothing is written.
    EXPECT_EQ(DialogFunction(Ctx(), &v, &dialog), 0);
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(std::string(TextOf(&v.name)), "Grace");
    ZelFreeDescr(&v.name);
}

TEST_F(UserDialog, PushButtonsCountFromOneAndTheStatementRaisesOnCancel) {
    Build();
    Values v;
    v.button = 2;   // the push button (third of OK, Cancel, Later) is the default
    bool laterWasDefault = false;
    DialogWatcher watcher({[&laterWasDefault](HWND dialog, const SeenDialog& seen) {
                               laterWasDefault = (seen.Find("Button", "Later")->style & 0xF) == BS_DEFPUSHBUTTON;
                               Press(FindButton(dialog, "Later"));
                           },
                           PressButton("Cancel")});
    EXPECT_EQ(DialogFunction(Ctx(), &v, &dialog), 1) << "the first push button, though OK and Cancel stand before it";
    // The same button has three numbers: 2 on the way in, counted from 0 over OK, Cancel and
    // Later; 1 as the function's result; 0 in the field afterwards.
    EXPECT_EQ(v.button, 0) << "the button-group field counts push buttons only";
    EXPECT_TRUE(laterWasDefault);
    // The function reports Cancel by returning 0, but the statement has no result and raises 102
    // instead.
    DialogStatement(Ctx(), &v, &dialog);
    EXPECT_EQ(Raised(), 102);
    ZelFreeDescr(&v.name);
}

TEST_F(UserDialog, DescriptorsThatAreNoDialogAreRefused) {
    Values v;
    // Build has not run, so the descriptor is still empty.
    DialogFunction(Ctx(), &v, &dialog);
    EXPECT_EQ(Raised(), 5) << "no record";
    // Text that is not a dialog record gets a different error from an empty descriptor.
    ZEL_STRING_DESCR text = Descr("x");
    DialogFunction(Ctx(), &v, &text);
    EXPECT_EQ(Raised(), 910);
    ZelFreeDescr(&text);
}

TEST(DialogRecordRules, ControlsMustFitAndButtonsAreRequired) {
    DialogRecord r;
    // With -32768 as the third number, the first two are read as the size instead of the position.
    BeginDialogRecord(r, 100, 50, -32768, 0, 0);
    EXPECT_EQ(r.width, 100);
    EXPECT_EQ(r.height, 50);
    EXPECT_EQ(r.x, kCentred) << "only a size: the dialog is centred";
    // The dialog is 100 by 50. A control may fill it exactly, but 1 + 100 passes the right edge
    // and 45 + 10 the bottom one. A combo box may reach below the bottom (45 + 40 = 85) unless its
    // list is static, yet it must still start above it: y = 50 is refused.
    const struct { uint16_t kind; int x, y, w, h; uint32_t style; int16_t expected; } cases[] = {
        {kCtlText, 0, 0, 100, 50, 0, 0},
        {kCtlText, 1, 0, 100, 10, 0, 5},
        {kCtlText, 0, 45, 10, 10, 0, 5},
        {kCtlText, 0, 0, 0, 10, 0, 5},
        {kCtlComboBox, 0, 45, 50, 40, 0, 0},
        {kCtlComboBox, 0, 45, 50, 40, kStyleStaticList, 5},
        {kCtlComboBox, 0, 50, 50, 40, 0, 5},
    };
    // All cases go into one record, and accepted controls may overlap: the first text already
    // covers the whole dialog.
    for (const auto& c : cases)
        EXPECT_EQ(AddDialogControl(r, c.kind, c.x, c.y, c.w, c.h, kNoField, "", c.style), c.expected)
            << c.kind << " at " << c.x << "," << c.y;
    EXPECT_EQ(FinishDialogRecord(r, {}), 907);
    EXPECT_TRUE(r.flags & kDlgNoButton);
    EXPECT_EQ(r.caption, "Elvane Basic Language");
    EXPECT_EQ(SplitListText("a\tb", 8192).size(), 2u);
    // CR and LF each end an item, so the pair leaves an empty one between a and b.
    EXPECT_EQ(SplitListText("a\r\nb", 8192), (std::vector<std::string>{"a", "", "b"}));
}

TEST(DialogRecordRules, OkAndCancelShareTheLastPushButtonsField) {
    DialogRecord r;
    BeginDialogRecord(r, 0, 0, 100, 100, 0);
    AddDialogControl(r, kCtlOkButton, 0, 0, 10, 10, kNoField, "", 0);
    AddDialogControl(r, kCtlPushButton, 0, 20, 10, 10, 4, "A", 0);
    AddDialogControl(r, kCtlCancelButton, 0, 40, 10, 10, kNoField, "", 0);
    EXPECT_EQ(FinishDialogRecord(r, std::string_view("x\0@g\0\0", 6)), 0);
    // OK was added before the push button whose field it shares, so its field can only be filled
    // in later.
    EXPECT_EQ(r.controls[0].field, 4);
    EXPECT_EQ(r.controls[2].field, 4);
    EXPECT_EQ(r.controls[2].id, 2);
    // Cancel's fixed id does not disturb the count: OK is 11 and the push button 12.
    EXPECT_EQ(r.controls[1].id, 12);
    EXPECT_EQ(r.identifiers, (std::vector<std::string>{"x", "@g"}));
}

// The template's bytes: header, font, and the first item with its class atom and text.
TEST(DialogTemplateBytes, HeaderAndItemsAreLaidOutFieldByField) {
    DialogRecord r;
    BeginDialogRecord(r, 5, 6, 100, 40, 0);
    AddDialogControl(r, kCtlCaption, 0, 0, 0, 0, kNoField, "T", 0);
    AddDialogControl(r, kCtlOkButton, 1, 2, 30, 14, kNoField, "", 0);
    FinishDialogRecord(r, {});
    std::vector<uint8_t> t = BuildDialogTemplate(r, DialogValues{}, nullptr, DialogFont{"Helv", 8}, nullptr, nullptr);
    auto u16 = [&](size_t at) { return uint16_t(t[at] | t[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
    EXPECT_EQ(u32(0), 0x84400000u | 0x00C80080u | 0x40u);
    EXPECT_EQ(u32(4), 0u);
    // The caption goes into the header, so only the OK button counts as an item.
    EXPECT_EQ(u16(8), 1u);
    EXPECT_EQ(u16(10), 5u);
    EXPECT_EQ(u16(12), 6u);
    EXPECT_EQ(u16(14), 100u);
    EXPECT_EQ(u16(16), 40u);
    // Two zero words: no menu and the standard dialog class. The title follows as 16-bit
    // characters.
    EXPECT_EQ(u16(18), 0u);
    EXPECT_EQ(u16(20), 0u);
    EXPECT_EQ(u16(22), 'T');
    EXPECT_EQ(u16(24), 0u);
    EXPECT_EQ(u16(26), 8u) << "point size";
    EXPECT_EQ(u16(28), 'H');
    // The font name takes five words, four letters and the ending zero, so it ends at 38; items
    // start on a 4-byte boundary, here 40.
    size_t item = 28 + 5 * 2;
    item = (item + 3) & ~size_t(3);
    EXPECT_EQ(u32(item), 0x50030001u) << "the only button is the default";
    EXPECT_EQ(u16(item + 8), 1u);
    EXPECT_EQ(u16(item + 12), 30u);
    EXPECT_EQ(u16(item + 16), 11u) << "id";
    // 0xFFFF says that a predefined class number follows instead of a class name.
    EXPECT_EQ(u16(item + 18), 0xFFFFu);
    EXPECT_EQ(u16(item + 20), 0x80u) << "BUTTON";
    // The control was added with an empty text; the template supplies the label.
    EXPECT_EQ(u16(item + 22), 'O');
    EXPECT_EQ(u16(item + 24), 'K');
    EXPECT_EQ(u16(item + 26), 0u);
    EXPECT_EQ(u16(item + 28), 0u) << "no creation data";
    EXPECT_EQ(t.size(), item + 30);
    void* p = &r;
    EXPECT_EQ(DecodeAddressTitle(EncodeAddressTitle(p).c_str()), p);
}

}  // namespace
