// Forms on screen: rendering into a bitmap, the run mode's events and the modal loop.
#include "EngineFixture.h"
#include "PixelImage.h"

namespace {

// A white canvas.
struct Bitmap : PixelImage {
    // The white fill gives untouched pixels a known colour, so a test can tell "nothing was drawn"
    // from "something was drawn". The stock brush belongs to the system and is not deleted.
    Bitmap(int width, int height) : PixelImage(width, height) {
        Fill({0, 0, width, height}, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
};

// Host message 95 carries the event's name as a pointer in p2. The names are copied out in arrival
// order, and messages with other ids are skipped.
std::vector<std::string> EventNames(const RecordingHost& host) {
    std::vector<std::string> names;
    for (const HostMessage& m : host.messages)
        if (m.id == 95) names.push_back(reinterpret_cast<const char*>(m.p2));
    return names;
}

// In form coordinates the frame covers 20..120 by 20..100. The label sits in it at 10,10 and so
// covers 30..60 by 30..50, and the shape covers 150..190 by 20..60. The pixel checks below depend
// on these numbers, and the order of the Add calls gives the objects their indexes 1, 2 and 3
// after the form itself.
class ShownForm : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        // The qualification is needed because inside this class the plain name ShownForm means the
        // class, not the inherited helper.
        form = EngineTest::ShownForm(320, 240);
        frame = Add(form, "KVTestFrame");
        Place(frame, 20, 20, 100, 80);
        label = Add(form, "TestLabel", frame);
        Place(label, 10, 10, 30, 20);
        shape = Add(form, "KVTestShape");
        Place(shape, 150, 20, 40, 40);
    }
    void TearDown() override {
        // Some tests end with the form still running, so this call also has to close a running
        // form. It comes before the base teardown because it still uses the instance.
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }
    UINT form = 0;
    HCTL frame = nullptr, label = nullptr, shape = nullptr;
};

}  // namespace

TEST_F(ShownForm, RenderedFormShowsItsControlsWherePlaced) {
    Bitmap image(320, 240);
    RECT target = {0, 0, 320, 240};
    ASSERT_EQ(TRFormRender(instance, form, image.dc, 0, &target), 0);
    EXPECT_EQ(image.At(100, 90), RGB(0, 0, 255));   // the frame
    EXPECT_EQ(image.At(40, 40), RGB(0, 255, 0));    // the label inside it, 10,10 into the frame
    EXPECT_EQ(image.At(170, 40), RGB(255, 0, 0));   // the graphical shape
    EXPECT_EQ(image.At(250, 200), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);  // the form's BackColor
    EXPECT_EQ(image.At(125, 40), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);   // between frame and shape

    // A target of half the size scales the picture: pixel 20,20 shows form point 40,40 (label),
    // 85,20 shows 170,40 (shape) and 50,45 shows 100,90 (frame).
    Bitmap half(160, 120);
    RECT small = {0, 0, 160, 120};
    ASSERT_EQ(TRFormRender(instance, form, half.dc, 0, &small), 0);
    EXPECT_EQ(half.At(20, 20), RGB(0, 255, 0));
    EXPECT_EQ(half.At(85, 20), RGB(255, 0, 0));
    EXPECT_EQ(half.At(50, 45), RGB(0, 0, 255));
    EXPECT_EQ(TRFormRender(instance, 99, half.dc, 0, &small), TRE_BADFORM);
}

TEST_F(ShownForm, PrintingAControlWindowPaintsItIntoTheGivenContext) {
    Bitmap image(100, 80);
    // Here the origin is the frame's own corner, so 50,70 lies inside its 100 by 80 area but below
    // the label, which ends at 30.
    SendMessageA(frame->window, WM_PRINT, WPARAM(image.dc), PRF_CLIENT);
    EXPECT_EQ(image.At(50, 70), RGB(0, 0, 255));
    // The same pixel is now form point 50,70, which the frame covers on screen. The background
    // colour there shows that this message paints the surface over the earlier blue without
    // painting the frame's window.
    SendMessageA(Record(form)->surface, WM_PRINTCLIENT, WPARAM(image.dc), PRF_CLIENT);
    EXPECT_EQ(image.At(50, 70), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
}

TEST(Rendering, AFormWithoutSizeDrawsNothing) {
    UINT handle = 0;
    ASSERT_EQ(TRCreate(&handle, nullptr, EngineModuleHandle(), TRF_DESIGN), 0);
    UINT form = 0;
    // The form is never given a size. Rendering it must still report success and leave the canvas
    // white.
    ASSERT_EQ(TRCreateForm(handle, &form, "", WS_POPUP, nullptr, 0), 0);
    Bitmap image(10, 10);
    RECT target = {0, 0, 10, 10};
    EXPECT_EQ(TRFormRender(handle, form, image.dc, 0, &target), 0);
    EXPECT_EQ(image.At(5, 5), RGB(255, 255, 255));
    TRDestroy(handle);
}

TEST_F(ShownForm, RunInPlaceFiresMouseFocusAndClickEventsOnTheFormObject) {
    // Attribute 3 is the run mode. An unknown value such as 5 is refused, while 43 runs the form
    // in place: the attribute reads back as 43, but the record's own mode becomes 2.
    EXPECT_EQ(TRFormAttrSet(instance, form, 3, 5), TRE_BADVALUE);
    EXPECT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    LPARAM mode = 0;
    TRFormAttrGet(instance, form, 3, &mode);
    EXPECT_EQ(mode, 43);
    EXPECT_EQ(Record(form)->mode, 2u);
    // Both parameters are checked in one number: p1 = 2 and p2 = 3 give 2 * 10 + 3 = 23.
    EXPECT_EQ(host.Last(18)->p1 * 10 + host.Last(18)->p2, 23);
    HWND surface = Record(form)->surface;
    host.messages.clear();
    // The point 250,200 is clear of the frame and the shape. The first press also brings the
    // focus, hence GotFocus after MouseDown; the right button adds neither a second GotFocus nor a
    // Click.
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 200));
    SendMessageA(surface, WM_LBUTTONUP, 0, MAKELPARAM(250, 200));
    SendMessageA(surface, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(250, 200));
    SendMessageA(surface, WM_RBUTTONUP, 0, MAKELPARAM(250, 200));
    EXPECT_EQ(EventNames(host),
              (std::vector<std::string>{"MouseDown", "GotFocus", "MouseUp", "Click", "MouseDown", "MouseUp"}));
    EXPECT_EQ(host.Count(96), 6);

    // The class's host event callback sees each event with its parameters, last first.
    static std::vector<std::pair<UINT, LPARAM>> seen;
    // The list is static because a lambda used as a plain function pointer cannot capture, so it
    // is emptied before use.
    seen.clear();
    TRSetEventCallback(TRGetModel(instance, "KVForm"), [](HCTL, UINT index, void** parameters) -> LRESULT {
        // With the parameters stored last first, index 3 holds the first of MouseDown's four. An
        // event without parameters is recorded as -1.
        seen.push_back({index, parameters ? *static_cast<LPARAM*>(parameters[3]) : -1});
        return 0;
    });
    SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 200));
    // The callback is set on the class, not on this form, so it is taken off before any further
    // event can reach it.
    TRSetEventCallback(TRGetModel(instance, "KVForm"), nullptr);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 1u);   // MouseDown is the form's event 1
    EXPECT_EQ(seen[0].second, 1);   // its first parameter, the left button

    // No event reaches anyone while the instance has events off, nor at design time.
    TRSystemFromHandle(instance)->flags &= ~TRF_EVENTS;
    host.messages.clear();
    SendMessageA(surface, WM_LBUTTONUP, 0, MAKELPARAM(250, 200));
    EXPECT_EQ(host.Count(95), 0);
    // Events are switched on again before the return to design mode, so the silence after the
    // double click is due to the mode and not to the flag.
    TRSystemFromHandle(instance)->flags |= TRF_EVENTS;
    EXPECT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(Record(form)->mode, 1u);
    SendMessageA(surface, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(250, 200));
    EXPECT_EQ(host.Count(95), 0);
}

TEST_F(ShownForm, ARunNeedsTheRunFlag) {
    // The host answers 7 to message 89. Without the run flag both ways of running ask the host,
    // hand its answer back as the result and leave the form in design mode 1.
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 89 ? 7 : 0; };
    TRObjectSetFlags(instance, TRF_RUN, 0);
    EXPECT_EQ(TRFormAttrSet(instance, form, 3, 3), 7);
    EXPECT_EQ(TRFormAttrSet(instance, form, 3, 43), 7);
    EXPECT_EQ(host.Count(89), 2);
    EXPECT_EQ(Record(form)->mode, 1u);
}

TEST_F(ShownForm, ARunCopyRunsAndIsDiscardedWithItsChanges) {
    // The design form's object and surface are remembered before the run, to prove later that the
    // very same ones come back and not rebuilt ones.
    HCTL designForm = TRGetFormControl(instance, form);
    HWND designSurface = Record(form)->surface;
    host.messages.clear();
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);
    TRForm* record = Record(form);
    EXPECT_EQ(record->mode, 2u);
    EXPECT_EQ(record->savedSurface, designSurface);
    EXPECT_NE(record->surface, designSurface);
    EXPECT_FALSE(IsWindowVisible(designSurface));
    // Four objects are the form, frame, label and shape. Message 51 also arrives four times for
    // the copy, and message 81 four times when the copy is discarded.
    ASSERT_EQ(record->objectCount, 4);
    HCTL runFrame = record->objects[1];
    EXPECT_EQ(runFrame->designCounterpart, frame);
    EXPECT_NE(runFrame->window, frame->window);
    EXPECT_STREQ(IOBJGetName(runFrame), IOBJGetName(frame));
    EXPECT_EQ(record->objects[2]->parent, runFrame);  // the label stays inside the copied frame
    EXPECT_EQ(host.Count(51), 4);

    // The copy shows where the design objects were.
    Bitmap image(320, 240);
    RECT target = {0, 0, 320, 240};
    ASSERT_EQ(TRFormRender(instance, form, image.dc, 0, &target), 0);
    EXPECT_EQ(image.At(100, 90), RGB(0, 0, 255));
    EXPECT_EQ(image.At(40, 40), RGB(0, 255, 0));

    // A change made while running is gone after the switch back.
    RECT moved;
    GUISetRectSize(&moved, 200, 150, 50, 50);
    // The move is applied to the copied frame, so the design frame must still stand at 20,20,
    // checked below as 20 * 1000 + 20 = 20020.
    IOBJSetPosition(runFrame, &moved);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(Record(form)->surface, designSurface);
    EXPECT_EQ(Record(form)->savedSurface, nullptr);
    EXPECT_TRUE(IsWindowVisible(designSurface));
    EXPECT_EQ(TRGetFormControl(instance, form), designForm);
    RECT place;
    IOBJGetPosition(frame, &place);
    EXPECT_EQ(place.left * 1000 + place.top, 20020);
    EXPECT_EQ(host.Count(81), 4);

    // Running again and closing the form while the copy exists frees both sets.
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 4), 0);
    // Mode 4 runs the form with debugFlag set. The test stops here without switching back, which
    // leaves the copy in place for TearDown to delete.
    EXPECT_EQ(Record(form)->debugFlag, 1u);
}

TEST_F(ShownForm, TwoFormsRunTheirOwnCopies) {
    UINT other = EngineTest::ShownForm(200, 100);
    HCTL otherShape = Add(other, "KVTestShape");
    Place(otherShape, 5, 5, 20, 20);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);
    ASSERT_EQ(TRFormAttrSet(instance, other, 3, 3), 0);
    EXPECT_NE(Record(form)->savedSurface, nullptr);
    EXPECT_NE(Record(other)->savedSurface, nullptr);
    EXPECT_EQ(TRFormAttrSet(instance, other, 3, 2), 0);
    EXPECT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    // The differing widths, 200 and 320, show that each form got its own design object back
    // although both copies existed at once.
    EXPECT_EQ(TRGetFormControl(instance, other)->width, 200);
    EXPECT_EQ(TRGetFormControl(instance, form)->width, 320);
    TRDeleteForm(instance, other);
}

namespace {
// A timer procedure has no parameter for user data, so the test and CloseModalForm share this
// record through g_watch.
struct ModalWatch {
    HWND otherFrame = nullptr;
    HWND modalContainer = nullptr;
    bool otherWasDisabled = false;
    int ticks = 0;
};
ModalWatch g_watch;
// Runs from the modal loop's own message dispatch. The first tick does nothing, and the second
// stops the timer so that the close cannot repeat. The other form's state is read before the
// window is destroyed, because closing ends the disabling.
void CALLBACK CloseModalForm(HWND, UINT, UINT_PTR timer, DWORD) {
    if (++g_watch.ticks < 2) return;
    KillTimer(nullptr, timer);
    g_watch.otherWasDisabled = !IsWindowEnabled(g_watch.otherFrame);
    DestroyWindow(g_watch.modalContainer);  // as a user closing the form would
}
}  // namespace

TEST_F(ShownForm, TheModalLoopDisablesTheOtherFormsUntilItsFormCloses) {
    UINT modal = NewForm(WS_POPUP);
    TRMoveForm(instance, modal, 50, 50, 100, 100);
    ShowWindow(Record(modal)->container, SW_SHOWNA);
    EXPECT_EQ(TRFormEnterModalLoop(instance, modal, form), TRE_WRONGMODE);  // design forms do not loop
    EXPECT_EQ(TRFormEnterModalLoop(instance, 99, form), TRE_BADFORM);
    EXPECT_EQ(TRFormEnterModalLoop(30, modal, form), TRE_BADINSTANCE);
    ASSERT_EQ(TRFormAttrSet(instance, modal, 3, 43), 0);
    // The record must be filled and the timer started before the loop is entered, since that call
    // does not return until the timer has closed the form.
    g_watch = ModalWatch{Record(form)->container, Record(modal)->container, false, 0};
    SetTimer(nullptr, 0, 10, CloseModalForm);
    EXPECT_EQ(TRFormEnterModalLoop(instance, modal, form), 0);
    EXPECT_TRUE(g_watch.otherWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(Record(form)->container));
    EXPECT_EQ(Record(form)->disabledBy, nullptr);
    EXPECT_EQ(host.Count(72), 1);
    EXPECT_EQ(host.Count(73), 1);
    EXPECT_GE(host.Count(1), 2);
    // Destroying the container also removed the form, so its handle no longer resolves and the
    // test does not delete it.
    EXPECT_EQ(TRFormFromHandle(TRSystemFromHandle(instance), modal), nullptr);
    EXPECT_EQ(TRSystemFromHandle(instance)->modalClose, 0u);
}

TEST_F(ShownForm, ReEnablingEveryModallyDisabledFormThroughTheInstance) {
    UINT other = NewForm(WS_POPUP);
    ShowWindow(Record(other)->container, SW_SHOWNA);
    // The forms are disabled directly, without a modal loop that would enable them again on its
    // way out; setting attribute 116 has to do it.
    TRModalDisableForms(TRSystemFromHandle(instance), Record(other), FALSE, FALSE);
    EXPECT_FALSE(IsWindowEnabled(Record(form)->container));
    EXPECT_EQ(TRAttrSet(instance, 116, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(Record(form)->container));
    TRDeleteForm(instance, other);
}

TEST_F(ShownForm, AControlClickFiresClickOnlyWhenReleasedOverIt) {
    HCTL button = Add(form, "KVTestButton");
    Place(button, 200, 150, 80, 30);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    // Both points are relative to the button and are turned into screen coordinates for
    // SetCursorPos. The second lies 50 pixels above and to the left of it.
    POINT inside = {10, 10}, outside = {-50, -50};
    ClientToScreen(button->window, &inside);
    ClientToScreen(button->window, &outside);
    host.messages.clear();
    SetCursorPos(inside.x, inside.y);
    SendMessageA(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageA(button->window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    std::vector<std::string> events = EventNames(host);
    // GotFocus is dropped because this check concerns the order of the mouse events and Click. The
    // second press expects no GotFocus, as the button already has the focus.
    events.erase(std::remove(events.begin(), events.end(), "GotFocus"), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
    host.messages.clear();
    SendMessageA(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    // The pointer leaves between press and release. The release still goes to the button's window,
    // so MouseUp fires but Click does not.
    SetCursorPos(outside.x, outside.y);
    SendMessageA(button->window, WM_LBUTTONUP, 0, MAKELPARAM(-50, -50));
    EXPECT_EQ(EventNames(host), (std::vector<std::string>{"MouseDown", "MouseUp"}));
    TRFormAttrSet(instance, form, 3, 2);
}

TEST_F(ShownForm, TheDebuggerStopDisablesTheOtherFormsUntilItResumes) {
    UINT other = NewForm(WS_POPUP);
    ShowWindow(Record(other)->container, SW_SHOWNA);
    // Code 409 reports the stop and 410 the resume. The host hears of them as messages 34 and 35,
    // once each.
    TRInternalCallback(instance, Record(form), 409, 0);
    EXPECT_FALSE(IsWindowEnabled(Record(other)->container));
    EXPECT_EQ(host.Count(34), 1);
    TRInternalCallback(instance, Record(form), 410, 0);
    EXPECT_TRUE(IsWindowEnabled(Record(other)->container));
    EXPECT_TRUE(IsWindowEnabled(Record(form)->container));
    EXPECT_EQ(host.Count(35), 1);
    TRDeleteForm(instance, other);
}
