// An OLE control's own properties in the engine's property window: listed by name with
// the values its dispatch interface gives, typed and chosen with real keys, refused values
// shown with their message, and the values the control's object keeps through a save and
// a reopen of the form; the editors its rows open (its primary verb, its about box, the
// font dialog) and the editor windows the control hands the property window for them.
#include <algorithm>
#include <thread>
#include "BoxAnswerer.h"
#include "OleContainerFixture.h"
#include "PropertyWindowDriver.h"

namespace {

// The DestroyWindow calls a loaded module makes, watched through its import table. A call
// on a handle that is no longer a window is a fault even when nothing visibly breaks: the
// platform hands such handles out again, and the call then ends an unrelated window.
class DestroyWindowWatch {
public:
    explicit DestroyWindowWatch(const char* module) : slot_(ImportSlot(GetModuleHandleA(module), "DestroyWindow")) {
        stale_ = 0;
        if (slot_) {
            original_ = *slot_;
            Write(ULONG_PTR(&Watch));
        }
    }
    ~DestroyWindowWatch() {
        if (slot_) Write(original_);
    }
    bool watching() const { return slot_ != nullptr; }
    static int staleCalls() { return stale_; }

private:
    static BOOL WINAPI Watch(HWND window) {
        if (!IsWindow(window)) ++stale_;
        return DestroyWindow(window);
    }

    // The import address entry of a user32 function in a module, found by its name.
    static ULONG_PTR* ImportSlot(HMODULE module, const char* function) {
        if (!module) return nullptr;
        auto* base = reinterpret_cast<BYTE*>(module);
        auto* headers = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (!directory.VirtualAddress) return nullptr;
        for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name; ++entry) {
            if (lstrcmpiA(reinterpret_cast<char*>(base + entry->Name), "user32.dll") != 0 || !entry->OriginalFirstThunk)
                continue;
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (lstrcmpA(reinterpret_cast<char*>(byName->Name), function) == 0)
                    return reinterpret_cast<ULONG_PTR*>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    void Write(ULONG_PTR value) {
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    }

    ULONG_PTR* slot_;
    ULONG_PTR original_ = 0;
    static inline int stale_ = 0;
};

// A person in the font dialog, from a thread of their own: reads the face and size it
// opened on, checks Underline and presses OK.
class FontDialogUser {
public:
    FontDialogUser() : thread_([this] { Run(); }) {}
    ~FontDialogUser() { Finish(); }
    // Once the dialog has ended (or never came).
    void Finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    std::string face, size;
    bool answered = false;

private:
    static BOOL CALLBACK IsFontDialog(HWND window, LPARAM found) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId() || !IsWindowVisible(window) || !GetDlgItem(window, kFace) ||
            !GetDlgItem(window, kUnderline))
            return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    void Run() {
        while (!stop_) {
            Sleep(10);
            HWND dialog = nullptr;
            EnumWindows(IsFontDialog, LPARAM(&dialog));
            if (!dialog) continue;
            face = PropertyWindowDriver::WindowText(GetDlgItem(dialog, kFace));
            size = PropertyWindowDriver::WindowText(GetDlgItem(dialog, kSize));
            HWND underline = GetDlgItem(dialog, kUnderline);
            SendMessageA(underline, BM_SETCHECK, BST_CHECKED, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kUnderline, BN_CLICKED), LPARAM(underline));
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
            answered = true;
            return;
        }
    }

    enum : int { kFace = 1136, kSize = 1138, kUnderline = 1041 };
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class OlePropertyWindow : public OleContainerTest, public PropertyWindowDriver {
protected:
    void SetUp() override {
        OleContainerTest::SetUp();
        Servers().types = types;
        control = Insert(kCreateControl, kControlName);
        ASSERT_TRUE(control);
        Servers().caption = L"Before";
        Servers().count = 5;
        Servers().style = 4;
        Servers().enabled = VARIANT_TRUE;
        ASSERT_EQ(TRFormAttrSet(instance, form, 13, 17), 0);  // the current form shows its handles
        ASSERT_EQ(TRSelectControl(control, TRUE), 0);
        ASSERT_EQ(TRAttrSet(instance, 103, 0), TRE_OK);
        ASSERT_EQ(TRGetHWND(instance, 2, &list), 0);
        ASSERT_EQ(TRGetHWND(instance, 4, &edit), 0);
        ASSERT_EQ(TRGetHWND(instance, 6, &dropList), 0);
    }

    // A property of the control's object as its own dispatch interface reads it, as text.
    static std::string Read(HCTL of, const wchar_t* name) {
        auto* object = reinterpret_cast<IDispatch*>(Get(of, 1));
        if (!object) return "(no object)";
        DISPID member = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        VARIANT value;
        VariantInit(&value);
        DISPPARAMS none = {};
        std::string text = "(unread)";
        if (SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &member)) &&
            SUCCEEDED(object->Invoke(member, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr)) &&
            SUCCEEDED(VariantChangeType(&value, &value, VARIANT_ALPHABOOL, VT_BSTR))) {
            char narrow[256] = "";
            WideCharToMultiByte(CP_ACP, 0, V_BSTR(&value), -1, narrow, sizeof narrow, nullptr, nullptr);
            text = narrow;
        }
        VariantClear(&value);
        object->Release();
        return text;
    }

    // The text a row shows when it is selected.
    std::string Shown(const char* row) {
        ClickRow(row);
        return WindowText(edit);
    }

    // The font row's button pressed: the user does in the dialog what `user` does, until it ends.
    void UseFontDialog(FontDialogUser& user) {
        ClickRow("Font", 0, true);
        Pump();
        user.Finish();
    }

    // The control editor windows alive on this thread.
    static int EditorWindows() {
        int count = 0;
        EnumThreadWindows(GetCurrentThreadId(), [](HWND window, LPARAM out) -> BOOL {
            char name[32] = "";
            GetClassNameA(window, name, sizeof name);
            if (lstrcmpiA(name, "KVOLEDUMMY") == 0) ++*reinterpret_cast<int*>(out);
            return TRUE;
        }, LPARAM(&count));
        return count;
    }

    ControlTypeKind types = ControlTypeKind::OwnFontAlias;
    HCTL control = nullptr;
    HWND dropList = nullptr;
};

// The control's type library types its Font and Picture with the standard OLE library's
// own dispinterfaces, "Font" and "Picture", as libraries made by other tools do.
class StandardTypedProperties : public OlePropertyWindow {
protected:
    StandardTypedProperties() { types = ControlTypeKind::StandardTypes; }

    // The engine type of a row of the control's property list (-1 when it has none).
    int RowType(const char* name) const {
        TRClass* cls = TRGetControlModel32(control);
        for (UINT i = 0; cls && i < 200; ++i) {
            const PROPINFO* record = TRGetProperty(cls, i);
            if (record && record->name && lstrcmpA(record->name, name) == 0) return int(record->flags & 0xF);
        }
        return -1;
    }
};

}  // namespace

TEST_F(OlePropertyWindow, TheControlsPropertiesAreListedEditedAndKeptByItsObject) {
    std::vector<std::string> rows = ListBoxLines(list);
    for (const char* name : {"Caption", "Count", "Enabled", "Locked", "Style", "(About)", "(Custom)"})
        EXPECT_EQ(std::count(rows.begin(), rows.end(), name), 1) << name;
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Secret"), 0) << "hidden";
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "When"), 0) << "a date has no engine type";
    EXPECT_EQ(Shown("Caption"), "Before");
    EXPECT_EQ(Shown("Count"), "5");
    EXPECT_EQ(Shown("Enabled"), "True");
    EXPECT_EQ(Shown("Style"), "4 - Sunken") << "by its constant, not its position";
    EXPECT_EQ(ListBoxLines(dropList), (std::vector<std::string>{"0 - Flat", "1 - Raised", "4 - Sunken"}));

    Enter("Count", "42");
    EXPECT_EQ(Read(control, L"Count"), "42");
    Enter("Caption", "Typed here");
    EXPECT_EQ(Read(control, L"Caption"), "Typed here");
    Choose("Enabled", -1);
    EXPECT_EQ(Read(control, L"Enabled"), "False");
    // From "4 - Sunken" one row up is the constant 1, and down again 4.
    Choose("Style", -1);
    EXPECT_EQ(Read(control, L"Style"), "1");
    EXPECT_EQ(Shown("Style"), "1 - Raised");
    Choose("Style", 1);
    EXPECT_EQ(Read(control, L"Style"), "4");

    // Saved and opened again after the server forgot what its objects held.
    std::string path = Path("kv_olect_property_window.frm");
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), path.c_str()), 0);
    Servers().caption.clear();
    Servers().count = 0;
    Servers().style = 0;
    UINT loaded = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), TRE_OK);
    HCTL copy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(control));
    ASSERT_TRUE(copy);
    EXPECT_EQ(Read(copy, L"Count"), "42");
    EXPECT_EQ(Read(copy, L"Caption"), "Typed here");
    EXPECT_EQ(Read(copy, L"Style"), "4");
    TRDeleteForm(instance, loaded);
}

// A value the window's checks refuse, or the control itself, never reaches the control:
// its message shows and the text stays for correction.
TEST_F(OlePropertyWindow, RefusedValuesShowTheirMessageAndKeepTheText) {
    const struct {
        const char* row;
        const char* typed;
        const char* message;
    } cases[] = {
        {"Count", "12a", "Invalid character (s)"},
        {"Count", "99999999999", "Value too large!"},
        {"Locked", "5", "Error in value"},
    };
    for (const auto& c : cases) {
        Enter(c.row, c.typed);
        EXPECT_EQ(TakeMessage(), c.message) << c.row << " '" << c.typed << "'";
        EXPECT_EQ(WindowText(edit), c.typed);
        EXPECT_EQ(Read(control, L"Count"), "5");
        EXPECT_EQ(Read(control, L"Locked"), "7");
    }
    // A value chosen from the drop list that the control refuses: the focus goes back to
    // the list, not to the hidden edit field.
    Servers().styleRefused = true;
    Choose("Style", -1);
    EXPECT_EQ(TakeMessage(true), "Error in value");
    EXPECT_EQ(Read(control, L"Style"), "4");
}

// The "(Custom)" row's button shows the control's own editor: the property window hands
// the control's editor window the show, and the control runs its primary verb. Another
// row ends that window.
TEST_F(OlePropertyWindow, TheCustomRowsButtonRunsTheControlsPrimaryVerb) {
    const int before = EditorWindows();
    ClickRow("(Custom)");
    ClickRow("(Custom)", 0, true);
    Pump();
    EXPECT_EQ(Servers().lastVerb, OLEIVERB_PRIMARY);
    EXPECT_EQ(EditorWindows(), before + 1);
    ClickRow("Count");
    EXPECT_EQ(EditorWindows(), before) << "the editor window ends with its row";
}

// The property window ends the control's editor window when its row goes; the control
// must then forget that handle, so that neither the next editor window nor the control's
// deletion ends whatever window holds the handle by then.
TEST_F(OlePropertyWindow, AClosedEditorWindowIsNeverEndedAgainByTheControl) {
    DestroyWindowWatch watch("KVOLECT.KVX");
    ASSERT_TRUE(watch.watching());
    const int before = EditorWindows();
    ClickRow("(Custom)");
    ClickRow("Count");
    ClickRow("(Custom)");
    EXPECT_EQ(EditorWindows(), before + 1);
    EXPECT_EQ(watch.staleCalls(), 0) << "the next editor window";
    ClickRow("Count");
    ASSERT_EQ(TRFormDeleteControl(control), 0);
    control = nullptr;
    Pump();
    EXPECT_EQ(watch.staleCalls(), 0) << "the control's deletion";
}

// The "(About)" row's button shows the control's about box over windows the user cannot
// reach while it shows, and gives them back once it is closed.
TEST_F(OlePropertyWindow, TheAboutRowsButtonShowsTheControlsAboutBox) {
    HWND frame = GetAncestor(list, GA_ROOT);
    bool frameEnabledDuringBox = true;
    Servers().duringAboutBox = [&] { frameEnabledDuringBox = IsWindowEnabled(frame) != FALSE; };
    std::vector<std::string> boxes;
    {
        BoxAnswerer user;
        ClickRow("(About)");
        ClickRow("(About)", 0, true);
        Pump();
        boxes = user.Texts();
    }
    Servers().duringAboutBox = nullptr;
    char about[64] = "";
    WideCharToMultiByte(CP_ACP, 0, kAboutText, -1, about, sizeof about, nullptr, nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{about});
    EXPECT_EQ(Servers().aboutBoxes, 1);
    EXPECT_FALSE(frameEnabledDuringBox) << "the property window waits for the box";
    EXPECT_TRUE(IsWindowEnabled(frame)) << "and is usable again after it";
}

// The Font row shows the face of the control's font; its button opens the font dialog on
// that font, and the control gets what the user changed there and keeps what they left.
TEST_F(OlePropertyWindow, TheFontRowsDialogOpensOnTheControlsFontAndGivesItTheChoice) {
    // The face the platform gives the control's font object.
    const std::string face = Read(control, L"Font");
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(Shown("Font"), face);
    FontDialogUser user;
    UseFontDialog(user);
    ASSERT_TRUE(user.answered);
    EXPECT_EQ(user.face, face);
    // 12 points, as near as the platform's font measures go: its dialog derives the size
    // it shows from the realised font (Wine's shows 11), and its font objects round a
    // size to whole pixels.
    EXPECT_NEAR(atoi(user.size.c_str()), 12, 1) << "the dialog opens on the control's size";
    EXPECT_NEAR(double(Servers().fontSize), 120000.0, 10000.0) << "the size the user left alone";
    EXPECT_TRUE(Servers().fontUnderline);
    EXPECT_EQ(Read(control, L"Font"), face);
    EXPECT_EQ(Shown("Count"), "5");
    EXPECT_EQ(Shown("Font"), face);
}

// Known by their interface identifiers, the standard types get their rows whatever the
// library calls them: the font row with its dialog, the picture row as a picture.
TEST_F(StandardTypedProperties, TheFontAndPictureRowsComeFromTheTypesIdentifiers) {
    std::vector<std::string> rows = ListBoxLines(list);
    for (const char* name : {"Font", "Picture"}) EXPECT_EQ(std::count(rows.begin(), rows.end(), name), 1) << name;
    EXPECT_EQ(RowType("Picture"), int(TRDATA_PICTURE));
    EXPECT_EQ(Shown("Font"), Read(control, L"Font"));
    FontDialogUser user;
    UseFontDialog(user);
    EXPECT_TRUE(user.answered) << "the font row's button opens the font dialog";
    EXPECT_TRUE(Servers().fontUnderline);
}
