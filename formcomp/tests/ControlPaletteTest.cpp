// The control palette of the development host: its "Controls" window, a button per control
// class that comes and goes with its module, whole-button sizes, and a pressed button
// arming the active form.
#include <algorithm>
#include "FormTestSupport.h"

namespace {

struct ControlPaletteTest : FormEnvironmentTest {
    FormManager* manager = nullptr;
    HWND palette = nullptr;
    UINT engine = 0;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
        manager = Hold(static_cast<FormManager*>(object));
        ASSERT_EQ(manager->Init(nullptr, HostWorkbench), 0);
        ASSERT_EQ(manager->GetPaletteWindow(&palette), 0);
        UINT* handle = nullptr;
        manager->GetEngineInstance(&handle);
        ASSERT_NE(handle, nullptr);
        engine = *handle;
    }

    // The button windows, in the order the layout puts them (rows, then columns).
    std::vector<HWND> Buttons() {
        std::vector<std::pair<POINT, HWND>> placed;
        for (HWND child = GetWindow(palette, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r;
            GetWindowRect(child, &r);
            MapWindowPoints(nullptr, palette, reinterpret_cast<POINT*>(&r), 2);
            placed.push_back({{r.left, r.top}, child});
        }
        std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
        });
        std::vector<HWND> buttons;
        for (const auto& p : placed) buttons.push_back(p.second);
        return buttons;
    }

    // One button a row: a palette one button wide.
    void OneColumn() { manager->MovePalette(0, 0, 28 + 2 * GetSystemMetrics(SM_CXFRAME), 600); }

    std::string ArmedClass(UINT form) {
        LPARAM value = 0;
        TRFormAttrGet(engine, form, 42, &value);
        return value ? reinterpret_cast<const char*>(value) : "";
    }
};

}  // namespace

TEST_F(ControlPaletteTest, ThePaletteWindowIsMadeHiddenAndShownOnRequest) {
    char text[32] = "";
    GetClassNameA(palette, text, sizeof text);
    EXPECT_STREQ(text, "TRtoolbar");
    GetWindowTextA(palette, text, sizeof text);
    EXPECT_STREQ(text, "Controls");
    EXPECT_FALSE(IsWindowVisible(palette));
    ASSERT_EQ(manager->ShowPalette(1), 0);
    EXPECT_TRUE(IsWindowVisible(palette));
    // Closing hides the palette; it stays to be shown again.
    SendMessageA(palette, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(palette));
    EXPECT_FALSE(IsWindowVisible(palette));
}

TEST_F(ControlPaletteTest, ButtonsComeAndGoWithTheirModulesAndSnapToWholeButtons) {
    size_t before = Buttons().size();
    ASSERT_EQ(TRRegisterModelFile(engine, "TESTCTL.KVX"), 0);
    std::vector<HWND> buttons = Buttons();
    ASSERT_GT(buttons.size(), before + 2);
    if (before == 0) before = 1;   // the first class brings the pointer button too
    for (HWND button : buttons) {
        RECT r;
        GetClientRect(button, &r);
        EXPECT_EQ(r.right, 28);
        EXPECT_EQ(r.bottom, 28);
    }

    // Three buttons wide: as many rows as the buttons need; wider than all of them: one row.
    const int frameX = GetSystemMetrics(SM_CXFRAME), frameY = GetSystemMetrics(SM_CYFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION), count = int(buttons.size());
    struct Case {
        int askedWidth, width, rows;
    } cases[] = {
        {2 * frameX + 3 * 28 + 5, 2 * frameX + 3 * 28, (count + 2) / 3},
        {2 * frameX + (count + 4) * 28, 2 * frameX + count * 28, 1},
    };
    for (const Case& c : cases) {
        manager->MovePalette(10, 10, int16_t(c.askedWidth), 100);
        RECT r;
        GetWindowRect(palette, &r);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, 2 * frameY + caption + 28 * c.rows);
    }

    ASSERT_EQ(TRUnRegisterModelFile(engine, "TESTCTL.KVX"), 0);
    EXPECT_EQ(Buttons().size(), before) << "the module's classes lose their buttons";
}

TEST_F(ControlPaletteTest, APressedButtonArmsTheActiveFormAndAPressReleasedOutsideDoesNot) {
    size_t before = Buttons().size();
    ASSERT_EQ(TRRegisterModelFile(engine, "TESTCTL.KVX"), 0);
    UINT form = 0;
    ASSERT_EQ(TRCreateForm(engine, &form, "Form", WS_POPUP, nullptr, 0), 0);
    ASSERT_EQ(TRFormAttrSet(engine, form, 13, 17), 0);
    ASSERT_EQ(TRGetActiveForm(engine), form);
    OneColumn();
    std::vector<HWND> buttons = Buttons();
    HWND first = buttons[std::max<size_t>(before, 1)];   // the module's first class

    SendMessageA(first, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(first, WM_LBUTTONUP, 0, MAKELPARAM(40, 5));
    EXPECT_EQ(ArmedClass(form), "") << "released outside the button";

    SendMessageA(first, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(first, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_NE(ArmedClass(form), "");
    // The pointer button disarms.
    SendMessageA(buttons[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(buttons[0], WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(ArmedClass(form), "");
    TRDeleteForm(engine, form);
}
