// The base controls bound to the test data control (TRDATA.VBX, one record set with the
// field "Name"): push buttons move its current record and set and go to bookmarks, and a
// list box refills itself with the field of every record when the data control says so.
#include <algorithm>
#include "BaseForm.h"

namespace {

template <typename T> T DataExport(const char* name) {
    return reinterpret_cast<T>(GetProcAddress(GetModuleHandleA("TRDATA.VBX"), name));
}

void SetRecords(std::vector<const char*> texts) {
    DataExport<void (*)(const char* const*, int)>("TestDataSetRecords")(texts.data(), int(texts.size()));
}
int CurrentRecord() { return DataExport<int (*)()>("TestDataCurrentRecord")(); }
std::vector<uint16_t> Methods() {
    uint16_t actions[64];
    int count = DataExport<int (*)(uint16_t*, int)>("TestDataMethods")(actions, 64);
    return std::vector<uint16_t>(actions, actions + (count < 64 ? count : 64));
}

std::vector<std::string> Items(HWND list) {
    std::vector<std::string> items;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = "";
        SendMessageA(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

}  // namespace

class DataBinding : public BaseForm {
protected:
    void SetUp() override {
        BaseForm::SetUp();
        ASSERT_EQ(TRRegisterModelFile(instance, "TRDATA.VBX"), 0);
        data = AddAt("KVTestData", 300, 10, 40, 20);
        ASSERT_NE(data, nullptr);
        SetRecords({"Apple", "", "Cherry", "Damson"});
    }

    // A push button bound to the data control with the given DataAction.
    HCTL BoundButton(int dataAction) {
        HCTL button = AddAt("KVPushButton", 10, 10 + 30 * buttons++, 100, 24);
        EXPECT_EQ(TRSetControlProperty(button, TR_STDPROPERTY(40), LPARAM(IOBJGetName(data))), 0);
        Set(button, 35, dataAction);
        return button;
    }

    // The button's access key, which clicks it as Enter and Escape do.
    static void AccessKey(HCTL button) { EXPECT_EQ(TRSendControlMsg(button, 0x100D, 0, 0), 1); }

    static LRESULT Notice(HCTL list, HCTL from, uint16_t action) {
        TRBindingBlock block = {};
        block.action = action;
        block.dataControl = from;
        return TRSendControlMsg(list, 0x102B, 0, LPARAM(&block));
    }

    HCTL data = nullptr;
    int buttons = 0;
};

TEST_F(DataBinding, PushButtonsMoveTheRecordAndKeepABookmark) {
    HCTL first = BoundButton(1), previous = BoundButton(3), next = BoundButton(6), last = BoundButton(8);
    HCTL previousPage = BoundButton(2), nextPage = BoundButton(7), none = BoundButton(0);
    // A button keeps the bookmark it set; a script switches its DataAction to go back there.
    HCTL mark = BoundButton(5);
    Run();
    // Going to a bookmark before one was set asks nothing.
    AccessKey(mark);
    EXPECT_TRUE(Methods().empty());

    struct Step {
        HCTL button;
        int record;
    } steps[] = {{last, 3}, {previous, 2}, {first, 0}, {next, 1}, {previousPage, 1}, {nextPage, 1}, {none, 1}};
    for (const Step& step : steps) {
        AccessKey(step.button);
        EXPECT_EQ(CurrentRecord(), step.record) << IOBJGetName(step.button);
    }
    // The page actions and DataAction 0 send nothing.
    EXPECT_EQ(Methods(), (std::vector<uint16_t>{0x43, 0x42, 0x40, 0x41}));

    Set(mark, 35, 4);
    AccessKey(mark);  // the bookmark is asked for with 0x102C, the record stays
    EXPECT_EQ(CurrentRecord(), 1);
    AccessKey(last);
    Set(mark, 35, 5);
    AccessKey(mark);
    EXPECT_EQ(CurrentRecord(), 1);
    EXPECT_EQ(Methods().back(), 18);

    // A bookmark set again replaces the kept one; the button's clicked notice, as the
    // form hands it on from the platform button, acts as well.
    Set(mark, 35, 4);
    AccessKey(next);
    AccessKey(mark);
    AccessKey(first);
    Set(mark, 35, 5);
    HWND window = TRGetControlHwnd(mark);
    TRSendControlMsg(mark, 0x2111, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED), LPARAM(window));
    EXPECT_EQ(CurrentRecord(), 2);
}

// A person's click reaches the platform button with its capture, so the button's clicked
// notice runs the data action: one record per click, after the Click procedure's event.
TEST_F(DataBinding, AMouseClickOnABoundButtonMovesTheRecordOncePerClick) {
    HCTL next = BoundButton(6);
    Run();
    Click(next);
    EXPECT_EQ(CurrentRecord(), 1);
    Click(next);
    EXPECT_EQ(CurrentRecord(), 2);
    EXPECT_EQ(Methods(), (std::vector<uint16_t>{0x41, 0x41}));
    const std::vector<FiredEvent> fired = Fired(IOBJGetName(next));
    EXPECT_EQ(std::count_if(fired.begin(), fired.end(), [](const FiredEvent& e) { return e.event == "Click"; }), 2);
    EXPECT_EQ(GetCapture(), nullptr);
}

// However the button is pressed (the mouse, Enter, Space, its access key), Click comes
// first and sees the record the press starts from, and the record then moves once.
TEST_F(DataBinding, EveryWayOfPressingABoundButtonFiresClickThenMovesTheRecordOnce) {
    static std::vector<int> seenAtClick;
    seenAtClick.clear();
    TRSetEventCallback(TRGetModel(instance, "KVPushButton"), [](HCTL object, UINT index, void** parameters) -> LRESULT {
        if (std::string(IOBJGetEventName(object, index)) == "Click") seenAtClick.push_back(CurrentRecord());
        return RecordEvent(object, index, parameters);
    });
    HCTL next = BoundButton(6);
    Run();
    SetFocus(next->window);
    Click(next);
    Key(next->window, VK_RETURN, '\r');
    Key(next->window, VK_SPACE, ' ');
    AccessKey(next);
    Pump();
    EXPECT_EQ(seenAtClick, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(CurrentRecord(), 3);
    EXPECT_EQ(Methods(), (std::vector<uint16_t>{0x41, 0x41, 0x41, 0x41}));
}

TEST_F(DataBinding, AButtonWithoutADataSourceClicksWithoutDataAction) {
    HCTL button = AddAt("KVPushButton", 10, 10, 100, 24);
    Set(button, 35, 8);
    Run();
    AccessKey(button);
    ASSERT_FALSE(Fired(IOBJGetName(button)).empty());
    EXPECT_EQ(Fired(IOBJGetName(button)).back().event, "Click");
    EXPECT_TRUE(Methods().empty());
    EXPECT_EQ(CurrentRecord(), 0);
}

TEST_F(DataBinding, AListBoxRefillsWithTheFieldOfEveryRecord) {
    HCTL list = AddAt("KVListBox", 10, 10, 120, 100);
    HWND window = TRGetControlHwnd(list);
    SendMessageA(window, LB_ADDSTRING, 0, LPARAM("old"));
    // Without a field named nothing changes.
    EXPECT_EQ(Notice(list, data, 74), 0);
    EXPECT_EQ(Items(window), (std::vector<std::string>{"old"}));

    ASSERT_EQ(TRSetControlProperty(list, TR_STDPROPERTY(41), LPARAM("Name")), 0);
    // Only the actions 74, 76 and 78 refill; empty values are left out.
    for (uint16_t action : {74, 76, 78}) {
        SendMessageA(window, LB_ADDSTRING, 0, LPARAM("old"));
        EXPECT_EQ(Notice(list, data, action), 0) << action;
        EXPECT_EQ(Items(window), (std::vector<std::string>{"Apple", "Cherry", "Damson"})) << action;
    }
    SendMessageA(window, LB_ADDSTRING, 0, LPARAM("kept"));
    EXPECT_EQ(Notice(list, data, 75), 0);
    EXPECT_EQ(Items(window).size(), 4u);
    // The walk leaves the data control's current record alone.
    EXPECT_EQ(CurrentRecord(), 0);

    // No records: an empty list. A field the data control does not know: the request's
    // failure is the answer and the list stays empty.
    SetRecords({});
    EXPECT_EQ(Notice(list, data, 74), 0);
    EXPECT_TRUE(Items(window).empty());
    SetRecords({"Apple"});
    ASSERT_EQ(TRSetControlProperty(list, TR_STDPROPERTY(41), LPARAM("Colour")), 0);
    EXPECT_EQ(Notice(list, data, 74), 1);
    EXPECT_TRUE(Items(window).empty());
}
