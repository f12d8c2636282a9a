// Properties set and read back through the control, the refused values, the list methods
// and the method exports.
#include "OneOfEach.h"

TEST_F(OneOfEach, PropertiesReadBackWhatWasSet) {
    struct Case { HCTL* control; UINT position; LPARAM value; long expected; const char* what; };
    const Case cases[] = {
        {&button, 30, 1, 1, "push Alignment"},
        {&check, 29, 1, 1, "check Alignment"},
        {&check, 31, 2, 2, "check PictureType"},
        {&vscroll, 22, 50, 50, "scroll Max"},
        {&vscroll, 21, 10, 10, "scroll Min"},
        {&vscroll, 23, 30, 30, "scroll Value"},
        {&vscroll, 23, 80, 50, "scroll Value held to Max"},
        {&group, 27, 1, 1, "group BorderStyle"},
        {&group, 29, 4, 4, "group PictureJustify"},
        {&group, 31, 1, 1, "group Tiled"},
        {&list, 29, 0, 1, "ColWidth below 2 is 1"},
        {&list, 29, 40, 40, "ColWidth"},
        {&list, 31, 1, 1, "list Alignment"},
        {&edit, 31, 5, 5, "edit MaxLength"},
        {&edit, 28, 1, 0, "a single-line edit stays left-aligned"},
        {&label, 27, -1, 1, "label WordWrap"},
        {&picture, 18, 1, 1, "picture BorderStyle"},
        {&picture, 21, 7, 7, "picture PictureJustify"},
    };
    for (const Case& c : cases) {
        Set(*c.control, c.position, c.value);
        EXPECT_EQ(Get(*c.control, c.position), c.expected) << c.what;
    }
    EXPECT_EQ(SendMessageA(edit->window, EM_GETLIMITTEXT, 0, 0), 5);
}

TEST_F(OneOfEach, RefusedAndCutValues) {
    EXPECT_EQ(TRSendControlMsg(edit, 0x1004, 33, reinterpret_cast<LPARAM>("xy")), 1);
    EXPECT_EQ(TRSendControlMsg(edit, 0x1004, 33, reinterpret_cast<LPARAM>("*")), 0);
    // PasswordChar carries no check flag, so a longer text keeps its first character.
    TRSendControlMsg(edit, 0x1005, 33, reinterpret_cast<LPARAM>("#$"));
    EXPECT_EQ(GetText(edit, 33), "#");
    EXPECT_EQ(SendMessageA(edit->window, EM_GETPASSWORDCHAR, 0, 0), '#');
    // The password character and the limit survive a new window.
    Set(edit, 31, 7);
    Set(edit, 34, 1);  // Scrollbars: the window is made again
    EXPECT_EQ(SendMessageA(edit->window, EM_GETPASSWORDCHAR, 0, 0), '#');
    EXPECT_EQ(SendMessageA(edit->window, EM_GETLIMITTEXT, 0, 0), 7);
}

TEST_F(OneOfEach, ASimpleComboIsAHundredHighAndLosesItsBorder) {
    Set(combo, 28, 2);
    RECT r;
    IOBJGetPosition(combo, &r);
    EXPECT_EQ(r.bottom - r.top, 100);
    EXPECT_EQ(combo->borderStyle, 0);
    EXPECT_EQ(GetWindowLongA(combo->window, GWL_STYLE) & 3, CBS_SIMPLE);
    Set(combo, 28, 1);
    Set(combo, 28, 0);
    EXPECT_EQ(combo->borderStyle, 0);
}

// A new font makes an edit that is too short for it tall enough; with the indented border
// the engine draws, the window sits 2 pixels inside the rectangle on every side.
TEST_F(OneOfEach, AnEditGrowsToItsNewFontWithItsBorderAroundIt) {
    auto height = [](HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return int(r.bottom - r.top);
    };
    const struct { int border, inset; } cases[] = {{0, 0}, {1, 0}, {2, 4}};
    for (const auto& c : cases) {
        ASSERT_EQ(TRSetControlProperty(edit, 27, c.border), 0);
        // The window is never made shorter than its font needs: placed 1 high, it shows
        // the least height of the large font.
        ASSERT_EQ(TRSetControlProperty(edit, 19, 24), 0);
        Place(edit, 10, 110, 200, 1);
        const int needed = height(edit->window);
        // Placed with a small font, the window is 2 pixels short of the large font's need.
        ASSERT_EQ(TRSetControlProperty(edit, 19, 8), 0);
        Place(edit, 10, 110, 200, needed + c.inset - 2);
        ASSERT_EQ(height(edit->window), needed - 2) << "border " << c.border;
        ASSERT_EQ(TRSetControlProperty(edit, 19, 24), 0);
        RECT place;
        IOBJGetPosition(edit, &place);
        EXPECT_EQ(height(edit->window), needed) << "border " << c.border;
        EXPECT_EQ(place.bottom - place.top - c.inset, needed) << "border " << c.border;
    }
}

TEST_F(OneOfEach, LabelsSizeThemselvesToTheirCaption) {
    SetWindowTextA(label->window, "A rather long caption");
    Set(label, 29, -1);  // AutoSize
    RECT r;
    IOBJGetPosition(label, &r);
    HDC dc = GetDC(label->window);
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(label->window, WM_GETFONT, 0, 0)));
    SIZE text;
    GetTextExtentPoint32A(dc, "A rather long caption", 21, &text);
    ReleaseDC(label->window, dc);
    EXPECT_EQ(r.right - r.left, text.cx + 2);
    EXPECT_EQ(r.bottom - r.top, text.cy);
    EXPECT_EQ(r.left, 10);

    // A caption changed at run time fires Change.
    Run();
    Events().clear();
    SetWindowTextA(label->window, "Short");
    TRSendControlMsg(label, 0x1005, 24, reinterpret_cast<LPARAM>("Short"));
    EXPECT_EQ(Fired(), (std::vector<FiredEvent>{{"label1", "Change", {}}}));
    IOBJGetPosition(label, &r);
    EXPECT_LT(r.right - r.left, text.cx);
}

TEST_F(OneOfEach, EditLinesAndUndoReadBack) {
    Set(edit, 32, -1);
    SetWindowTextA(edit->window, "first\r\nsecond line");
    EXPECT_EQ(GetText(edit, 38, 1), "second line");
    EXPECT_EQ(GetText(edit, 38, 0), "first");
    EXPECT_EQ(GetText(edit, 38, 9), "");
    Call("EDITSetSelection", edit, LONG(0), LONG(5), LONG(0));
    Call("EDITReplaceSelection", edit, "1st");
    EXPECT_EQ(GetText(edit, 38, 0), "1st");
    EXPECT_EQ(Get(edit, 36), 0);  // a replaced selection cannot be undone
    Run();  // at design time the keys go to the designer
    SendMessageA(edit->window, WM_CHAR, 'x', 1);
    EXPECT_EQ(Get(edit, 36), 1);  // CanUndo
    Call("EDITUndo", edit);
    EXPECT_EQ(GetText(edit, 38, 0), "1st");
}

TEST_F(OneOfEach, ListMethodsAddRemoveAndClearItems) {
    auto method = [](HCTL control, WPARAM number, std::initializer_list<intptr_t> values) {
        struct { int32_t count; intptr_t slots[2]; } record = {int32_t(values.size() + 1), {0, 0}};
        int i = 0;
        for (intptr_t v : values) record.slots[i++] = v;
        return TRSendControlMsg(control, 0x1011, number, reinterpret_cast<LPARAM>(&record));
    };
    TRHSZ pear = TRCreateHsz(nullptr, "pear"), fig = TRCreateHsz(nullptr, "fig");
    for (HCTL control : {list, combo}) {
        UINT count = control == list ? LB_GETCOUNT : CB_GETCOUNT;
        EXPECT_EQ(method(control, 1, {intptr_t(pear)}), 0);
        EXPECT_EQ(method(control, 1, {intptr_t(fig), 1}), 381);  // index equal to the count
        EXPECT_EQ(method(control, 1, {intptr_t(fig), 0}), 0);
        EXPECT_EQ(SendMessageA(control->window, count, 0, 0), 2);
        // RemoveItem as a script calls it: through the engine's method export, which
        // sends the index as a 32-bit word; the item at that index goes, not the first.
        EXPECT_EQ(BASEMethodRemoveItem(control, 2), 381);
        EXPECT_EQ(SendMessageA(control->window, count, 0, 0), 2);
        char kept[16] = "";
        EXPECT_EQ(BASEMethodRemoveItem(control, 1), 0);
        SendMessageA(control->window, control == list ? LB_GETTEXT : CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(kept));
        EXPECT_STREQ(kept, "fig");
        EXPECT_EQ(SendMessageA(control->window, count, 0, 0), 1);
        EXPECT_EQ(method(control, 10, {}), 0);
        EXPECT_EQ(SendMessageA(control->window, count, 0, 0), 0);
        EXPECT_EQ(method(control, 3, {}), 0);  // Refresh is the engine's
    }
    TRDestroyHsz(pear);
    TRDestroyHsz(fig);
}

TEST_F(OneOfEach, MethodExportsSendTheirMessages) {
    Set(list, 32, 1);  // MultiSelect simple
    for (const char* item : {"a", "b", "c", "d", "e", "f", "g"}) Call("LBOXAddString", list, item);
    EXPECT_EQ(Call("LBOXGetCount", list), 7);
    Call("LBOXSetSel", list, LONG(3), LONG(1));  // the flag travels in wParam, the index in lParam
    EXPECT_EQ(Call("LBOXGetSel", list, LONG(3)), 1);
    Call("LBOXSelItemRange", list, LONG(1), LONG(4), LONG(6));
    EXPECT_EQ(Call("LBOXGetSelCount", list), 4);
    EXPECT_EQ(Call("LBOXFindStringExact", list, LONG(-1), "e"), 4);

    SetWindowTextA(edit->window, "0123456789abc");
    Call("EDITSetSelection", edit, LONG(4), LONG(9), LONG(77));
    int16_t start = -1, end = -1;
    Call("EDITGetSelection", edit, &start, &end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 9);

    Set(edit, 32, -1);
    EXPECT_EQ(Call("EDITSetTabStops", edit, "(P"), 1);
    EXPECT_EQ(Call("EDITSetTabStops", edit, std::string(40, 'x').c_str()), 1);
    EXPECT_EQ(Call("EDITSetTabStops", edit, ""), 1);

    Call("CBOXFonts", combo);
    EXPECT_GT(Call("CBOXGetCount", combo), 0);
}

TEST_F(OneOfEach, FolderListingsAreRefusedToUntrustedHosts) {
    char folder[MAX_PATH];
    GetModuleFileNameA(nullptr, folder, MAX_PATH);
    *strrchr(folder, '\\') = 0;
    std::string pattern = std::string(folder) + "\\*.KVX";
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 91 ? 3 : 0; };  // a web browser
    EXPECT_EQ(Call("LBOXDir", list, LONG(0), pattern.c_str()), LB_ERR);
    EXPECT_EQ(Call("CBOXDir", combo, LONG(0), pattern.c_str()), CB_ERR);
    EXPECT_EQ(Call("LBOXGetCount", list), 0);
    host.answer = nullptr;  // the development host
    EXPECT_GE(Call("LBOXDir", list, LONG(0), pattern.c_str()), 0);
    EXPECT_EQ(Call("LBOXFindString", list, LONG(-1), "KVCNTRL.KVX"), 0);
}
