// The keyboard on a running form of base controls: the tab order kept through deletions
// and TabIndex changes, the arrow keys inside a group of option buttons, and F1 opening the
// form's help file at the help id of the focused control or of its nearest container.
#include "OneOfEach.h"

namespace {

// The help viewer as the platform's help call finds it: a window of the viewer's class
// that receives each request as copied data.
struct HelpViewer {
    struct Request {
        UINT command;
        LONG data;
        std::string file;
    };
    static std::vector<Request>& Requests() {
        static std::vector<Request> requests;
        return requests;
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_COPYDATA) return DefWindowProcA(window, message, wParam, lParam);
        const auto* copied = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // {size, command, data, reserved, offset of the file name, offset of the data}
        const auto* bytes = static_cast<const uint8_t*>(copied->lpData);
        uint16_t command, fileOffset;
        LONG data;
        memcpy(&command, bytes + 2, 2);
        memcpy(&data, bytes + 4, 4);
        memcpy(&fileOffset, bytes + 12, 2);
        Requests().push_back({command, data, fileOffset ? reinterpret_cast<const char*>(bytes + fileOffset) : ""});
        return 1;
    }
    HelpViewer() {
        WNDCLASSA viewerClass = {};
        viewerClass.lpfnWndProc = Proc;
        viewerClass.hInstance = GetModuleHandleA(nullptr);
        viewerClass.lpszClassName = "MS_WINHELP";
        RegisterClassA(&viewerClass);
        window = CreateWindowA("MS_WINHELP", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        Requests().clear();
    }
    ~HelpViewer() {
        DestroyWindow(window);
        UnregisterClassA("MS_WINHELP", GetModuleHandleA(nullptr));   // no later case of the process finds it
    }
    HWND window = nullptr;
};

std::vector<HCTL> InTabOrder(const std::vector<HCTL>& controls) {
    std::vector<HCTL> ordered(controls.size());
    for (HCTL c : controls) ordered.at(IOBJGetTabIndex(c)) = c;
    return ordered;
}

}  // namespace

TEST_F(BaseForm, TheTabOrderClosesItsGapsAndSwapsOnTabIndex) {
    std::vector<HCTL> controls;
    for (int i = 0; i < 5; ++i) controls.push_back(AddAt("KVCheckBox", 10, 10 + 25 * i, 100, 20));
    ASSERT_EQ(InTabOrder(controls), controls);
    HCTL removed = controls[2];
    controls.erase(controls.begin() + 2);
    ASSERT_EQ(TRFormDeleteControl(removed), 0);
    EXPECT_EQ(InTabOrder(controls), controls);  // indexes 0 to 3 in the old order
    // TabIndex 1 set to 3 swaps with the control that held 3; 4 is past the end.
    EXPECT_EQ(TRSetControlProperty(controls[1], TR_STDPROPERTY(19), 3), 0);
    EXPECT_EQ(InTabOrder(controls), (std::vector<HCTL>{controls[0], controls[3], controls[2], controls[1]}));
    EXPECT_EQ(TRSetControlProperty(controls[1], TR_STDPROPERTY(19), 4), 5112);
    EXPECT_EQ(IOBJGetTabIndex(controls[1]), 3);
}

TEST_F(OneOfEach, ArrowKeysMoveAmongTheOptionButtonsOfTheirContainerAndChooseThem) {
    HCTL second = AddAt("KVOptionButton", 10, 50, 100, 20, group);
    HCTL hidden = AddAt("KVOptionButton", 10, 70, 40, 15, group);
    HCTL third = AddAt("KVOptionButton", 50, 70, 60, 15, group);
    TRSetControlProperty(hidden, TR_STDPROPERTY(10), 0);  // Visible
    Run();
    EXPECT_FALSE(IsWindowVisible(hidden->window));
    SetFocus(groupOption->window);
    EXPECT_EQ(Get(groupOption, 30), 1);
    Stroke(groupOption->window, VK_DOWN);
    EXPECT_EQ(GetFocus(), second->window);
    EXPECT_EQ(Get(second, 30), 1);
    EXPECT_EQ(Get(groupOption, 30), 0);
    Stroke(second->window, VK_RIGHT);
    EXPECT_EQ(GetFocus(), third->window);  // past the invisible one
    Stroke(third->window, VK_DOWN);
    EXPECT_EQ(GetFocus(), groupOption->window);  // wraps inside the group box
    Stroke(groupOption->window, VK_UP);
    EXPECT_EQ(GetFocus(), third->window);
    EXPECT_EQ(Get(third, 30), 1);
    EXPECT_EQ(Get(option, 30), 0);  // the form's own option button is another group
    EXPECT_EQ(Get(hidden, 30), 0);
    Design();
    EXPECT_TRUE(IsWindowVisible(hidden->window));  // design mode shows every control
}

TEST_F(OneOfEach, F1OpensTheFormsHelpFileAtTheNearestHelpId) {
    HelpViewer viewer;
    ASSERT_NE(viewer.window, nullptr);
    Set(option, 30, -1);
    TRSetControlProperty(group, TR_STDPROPERTY(31), 120);  // HelpID
    TRSetControlProperty(check, TR_STDPROPERTY(31), 7);
    Run();
    // No help file: F1 is taken but opens nothing.
    SetFocus(groupOption->window);
    Stroke(groupOption->window, VK_F1);
    EXPECT_TRUE(HelpViewer::Requests().empty());

    HCTL formObject = TRGetFormControl(instance, form);
    ASSERT_EQ(TRSetControlProperty(formObject, 21, LPARAM("C:\\help\\elvane.hlp")), 0);  // HelpFileName
    Stroke(groupOption->window, VK_F1);    // no id of its own: the group box's
    SetFocus(check->window);
    Stroke(check->window, VK_F1);          // its own id
    SetFocus(option->window);
    Stroke(option->window, VK_F1);         // no id anywhere: the contents
    std::vector<std::pair<UINT, LONG>> requests;
    for (const HelpViewer::Request& r : HelpViewer::Requests()) {
        requests.emplace_back(r.command, r.data);
        EXPECT_EQ(r.file, "C:\\help\\elvane.hlp");
    }
    EXPECT_EQ(requests, (std::vector<std::pair<UINT, LONG>>{{HELP_CONTEXT, 120}, {HELP_CONTEXT, 7}, {HELP_CONTENTS, 0}}));
}

TEST_F(OneOfEach, EditKeysCopyPasteAndDeleteAtTheCaret) {
    SetWindowTextA(edit->window, "abcd");
    Run();
    char text[16] = "";
    auto Text = [&] {
        GetWindowTextA(edit->window, text, sizeof text);
        return std::string(text);
    };
    SendMessageA(edit->window, EM_SETSEL, 1, 1);
    EXPECT_EQ(IOBJProcessEditKeys(edit->window, WM_KEYDOWN, VK_DELETE), 1);  // nothing selected: one character
    EXPECT_EQ(Text(), "acd");
    SendMessageA(edit->window, EM_SETSEL, 0, 2);
    Hold(VK_CONTROL, true);
    EXPECT_EQ(IOBJProcessEditKeys(edit->window, WM_KEYDOWN, VK_INSERT), 1);  // copies "ac"
    Hold(VK_CONTROL, false);
    SendMessageA(edit->window, EM_SETSEL, 3, 3);
    Hold(VK_SHIFT, true);
    EXPECT_EQ(IOBJProcessEditKeys(edit->window, WM_KEYDOWN, VK_INSERT), 1);
    Hold(VK_SHIFT, false);
    EXPECT_EQ(Text(), "acdac");
    // Only these keys, and only on key-down.
    EXPECT_EQ(IOBJProcessEditKeys(edit->window, WM_KEYUP, VK_DELETE), 0);
    EXPECT_EQ(IOBJProcessEditKeys(edit->window, WM_KEYDOWN, VK_INSERT), 0);
    EXPECT_EQ(IOBJProcessEditKeys(edit->window, WM_KEYDOWN, 'A'), 0);
    EXPECT_EQ(Text(), "acdac");
}
