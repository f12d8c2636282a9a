// The palette's Insert-OLE-control dialog against classes registered in the prefix's
// registry (the test servers' control and document, and entries that are not to be
// offered), driven as a user drives it; the chosen class's palette button then places an
// OLE container control holding an object of that class on a design form.
#include <algorithm>
#include <thread>
#include "FormTestSupport.h"
#include "TestServers.h"

namespace {

// Child ids of the dialog, which must match its template. kList is also packed into the WM_COMMAND
// that reports a new selection.
enum : int { kList = 1055, kControlsCheck = 1057, kInsertableCheck = 1058 };
// The first is a message for TRSendControlMsg; the other two are attribute numbers for
// TRFormAttrGet.
enum : UINT { kGetObjectUnknown = 0x121B, kSurface = 45, kArmedOleClass = 60 };

// {8C5B1E10-5A3D-4C1B-9E0B-2F1D7A6C0031} .. 0035: classes the dialog must not offer, or
// offers without an image.
constexpr CLSID Made(unsigned char last) {
    // Only the last byte varies, so each argument gives a distinct class identifier and none of
    // them can meet another.
    return {0x8C5B1E10, 0x5A3D, 0x4C1B, {0x9E, 0x0B, 0x2F, 0x1D, 0x7A, 0x6C, 0x00, last}};
}
// Names() keeps the addresses of these constants, so they must have static lifetime.
const CLSID kNoServerClass = Made(0x31), kNotInsertableName = Made(0x32), kBadBitmapClass = Made(0x33),
            kNotInsertableClass = Made(0x34), kNoImageClass = Made(0x35);

// Folder of the running test program, without a trailing backslash. The registered server and
// image paths are built on it, so the libraries must lie beside the program.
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
    // Held as a pointer because the suite's teardown recognises the test servers' classes by
    // address.
    const CLSID* clsid;
    std::vector<std::pair<std::string, std::string>> progIdKeys, classKeys;
};

// Reads the list from another thread through SendMessage, so each call waits until the dialog's
// thread has answered it.
std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[512] = "";
        // The length excludes the terminator, so a text of 511 characters still fits. A longer one
        // is kept as an empty item, which leaves the item count right.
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
    // Has to be constructed on the thread that will show the dialog, and before the call that
    // shows it: the owner is taken from the current thread, and that call does not return while
    // the dialog is open. The thread starts in the body, when all members are initialised.
    explicit DialogWatcher(std::vector<std::string> picks) : picks_(std::move(picks)), owner_(GetCurrentThreadId()) {
        thread_ = std::thread([this] { Run(); });
    }
    // A std::thread destroyed while joinable ends the program, so an early return from a failed
    // ASSERT must pass here too. It can wait up to a minute when no dialog comes.
    ~DialogWatcher() { Join(); }
    void Join() {
        if (thread_.joinable()) thread_.join();
    }

    // Read these only after Join, since the watcher thread writes them without a lock. The two
    // check states start as the opposite of what the test expects, so a run that never reached the
    // dialog cannot satisfy it.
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
                // Message boxes share the class #32770, so the title decides as well. A hidden
                // dialog is passed over because it may still be filling its controls. Returning
                // FALSE ends the enumeration at the first match.
                if (strcmp(name, "#32770") || strcmp(title, "Dialog") || !IsWindowVisible(window)) return TRUE;
                *reinterpret_cast<HWND*>(out) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    void Run() {
        HWND dialog = nullptr;
        // Polls every 10 ms for at most a minute. The unsigned subtraction survives the tick
        // counter's wrap: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms.
        for (DWORD started = GetTickCount(); !dialog && GetTickCount() - started < 60000; Sleep(10)) dialog = Dialog(owner_);
        if (!dialog) return;
        saw = true;
        HWND list = GetDlgItem(dialog, kList);
        // The opening state has to be recorded before the click below changes it.
        insertableChecked = IsDlgButtonChecked(dialog, kInsertableCheck) == BST_CHECKED;
        controlsChecked = IsDlgButtonChecked(dialog, kControlsCheck) == BST_CHECKED;
        initialItems = ListItems(list);
        // The click is sent, so the dialog has handled it before the list is read again. The
        // insertable box is left as it was, so allItems is expected to cover both kinds.
        SendMessageA(GetDlgItem(dialog, kControlsCheck), BM_CLICK, 0, 0);
        allItems = ListItems(list);
        for (const std::string& pick : picks_) {
            // The search begins at the top and matches prefixes, so a pick that begins several
            // entries selects the first of them.
            SendMessageA(list, LB_SELECTSTRING, WPARAM(-1), LPARAM(pick.c_str()));
            // A list box does not notify its parent of a selection made by message, so the
            // notification is sent by hand.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), LPARAM(list));
        }
        // Posted so that this thread can finish without waiting for the dialog to close. The picks
        // were sent, so they are already handled when OK arrives.
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }

    std::vector<std::string> picks_;
    DWORD owner_;
    std::thread thread_;
};

// The registry entries are made once for the suite, while each test gets its own FormManager,
// palette window and engine. A test that creates a form stores it in `form`, so that teardown
// deletes it before the manager is released.
class InsertControlDialog : public FormEnvironmentTest {
protected:
    InsertControlDialog() : FormEnvironmentTest(DesignLibraries()) {}

    // Setup and teardown both walk this list, so an entry added here is also removed again.
    static std::vector<RegisteredName> Names() {
        const std::string folder = ProgramFolder();
        const std::string bitmap = folder + "\\KVCNTRL.KVX, 145";
        const std::string server = folder + "\\KvForm.dll";
        const std::string icon = folder + "\\KvForm.dll,122";
        // The refused entries each break one rule: one has no server key, one has NotInsertable
        // below its ProgID, one has it below its class, and one names neither bitmap nor icon. The
        // bad bitmap entry does name an image, but one that cannot be loaded, so it is offered and
        // yet brings no button.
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
    // OLE must be initialised on this thread before the servers register. The table's keys come
    // after that, adding to what the servers wrote for their own classes.
    static void SetUpTestSuite() {
        OleInitialize(nullptr);
        ASSERT_TRUE(RegisterTestServers());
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
            // Compares addresses, which works because Names() stores pointers to these same
            // constants.
            const bool serverClass = name.clsid == &kControlClass || name.clsid == &kDocumentClass;
            // Class and name are judged separately: ElvaneTest.Control.2 refers to a server's
            // class but is not a server's name, so its ProgID key goes entirely while the class
            // key stays.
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
        RevokeTestServers();
        OleUninitialize();
    }

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        // Starts from a fresh state, so that counts from an earlier test do not reach the check in
        // TearDown.
        Servers() = ServerState();
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
        // Held, so the base fixture's TearDown releases it.
        manager = Hold(static_cast<FormManager*>(object));
        ASSERT_EQ(manager->Init(nullptr, HostWorkbench), 0);
        ASSERT_EQ(manager->GetPaletteWindow(&palette), 0);
        UINT* handle = nullptr;
        manager->GetEngineInstance(&handle);
        ASSERT_NE(handle, nullptr);
        engine = *handle;
        // The model file is registered only when the engine does not know the class yet.
        if (!TRIndexFromClass(engine, "KVOleCT")) ASSERT_EQ(TRRegisterModelFile(engine, "KVOLECT.KVX"), 0);
    }
    void TearDown() override {
        // The form goes first, while the manager whose engine it belongs to is still held. The
        // count of live objects is checked last, after every release, so an object left behind by
        // a placed control shows up there.
        if (form) TRDeleteForm(engine, form);
        FormEnvironmentTest::TearDown();
        EXPECT_EQ(Servers().liveObjects, 0);
    }

    // Takes every direct child of the palette, the pointer included. Tests compare two such
    // snapshots to find what was added.
    std::vector<HWND> Buttons() {
        std::vector<HWND> buttons;
        for (HWND child = GetWindow(palette, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) buttons.push_back(child);
        return buttons;
    }

    FormManager* manager = nullptr;
    HWND palette = nullptr;
    UINT engine = 0, form = 0;
};

TEST_F(InsertControlDialog, OffersTheRegisteredClassesAndItsChoicePlacesAnObjectOfThatClass) {
    const std::vector<HWND> before = Buttons();
    const std::string bitmapFile = ProgramFolder() + "\\KVCNTRL.KVX";
    // The second pick replaces the first, so only the control class is chosen when OK is pressed.
    DialogWatcher watcher({"Bad Bitmap Control", kControlName});
    ASSERT_EQ(manager->AddCustomControl(0), 0);
    watcher.Join();
    ASSERT_TRUE(watcher.saw);

    // Only insertable objects at first; controls once "Controls" is checked.
    EXPECT_TRUE(watcher.insertableChecked);
    EXPECT_FALSE(watcher.controlsChecked);
    EXPECT_EQ(Count(watcher.initialItems, kDocumentName), 1);
    EXPECT_EQ(Count(watcher.initialItems, kControlName), 0);
    // Three ProgIDs name the control class, but two share the same text, so it gives two lines:
    // its own name and the "Again" one.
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
    // An empty palette goes from 0 to 2 buttons, one that had 3 goes to 4.
    ASSERT_EQ(after.size(), before.size() + (before.empty() ? 2 : 1));
    HWND added = nullptr;
    // When the pointer is new as well, the later of the two in sibling order is kept, which is
    // taken to be the class's button.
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
    // Sends mouse input in the surface's client coordinates. The button flag is cleared on
    // release, as in real mouse input.
    auto drag = [&](UINT message, int x, int y) {
        SendMessageA(reinterpret_cast<HWND>(surface), message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    };
    // Draws a rectangle from (20,20) to (100,80), which lies inside the 300 by 200 form.
    drag(WM_LBUTTONDOWN, 20, 20);
    drag(WM_MOUSEMOVE, 60, 50);
    drag(WM_MOUSEMOVE, 100, 80);
    drag(WM_LBUTTONUP, 100, 80);
    HCTL placed = nullptr;
    // 4099 is the 0x1003 that ControlNamed uses to step to the next object.
    for (HCTL o = TRGetFormControl(engine, form); o; o = TRGetControl(o, 4099))
        if (lstrcmpiA(IOBJGetClassName(o), "KVOleCT") == 0) placed = o;
    ASSERT_TRUE(placed);
    IUnknown* object = nullptr;
    TRSendControlMsg(placed, kGetObjectUnknown, 0, reinterpret_cast<LPARAM>(&object));
    ASSERT_TRUE(object);
    IOleObject* ole = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    CLSID made = {};
    // The class is asked of the object itself, so this shows what was really created and not just
    // what was armed.
    EXPECT_EQ(ole->GetUserClassID(&made), S_OK);
    EXPECT_TRUE(IsEqualCLSID(made, kControlClass));
    // Both references must be given back, or the live object count in TearDown would not reach
    // zero.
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
    // The refused tools lack the whole identifier, lack its opening brace, hold no identifier
    // between the braces, or have a character after the closing one.
    const struct {
        std::string tool;
        bool armed;
    } cases[] = {{"KvOLECT:" + clsid, true},          {"kvolect:" + clsid, true},
                 {"KvOLECT:", false},                 {"KvOLECT:" + clsid.substr(1), false},
                 {"KvOLECT:{not-a-class-identifier}", false}, {"KvOLECT:" + clsid + "x", false}};
    for (const auto& c : cases) {
        // Disarms first, so that a refused tool cannot appear armed through the class an earlier
        // case left behind.
        TRFormAttrSet(engine, form, 42, 0);
        int result = TRFormAttrSet(engine, form, 42, LPARAM(c.tool.c_str()));
        LPARAM armed = 0;
        TRFormAttrGet(engine, form, kArmedOleClass, &armed);
        EXPECT_EQ(result == 0, c.armed) << c.tool;
        // The attribute gives back the identifier alone, without the prefix, whatever case the
        // prefix was written in.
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
