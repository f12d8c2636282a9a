// The form rendered into a bitmap shows each control in its state.
#include "Rendered.h"


// Renders twice into one bitmap, before and after property 28 is cleared, and samples the same
// rectangle both times. The samples at row 10 stay clear of the corners, which keep the highlight
// colour even with the thick frame.
TEST_F(Rendered, ButtonsShowFaceFrameAndDefault) {
    Set(button, 28, -1);  // the default button: a thick frame at design time
    Render();
    RECT r = On(button);
    // Black in both column 0 and column 1 proves a frame two pixels thick; a single black line
    // would leave column 1 in the bevel colour that the second render finds there.
    EXPECT_EQ(image.At(r.left, r.top + 10), RGB(0, 0, 0));
    EXPECT_EQ(image.At(r.left + 1, r.top + 10), RGB(0, 0, 0));
    EXPECT_EQ(image.At(r.left, r.top), System(COLOR_BTNHIGHLIGHT));  // the corners
    EXPECT_EQ(image.At(r.left + 6, r.top + 4), System(COLOR_BTNFACE));
    Set(button, 28, 0);
    Render();
    EXPECT_EQ(image.At(r.left + 1, r.top + 10), System(COLOR_BTNHIGHLIGHT));  // the bevel, no thick frame
}

// No exact glyph pixels are expected: for each PictureType, a control that is set only has to look
// different from one of its own kind that is not. The two controls added here never get a value,
// so they serve as the unset half of each pair.
TEST_F(Rendered, CheckBoxesAndOptionButtonsShowTheirValue) {
    HCTL unchecked = AddAt("KVCheckBox", 10, 230, 100, 20);
    HCTL unset = AddAt("KVOptionButton", 120, 230, 100, 20);
    for (int pictureType : {0, 1, 2}) {
        Set(check, 31, pictureType);
        Set(unchecked, 31, pictureType);
        Set(option, 31, pictureType);
        Set(unset, 31, pictureType);
        Set(check, 30, 1);
        Set(option, 30, -1);
        Render();
        RECT glyphOn = On(check), glyphOff = On(unchecked);
        // Cutting both rectangles to their left 18 pixels keeps differing captions from passing as
        // a differing glyph. The unchecked box at x 10, for example, is compared from 10 to 28
        // instead of to 110.
        glyphOn.right = glyphOn.left + 18;
        glyphOff.right = glyphOff.left + 18;
        EXPECT_FALSE(image.Same(glyphOn, glyphOff)) << "check box, PictureType " << pictureType;
        RECT optionOn = On(option), optionOff = On(unset);
        optionOn.right = optionOn.left + 18;
        optionOff.right = optionOff.left + 18;
        EXPECT_FALSE(image.Same(optionOn, optionOff)) << "option button, PictureType " << pictureType;
        EXPECT_GT(image.Count(On(check), RGB(0, 0, 0)), 0);  // the caption in the button text colour
    }
}

TEST_F(Rendered, GroupBoxPictureEditLabelAndListShowTheirParts) {
    // The items go in before the selection, since index 1 needs at least two of them; counting
    // from zero, it selects "two".
    for (const char* item : {"one", "two", "three"}) Call("LBOXAddString", list, item);
    Set(list, 30, 1);  // CurSel
    Render();
    RECT g = On(group);
    EXPECT_EQ(image.At(g.left, g.top + 40), System(COLOR_BTNSHADOW));     // the frame's outer line
    EXPECT_EQ(image.At(g.left + 1, g.top + 40), System(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(image.At(g.left + 60, g.top + 85), System(COLOR_BTNFACE));
    RECT p = On(picture);
    EXPECT_EQ(image.At(p.left, p.top + 20), System(COLOR_BTNSHADOW));     // the sunken border
    EXPECT_EQ(image.At(p.left + 1, p.top + 20), System(COLOR_WINDOWFRAME));
    EXPECT_EQ(image.At(p.left + 50, p.top + 30), System(COLOR_BTNFACE));
    RECT e = On(edit);
    EXPECT_GT(image.Count(e, System(COLOR_WINDOW)), 0);
    EXPECT_GT(image.Count(e, System(COLOR_WINDOWTEXT)), 0);  // its text
    RECT l = On(label);
    EXPECT_EQ(image.At(l.right - 2, l.bottom - 2), System(COLOR_BTNFACE));
    EXPECT_GT(image.Count(l, RGB(0, 0, 0)), 0);
    RECT item;
    // The item rectangle comes in the list's client coordinates, so the list's corner on the form
    // is added before the bitmap is read. Sampling near the right edge avoids the short item text.
    SendMessageA(list->window, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    RECT listOnForm = On(list);
    POINT origin = {listOnForm.left, listOnForm.top};
    EXPECT_EQ(image.At(origin.x + item.right - 3, origin.y + item.top + 2), System(COLOR_HIGHLIGHT));
    // Item 2, "three", is not selected, so the same spot in its row must show the plain window
    // colour.
    SendMessageA(list->window, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(image.At(origin.x + item.right - 3, origin.y + item.top + 2), System(COLOR_WINDOW));
}

TEST_F(Rendered, DisabledTextStaysVisibleOnAGreyFace) {
    COLORREF grey = GetSysColor(COLOR_GRAYTEXT);
    // The face takes the very colour that disabled text normally has, so text drawn in that colour
    // would vanish into it.
    IOBJSetBackColor(button, grey);
    SetWindowTextA(button->window, "WWWW");
    EnableWindow(button->window, FALSE);
    Render();
    // The substitute must differ from the face: a system grey of RGB(128, 128, 128) expects the
    // light C0 grey, while a system grey that is already C0 expects the darker 80 grey.
    COLORREF expected = grey == RGB(0xC0, 0xC0, 0xC0) ? RGB(0x80, 0x80, 0x80) : RGB(0xC0, 0xC0, 0xC0);
    EXPECT_GT(image.Count(On(button), expected), 0);
}
