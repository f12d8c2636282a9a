// The development host's property sheet: the engine's property window on a designed
// form, driven with real keys, clicks and the picture dialog, with every change in the
// form file saved afterwards; and the sheet's place kept in kv.ini from one run of the
// component to the next.
#include <atomic>
#include <functional>
#include <thread>
#include "FormTestSupport.h"
#include "PictureFixtures.h"
#include "PropertyWindowDriver.h"
#include "help/FakeHelpViewer.h"
#include "kv/HelpObject.h"
#include "kv/Loader.h"
#include "kv/PropertySheet.h"

namespace {

// The sink of the sheet's own events.
struct SheetSink : RecordingSink {};

// The base controls come with the environment's libraries.
std::vector<std::string> SheetLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.push_back("KVCNTRL.KVX");
    return libraries;
}

struct PropertySheetTest : FormEnvironmentTest, PropertyWindowDriver {
    PropertySheetTest() : FormEnvironmentTest(SheetLibraries()) {}
    Form* form = nullptr;
    CompDesc* description = nullptr;
    UINT engine = 0, engineForm = 0;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        description = Member(project, "Main");
        form = OpenInWorkbench(description);
        ASSERT_NE(form, nullptr);
    }

    Form* OpenInWorkbench(CompDesc* of) {
        Instance* instance = NewInstance(of);
        Form* opened = FormOf(instance);
        if (!opened || opened->Load(nullptr, HostWorkbench) != 0) return nullptr;
        EngineHandles(opened, &engine, &engineForm);
        return opened;
    }

    PropertySheet* ManagersSheet() { return static_cast<PropertySheet*>(ManagersToolWindow(1)); }

    HCTL Add(const char* className, const char* name) {
        HCTL control = nullptr;
        EXPECT_EQ(TRFormAddControl(engine, engineForm, className, nullptr, &control), 0) << className;
        if (control) IOBJSetName(control, name);
        return control;
    }

    HCTL Find(const char* name) { return ControlNamed(engine, engineForm, name); }

    // The value as the engine formats it for display.
    static std::string Shown(HCTL object, const char* property) {
        int index = -1;
        char text[256] = "";
        if (IOBJFindPropertyByName(object, property, &index)) IOBJFormatProperty(object, text, sizeof text, UINT(index));
        return text;
    }

    static LPARAM Value(HCTL object, const char* property) {
        int index = -1;
        LPARAM value = 0;
        if (IOBJFindPropertyByName(object, property, &index)) TRGetControlProperty(object, UINT(index), &value);
        return value;
    }
};

// Waits for a dialog of this process that has controls `first` and `second`, acts on it
// as a person would and presses OK.
std::thread AnswerDialog(int first, int second, std::function<void(HWND)> act, std::atomic<bool>* answered) {
    return std::thread([=] {
        struct Wanted {
            int first, second;
            HWND found;
        } wanted = {first, second, nullptr};
        for (DWORD started = GetTickCount(); GetTickCount() - started < 60000;) {
            EnumWindows(
                [](HWND window, LPARAM out) -> BOOL {
                    auto* seek = reinterpret_cast<Wanted*>(out);
                    DWORD owner = 0;
                    GetWindowThreadProcessId(window, &owner);
                    if (owner != GetCurrentProcessId() || !IsWindowVisible(window) ||
                        !GetDlgItem(window, seek->first) || !GetDlgItem(window, seek->second))
                        return TRUE;
                    seek->found = window;
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&wanted));
            if (wanted.found) {
                act(wanted.found);
                PostMessageA(wanted.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(wanted.found, IDOK)));
                *answered = true;
                return;
            }
            Sleep(20);
        }
    });
}

// The picture dialog: the file's path typed.
std::thread AnswerPictureDialog(std::string path, std::atomic<bool>* answered) {
    return AnswerDialog(1152, 140, [path](HWND dialog) { SetDlgItemTextA(dialog, 1152, path.c_str()); }, answered);
}

// The font dialog: underlined, and the size `points` taken; *face is the face it shows.
std::thread AnswerFontDialog(const char* points, std::string* face, std::atomic<bool>* answered) {
    return AnswerDialog(1136, 1041, [points, face](HWND dialog) {
        HWND underline = GetDlgItem(dialog, 1041), size = GetDlgItem(dialog, 1138);
        SendMessageA(underline, BM_SETCHECK, BST_CHECKED, 0);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1041, BN_CLICKED), reinterpret_cast<LPARAM>(underline));
        SendMessageA(size, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(points));
        SetWindowTextA(size, points);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1138, CBN_SELCHANGE), reinterpret_cast<LPARAM>(size));
        char shown[LF_FACESIZE] = "";
        GetDlgItemTextA(dialog, 1136, shown, sizeof shown);
        *face = shown;
    }, answered);
}

}  // namespace

TEST_F(PropertySheetTest, ValuesTypedAndChosenInThePropertyWindowAreInTheSavedForm) {
    HCTL button = Add("KVPushButton", "Command1");
    HCTL first = Add("KVLabel", "Label1");
    HCTL second = Add("KVLabel", "Label2");
    ASSERT_TRUE(button && first && second);
    PropertySheet* sheet = ManagersSheet();
    ASSERT_NE(sheet, nullptr) << "the workbench's FormManager makes its property sheet";
    SheetSink sink;
    ASSERT_EQ(sheet->Connect(EventPropertyWindowOpened, &sink, EventPropertyWindowOpened), 0);
    ASSERT_EQ(sheet->Update(1, form, "command1"), 0);
    HWND frame = nullptr;
    ASSERT_EQ(sheet->GetFrameWindow(&frame), 0);
    ASSERT_TRUE(frame && IsWindowVisible(frame));
    EXPECT_EQ(sink.Count(EventPropertyWindowOpened), 1);
    sheet->Disconnect(EventPropertyWindowOpened, &sink, EventPropertyWindowOpened);
    ASSERT_EQ(TRGetHWND(engine, 2, &list), 0);
    ASSERT_EQ(TRGetHWND(engine, 4, &edit), 0);
    HWND combo = nullptr;
    ASSERT_EQ(TRGetHWND(engine, 3, &combo), 0);
    char shown[64] = "";
    SendMessageA(combo, CB_GETLBTEXT, SendMessageA(combo, CB_GETCURSEL, 0, 0), LPARAM(shown));
    EXPECT_STREQ(shown, "[Command1] - ") << "the control named to Update is the one shown";

    // A caption, a number, a colour, typed; an enumeration and a font face chosen by keys.
    Enter("Caption", "Press me");
    Enter("Height", "600");
    Enter("BackColor", "&H0000FF00&");
    HWND dropList = nullptr;
    ASSERT_EQ(TRGetHWND(engine, 6, &dropList), 0);
    ClickRow("FontName");
    std::vector<std::string> faces;
    for (LRESULT i = 0, n = SendMessageA(dropList, LB_GETCOUNT, 0, 0); i < n; ++i) {
        char face[64] = "";
        SendMessageA(dropList, LB_GETTEXT, WPARAM(i), LPARAM(face));
        faces.push_back(face);
    }
    ASSERT_GE(faces.size(), 2u) << "the instance's font faces";
    LRESULT current = SendMessageA(dropList, LB_GETCURSEL, 0, 0);
    Choose("FontName", 1);
    const std::string face = faces[current < 0 ? 0 : std::min<size_t>(current + 1, faces.size() - 1)];
    EXPECT_EQ(Shown(button, "FontName"), face);
    const LPARAM before = Value(button, "Alignment");
    Choose("Alignment", 1);
    const LPARAM alignment = Value(button, "Alignment");
    EXPECT_EQ(alignment, before + 1);

    // A picture through the picture dialog, answered by a watcher as a person would.
    std::string bitmap = TempPath("kv_sheet_picture.bmp");
    WriteAll(bitmap, EightBitBmp(0));
    std::atomic<bool> answered{false};
    std::thread user = AnswerPictureDialog(bitmap, &answered);
    ClickRow("Picture");
    ClickRow("Picture", 0, true);   // the button at the row's end opens the dialog
    user.join();
    EXPECT_TRUE(answered);
    EXPECT_NE(Value(button, "Picture"), 0);

    // A font through the font dialog the font row's button opens.
    std::atomic<bool> fontAnswered{false};
    std::string dialogFace;
    std::thread fontUser = AnswerFontDialog("20", &dialogFace, &fontAnswered);
    ClickRow("FontName");
    ClickRow("FontName", 0, true);
    fontUser.join();
    EXPECT_TRUE(fontAnswered);
    EXPECT_NE(Value(button, "FontUnderLine"), 0);
    EXPECT_EQ(Shown(button, "FontSize"), "20");
    ASSERT_FALSE(dialogFace.empty());
    EXPECT_EQ(Shown(button, "FontName"), dialogFace) << "the dialog's face";

    // A bad value shows its message and never reaches the control.
    Enter("Height", "6o0");
    EXPECT_EQ(TakeMessage(), "Invalid character (s)");
    EXPECT_EQ(Value(button, "Height"), 600);
    EXPECT_EQ(WindowText(edit), "6o0");

    // Two labels selected: a caption typed once goes to both.
    TRSelectControl(button, FALSE);
    TRSelectControl(first, TRUE);
    TRSelectControl(second, TRUE);
    SendMessageA(combo, CB_GETLBTEXT, 0, LPARAM(shown));
    EXPECT_STREQ(shown, "Multiple Objects");
    Enter("Caption", "Twins");
    EXPECT_STREQ(IOBJGetText(first), "Twins");
    EXPECT_STREQ(IOBJGetText(second), "Twins");

    // The saved form, opened again, carries every change.
    ASSERT_EQ(form->Save(FormSaveSource), 0);
    ASSERT_EQ(form->Close(), 0);
    Form* again = OpenInWorkbench(description);
    ASSERT_NE(again, nullptr);
    HCTL loaded = Find("Command1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(IOBJGetText(loaded), "Press me");
    EXPECT_EQ(Value(loaded, "Height"), 600);
    EXPECT_EQ(Value(loaded, "BackColor"), 0x0000FF00);
    EXPECT_EQ(Shown(loaded, "FontName"), dialogFace);
    EXPECT_NE(Value(loaded, "FontUnderLine"), 0);
    EXPECT_EQ(Shown(loaded, "FontSize"), "20");
    EXPECT_EQ(Value(loaded, "Alignment"), alignment);
    EXPECT_NE(Value(loaded, "Picture"), 0);
    EXPECT_STREQ(IOBJGetText(Find("Label1")), "Twins");
    EXPECT_STREQ(IOBJGetText(Find("Label2")), "Twins");
    DeleteFileA(bitmap.c_str());
}

// The place the user gave the window is the one the next run of the component opens.
TEST_F(PropertySheetTest, ThePlaceOfTheWindowOutlivesTheComponent) {
    KvObject* made = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("PropertySheet", &made), 0);
    auto* sheet = static_cast<PropertySheet*>(made);
    ASSERT_EQ(sheet->Open(nullptr, HostWorkbench), 0);
    ASSERT_EQ(sheet->SetShowState(1), 0);
    ASSERT_EQ(sheet->Move(40, 50, 260, 320), 0);
    ASSERT_EQ(sheet->SetShowState(0), 0);
    made->Release();

    ASSERT_EQ(environment.cache->CreateComponent("PropertySheet", &made), 0);
    sheet = Hold(static_cast<PropertySheet*>(made));
    ASSERT_EQ(sheet->Open(nullptr, HostWorkbench), 0);
    ASSERT_EQ(sheet->SetShowState(1), 0);
    HWND frame = nullptr;
    ASSERT_EQ(sheet->GetFrameWindow(&frame), 0);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 320);
    ASSERT_EQ(sheet->SetShowState(0), 0);
}

// A stored place with one value off the screen is ignored as a whole: the window opens at
// the right edge, a quarter of the screen down, a third of it wide and three fifths high.
TEST_F(PropertySheetTest, AStoredPlaceOffTheScreenGivesTheFirstPlace) {
    KvObject* loader = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceLoader, &loader), 0);
    Hold(loader);
    const char* keys[] = {"infox", "infoy", "infocx", "infocy"};
    const char* values[] = {"5000", "10", "200", "200"};
    for (int i = 0; i < 4; ++i) static_cast<Loader*>(loader)->WriteProfileString("kvcw", keys[i], values[i]);
    KvObject* made = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("PropertySheet", &made), 0);
    auto* sheet = Hold(static_cast<PropertySheet*>(made));
    ASSERT_EQ(sheet->Open(nullptr, HostWorkbench), 0);
    ASSERT_EQ(sheet->SetShowState(1), 0);
    HWND frame = nullptr;
    ASSERT_EQ(sheet->GetFrameWindow(&frame), 0);
    RECT r;
    GetWindowRect(frame, &r);
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.left, cx - cx / 3);
    EXPECT_EQ(r.top, cy / 4);
    EXPECT_EQ(r.right - r.left, cx / 3);
    EXPECT_EQ(r.bottom - r.top, cy * 3 / 5);
    ASSERT_EQ(sheet->SetShowState(0), 0);
}

// F1 with the focus in the property window reaches the host as a help request, which
// opens the reference's page on the property window (a stand-in viewer records it).
TEST_F(PropertySheetTest, HelpAskedInThePropertyWindowOpensItsPageOfTheReference) {
    FakeHelpViewer viewer;
    ASSERT_TRUE(viewer.Ready());
    ASSERT_NE(Add("KVPushButton", "Command1"), nullptr);
    PropertySheet* sheet = ManagersSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->Update(1, form, "command1"), 0);
    HWND frame = nullptr;
    ASSERT_EQ(TRGetHWND(engine, 1, &frame), 0);
    ASSERT_EQ(TRGetHWND(engine, 2, &list), 0);
    SetFocus(list);
    ASSERT_EQ(TRGetActiveSystem(engine), 2) << "the property window is the active tool window";
    KvObject* help = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceHelp, &help), 0);
    Hold(help);
    static_cast<HelpService*>(help)->ShowHelp(0);   // the host's F1 command
    std::vector<HelpRequest> onWindow;
    for (const HelpRequest& request : viewer.requests)
        if (request.owner == frame) onWindow.push_back(request);
    ASSERT_EQ(onWindow.size(), 1u);
    EXPECT_EQ(onWindow[0].command, HELP_CONTEXT);
    EXPECT_EQ(onWindow[0].context, 900200);
    EXPECT_EQ(onWindow[0].file, "kvref.hlp");

    // With the focus elsewhere the property window asks for nothing.
    viewer.requests.clear();
    SetFocus(nullptr);
    static_cast<HelpService*>(help)->ShowHelp(0);
    for (const HelpRequest& request : viewer.requests) EXPECT_NE(request.owner, frame);
}
