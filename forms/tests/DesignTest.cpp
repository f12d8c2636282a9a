// Design-time pieces: object names, selection and its handle windows, Align stacking,
// scripts and the control window procedure.
#include "EngineFixture.h"

namespace {
// Walks the direct children only and tells handles by their window class, so controls on the same
// surface are not counted. A class name too long for the buffer is cut short and cannot match.
int CountHandles(HWND parent) {
    int count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = "";
        GetClassNameA(child, name, sizeof name);
        count += strcmp(name, "TRHandle") == 0;
    }
    return count;
}
}  // namespace

// Generated names take the lowest free number, and a number used on another form is not free. The
// uniqueness check ignores case and looks across forms, while the lookup by name is exact in case.
TEST_F(EngineTest, GeneratedNamesFillGapsAndCountOtherFormsAsTaken) {
    LoadControls();
    UINT form = NewForm(), other = NewForm();
    TRForm* record = Record(form);
    HCTL one = Add(form, "KVTestButton");
    HCTL two = Add(form, "KVTestButton");
    HCTL three = Add(form, "KVTestButton");
    EXPECT_STREQ(IOBJGetName(three), "button3");
    TRFormDeleteControl(two);
    // Deleting the second button frees its number, so the next one becomes button2 and not
    // button4.
    EXPECT_STREQ(IOBJGetName(Add(form, "KVTestButton")), "button2");
    IOBJSetName(TRGetFormControl(instance, other), "Button4");
    EXPECT_EQ(IDSGNIsNameUnique(record, "BUTTON4"), 0);
    // Numbers 1 to 3 are used here and Button4 sits on the other form, so the first free number is
    // 5.
    EXPECT_STREQ(IOBJGetName(Add(form, "KVTestButton")), "button5");
    EXPECT_EQ(IDSGNIsNameUnique(record, "BUTTON1"), 0);
    EXPECT_EQ(IDSGNIsNameUnique(record, "menubar"), 0);  // the menu object is named with the form
    EXPECT_EQ(IDSGNFindObjectByName(record, "button1"), one);
    EXPECT_EQ(IDSGNFindObjectByName(record, "Button1"), nullptr);
    EXPECT_EQ(IDSGNGetDuplicateObject(record, "button1"), one);
    // The duplicate search finds Button4 for button4 on the other form, so the object it returns
    // need not belong to the record passed in.
    EXPECT_EQ(IDSGNGetDuplicateObject(record, "button4"), TRGetFormControl(instance, other));
    EXPECT_EQ(IDSGNGetDuplicateObject(record, "nothing"), nullptr);
    char name[256];
    IDSGNGetUniqueName(record, "frame", name);
    EXPECT_STREQ(name, "frame1");
    EXPECT_STREQ(IOBJGetName(nullptr), "NULL");
    // The value -1 is what the selection query hands out for several objects. It is no pointer, so
    // the name lookup has to catch it before reading the object, just as it does null.
    EXPECT_STREQ(IOBJGetName(reinterpret_cast<HCTL>(INT_PTR(-1))), "");
    EXPECT_STREQ(IOBJGetText(nullptr), "NULL");
    TRDeleteForm(instance, form);
    TRDeleteForm(instance, other);
}

// Follows one selection from the first object to none: the handles sit around the anchor, the
// anchor passes on when its object is deselected, and the handle windows go away with the last
// selected object.
TEST_F(EngineTest, SelectionShowsEightHandlesAroundTheAnchor) {
    LoadControls();
    UINT form = ShownForm(400, 300);
    TRForm* record = Record(form);
    HCTL first = Add(form, "KVTestButton");
    HCTL second = Add(form, "KVTestButton");
    Place(first, 10, 10, 80, 30);
    Place(second, 100, 10, 80, 30);
    IOBJSetSelected(first, TRUE);
    EXPECT_EQ(record->anchor, first);
    EXPECT_EQ(CountHandles(record->surface), 8);
    RECT handle;
    GetWindowRect(record->handles[5], &handle);  // id 6: middle of the right edge
    // GetWindowRect gives screen coordinates; the two corners are mapped to the surface, where the
    // object positions are measured.
    MapWindowPoints(nullptr, record->surface, reinterpret_cast<POINT*>(&handle), 2);
    // The first button spans 10 to 90 across and 10 to 40 down, so the middle of its right edge is
    // (90, 25).
    EXPECT_EQ((handle.left + handle.right) / 2, 90);
    EXPECT_EQ((handle.top + handle.bottom) / 2, 25);
    EXPECT_EQ(GetDlgCtrlID(record->handles[5]), 6);
    SetCursorPos(0, 0);
    SendMessageA(record->handles[5], WM_SETCURSOR, WPARAM(record->handles[5]), HTCLIENT);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEWE));
    int hit = 0;
    POINT onHandle = {90, 25};
    IOBJFindObject(record, onHandle, &hit);
    // On a handle, the hit value is the handle's id, counted from 1, and not its index 5 in the
    // array.
    EXPECT_EQ(hit, 6);

    IOBJSetSelected(second, TRUE);
    HCTL selected = nullptr;
    int count = 0;
    TRFormGetSelectedControl(instance, form, &selected, &count);
    EXPECT_EQ(count, 2);
    // With more than one object selected the result is the marker -1, so a caller must look at the
    // count before using the pointer.
    EXPECT_EQ(selected, reinterpret_cast<HCTL>(INT_PTR(-1)));
    IOBJMoveObjects(record, 5, 7);
    // Left and top are packed into one number: (10 + 5) * 1000 + (10 + 7) gives 15017, and the
    // second button, starting at 100, gives 105017.
    EXPECT_EQ(first->rect.left * 1000 + first->rect.top, 15017);
    EXPECT_EQ(second->rect.left * 1000 + second->rect.top, 105017);

    IOBJSetSelected(first, FALSE);
    // The anchor was deselected while another object stayed selected, so that one becomes the
    // anchor.
    EXPECT_EQ(record->anchor, second);
    TRFormGetSelectedControl(instance, form, &selected, &count);
    EXPECT_EQ(selected, second);
    IOBJSetSelected(second, FALSE);
    EXPECT_EQ(record->handles, nullptr);
    EXPECT_EQ(CountHandles(record->surface), 0);
    TRFormGetSelectedControl(instance, form, &selected, &count);
    // An empty selection is reported as the form's own object with a count of 1, so a count of 1
    // does not prove that a control is selected.
    EXPECT_EQ(selected, TRGetFormControl(instance, form));
    EXPECT_EQ(count, 1);
    TRDeleteForm(instance, form);
}

// Align 1 stacks from the top edge and 2 from the bottom edge. An aligned object takes the form's
// full width, keeps its height and loses its placed left and top.
TEST_F(EngineTest, AlignStacksObjectsAtTheTopAndBottom) {
    LoadControls();
    UINT form = NewForm(WS_POPUP);
    TRMoveForm(instance, form, 0, 0, 300, 200);
    HCTL formObject = TRGetFormControl(instance, form);
    HCTL top1 = Add(form, "KVTestFrame"), top2 = Add(form, "KVTestFrame"), bottom = Add(form, "KVTestFrame");
    Place(top1, 30, 50, 50, 20);
    Place(top2, 40, 60, 50, 30);
    Place(bottom, 0, 0, 50, 25);
    IOBJSetAlign(top1, 1);
    IOBJSetAlign(top2, 1);
    IOBJSetAlign(bottom, 2);
    RECT r;
    IOBJGetPosition(top1, &r);
    EXPECT_EQ(r.left * 1000 + r.top, 0);
    EXPECT_EQ(r.right, formObject->width);
    IOBJGetPosition(top2, &r);
    // The first object fills 0 to 20, so the second, 30 high, runs from 20 to 50.
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 50);
    IOBJGetPosition(bottom, &r);
    EXPECT_EQ(r.bottom, formObject->height);
    EXPECT_EQ(r.top, formObject->height - 25);
    // Resizing the form stacks the bands again.
    TRMoveForm(instance, form, 0, 0, 360, 260);
    IOBJGetPosition(bottom, &r);
    EXPECT_EQ(r.bottom, formObject->height);
    EXPECT_EQ(r.right, formObject->width);
    // Deleting a top object moves the one below it up.
    TRFormDeleteControl(top1);
    IOBJGetPosition(top2, &r);
    EXPECT_EQ(r.top, 0);
    // With no free band left nothing moves.
    Record(form)->alignedTop = Record(form)->alignedBottom;
    HCTL late = Add(form, "KVTestFrame");
    Place(late, 7, 8, 10, 10);
    IOBJSetAlign(late, 1);
    IOBJGetPosition(late, &r);
    // The packed position 7 * 1000 + 8 shows that the object stayed where it was placed, although
    // its align was set.
    EXPECT_EQ(r.left * 1000 + r.top, 7008);
    TRDeleteForm(instance, form);
}

TEST_F(EngineTest, ScriptsBelongToTheirEventsOnly) {
    LoadControls();
    UINT form = NewForm();
    HCTL button = Add(form, "KVTestButton");
    // Cleared by hand so that the check after the next call proves that setting a script raises
    // the flag.
    Record(form)->compileNeeded = 0;   // as after a run
    EXPECT_EQ(IOBJSetScript(button, "Click", "Beep", TRUE), 0);
    EXPECT_TRUE(Record(form)->compileNeeded) << "an edited script is compiled at the next run";
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "Beep");
    EXPECT_EQ(host.Last(53)->p2, 0);
    // An event the class does not have is refused with -1, and the script already stored for Click
    // is untouched.
    EXPECT_EQ(IOBJSetScript(button, "NoSuchEvent", "Lost", TRUE), -1);
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "Beep");
    EXPECT_STREQ(IOBJGetScript(button, "MouseUp"), "");
    // Null text removes the script; reading it afterwards gives an empty string, not null.
    EXPECT_EQ(IOBJSetScript(button, "Click", nullptr, FALSE), 0);
    EXPECT_STREQ(IOBJGetScript(button, "Click"), "");
    EXPECT_TRUE(Record(form)->scriptsModified);
    EXPECT_EQ(IOBJSetScriptByName(button, "Click", "x", 0), -1);  // not an OLE container
    EXPECT_EQ(IOBJInitOleScripts(button), -1);
    HCTL object = nullptr;
    const char* event = nullptr;
    int offset = -1;
    EXPECT_EQ(IDSGNGetSubEventFromLine(Record(form), 12, &object, &event, &offset), 1);
    EXPECT_EQ(object, TRGetFormControl(instance, form));
    EXPECT_STREQ(event, "Common");
    EXPECT_EQ(offset, 0);
    TRDeleteForm(instance, form);
}

TEST_F(EngineTest, StagedScriptsRefuseIndexesOutsideTheirTable) {
    LoadControls();
    UINT form = NewForm();
    HCTL button = Add(form, "KVTestButton");
    // Staging is for OLE container objects; a record of that class stands in here.
    TRClass ole = *button->cls;
    // Only a local copy of the class record is renamed, so other buttons sharing the real record
    // keep their class.
    ole.model.className = "KVOleCT";
    TRClass* real = button->cls;
    button->cls = &ole;
    EXPECT_EQ(IOBJSetScriptByName(button, "Go", nullptr, 0), -1);
    // The last index accepted is 49, so 50 and -1 are the nearest values on the wrong sides of the
    // table.
    EXPECT_EQ(IOBJSetScriptByName(button, "Go", "text", 50), -1);
    EXPECT_EQ(IOBJSetScriptByName(button, "Go", "text", -1), -1);
    EXPECT_EQ(IOBJSetScriptByName(button, "Go", "text", 49), 0);
    EXPECT_EQ(IOBJInitOleScripts(button), 0);  // no event is named "Go": nothing lands anywhere
    // Initialising uses up the staged table: the pointer is null afterwards even though no script
    // found its event.
    EXPECT_EQ(button->stagedScripts, nullptr);
    // The real class has to be back before the form is deleted, because the copy lives on this
    // test's stack.
    button->cls = real;
    TRDeleteForm(instance, form);
}

// Also on a form that once ran in place and came back: design is the form's mode alone.
TEST_F(EngineTest, ADesignClickSelectsTheControlWithoutPressingIt) {
    LoadControls();
    // Both rounds expect the same results; the second first switches the form to run mode (43) and
    // back to design (2) through attribute 3.
    for (bool ranInPlace : {false, true}) {
        SCOPED_TRACE(ranInPlace ? "after a run in place" : "fresh form");
        UINT form = ShownForm(300, 200);
        HCTL button = Add(form, "KVTestButton");
        Place(button, 20, 20, 80, 30);
        if (ranInPlace) {
            ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
            ASSERT_EQ(Record(form)->mode, UINT(kModeRun));
            ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
        }
        // The press goes to the button's own window, with coordinates inside the button, so the
        // control's window procedure has to turn it into a selection.
        SendMessageA(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(button->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(IOBJIsSelected(button), 1);
        EXPECT_EQ(SendMessageA(button->window, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        EXPECT_EQ(Record(form)->anchor, button);
        // A click on the bare surface deselects it again.
        SendMessageA(Record(form)->surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 150));
        EXPECT_EQ(IOBJIsSelected(button), 0);
        TRDeleteForm(instance, form);
    }
}

TEST_F(EngineTest, WindowsOfNoObjectAreNotLookedUp) {
    // A system button without a parent: a real window handle, but one that no form object owns.
    // The lookup must answer null for it, as for a null handle.
    HWND foreign = CreateWindowExA(0, "BUTTON", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(IDSGNLookup(nullptr, foreign), nullptr);
    EXPECT_EQ(IDSGNLookup(nullptr, nullptr), nullptr);
    DestroyWindow(foreign);
}

TEST_F(EngineTest, AControlThatCannotTakeTheFocusHandsItBack) {
    LoadControls();
    UINT form = ShownForm(300, 200, SW_SHOWNORMAL);
    HCTL button = Add(form, "KVTestButton");
    HCTL label = Add(form, "TestLabel");
    Place(button, 10, 10, 80, 30);
    Place(label, 10, 60, 80, 30);
    SetFocus(button->window);
    ASSERT_EQ(GetFocus(), button->window);
    // SetFocus returns after the focus messages are handled, so the label has already given the
    // focus back when the next line looks.
    SetFocus(label->window);
    EXPECT_EQ(GetFocus(), button->window);
    EXPECT_EQ(Record(form)->focusObject, button);
    TRDeleteForm(instance, form);
}

// Form attribute 22 against the selection of three objects, the first of them the
// current object: each code's resulting rectangles (left, top, width, height).
TEST_F(EngineTest, AlignSizesAndSpacesTheSelectionAgainstTheCurrentObject) {
    // Holds width and height instead of right and bottom, so a case shows directly whether a code
    // moved an object or resized it.
    struct Box {
        int left, top, width, height;
        bool operator==(const Box& o) const {
            return left == o.left && top == o.top && width == o.width && height == o.height;
        }
    };
    // Called A, B and C below. Their right edges are 50, 130 and 110, their bottom edges 70, 90
    // and 130.
    const Box start[3] = {{10, 50, 40, 20}, {100, 60, 30, 30}, {60, 120, 50, 10}};
    struct Case {
        UINT code;
        Box expected[3];
    };
    // Codes 21 to 24 line up left, right, top and bottom edges with A: for 22, B moves to 50 - 30
    // = 20. Codes 25 and 26 even out the gaps down and across, 27 to 29 copy A's width, height or
    // both, and 30 and 31 close the gaps. For 25 the span is 130 - 50 = 80 and the heights add up
    // to 60, so two gaps of 10 put B at 70 + 10 = 80.
    const Case cases[] = {
        {21, {{10, 50, 40, 20}, {10, 60, 30, 30}, {10, 120, 50, 10}}},
        {22, {{10, 50, 40, 20}, {20, 60, 30, 30}, {0, 120, 50, 10}}},
        {23, {{10, 50, 40, 20}, {100, 50, 30, 30}, {60, 50, 50, 10}}},
        {24, {{10, 50, 40, 20}, {100, 40, 30, 30}, {60, 60, 50, 10}}},
        {25, {{10, 50, 40, 20}, {100, 80, 30, 30}, {60, 120, 50, 10}}},   // gap (80 - 60) / 2
        {26, {{10, 50, 40, 20}, {100, 60, 30, 30}, {50, 120, 50, 10}}},   // left order A, C, B; gap 0
        {27, {{10, 50, 40, 20}, {100, 60, 40, 30}, {60, 120, 40, 10}}},
        {28, {{10, 50, 40, 20}, {100, 60, 30, 20}, {60, 120, 50, 20}}},
        {29, {{10, 50, 40, 20}, {100, 60, 40, 20}, {60, 120, 40, 20}}},
        {30, {{10, 50, 40, 20}, {100, 70, 30, 30}, {60, 100, 50, 10}}},
        {31, {{10, 50, 40, 20}, {100, 60, 30, 30}, {50, 120, 50, 10}}},
        {20, {{10, 50, 40, 20}, {100, 60, 30, 30}, {60, 120, 50, 10}}},   // no such code
        {32, {{10, 50, 40, 20}, {100, 60, 30, 30}, {60, 120, 50, 10}}},
    };
    LoadControls();
    UINT form = ShownForm(300, 200);
    HCTL objects[3] = {Add(form, "KVTestFrame"), Add(form, "KVTestFrame"), Add(form, "KVTestFrame")};
    auto reset = [&] {
        for (int i = 0; i < 3; ++i) Place(objects[i], start[i].left, start[i].top, start[i].width, start[i].height);
    };
    auto boxes = [&] {
        std::vector<Box> result;
        for (HCTL object : objects) {
            RECT r;
            IOBJGetPosition(object, &r);
            result.push_back({r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        return result;
    };
    // The order matters: the object selected first becomes the anchor, and the expected boxes are
    // all measured against it.
    for (HCTL object : objects) IOBJSetSelected(object, TRUE);
    ASSERT_EQ(Record(form)->anchor, objects[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each code changes the rectangles, so without a reset a case would start from the result
        // of the one before.
        reset();
        // Codes outside 21 to 31 also return 0, so only the unchanged boxes show that they did
        // nothing.
        EXPECT_EQ(TRFormAttrSet(instance, form, 22, c.code), 0);
        EXPECT_EQ(boxes(), std::vector<Box>(c.expected, c.expected + 3));
    }

    // One selected object cannot be spaced; without a current object nothing moves.
    reset();
    IOBJSetSelected(objects[1], FALSE);
    IOBJSetSelected(objects[2], FALSE);
    EXPECT_EQ(TRFormAttrSet(instance, form, 22, 25), 0);
    EXPECT_EQ(boxes(), std::vector<Box>(start, start + 3));
    // The second object is selected before the first is dropped, then dropped too, which leaves no
    // selection and a null anchor.
    IOBJSetSelected(objects[1], TRUE);
    IOBJSetSelected(objects[0], FALSE);
    IOBJSetSelected(objects[1], FALSE);
    ASSERT_EQ(Record(form)->anchor, nullptr);
    EXPECT_EQ(TRFormAttrSet(instance, form, 22, 21), 0);
    EXPECT_EQ(boxes(), std::vector<Box>(start, start + 3));

    // A running form is not aligned.
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    // Unlike an unknown code or a missing anchor, the wrong mode is reported as an error.
    EXPECT_EQ(TRFormAttrSet(instance, form, 22, 21), TRE_WRONGMODE);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    TRDeleteForm(instance, form);
}
