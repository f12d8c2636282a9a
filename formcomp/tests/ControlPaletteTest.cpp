// The control palette of the development host: its "Controls" window, a button per control
// class that comes and goes with its module, whole-button sizes, and a pressed button
// arming the active form.
#include <algorithm>
#include <thread>
#include "FormTestSupport.h"
#include "TestServers.h"

namespace {

struct ControlPaletteTest : FormEnvironmentTest {
    explicit ControlPaletteTest(const std::vector<std::string>& libraries = kFormLibraries)
        : FormEnvironmentTest(libraries) {}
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
        {"0", "0", "0", "0", 0, 0, false},   // no room inside the frame
        {"100", "120", "2", "2", 100, 120, false},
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

// The palette's Insert-OLE-control dialog against classes registered in the prefix's
// registry (the test servers' control and document, and entries that are not to be
// offered), driven as a user drives it; the chosen class's palette button then places an
// OLE container control holding an object of that class on a design form.
namespace {

enum : int { kList = 1055, kControlsCheck = 1057, kInsertableCheck = 1058 };
enum : UINT { kGetObjectUnknown = 0x121B, kSurface = 45, kArmedOleClass = 60 };

// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0031} .. 0035: classes the dialog must not offer, or
// offers without an image.
constexpr CLSID Made(unsigned char last) {
    return {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, last}};
}
const CLSID kNoServerClass = Made(0x31), kNotInsertableName = Made(0x32), kBadBitmapClass = Made(0x33),
            kNotInsertableClass = Made(0x34), kNoImageClass = Made(0x35);

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

// A ProgID naming a class, with the class's own keys (key below the class, value).
struct RegisteredName {
    const char* progId;
    const char* displayName;
    const CLSID* clsid;
    std::vector<std::pair<std::string, std::string>> progIdKeys, classKeys;
};

std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[512] = "";
        if (SendMessageA(list, LB_GETTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof text))
            SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        items.push_back(text);
    }
    return items;
}

int Count(const std::vector<std::string>& items, const std::string& item) {
    return int(std::count(items.begin(), items.end(), item));
}

// Watches for the dialog the palette shows on the test's thread and drives it from a
// thread of its own: records what it offers, checks "Controls", picks the given entries
// in turn and presses OK.
class DialogWatcher {
public:
    explicit DialogWatcher(std::vector<std::string> picks) : picks_(std::move(picks)), owner_(GetCurrentThreadId()) {
        thread_ = std::thread([this] { Run(); });
    }
    ~DialogWatcher() { Join(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    bool saw = false, insertableChecked = false, controlsChecked = true;
    std::vector<std::string> initialItems, allItems;

private:
    static HWND Dialog(DWORD thread) {
        HWND found = nullptr;
        EnumThreadWindows(
            thread,
            [](HWND window, LPARAM out) -> BOOL {
                char name[16] = "", title[16] = "";
                GetClassNameA(window, name, sizeof name);
                GetWindowTextA(window, title, sizeof title);
                if (strcmp(name, "#32770") || strcmp(title, "Dialog") || !IsWindowVisible(window)) return TRUE;
                *reinterpret_cast<HWND*>(out) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    void Run() {
        HWND dialog = nullptr;
        for (DWORD started = GetTickCount(); !dialog && GetTickCount() - started < 60000; Sleep(10)) dialog = Dialog(owner_);
        if (!dialog) return;
        saw = true;
        HWND list = GetDlgItem(dialog, kList);
        insertableChecked = IsDlgButtonChecked(dialog, kInsertableCheck) == BST_CHECKED;
        controlsChecked = IsDlgButtonChecked(dialog, kControlsCheck) == BST_CHECKED;
        initialItems = ListItems(list);
        SendMessageA(GetDlgItem(dialog, kControlsCheck), BM_CLICK, 0, 0);
        allItems = ListItems(list);
        for (const std::string& pick : picks_) {
            SendMessageA(list, LB_SELECTSTRING, WPARAM(-1), LPARAM(pick.c_str()));
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), LPARAM(list));
        }
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }

    std::vector<std::string> picks_;
    DWORD owner_;
    std::thread thread_;
};

class InsertControlDialog : public ControlPaletteTest {
protected:
    InsertControlDialog() : ControlPaletteTest(DesignLibraries()) {}

    static std::vector<RegisteredName> Names() {
        const std::string folder = ProgramFolder();
        const std::string bitmap = folder + "\\KVCNTRL.KVX, 145";
        const std::string server = folder + "\\KvForm.dll";
        const std::string icon = folder + "\\KvForm.dll,122";
        return {
            {kControlProgId, kControlName, &kControlClass, {}, {{"InProcServer32", server}, {"ToolboxBitmap32", bitmap}}},
            // The same class under a second name: listed once with the same text, twice with another.
            {"ElvaneTest.Control.2", kControlName, &kControlClass, {}, {}},
            {"ElvaneTest.Control.3", "Elvane Test Control Again", &kControlClass, {}, {}},
            {kDocumentProgId, kDocumentName, &kDocumentClass, {{"DefaultIcon", icon}},
             {{"LocalServer32", server}}},
            {"ElvaneTest.NoServer", "No Server Control", &kNoServerClass, {}, {{"Control", ""}, {"ToolboxBitmap32", bitmap}}},
            {"ElvaneTest.NotInsertable", "Not Insertable Name", &kNotInsertableName,
             {{"NotInsertable", ""}, {"DefaultIcon", icon}}, {{"Insertable", ""}, {"InProcServer32", server}}},
            {"ElvaneTest.NotInsertable2", "Not Insertable Class", &kNotInsertableClass, {{"DefaultIcon", icon}},
             {{"Insertable", ""}, {"NotInsertable", ""}, {"InProcServer32", server}}},
            {"ElvaneTest.NoImage", "No Image Control", &kNoImageClass, {}, {{"Control", ""}, {"InProcServer32", server}}},
            {"ElvaneTest.BadBitmap", "Bad Bitmap Control", &kBadBitmapClass, {},
             {{"Control", ""}, {"InProcServer32", server}, {"ToolboxBitmap32", folder + "\\KVCNTRL.KVX, 9999"}}},
        };
    }
    static void SetUpTestSuite() {
        ASSERT_TRUE(StartTestServers());
        for (const RegisteredName& name : Names()) {
            const std::string classKey = "CLSID\\" + ClassText(*name.clsid);
            ASSERT_TRUE(SetClassesKey(name.progId, name.displayName));
            ASSERT_TRUE(SetClassesKey(std::string(name.progId) + "\\CLSID", ClassText(*name.clsid).c_str()));
            for (const auto& [key, value] : name.progIdKeys)
                ASSERT_TRUE(SetClassesKey(std::string(name.progId) + "\\" + key, value.c_str()));
            for (const auto& [key, value] : name.classKeys) ASSERT_TRUE(SetClassesKey(classKey + "\\" + key, value.c_str()));
        }
    }
    // What the suite added goes again; the test servers' own names and classes keep what
    // they were registered with.
    static void TearDownTestSuite() {
        for (const RegisteredName& name : Names()) {
            const std::string classKey = "CLSID\\" + ClassText(*name.clsid);
            const bool serverClass = name.clsid == &kControlClass || name.clsid == &kDocumentClass;
            const bool serverName = name.progId == std::string(kControlProgId) || name.progId == std::string(kDocumentProgId);
            if (serverClass)
                for (const auto& entry : name.classKeys) DeleteClassesKey(classKey + "\\" + entry.first);
            else
                DeleteClassesKey(classKey);
            if (serverName)
                for (const auto& entry : name.progIdKeys) DeleteClassesKey(std::string(name.progId) + "\\" + entry.first);
            else
                DeleteClassesKey(name.progId);
        }
        StopTestServers();
    }

    void SetUp() override {
        ControlPaletteTest::SetUp();
        Servers() = ServerState();
        if (!TRIndexFromClass(engine, "KVOleCT")) ASSERT_EQ(TRRegisterModelFile(engine, "KVOLECT.KVX"), 0);
    }
    void TearDown() override {
        if (form) TRDeleteForm(engine, form);
        ControlPaletteTest::TearDown();
        EXPECT_EQ(Servers().liveObjects, 0);
    }

    UINT form = 0;
};

TEST_F(InsertControlDialog, OffersTheRegisteredClassesAndItsChoicePlacesAnObjectOfThatClass) {
    const std::vector<HWND> before = Buttons();
    const std::string bitmapFile = ProgramFolder() + "\\KVCNTRL.KVX";
    DialogWatcher watcher({"Bad Bitmap Control", kControlName});
    ASSERT_EQ(manager->AddCustomControl(0), 0);
    watcher.Join();
    ASSERT_TRUE(watcher.saw);

    // Only insertable objects at first; controls once "Controls" is checked.
    EXPECT_TRUE(watcher.insertableChecked);
    EXPECT_FALSE(watcher.controlsChecked);
    EXPECT_EQ(Count(watcher.initialItems, kDocumentName), 1);
    EXPECT_EQ(Count(watcher.initialItems, kControlName), 0);
    const struct {
        const char* name;
        int times;
    } offered[] = {{kDocumentName, 1},          {kControlName, 1},         {"Elvane Test Control Again", 1},
                   {"Bad Bitmap Control", 1},   {"No Server Control", 0},  {"Not Insertable Name", 0},
                   {"Not Insertable Class", 0}, {"No Image Control", 0}};
    for (const auto& entry : offered) EXPECT_EQ(Count(watcher.allItems, entry.name), entry.times) << entry.name;
    EXPECT_EQ(GetModuleHandleA(bitmapFile.c_str()), nullptr) << "the image file is read as data and let go";

    // One new button (the pointer too when the palette had none); it arms the OLE class.
    std::vector<HWND> after = Buttons();
    ASSERT_EQ(after.size(), before.size() + (before.empty() ? 2 : 1));
    HWND added = nullptr;
    for (HWND button : after)
        if (std::find(before.begin(), before.end(), button) == before.end()) added = button;
    ASSERT_TRUE(added);
    ASSERT_EQ(TRCreateForm(engine, &form, "Form", WS_POPUP, nullptr, 0), 0);
    TRMoveForm(engine, form, 0, 0, 300, 200);
    ASSERT_EQ(TRFormAttrSet(engine, form, 1, 0), 0);
    ASSERT_EQ(TRFormAttrSet(engine, form, 13, 17), 0);
    SendMessageA(added, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(added, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    LPARAM armed = 0;
    ASSERT_EQ(TRFormAttrGet(engine, form, kArmedOleClass, &armed), 0);
    EXPECT_EQ(reinterpret_cast<const char*>(armed), ClassText(kControlClass));

    // Drawn on the form, it is an OLE container control holding the control class's object.
    LPARAM surface = 0;
    ASSERT_EQ(TRFormAttrGet(engine, form, kSurface, &surface), 0);
    auto drag = [&](UINT message, int x, int y) {
        SendMessageA(reinterpret_cast<HWND>(surface), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    };
    drag(WM_LBUTTONDOWN, 20, 20);
    drag(WM_MOUSEMOVE, 60, 50);
    drag(WM_MOUSEMOVE, 100, 80);
    drag(WM_LBUTTONUP, 100, 80);
    HCTL placed = nullptr;
    for (HCTL o = TRGetFormControl(engine, form); o; o = TRGetControl(o, 4099))
        if (lstrcmpiA(IOBJGetClassName(o), "KVOleCT") == 0) placed = o;
    ASSERT_TRUE(placed);
    IUnknown* object = nullptr;
    TRSendControlMsg(placed, kGetObjectUnknown, 0, reinterpret_cast<LPARAM>(&object));
    ASSERT_TRUE(object);
    IOleObject* ole = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    CLSID made = {};
    EXPECT_EQ(ole->GetUserClassID(&made), S_OK);
    EXPECT_TRUE(IsEqualCLSID(made, kControlClass));
    ole->Release();
    object->Release();
    ASSERT_EQ(TRFormAttrGet(engine, form, kArmedOleClass, &armed), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(armed), "") << "placing disarms";

    // A second run lists nothing twice; a class without an image adds no button.
    DialogWatcher again({"Bad Bitmap Control"});
    ASSERT_EQ(manager->AddCustomControl(0), 0);
    again.Join();
    ASSERT_TRUE(again.saw);
    EXPECT_EQ(again.allItems, watcher.allItems);
    EXPECT_EQ(Buttons().size(), after.size());
}

// The tool names the engine takes: a braced class identifier after "KvOLECT:", any case.
TEST_F(InsertControlDialog, TheEngineArmsOnlyWellFormedOleTools) {
    ASSERT_EQ(TRCreateForm(engine, &form, "Form", WS_POPUP, nullptr, 0), 0);
    const std::string clsid = ClassText(kControlClass);
    const struct {
        std::string tool;
        bool armed;
    } cases[] = {{"KvOLECT:" + clsid, true},          {"kvolect:" + clsid, true},
                 {"KvOLECT:", false},                 {"KvOLECT:" + clsid.substr(1), false},
                 {"KvOLECT:{not-a-class-identifier}", false}, {"KvOLECT:" + clsid + "x", false}};
    for (const auto& c : cases) {
        TRFormAttrSet(engine, form, 42, 0);
        int result = TRFormAttrSet(engine, form, 42, LPARAM(c.tool.c_str()));
        LPARAM armed = 0;
        TRFormAttrGet(engine, form, kArmedOleClass, &armed);
        EXPECT_EQ(result == 0, c.armed) << c.tool;
        EXPECT_EQ(reinterpret_cast<const char*>(armed), c.armed ? clsid : std::string()) << c.tool;
    }
    // A plain class armed afterwards brings no OLE class.
    ASSERT_EQ(TRFormAttrSet(engine, form, 42, LPARAM(("KvOLECT:" + clsid).c_str())), 0);
    ASSERT_EQ(TRFormAttrSet(engine, form, 42, LPARAM("KVOleCT")), 0);
    LPARAM armed = 0;
    TRFormAttrGet(engine, form, kArmedOleClass, &armed);
    EXPECT_STREQ(reinterpret_cast<const char*>(armed), "");
}

}  // namespace
