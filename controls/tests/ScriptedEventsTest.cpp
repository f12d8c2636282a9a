// The form with one of each base control, run with Basic event procedures: every
// procedure prints its control, its event and its arguments to the host, so the test sees
// the events a user causes as the script sees them, in the order they arrive.
#include <sstream>
#include "OneOfEach.h"

namespace {

struct Parameter {
    std::string name, type;
};

// "MouseButton As Integer, KeyShift As Integer" gives {MouseButton, Integer}, {KeyShift, Integer}.
std::vector<Parameter> Parameters(const char* profile) {
    std::vector<Parameter> parameters;
    std::istringstream words(profile ? profile : "");
    std::string name, as, type;
    while (words >> name >> as >> type) {
        if (!type.empty() && type.back() == ',') type.pop_back();
        parameters.push_back({name, type});
    }
    return parameters;
}

using Lines = std::vector<std::string>;

class ScriptedOneOfEach : public OneOfEach {
protected:
    void SetUp() override {
        OneOfEach::SetUp();
        host.answer = [this](const HostMessage& m) -> LPARAM {
            if (m.id == 54) printed.push_back(reinterpret_cast<const char*>(m.p1));
            return 0;
        };
        for (HCTL control : {button, option, check, vscroll, hscroll, group, groupOption, list, combo, edit, label,
                             picture})
            GiveProcedures(control);
    }

    void TearDown() override {
        Design();
        OneOfEach::TearDown();
    }

    // Every event of the control gets a procedure that prints "control_Event(argument, ...)",
    // but MouseMove (its positions follow the pointer) and the drag events (their Source As
    // Control needs controls as script objects).
    static void GiveProcedures(HCTL control) {
        for (UINT i = 0; i < IOBJGetEventCount(control); ++i) {
            std::string event = IOBJGetEventName(control, i);
            if (event == "MouseMove" || event == "DragDrop" || event == "DragOver") continue;
            std::string line = "Print \"" + std::string(IOBJGetName(control)) + "_" + event + "(\"";
            const char* separator = "";
            for (const Parameter& p : Parameters(IOBJGetEventParms(control, i))) {
                std::string value = p.type == "String" ? p.name : "CStr(" + p.name + ")";
                line += std::string(" & \"") + separator + "\" & " + value;
                separator = ", ";
            }
            line += " & \")\"";
            ASSERT_EQ(IOBJSetScript(control, event.c_str(), line.c_str(), FALSE), 0) << event;
        }
    }

    void RunScripts() {
        Run();
        uint16_t errors = 0;
        TRFormGetMacroErrorCount(instance, form, &errors);
        char text[256] = "";
        uint16_t number = 0;
        if (errors) TRFormGetMacroErrorInfo(instance, form, 0, &number, text, sizeof text);
        ASSERT_EQ(errors, 0) << text;
        ASSERT_EQ(Record(form)->mode, kModeRun);
        printed.clear();
    }

    // What the procedures printed since the last call.
    std::vector<std::string> Printed() {
        std::vector<std::string> lines;
        lines.swap(printed);
        return lines;
    }

    std::vector<std::string> printed;
};

}  // namespace

TEST_F(ScriptedOneOfEach, ClicksAndTypingReachTheProceduresWithTheirArguments) {
    SetWindowTextA(edit->window, "");
    RunScripts();
    Click(button);
    Click(check);
    EXPECT_EQ(Printed(), (Lines{"button1_MouseDown(1, 0, 40, 12)", "button1_GotFocus()", "button1_MouseUp(1, 0, 40, 12)",
                                "button1_Click()", "check1_MouseDown(1, 0, 50, 10)", "button1_LostFocus()",
                                "check1_GotFocus()", "check1_MouseUp(1, 0, 50, 10)", "check1_Click()"}));
    EXPECT_EQ(Get(check, 30), 1);
    SetFocus(edit->window);
    Stroke(edit->window, 'A');
    Stroke(edit->window, 'B');
    EXPECT_EQ(Printed(), (Lines{"check1_LostFocus()", "edit1_GotFocus()", "edit1_KeyDown(65, 0)", "edit1_Change()",
                                "edit1_KeyPress(97)", "edit1_KeyUp(65, 0)", "edit1_KeyDown(66, 0)", "edit1_Change()",
                                "edit1_KeyPress(98)", "edit1_KeyUp(66, 0)"}));
    char text[16] = "";
    GetWindowTextA(edit->window, text, sizeof text);
    EXPECT_STREQ(text, "ab");
}

TEST_F(ScriptedOneOfEach, TabAndAccessKeysMoveTheFocusAndClick) {
    TRSetControlProperty(button, TR_STDPROPERTY(12), LPARAM("&Go"));
    TRSetControlProperty(label, TR_STDPROPERTY(12), LPARAM("&Name"));
    ASSERT_EQ(TRSetControlProperty(label, TR_STDPROPERTY(19), IOBJGetTabIndex(edit)), 0);  // the label before the edit
    RunScripts();
    SetFocus(button->window);
    Printed();
    // Reached by Tab, the option button that was not set is clicked by the focus.
    Stroke(button->window, VK_TAB);
    EXPECT_EQ(GetFocus(), option->window);
    EXPECT_EQ(Printed(), (Lines{"button1_LostFocus()", "option1_Click()", "option1_GotFocus()", "button1_KeyDown(9, 0)",
                                "button1_KeyPress(9)", "option1_KeyUp(9, 0)"}));
    EXPECT_EQ(Get(option, 30), 1);
    // Shift+Tab goes back; the Shift argument is the platform's asynchronous key state,
    // which a posted stroke does not hold.
    Stroke(option->window, VK_TAB, VK_SHIFT);
    EXPECT_EQ(GetFocus(), button->window);
    Printed();
    // The label's access key passes the focus to the next in tab order; the button's
    // clicks the button.
    Stroke(button->window, 'N', VK_MENU);
    EXPECT_EQ(GetFocus(), edit->window);
    Stroke(edit->window, 'G', VK_MENU);
    EXPECT_EQ(GetFocus(), button->window);
    EXPECT_EQ(Printed(), (Lines{"button1_LostFocus()", "edit1_GotFocus()", "button1_KeyDown(78, 0)", "edit1_KeyUp(78, 0)",
                                "edit1_LostFocus()", "button1_GotFocus()", "button1_Click()", "edit1_KeyDown(71, 0)",
                                "button1_KeyUp(71, 0)"}));  // the Alt bit is never set
}

TEST_F(ScriptedOneOfEach, ListsScrollBarsAndTheDefaultAndCancelButtons) {
    HCTL cancel = AddAt("KVPushButton", 100, 230, 80, 24);
    GiveProcedures(cancel);
    Set(button, 28, -1);  // Default
    Set(cancel, 29, -1);  // Cancel
    FillLists();
    RunScripts();
    ClickListItem(1);
    SetFocus(combo->window);
    Stroke(combo->window, VK_DOWN);
    EXPECT_EQ(Printed(), (Lines{"list1_MouseDown(1, 0, 5, 14)", "list1_GotFocus()", "list1_Change()",
                                "list1_MouseUp(1, 0, 5, 14)", "list1_Click()", "list1_LostFocus()", "combo1_GotFocus()",
                                "combo1_Change()", "combo1_KeyDown(40, 0)", "combo1_KeyUp(40, 0)"}));
    EXPECT_EQ(GetText(list, 36), "banana");
    EXPECT_EQ(GetText(combo, 30), "apple");
    // The scroll bar's arrow keys stay with it: one line down, Scroll at the end.
    SetFocus(vscroll->window);
    Stroke(vscroll->window, VK_DOWN);
    HWND bar = hscroll->window;
    SendMessageA(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 30), reinterpret_cast<LPARAM>(bar));
    SendMessageA(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
    EXPECT_EQ(Printed(), (Lines{"combo1_LostFocus()", "vscroll1_GotFocus()", "vscroll1_KeyDown(40, 0)",
                                "vscroll1_Scroll(1)", "vscroll1_KeyUp(40, 0)", "hscroll1_Scroll(30)",
                                "hscroll1_Scroll(30)"}));
    EXPECT_EQ(Get(vscroll, 23), 1);
    EXPECT_EQ(Get(hscroll, 23), 30);
    // Enter and Escape at the scroll bar click the default and the cancel button.
    Stroke(vscroll->window, VK_RETURN);
    Stroke(vscroll->window, VK_ESCAPE);
    EXPECT_EQ(Printed(), (Lines{"button1_Click()", "vscroll1_KeyUp(13, 0)", "button2_Click()", "vscroll1_KeyUp(27, 0)"}));
}
