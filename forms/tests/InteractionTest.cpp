// A running form driven as a user would: events reach the script bridge in order with
// their arguments, keys move the focus along the tab order, access keys, Enter and
// Escape, standard methods reach the control procedure, and objects are dragged.
#include <algorithm>
#include "EngineFixture.h"
#include "MessagePump.h"
#include "RecordingBridge.h"

namespace {

using MessagesFunction = int (*)(UINT*, int);
using ClearFunction = void (*)();

class RunningForm : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        form = ShownForm(400, 300);
        RecordingBridge::Events().clear();
        RecordingBridge::Answer() = 0;
        TRScriptBridge bridge = {&RecordingBridge::Fire, nullptr, nullptr};
        TRSetScriptBridge(&bridge);
        HMODULE module = GetModuleHandleA("TESTCTL.KVX");
        messages = reinterpret_cast<MessagesFunction>(GetProcAddress(module, "TestControlsMessages"));
        clear = reinterpret_cast<ClearFunction>(GetProcAddress(module, "TestControlsClearMessages"));
    }
    void TearDown() override {
        TRSetScriptBridge(nullptr);
        TRDeleteForm(instance, form);
        EngineTest::TearDown();
    }
    HCTL Control(const char* className, const char* caption, int left, int top) {
        HCTL object = Add(form, className);
        Place(object, left, top, 60, 24);
        if (caption) TRSetControlProperty(object, TR_STDPROPERTY(12), LPARAM(caption));
        return object;
    }
    void Run() { ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0); }
    static void Key(UINT message, WPARAM key) { SendMessageA(GetFocus(), message, key, 0); }
    static void Shift(bool down) {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = down ? 0x80 : 0;
        SetKeyboardState(state);
    }
    bool Received(UINT message) {
        UINT buffer[512];
        int count = messages(buffer, 512);
        for (int i = 0; i < count && i < 512; ++i)
            if (buffer[i] == message) return true;
        return false;
    }
    UINT form = 0;
    MessagesFunction messages = nullptr;
    ClearFunction clear = nullptr;
};

}  // namespace

TEST_F(RunningForm, AClickFiresItsEventsInOrderWithArgumentsAndTellsTheHost) {
    HCTL button = Control("TRPushButton", "Go", 100, 100);
    Run();
    POINT inside = {10, 12};
    ClientToScreen(button->window, &inside);
    SetCursorPos(inside.x, inside.y);
    host.messages.clear();
    SendMessageA(button->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
    SendMessageA(button->window, WM_LBUTTONUP, 0, MAKELPARAM(10, 12));
    std::vector<std::string> names = RecordingBridge::Names("push1");
    names.erase(std::remove(names.begin(), names.end(), "GotFocus"), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"MouseDown", "MouseUp", "Click"}));
    const FiredEvent& down = RecordingBridge::Events().front().event == "MouseDown" ? RecordingBridge::Events().front()
                                                                                    : RecordingBridge::Events()[1];
    EXPECT_EQ(down.arguments, (std::vector<LPARAM>{1, 0, 10, 12}));
    // Each event: 95 before, 96 after, 89 when it is done.
    std::vector<UINT> order;
    for (const HostMessage& m : host.messages)
        if (m.id == 95 || m.id == 96 || m.id == 89) order.push_back(m.id);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<UINT>(order.end() - 3, order.end()), (std::vector<UINT>{95, 96, 89}));

    // A procedure halted by an unload answers 3 and the host hears 93.
    RecordingBridge::Answer() = 3;
    EXPECT_EQ(TRFireEvent(button, 0, nullptr), 3);
    EXPECT_EQ(host.Count(93), 1);
    RecordingBridge::Answer() = 0;

    // Nothing fires while the engine sets a caption, nor once the form is in design mode.
    RecordingBridge::Events().clear();
    button->flags |= 0x20;
    EXPECT_EQ(TRFireEvent(button, 0, nullptr), 0);
    button->flags &= ~0x20u;
    TRFormAttrSet(instance, form, 3, 2);
    EXPECT_EQ(TRFireEvent(button, 0, nullptr), 0);
    EXPECT_TRUE(RecordingBridge::Events().empty());
}

TEST_F(RunningForm, TabWrapsAndSkipsWhatCannotTakeTheFocus) {
    HCTL first = Control("TRPushButton", "&Go", 10, 10);
    HCTL option1 = Control("TROptionButton", "One", 10, 40);
    HCTL option2 = Control("TROptionButton", "Two", 10, 70);
    HCTL option3 = Control("TROptionButton", "Three", 10, 100);
    Control("KVAccessLabel", "&Save", 10, 130);
    HCTL last = Control("TRPushButton", "Last", 10, 160);
    HCTL disabled = Control("TRPushButton", "Off", 100, 160);
    TRSetControlProperty(option2, 2, 1);
    TRSetControlProperty(disabled, TR_STDPROPERTY(9), 0);
    Run();
    SetFocus(first->window);
    ASSERT_EQ(GetFocus(), first->window);
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), option2->window);  // only the chosen option button is a Tab stop
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), last->window);     // the label cannot take the focus
    Key(WM_KEYDOWN, VK_TAB);
    EXPECT_EQ(GetFocus(), first->window);    // past the disabled button, wrapping to index 0
    Shift(true);
    Key(WM_KEYDOWN, VK_TAB);
    Shift(false);
    EXPECT_EQ(GetFocus(), last->window);
    (void)option1;
    (void)option3;
}

TEST_F(RunningForm, AccessKeysEnterAndEscape) {
    HCTL go = Control("TRPushButton", "&Go", 10, 10);
    Control("KVAccessLabel", "&Save", 10, 40);
    HCTL saved = Control("TRPushButton", "Name", 10, 70);
    HCTL other = Control("KVProbe", nullptr, 10, 100);
    TRSetControlProperty(go, 7, 1);  // Default
    Run();
    SetFocus(saved->window);
    clear();
    Key(WM_SYSKEYDOWN, 'G');
    EXPECT_EQ(GetFocus(), go->window);
    EXPECT_TRUE(Received(0x100D));
    // A key is a virtual-key code: F4 has the code of the character 's' but types none,
    // so Alt+F4 is no access key.
    Key(WM_SYSKEYDOWN, VK_F4);
    EXPECT_EQ(GetFocus(), go->window);
    Key(WM_SYSKEYDOWN, 'S');
    EXPECT_EQ(GetFocus(), saved->window);  // the label passes the focus on in tab order
    clear();
    Key(WM_KEYDOWN, VK_RETURN);
    EXPECT_TRUE(Received(0x1215));
    Key(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_TRUE(Received(0x1216));
    // Without any push button, Enter is not handled.
    HCTL formObject = TRGetFormControl(instance, form);
    TRFormAttrSet(instance, form, 3, 2);
    TRFormDeleteControl(go);
    TRFormDeleteControl(saved);
    Run();
    EXPECT_EQ(IOBJHandleSpecialKey(formObject, VK_RETURN), 0);
    (void)other;
}

TEST_F(RunningForm, StandardMethodsReachTheControlProcedure) {
    HCTL probe = Control("KVProbe", nullptr, 10, 10);
    using LastMethod = UINT (*)(LPARAM*, char*);
    auto lastMethod = reinterpret_cast<LastMethod>(GetProcAddress(GetModuleHandleA("TESTCTL.KVX"), "TestControlsLastMethod"));
    LPARAM block[6];
    char item[64];
    BASEMethodMove(probe, 10, 20, 300, 200);
    EXPECT_EQ(lastMethod(block, item), 4u);
    EXPECT_EQ(std::vector<LPARAM>(block, block + 5), (std::vector<LPARAM>{5, 10, 20, 300, 200}));
    RECT r;
    IOBJGetPosition(probe, &r);
    EXPECT_EQ(r.left * 1000 + r.top, 10020);
    EXPECT_EQ(r.right - r.left, 300);
    int32_t two[] = {3, 40, 50};
    TRSendControlMsg(probe, 0x1011, 4, LPARAM(two));  // a count of 2: left and top only
    IOBJGetPosition(probe, &r);
    EXPECT_EQ(r.left * 1000 + r.top, 40050);
    EXPECT_EQ(r.right - r.left, 300);
    BASEMethodAdditem(probe, "first item");
    EXPECT_EQ(lastMethod(block, item), 1u);
    EXPECT_STREQ(item, "first item");
    BASEMethodRemoveItem(probe, 3);
    EXPECT_EQ(lastMethod(block, item), 2u);
    EXPECT_EQ(block[1], 3);
    BASEMethodClear(probe);
    EXPECT_EQ(lastMethod(block, item), 10u);
}

TEST_F(RunningForm, DraggingAnObjectFiresDragOverAndDragDrop) {
    HCTL source = Control("TRPushButton", "Drag", 10, 10);
    HCTL target = Control("KVProbe", nullptr, 200, 10);
    TRSetControlProperty(source, 0, LPARAM("Source"));
    IOBJSetDragMode(source, 1);
    Run();
    auto moveTo = [](HCTL object, int x, int y) {
        POINT point = {x, y};
        ClientToScreen(object->window, &point);
        SetCursorPos(point.x, point.y);
        SendMessageA(GetCapture() ? GetCapture() : object->window, WM_MOUSEMOVE, MK_LBUTTON, 0);
    };
    POINT start = {5, 5};
    ClientToScreen(source->window, &start);
    SetCursorPos(start.x, start.y);
    SendMessageA(source->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Record(form)->dragInProgress, 1u);
    RecordingBridge::Events().clear();
    moveTo(target, 5, 5);
    moveTo(target, 8, 6);
    moveTo(source, 3, 3);   // back over the dragged object: no event
    moveTo(target, 9, 9);
    SendMessageA(GetCapture() ? GetCapture() : source->window, WM_LBUTTONUP, 0, 0);
    std::vector<std::pair<std::string, LPARAM>> seen;
    for (const FiredEvent& e : RecordingBridge::Events())
        if (e.event == "DragOver" || e.event == "DragDrop")
            seen.push_back({e.object + "." + e.event, e.event == "DragOver" ? e.arguments[3] : e.arguments[1]});
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, LPARAM>>{
                        {"probe1.DragOver", 0}, {"probe1.DragOver", 2}, {"probe1.DragOver", 2}, {"probe1.DragDrop", 9}}));
    EXPECT_EQ(Record(form)->dragInProgress, 0u);
    for (const FiredEvent& e : RecordingBridge::Events())
        if (e.event == "DragDrop") EXPECT_EQ(e.arguments[0], LPARAM(source));  // Source

    // A host answering 97 suppresses the drag events; DragMode 0 starts nothing.
    host.answer = [](const HostMessage& m) -> LPARAM { return m.id == 97 ? 1 : 0; };
    SetCursorPos(start.x, start.y);
    SendMessageA(source->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    RecordingBridge::Events().clear();
    moveTo(target, 5, 5);
    SendMessageA(GetCapture() ? GetCapture() : source->window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(RecordingBridge::Names("probe1"), std::vector<std::string>{});
    host.answer = nullptr;
    IOBJSetDragMode(source, 0);
    SendMessageA(source->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Record(form)->dragInProgress, 0u);
    SendMessageA(source->window, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    TRFormAttrSet(instance, form, 3, 2);
}

// A press that starts the form's automatic drag fires no MouseDown; without DragMode it does.
TEST_F(RunningForm, APressThatStartsADragFiresNoMouseDown) {
    HCTL formObject = TRGetFormControl(instance, form);
    Run();
    for (int dragMode : {1, 0}) {
        SCOPED_TRACE(dragMode);
        IOBJSetDragMode(formObject, dragMode);
        RecordingBridge::Events().clear();
        SendMessageA(Record(form)->surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 100));
        EXPECT_EQ(Record(form)->dragInProgress, UINT(dragMode));
        const std::vector<std::string> names = RecordingBridge::Names();
        EXPECT_EQ(std::count(names.begin(), names.end(), "MouseDown"), dragMode ? 0 : 1);
        SendMessageA(GetCapture() ? GetCapture() : Record(form)->surface, WM_LBUTTONUP, 0, MAKELPARAM(150, 100));
        EXPECT_EQ(Record(form)->dragInProgress, 0u);
    }
    TRFormAttrSet(instance, form, 3, 2);
}

TEST_F(RunningForm, TheTimerPropertyFiresOnceAndZeroStopsIt) {
    HCTL formObject = TRGetFormControl(instance, form);
    Run();
    TRSetControlProperty(formObject, 28, 30);
    auto timers = [] {
        int count = 0;
        for (const std::string& name : RecordingBridge::Names()) count += name == "Timer";
        return count;
    };
    // The limit only ends a test whose timer never fires.
    for (DWORD started = GetTickCount(); timers() == 0 && GetTickCount() - started < 60000;) {
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    EXPECT_EQ(timers(), 1);
    PumpPast(120);   // four intervals: a timer that repeated would have fired again
    EXPECT_EQ(timers(), 1);  // once per setting
    RecordingBridge::Events().clear();
    TRSetControlProperty(formObject, 28, 30);
    TRSetControlProperty(formObject, 28, 0);
    PumpPast(120);
    EXPECT_EQ(timers(), 0);
    TRFormAttrSet(instance, form, 3, 2);
}

TEST_F(RunningForm, F1AtDesignTimeAsksTheHostForTheControlsHelp) {
    HCTL go = Control("TRPushButton", "Go", 10, 10);
    host.messages.clear();
    EXPECT_EQ(TRProcessKeyboard(go, go->window, WM_KEYDOWN, VK_F1, 0), 1);
    EXPECT_GE(host.Count(90), 1);
    // Tab at design time selects the next object in tab order.
    HCTL next = Control("KVProbe", nullptr, 10, 40);
    EXPECT_EQ(IOBJHandleSpecialKey(go, VK_TAB), 1);
    EXPECT_TRUE(IOBJIsSelected(next));
}

TEST_F(RunningForm, ABoundControlFetchesAndStoresItsValueThroughTheDataControl) {
    HCTL bound = Control("KVProbe", nullptr, 10, 10);
    HCTL data = Control("KVProbe", nullptr, 10, 40);
    using LastMethod = UINT (*)(LPARAM*, char*);
    auto lastMethod = reinterpret_cast<LastMethod>(GetProcAddress(GetModuleHandleA("TESTCTL.KVX"), "TestControlsLastMethod"));
    TRBindingBlock block = {};
    block.dataControl = data;
    block.boundObject = bound;
    EXPECT_EQ(TRSendControlMsg(bound, 0x102B, 0, LPARAM(&block)), 0);  // no field named yet
    EXPECT_EQ(PropertyGetWord(bound, 2), 0);
    TRSetControlProperty(bound, TR_STDPROPERTY(41), LPARAM("Amount"));
    EXPECT_EQ(TRSendControlMsg(bound, 0x102B, 0, LPARAM(&block)), 0);
    EXPECT_EQ(PropertyGetWord(bound, 2), 42);
    EXPECT_EQ(TRSetControlFlags(bound, 0, 0) & 0x30, 0u);  // fetched values are not changes
    block.action = 0x48;
    PropertySetWord(bound, 2, 7);
    EXPECT_EQ(TRSetControlFlags(bound, 0, 0) & 0x10, 0x10u);
    EXPECT_EQ(TRSendControlMsg(bound, 0x102D, 0, LPARAM(&block)), 0);  // this action only clears the flag
    EXPECT_EQ(TRSetControlFlags(bound, 0, 0) & 0x10, 0u);
    block.action = 0;
    PropertySetWord(bound, 2, 7);
    EXPECT_EQ(TRSendControlMsg(bound, 0x102D, 0, LPARAM(&block)), 0);
    LPARAM words[6];
    char item[64];
    lastMethod(words, item);
    EXPECT_STREQ(item, "7");
    EXPECT_EQ(block.fieldName, nullptr);  // the engine's texts are freed
}

TEST_F(RunningForm, AnArrowKeyAtDesignTimeMovesTheSelectionOneStep) {
    HCTL probe = Control("KVProbe", nullptr, 10, 10);
    IOBJSetSelected(probe, TRUE);
    SendMessageA(probe->window, WM_KEYDOWN, VK_RIGHT, 0);
    RECT place;
    IOBJGetPosition(probe, &place);
    EXPECT_EQ(place.left, 11);
}

// Keys typed into a drop-down combo box reach its edit child: they fire the control's key
// events, Enter closes an open list and Tab moves on in the tab order.
TEST_F(RunningForm, AComboBoxsEditChildFiresKeyEventsAndKnowsEnterAndTab) {
    HCTL combo = Control("KVTestCombo", nullptr, 10, 10);
    Place(combo, 10, 10, 120, 120);
    HCTL next = Control("TRPushButton", "Next", 10, 160);
    Run();
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo->window, &info));
    HWND edit = info.hwndItem;
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(edit, combo->window);
    RecordingBridge::Events().clear();
    SendMessageA(edit, WM_KEYDOWN, 'A', 0);
    SendMessageA(edit, WM_CHAR, 'a', 0);
    SendMessageA(edit, WM_KEYUP, 'A', 0);
    EXPECT_EQ(RecordingBridge::Names(IOBJGetName(combo)), (std::vector<std::string>{"KeyDown", "KeyPress", "KeyUp"}));
    ASSERT_FALSE(RecordingBridge::Events().empty());
    EXPECT_EQ(RecordingBridge::Events()[1].arguments[0], 'a');

    SendMessageA(combo->window, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_NE(SendMessageA(combo->window, CB_GETDROPPEDSTATE, 0, 0), 0);
    SendMessageA(edit, WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(SendMessageA(combo->window, CB_GETDROPPEDSTATE, 0, 0), 0);
    SendMessageA(edit, WM_CHAR, VK_RETURN, 0);   // with the list closed it is swallowed too
    EXPECT_EQ(SendMessageA(combo->window, CB_GETDROPPEDSTATE, 0, 0), 0);

    SetFocus(edit);
    SendMessageA(edit, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), next->window);
    TRFormAttrSet(instance, form, 3, 2);
}

// Running in place leaves the form's run-in-place flag set for its next run; back in
// design its controls are design objects again.
TEST_F(RunningForm, AFormBackFromRunningInPlaceReportsDesignToItsControls) {
    HCTL button = Control("KVTestButton", "B", 10, 10);
    EXPECT_EQ(VBX_GetObjectMode(button), 1);
    Run();
    EXPECT_EQ(VBX_GetObjectMode(button), 2);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_EQ(Record(form)->runInPlace, 1u);
    EXPECT_EQ(VBX_GetObjectMode(button), 1);
    Run();   // and it runs in place again
    EXPECT_EQ(VBX_GetObjectMode(button), 2);
    TRFormAttrSet(instance, form, 3, 2);
}

// The run hides a control whose Visible is off; back in design it shows again, as design
// mode shows every control, so the designer can still see and choose it.
TEST_F(RunningForm, AControlHiddenByItsVisibleShowsAgainInDesignAfterARunInPlace) {
    HCTL button = Control("KVTestButton", "B", 10, 10);
    ASSERT_EQ(TRSetControlProperty(button, TR_STDPROPERTY(10), 0), 0);
    EXPECT_TRUE(IsWindowVisible(button->window));
    Run();
    EXPECT_FALSE(IsWindowVisible(button->window));
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    EXPECT_TRUE(IsWindowVisible(button->window));
    LPARAM visible = 1;
    ASSERT_EQ(TRGetControlProperty(button, TR_STDPROPERTY(10), &visible), 0);
    EXPECT_EQ(visible, 0);  // the property keeps what the form stores
}
