// The controls driven as a user drives them at run time: clicks, typing, list selection,
// scroll bars and the keys that reach the default and cancel buttons; every event is
// recorded in order with its arguments.
#include "OneOfEach.h"

namespace {

std::vector<std::string> Names(const std::vector<FiredEvent>& events) {
    std::vector<std::string> names;
    for (const FiredEvent& e : events)
        if (e.event != "MouseMove" && e.event != "GotFocus" && e.event != "LostFocus") names.push_back(e.event);
    return names;
}

}  // namespace

TEST_F(OneOfEach, ClickingButtonsFiresTheirEventsAndSetsTheirValues) {
    Run();
    Click(button);
    EXPECT_EQ(Names(Fired("button1")), (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
    std::vector<FiredEvent> down = Fired("button1");
    EXPECT_EQ(down[0].arguments, (std::vector<LPARAM>{1, 0, 40, 12}));  // left button, no shift, x, y

    Click(check);
    EXPECT_EQ(Get(check, 30), 1);
    EXPECT_EQ(Names(Fired("check1")), (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
    Click(check);
    EXPECT_EQ(Get(check, 30), 0);

    // An option button that becomes set clears the others of its container only.
    Set(groupOption, 30, -1);
    EXPECT_EQ(Get(groupOption, 30), 1);
    Events().clear();
    Click(option);
    EXPECT_EQ(Get(option, 30), 1);
    EXPECT_EQ(Get(groupOption, 30), 1);
    EXPECT_EQ(Names(Fired("option1")), (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
    // Reached by the keyboard, an option button that was not set is clicked by the focus.
    Set(option, 30, 0);
    SetFocus(edit->window);
    Events().clear();
    SetFocus(option->window);
    EXPECT_EQ(Names(Fired("option1")), (std::vector<std::string>{"Click"}));
    EXPECT_EQ(Get(option, 30), 1);
    HCTL second = AddAt("KVOptionButton", 10, 200, 100, 20);
    Click(second);
    EXPECT_EQ(Get(second, 30), 1);
    EXPECT_EQ(Get(option, 30), 0);
    EXPECT_EQ(Get(groupOption, 30), 1);
}

TEST_F(OneOfEach, ThreeStateCheckBoxGoesFromGrayedToUnchecked) {
    Run();
    Set(check, 30, 2);
    EXPECT_EQ(Get(check, 30), 2);
    Click(check);
    EXPECT_EQ(Get(check, 30), 0);
}

TEST_F(OneOfEach, TypingIntoTheEditFiresKeyAndChangeEvents) {
    SetWindowTextA(edit->window, "");
    Run();
    SetFocus(edit->window);
    Events().clear();
    Type(edit->window, "ab");
    char text[16] = "";
    GetWindowTextA(edit->window, text, sizeof text);
    EXPECT_STREQ(text, "ab");
    std::vector<FiredEvent> changes, presses;
    for (const FiredEvent& e : Fired("edit1")) {
        if (e.event == "Change") changes.push_back(e);
        if (e.event == "KeyPress") presses.push_back(e);
    }
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_EQ(presses, (std::vector<FiredEvent>{{"edit1", "KeyPress", {'a'}}, {"edit1", "KeyPress", {'b'}}}));
    EXPECT_EQ(TRSetControlFlags(edit, 0, 0) & 0x10, 0x10u);  // the data-changed mark

    // A tab is not typed into a single-line edit.
    Key(edit->window, VK_TAB, '\t');
    GetWindowTextA(edit->window, text, sizeof text);
    EXPECT_STREQ(text, "ab");
}

TEST_F(OneOfEach, AMultiLineEditThatExpandsTabsTypesThem) {
    Set(edit, 32, -1);  // Multiline
    Set(edit, 29, -1);  // ExpandTabs
    SetWindowTextA(edit->window, "");
    HCTL plain = AddAt("KVEdit", 220, 110, 100, 40);
    Set(plain, 32, -1);
    SetWindowTextA(plain->window, "");
    Run();
    SetFocus(edit->window);
    Events().clear();
    Stroke(edit->window, VK_TAB);
    EXPECT_EQ(GetFocus(), edit->window);  // the edit kept its Tab
    char text[16] = "";
    GetWindowTextA(edit->window, text, sizeof text);
    EXPECT_STREQ(text, "\t");  // one tab: the character the key makes is not typed twice
    std::vector<FiredEvent> presses;
    for (const FiredEvent& e : Fired("edit1"))
        if (e.event == "KeyPress") presses.push_back(e);
    EXPECT_EQ(presses, (std::vector<FiredEvent>{{"edit1", "KeyPress", {9}}}));

    // The arrow keys stay with the edit too, and the next character is still typed.
    Stroke(edit->window, VK_LEFT);
    Stroke(edit->window, 'X');
    GetWindowTextA(edit->window, text, sizeof text);
    EXPECT_STREQ(text, "x\t");
    EXPECT_EQ(GetFocus(), edit->window);

    // A multi-line edit without ExpandTabs passes Tab on to the tab order.
    SetFocus(plain->window);
    Stroke(plain->window, VK_TAB);
    EXPECT_NE(GetFocus(), plain->window);
    GetWindowTextA(plain->window, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(OneOfEach, EnterAndEscapeClickTheDefaultAndCancelButtons) {
    HCTL cancel = AddAt("KVPushButton", 100, 230, 80, 24);
    Set(edit, 32, -1);  // a multi-line edit
    Set(button, 28, -1);
    Set(cancel, 29, -1);
    SetWindowTextA(edit->window, "");
    Run();
    SetFocus(edit->window);
    Events().clear();
    Key(edit->window, VK_RETURN, '\r');
    char text[16] = "";
    GetWindowTextA(edit->window, text, sizeof text);
    EXPECT_STREQ(text, "");  // Enter clicked the default button instead of starting a line
    EXPECT_EQ(Names(Fired("button1")), (std::vector<std::string>{"Click"}));
    Key(edit->window, VK_ESCAPE, 27);
    EXPECT_EQ(Names(Fired("button2")), (std::vector<std::string>{"Click"}));
    // The form's Enter and Escape messages reach the same buttons.
    Events().clear();
    EXPECT_EQ(TRSendControlMsg(label, 0x1215, 0, 0), 1);
    EXPECT_EQ(TRSendControlMsg(label, 0x1216, 0, 0), 1);
    EXPECT_EQ(Names(Events()), (std::vector<std::string>{"Click", "Click"}));
    EXPECT_EQ(Events()[0].control, "button1");
    EXPECT_EQ(Events()[1].control, "button2");
    // Only one button is the default: setting another clears the first.
    Set(cancel, 28, -1);
    EXPECT_EQ(Get(button, 28), 0);
    EXPECT_EQ(Get(cancel, 28), 1);
}

TEST_F(OneOfEach, SpacePressesButtonsAndCheckBoxes) {
    Run();
    SetFocus(check->window);
    Events().clear();
    Key(check->window, VK_SPACE, ' ');
    EXPECT_EQ(Get(check, 30), 1);
    std::vector<std::string> names = Names(Fired("check1"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Click"), 1);
    SetFocus(button->window);
    Events().clear();
    Key(button->window, VK_SPACE, ' ');
    names = Names(Fired("button1"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Click"), 1);
}

TEST_F(OneOfEach, SelectingListAndComboItemsFiresChange) {
    FillLists();
    Run();
    Events().clear();
    ClickListItem(1);
    EXPECT_EQ(Names(Fired("list1")), (std::vector<std::string>{"MouseDown", "Change", "MouseUp", "Click"}));
    EXPECT_EQ(Get(list, 30), 1);  // CurSel
    EXPECT_EQ(GetText(list, 36), "banana");
    EXPECT_EQ(GetText(list, 38, 2), "cherry");
    EXPECT_EQ(GetText(list, 42, 7), "");  // no such item

    SetFocus(combo->window);
    Events().clear();
    Key(combo->window, VK_DOWN);
    std::vector<std::string> names = Names(Fired("combo1"));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Change"), 1);
    EXPECT_EQ(Get(combo, 32), 0);
    EXPECT_EQ(GetText(combo, 30), "apple");
    EXPECT_EQ(GetText(combo, 33, 1), "banana");
}

TEST_F(OneOfEach, TypingIntoADropDownComboFiresEditChange) {
    Set(combo, 28, 0);  // Style: drop-down with an edit field
    Run();
    HWND field = GetWindow(combo->window, GW_CHILD);
    ASSERT_NE(field, nullptr);
    Events().clear();
    SendMessageA(field, WM_CHAR, 'x', 1);
    // The engine's edit child fires the control's KeyPress before the edit takes the key.
    EXPECT_EQ(Names(Fired("combo1")), (std::vector<std::string>{"KeyPress", "EditChange"}));
    EXPECT_EQ(GetText(combo, 29), "x");
}

TEST_F(OneOfEach, ScrollBarArrowsAndThumbFireScroll) {
    Run();
    HWND bar = vscroll->window;
    RECT client;
    GetClientRect(bar, &client);
    // The bottom arrow: the scroll bar tracks the press until the button comes up.
    int x = client.right / 2, y = client.bottom - 3;
    Events().clear();
    PostMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Pump();
    EXPECT_EQ(Get(vscroll, 23), 1);
    std::vector<FiredEvent> scrolls;
    for (const FiredEvent& e : Fired("vscroll1"))
        if (e.event == "Scroll") scrolls.push_back(e);
    EXPECT_EQ(scrolls, (std::vector<FiredEvent>{{"vscroll1", "Scroll", {1}}}));

    // Dragging the thumb fires Scroll on every change of position and once at the end.
    Events().clear();
    SendMessageA(bar, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), reinterpret_cast<LPARAM>(bar));
    SendMessageA(GetParent(bar), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), reinterpret_cast<LPARAM>(bar));
    SendMessageA(GetParent(bar), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 55), reinterpret_cast<LPARAM>(bar));
    SendMessageA(GetParent(bar), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 55), reinterpret_cast<LPARAM>(bar));
    SendMessageA(GetParent(bar), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Fired("vscroll1"), (std::vector<FiredEvent>{{"vscroll1", "Scroll", {30}},
                                                          {"vscroll1", "Scroll", {55}},
                                                          {"vscroll1", "Scroll", {55}}}));
    EXPECT_EQ(Get(vscroll, 23), 55);
    // A page down moves by LargeChange; the range's end holds.
    Set(vscroll, 20, 50);
    SendMessageA(GetParent(bar), WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Get(vscroll, 23), 100);
}

TEST_F(OneOfEach, NoEventsAtDesignTime) {
    Click(button);
    Type(edit->window, "q");
    EXPECT_TRUE(Events().empty());
}
