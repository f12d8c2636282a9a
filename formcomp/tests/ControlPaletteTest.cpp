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

namespace {
struct PalettePlace : FormEnvironmentTest {
    PalettePlace() : FormEnvironmentTest(DesignLibraries()) {}
};
}  // namespace

// The palette's place in kv.ini: taken when sound, partly or not at all when not, and
// written back when the last form closes.
TEST_F(PalettePlace, IsKeptInTheIniFile) {
    const std::string ini = environment.Folder().Path("kv.ini");
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    SIZE own = {};
    struct Case {
        const char *x, *y, *cx, *cy;
        int left, top;
        bool storedSize;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, 10, screenHeight / 3, false},
        {"100", "120", "5000", "150", 10, screenHeight / 3, false},   // wider than the screen
        {"100", "120", "200", "-3", 100, 120, false},
        {" 90", "80", "200", "300", 90, 80, true},
    };
    for (const Case& c : cases) {
        const char* keys[] = {"palettex", "palettey", "palettecx", "palettecy"};
        const char* values[] = {c.x, c.y, c.cx, c.cy};
        for (int i = 0; i < 4; ++i) WritePrivateProfileStringA("kvcw", keys[i], values[i], ini.c_str());
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
        auto* manager = static_cast<FormManager*>(object);
        ASSERT_EQ(manager->Init(nullptr, HostWorkbench), 0);
        HWND palette = nullptr;
        ASSERT_EQ(manager->GetPaletteWindow(&palette), 0);
        RECT placed;
        GetWindowRect(palette, &placed);
        EXPECT_EQ(placed.left, c.left) << c.cx;
        EXPECT_EQ(placed.top, c.top) << c.cx;
        // A stored size is asked for (the palette keeps to whole buttons); otherwise its own.
        const SIZE size = {placed.right - placed.left, placed.bottom - placed.top};
        if (!c.x) own = size;
        if (c.storedSize) {
            RECT asked;
            manager->MovePalette(90, 80, 200, 300);
            GetWindowRect(palette, &asked);
            EXPECT_TRUE(EqualRect(&asked, &placed));
            EXPECT_NE(size.cy, own.cy);
        } else {
            EXPECT_EQ(size.cx, own.cx) << c.cx;
            EXPECT_EQ(size.cy, own.cy) << c.cx;
        }

        // The last form closing saves where the palette is now.
        manager->MovePaletteTo(33, 44);
        GetWindowRect(palette, &placed);
        ASSERT_EQ(manager->FormClosed(nullptr), 0);
        EXPECT_EQ(environment.Profile("kvcw", "palettex"), std::to_string(placed.left));
        EXPECT_EQ(environment.Profile("kvcw", "palettey"), std::to_string(placed.top));
        EXPECT_EQ(environment.Profile("kvcw", "palettecx"), std::to_string(placed.right - placed.left));
        EXPECT_EQ(environment.Profile("kvcw", "palettecy"), std::to_string(placed.bottom - placed.top));
        manager->Release();
    }
}
