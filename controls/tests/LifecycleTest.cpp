// Controls as they are made: their kind, initial values and the window style they complete.
#include "OneOfEach.h"

// Checks the controls as the fixture makes them, before a test changes anything, then how they
// answer changes and questions. Values are read through numbered properties and raw data bytes,
// and the window styles are read from the live window to show that property and window agree. The
// second test sets properties that alter a style and reads the window after each one. The third
// sends messages directly and compares the replies, some of which depend on another control of the
// form.
TEST_F(OneOfEach, EachControlKnowsItsKindAndStartsWithItsInitialValues) {
    HCTL all[] = {button, option, check, vscroll, hscroll, group, list, combo, edit, label, picture};
    // The array must stay in the order of the kinds, because the position is compared with the
    // kind in byte 0 and also picks the class name: hscroll is fifth, so its kind is 4.
    for (int kind = 0; kind < 11; ++kind) EXPECT_EQ(DataByte(all[kind], 0), kind) << kClassNames[kind];
    EXPECT_EQ(Get(button, 30), 2);   // Alignment centred
    EXPECT_EQ(Get(option, 31), 1);   // PictureType
    EXPECT_EQ(Get(vscroll, 19), 1);  // SmallChange
    EXPECT_EQ(Get(vscroll, 20), 10); // LargeChange
    EXPECT_EQ(Get(vscroll, 21), 0);
    EXPECT_EQ(Get(vscroll, 22), 100);
    EXPECT_EQ(Get(group, 27), 2);    // BorderStyle
    EXPECT_EQ(Get(group, 30), 1);    // ClipControls
    EXPECT_EQ(Get(edit, 30), 1);     // HideSelection
    EXPECT_EQ(Get(combo, 28), 1);    // Style: drop-down list
    EXPECT_EQ(Get(picture, 18), 2);
    EXPECT_EQ(IOBJGetBackColor(button), 0x8000000Fu);
    EXPECT_EQ(IOBJGetForeColor(button), 0x80000012u);
    EXPECT_EQ(IOBJGetForeColor(list), 0x80000008u);
    EXPECT_EQ(DataByte(list, 61), 2);
    EXPECT_EQ(DataByte(edit, 27), 2);

    LONG style = GetWindowLongA(combo->window, GWL_STYLE);
    // The combo's type is a number in the low two bits, not a set of flags: CBS_DROPDOWNLIST is 3
    // and shares bits with the other two types, so only equality tells them apart.
    EXPECT_EQ(style & 3, CBS_DROPDOWNLIST);
    EXPECT_TRUE(style & CBS_SORT);
    style = GetWindowLongA(list->window, GWL_STYLE);
    EXPECT_TRUE(style & LBS_OWNERDRAWFIXED);
    EXPECT_FALSE(style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_SORT));
    style = GetWindowLongA(edit->window, GWL_STYLE);
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_FALSE(style & (ES_MULTILINE | ES_NOHIDESEL));
}

TEST_F(OneOfEach, StyleChangesMakeTheWindowAgain) {
    EXPECT_EQ(Set(list, 32, 2), 0);  // MultiSelect extended
    // The handle is read from the control again for each check, since one kept from before the
    // change may belong to a window that is gone.
    EXPECT_TRUE(GetWindowLongA(list->window, GWL_STYLE) & LBS_EXTENDEDSEL);
    EXPECT_EQ(Set(list, 35, -1), 0);  // Sorted
    EXPECT_TRUE(GetWindowLongA(list->window, GWL_STYLE) & LBS_SORT);
    // Multiline comes first because the scroll bar and the right alignment below are tried on a
    // multi-line edit.
    EXPECT_EQ(Set(edit, 32, -1), 0);  // Multiline
    LONG style = GetWindowLongA(edit->window, GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & ES_WANTRETURN);
    EXPECT_EQ(Set(edit, 34, 2), 0);  // Scrollbars vertical
    EXPECT_TRUE(GetWindowLongA(edit->window, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Set(edit, 28, 1), 0);  // a multi-line edit may be right-aligned
    EXPECT_TRUE(GetWindowLongA(edit->window, GWL_STYLE) & ES_RIGHT);
    EXPECT_EQ(Get(edit, 28), 1);
    EXPECT_EQ(Set(label, 28, 2), 0);
    EXPECT_TRUE(GetWindowLongA(label->window, GWL_STYLE) & SS_CENTER);
}

TEST_F(OneOfEach, DefaultSizesHelpContextsAndKeyQueries) {
    // The reply packs the width in the low word and the height in the high word: 20 wide and 100
    // tall.
    EXPECT_EQ(TRSendControlMsg(vscroll, 0x1023, 0, 0), MAKELONG(20, 100));
    EXPECT_EQ(TRSendControlMsg(list, 0x1023, 0, 0), MAKELONG(100, 100));
    EXPECT_EQ(TRSendControlMsg(edit, 0x1023, 0, 0), MAKELONG(100, 20));
    // The question is packed as well: the low byte 1 asks about a property and the next byte is
    // its index, so Default, 28, gives 7169.
    EXPECT_EQ(TRSendControlMsg(button, 0x1022, 1 | (28 << 8), 0), 1034);  // Default
    EXPECT_EQ(TRSendControlMsg(edit, 0x1022, 1 | (33 << 8), 0), 1052);    // PasswordChar
    EXPECT_EQ(TRSendControlMsg(picture, 0x1022, 3, 0), 512);              // the control, at design time
    EXPECT_EQ(TRSendControlMsg(list, 0x1027, VK_DOWN, 0), 1);
    EXPECT_EQ(TRSendControlMsg(button, 0x1027, VK_DOWN, 0), 0);
    EXPECT_EQ(TRSendControlMsg(button, 0x1027, VK_RETURN, 0), 1);
    EXPECT_EQ(TRSendControlMsg(edit, 0x1027, VK_RETURN, 0), 0);  // no default button yet
    Set(button, 28, -1);
    // The edit's answer changed from 0 to 1 though only the button was set. Escape still gives 0,
    // as no cancel button has been set.
    EXPECT_EQ(TRSendControlMsg(edit, 0x1027, VK_RETURN, 0), 1);
    EXPECT_EQ(TRSendControlMsg(edit, 0x1027, VK_ESCAPE, 0), 0);
}
