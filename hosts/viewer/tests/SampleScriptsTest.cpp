// The sample run as its user runs it, with its Basic event procedures: entries typed and
// added, the list, the count label and the Contacts table following; the export that
// writes a file asks the user first, and stops when the user refuses.
#include <fstream>
#include <sstream>
#include "MenuEventSink.h"
#include "ThreadDialog.h"
#include "ViewerFixture.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/SecurityPreferences.h"
#include "ViewerResources.h"
#include "kvclipboard.h"

namespace viewertest {
namespace {

std::string ListLine(HWND list, int index) {
    char line[256] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, index, 0) >= LRESULT(sizeof line)) return "<too long>";
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line));
    return line;
}

std::string ClipboardText() {
    std::string text;
    if (!KvOpenClipboard(nullptr)) return "<clipboard busy>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (auto* chars = static_cast<const char*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void EmptyTheClipboard() {
    if (!KvOpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

// Ctrl+key typed into a window, the Control key held as the keyboard state shows it.
void ControlKey(HWND window, char key) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SetFocus(window);
    SendMessageA(window, WM_KEYDOWN, WPARAM(key), 1);
    SendMessageA(window, WM_KEYUP, WPARAM(key), 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// The size of a window's text in the font it draws with.
SIZE TextExtent(HWND window) {
    const std::string text = WindowText(window);
    SIZE size{};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct SampleScripts : ViewerTest {
    HWND name = nullptr, phone = nullptr, add = nullptr, entries = nullptr, count = nullptr, exporter = nullptr;

    // The export writes beside the project: each process has its own sample folder, so
    // one's refused export never finds another's file.
    static std::string ExportPath() { return sampleFolder + "\\AddressBook.txt"; }

    void SetUp() override {
        ViewerTest::SetUp();
        DeleteFileA(ExportPath().c_str());
        ASSERT_TRUE(Start(Sample()));
        name = ControlWindow("NameText");
        phone = ControlWindow("PhoneText");
        add = ControlWindow("AddButton");
        entries = ControlWindow("Entries");
        count = ControlWindow("CountLabel");
        exporter = ControlWindow("ExportButton");
        ASSERT_TRUE(name && phone && add && entries && count && exporter);
    }
    void TearDown() override {
        DeleteFileA(ExportPath().c_str());
        ViewerTest::TearDown();
    }

    void AddEntry(const char* who, const char* number) {
        Type(name, who);
        Type(phone, number);
        Click(add);
        Pump(20);
    }

    // The caption of a control read through its wrapper component, as components see it.
    std::string CaptionThroughWrapper(const char* control) {
        void* member = nullptr;
        if (ShownForm()->GetMember(control, &member) != KvOk || !member) return "<no wrapper>";
        auto* wrapper = static_cast<Instance*>(member);   // a wrapper answers the Instance's slots 28 and 29
        KvComponent* description = nullptr;
        int16_t caption = -1;
        if (wrapper->GetAttached(&description, 0) == KvOk && description) {
            static_cast<CompDesc*>(description)->IndexOfAttribute("Caption", &caption);
            description->Release();
        }
        KvObject* text = nullptr;
        std::string result = "<unread>";
        if (caption >= 0 && Document()->Cache()->CreateComponent("String", &text) == KvOk) {
            char* chars = nullptr;
            if (wrapper->Invoke(caption, 1, nullptr, text) == KvOk && static_cast<StringValue*>(text)->GetText(&chars) == KvOk)
                result = chars ? chars : "";
            text->Release();
        }
        return result;
    }

    // The security preferences of file use in the viewer's section: each asked of the
    // user, who is now there to answer.
    void AskBeforeUsingFiles() {
        ProjectCache* cache = Document()->Cache();
        for (const char* action : {"Access Files", "Modify Files"})
            ASSERT_EQ(cache->SetPreference("sec-Web Browser", action, "0", 1), KvOk);
        ASSERT_EQ(cache->SetPromptForOverride(1), KvOk);
        ASSERT_EQ(cache->SetPreference(kv::kSessionSection, kv::kUnattendedKey, "0", 0), KvOk);
    }

    // Clicks Export, answers every security prompt with the button given and pumps until
    // the export procedure has finished; the prompts' texts, one line each. The click
    // procedure runs from the message loop, so how long it takes is the machine's business.
    std::string ExportAnswering(int button, const std::function<bool()>& finished) {
        Watcher prompt("#32770", [button](HWND box) {
            PostMessageA(box, WM_COMMAND, button, 0);
            return false;   // the next prompt too
        });
        Click(exporter);
        EXPECT_TRUE(PumpUntil(finished)) << "the export procedure did not finish";
        prompt.Stop();
        return prompt.Texts();
    }

    // The export file's text once its writer has closed it (it opens only unshared then).
    static std::string ClosedFileText(const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "";
        CloseHandle(file);
        return FileText(path);
    }
};

}  // namespace

TEST_F(SampleScripts, AddingEntriesRunsTheProceduresThatFillTheListTheCountAndTheTable) {
    // The Load procedure has run: the table is empty.
    ASSERT_TRUE(PumpUntil([&] { return WindowText(count) == "No entries yet"; })) << WindowText(count);
    AddEntry("Ada Lovelace", "555-0100");
    ASSERT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 1) << WindowText(count);
    EXPECT_EQ(ListLine(entries, 0), "Ada Lovelace  555-0100");
    EXPECT_EQ(WindowText(count), " 1 entries");
    EXPECT_EQ(CaptionThroughWrapper("CountLabel"), " 1 entries");
    EXPECT_EQ(WindowText(name), "");
    EXPECT_EQ(WindowText(phone), "");

    // An empty name adds nothing.
    Click(add);
    Pump(20);
    EXPECT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 1);

    AddEntry("Alan Turing", "555-0199");
    EXPECT_EQ(ListLine(entries, 1), "Alan Turing  555-0199");
    EXPECT_EQ(CaptionThroughWrapper("CountLabel"), " 2 entries");

    // The Contacts table holds the rows: the export reads them back from it, once the
    // user allows the write.
    AskBeforeUsingFiles();
    const std::string exported = "Ada Lovelace\t555-0100\r\nAlan Turing\t555-0199\r\n";
    std::string asked = ExportAnswering(IDYES, [&] { return ClosedFileText(ExportPath()) == exported; });
    // Opening a file for output asks for both.
    EXPECT_NE(asked.find("An Elvane form has attempted to Access Files."), std::string::npos) << asked;
    EXPECT_NE(asked.find("An Elvane form has attempted to Modify Files."), std::string::npos) << asked;
    EXPECT_EQ(ClosedFileText(ExportPath()), exported);
    // The result shows whole in the label: one line, as wide and as high as its text.
    EXPECT_TRUE(PumpUntil([&] { return WindowText(count) == "Exported to AddressBook.txt"; })) << WindowText(count);
    SIZE text = TextExtent(count);
    RECT client;
    GetClientRect(count, &client);
    EXPECT_LE(text.cx, client.right) << "the result is cut at the label's right";
    EXPECT_LE(text.cy, client.bottom) << "the result is cut at the label's bottom";
    ASSERT_TRUE(CloseFrame());
}

TEST_F(SampleScripts, ARefusedFileAccessStopsTheExportAndTheFormRunsOn) {
    AddEntry("Ada Lovelace", "555-0100");
    AskBeforeUsingFiles();
    std::string asked = ExportAnswering(IDNO, [this] { return WindowText(count).rfind("Not exported", 0) == 0; });
    // The first refusal stops the Open: nothing more is asked, nothing written, and the
    // procedure's error handler says why.
    EXPECT_EQ(asked, "An Elvane form has attempted to Access Files.  Do you want to allow this operation?\n");
    EXPECT_EQ(GetFileAttributesA(ExportPath().c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(WindowText(count), "Not exported: Security violation");
    // The form runs on: the next entry is added as before.
    AddEntry("Alan Turing", "555-0199");
    EXPECT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 2);
    ASSERT_TRUE(CloseFrame());
}

// A window of this thread whose text is the one given, searched through every top-level
// window and its descendants; hidden windows too when asked for.
namespace {

struct TextSearch {
    const char* text;
    bool visibleOnly;
    HWND found = nullptr;
};

BOOL CALLBACK CheckWindowText(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<TextSearch*>(data);
    if (search->visibleOnly && !IsWindowVisible(window)) return TRUE;
    if (WindowText(window) != search->text) return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK SearchTopWindow(HWND top, LPARAM data) {
    if (!CheckWindowText(top, data)) return FALSE;
    EnumChildWindows(top, CheckWindowText, data);
    return reinterpret_cast<TextSearch*>(data)->found ? FALSE : TRUE;
}

HWND WindowWithText(const char* text, bool visibleOnly = true) {
    TextSearch search{text, visibleOnly};
    EnumThreadWindows(GetCurrentThreadId(), SearchTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// The About button's procedure shows the project's second form; its OK button hides it
// again, the button shows it once more, and the viewer still closes cleanly with both
// forms' procedures unloaded.
TEST_F(SampleScripts, TheAboutButtonShowsTheSecondFormAndItsOkButtonHidesIt) {
    const char* title = "Elvane Address Book";
    ASSERT_EQ(WindowWithText(title), nullptr);
    AddEntry("Ada", "555-0100");
    AddEntry("Grace", "555-0199");
    Click(ControlWindow("AboutButton"));
    ASSERT_TRUE(PumpUntil([&] { return WindowWithText(title) != nullptr; })) << "the About form did not appear";
    // The About form's Load asked the Main form's procedure for its text.
    EXPECT_NE(WindowWithText(" 2 entries, kept in the Contacts table."), nullptr);
    HWND ok = WindowWithText("OK");
    ASSERT_NE(ok, nullptr);
    Click(ok);
    EXPECT_TRUE(PumpUntil([&] { return WindowWithText(title) == nullptr; })) << "the About form stayed";
    EXPECT_NE(WindowWithText(title, false), nullptr) << "hidden, not closed";

    Click(ControlWindow("AboutButton"));
    EXPECT_TRUE(PumpUntil([&] { return WindowWithText(title) != nullptr; })) << "shown a second time";
    EXPECT_EQ(WindowText(count), " 2 entries");
    ASSERT_TRUE(CloseFrame());
}

// The Copy button and Edit > Copy (its accelerator) put the chosen entry's line on the
// clipboard as text.
TEST_F(SampleScripts, CopyPutsTheChosenEntryOnTheClipboard) {
    AddEntry("Ada", "555-0100");
    AddEntry("Grace", "555-0199");
    ASSERT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 2);
    HWND copy = ControlWindow("CopyButton");
    ASSERT_NE(copy, nullptr);
    SendMessageA(entries, LB_SETCURSEL, 1, 0);
    EmptyTheClipboard();
    Click(copy);
    Pump(20);
    EXPECT_EQ(ClipboardText(), "Grace  555-0199");

    SendMessageA(entries, LB_SETCURSEL, 0, 0);
    EmptyTheClipboard();
    ControlKey(entries, 'C');
    Pump(20);
    EXPECT_EQ(ClipboardText(), "Ada  555-0100");
    ASSERT_TRUE(CloseFrame());
}

// After a removal the About form tells the count as it is now, not as it was when the
// form first loaded.
TEST_F(SampleScripts, TheAboutFormTellsTheCountAfterARemoval) {
    AddEntry("Ada", "555-0100");
    AddEntry("Grace", "555-0199");
    Click(ControlWindow("AboutButton"));
    ASSERT_TRUE(PumpUntil([&] { return WindowWithText(" 2 entries, kept in the Contacts table.") != nullptr; }));
    Click(WindowWithText("OK"));
    ASSERT_TRUE(PumpUntil([&] { return WindowWithText("Elvane Address Book") == nullptr; }));
    SendMessageA(entries, LB_SETCURSEL, 0, 0);
    Click(ControlWindow("RemoveButton"));
    Pump(20);
    ASSERT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 1);
    Click(ControlWindow("AboutButton"));
    EXPECT_TRUE(PumpUntil([&] { return WindowWithText("One entry, kept in the Contacts table.") != nullptr; }))
        << "the About form shows a stale count";
    ASSERT_TRUE(CloseFrame());
}

// The count procedure sets Remove's Enabled to True or False: Remove can be pressed only
// while the book holds an entry.
TEST_F(SampleScripts, RemoveIsEnabledOnlyWhileTheBookHoldsAnEntry) {
    HWND remove = ControlWindow("RemoveButton");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(IsWindowEnabled(remove));
    AddEntry("Ada", "555-0100");
    EXPECT_TRUE(IsWindowEnabled(remove));
    SendMessageA(entries, LB_SETCURSEL, 0, 0);
    Click(remove);
    Pump(20);
    ASSERT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 0);
    EXPECT_FALSE(IsWindowEnabled(remove));
    ASSERT_TRUE(CloseFrame());
}

// Help > About shows the About form as a dialog whose loop holds the menu's procedure.
// A timer looks at the dialog from inside that loop and then does what a user does: presses
// its OK, or closes the project through the viewer's File > Close.
namespace {

struct AboutDialogLook {
    bool closeTheProject = false;
    HWND viewerFrame = nullptr;
    HWND dialog = nullptr;
    bool visible = false, ownerDisabled = false;
    std::string summary;
    int hiddenTicks = 0;
};
AboutDialogLook aboutLook;

HWND DescendantWithText(HWND top, const std::string& text) {
    struct Search {
        const std::string* text;
        HWND found;
    } search{&text, nullptr};
    EnumChildWindows(
        top,
        [](HWND window, LPARAM data) -> BOOL {
            auto* searching = reinterpret_cast<Search*>(data);
            if (WindowText(window) != *searching->text) return TRUE;
            searching->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Runs inside the dialog's loop. A dialog that stays hidden is waited for a few seconds,
// then ended all the same, so that a failing case ends.
void CALLBACK LookAtTheAboutDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = DialogOfThisThread();
    if (!dialog || (!IsWindowVisible(dialog) && ++aboutLook.hiddenTicks < 150)) return;
    KillTimer(nullptr, timer);
    aboutLook.dialog = dialog;
    aboutLook.visible = IsWindowVisible(dialog) != FALSE;
    HWND owner = GetWindow(dialog, GW_OWNER);
    aboutLook.ownerDisabled = owner && !IsWindowEnabled(owner);
    if (DescendantWithText(dialog, "One entry, kept in the Contacts table.")) aboutLook.summary = "counted";
    HWND ok = DescendantWithText(dialog, "OK");
    if (aboutLook.closeTheProject) PostMessageA(aboutLook.viewerFrame, WM_COMMAND, ID_FILE_CLOSE, 0);
    else if (aboutLook.visible && ok && IsWindowVisible(ok)) Click(ok);
    else EndDialog(dialog, 0);
}

// Chooses the form's Help > About (its frame's menu command) with the timer above looking
// on, and pumps until the dialog the timer met has ended.
void ChooseHelpAboutWatched(HWND formFrame, bool closeTheProject, HWND viewerFrame) {
    aboutLook = AboutDialogLook{};
    aboutLook.closeTheProject = closeTheProject;
    aboutLook.viewerFrame = viewerFrame;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, LookAtTheAboutDialog);
    ASSERT_NE(timer, 0u);
    PostMessageA(formFrame, WM_COMMAND, 31, 0);
    EXPECT_TRUE(PumpUntil([] { return aboutLook.dialog && !IsWindow(aboutLook.dialog); })) << "no About dialog ended";
    if (!aboutLook.dialog) KillTimer(nullptr, timer);
    EXPECT_TRUE(aboutLook.visible) << "the About dialog never showed";
}

}  // namespace

TEST_F(SampleScripts, HelpAboutShowsTheAboutFormAsADialogThatItsOkButtonCloses) {
    AddEntry("Ada", "555-0100");
    HWND formFrame = nullptr;
    ASSERT_EQ(ShownForm()->GetFrameWindow(&formFrame), KvOk);
    ChooseHelpAboutWatched(formFrame, false, nullptr);
    EXPECT_TRUE(aboutLook.ownerDisabled) << "About did not show as a dialog";
    EXPECT_EQ(aboutLook.summary, "counted");
    // The procedure has gone on past its dialog: the book runs as before.
    EXPECT_TRUE(IsWindowEnabled(Frame()));
    AddEntry("Grace", "555-0199");
    EXPECT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 2);
    ASSERT_TRUE(CloseFrame());
}

// File > Close while that dialog shows ends its loop; the project goes once the loop and
// the procedure have returned, and the viewer closes afterwards as ever.
TEST_F(SampleScripts, FileCloseWhileAboutShowsAsADialogEndsItsLoopAndReleasesTheProject) {
    ProjectCache* cache = Document()->Cache();
    auto projectCount = [cache] {
        int16_t count = -1;
        cache->GetProjectCount(&count);
        return count;
    };
    const int16_t projects = projectCount();
    ASSERT_GT(projects, 0);
    HWND formFrame = nullptr;
    ASSERT_EQ(ShownForm()->GetFrameWindow(&formFrame), KvOk);
    ChooseHelpAboutWatched(formFrame, true, Frame());
    EXPECT_TRUE(PumpUntil([&] { return !Document()->HoldsProject() && projectCount() == projects - 1; }))
        << "the close was lost";
    EXPECT_FALSE(IsWindow(formFrame));
    EXPECT_EQ(FrameTitle(), "Component - Elvane Viewer");
    ASSERT_TRUE(CloseFrame());
}

// The form's File > Exit hides it. While the project's About form still shows, the
// project runs on; once About's OK hides that one too, nothing of the project shows and
// the viewer closes it.
TEST_F(SampleScripts, ExitWhileAnotherFormShowsKeepsTheProjectUntilThatOneHides) {
    Click(ControlWindow("AboutButton"));
    HWND aboutTitle = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (aboutTitle = WindowWithText("Elvane Address Book")) != nullptr; }));
    SetFocus(name);
    PostMessageA(name, WM_SYSKEYDOWN, 'F', 0x20000001);
    PostMessageA(name, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(name, WM_KEYDOWN, VK_RETURN, 1);
    WithMenuLoopGuard(name, [] { Pump(200); });
    EXPECT_FALSE(IsWindowVisible(name)) << "Exit left the main form shown";
    EXPECT_TRUE(Document()->ShowsInstance()) << "the project closed under its second form";
    EXPECT_TRUE(IsWindowVisible(aboutTitle)) << "the About form went with the main one";
    Click(WindowWithText("OK"));
    EXPECT_TRUE(PumpUntil([&] { return !Document()->ShowsInstance(); })) << "nothing shows, yet the project stays";
    EXPECT_EQ(FrameTitle(), "Component - Elvane Viewer");
    ASSERT_TRUE(CloseFrame());
}

// Alt+F typed while a control of the form has the focus opens the form's own File menu,
// not the viewer's; its Exit closes the project and the view is cleared.
TEST_F(SampleScripts, AltFOpensTheFormsFileMenuAndExitClosesTheProject) {
    // The form goes with the project while the sink is still connected: the sink lives
    // on past the case, so nothing the form fires on its way out meets a dead sink.
    static MenuEventSink sink;
    sink.AddRef();
    sink.events.clear();
    ASSERT_EQ(ShownForm()->Connect(EventControlEvent, &sink, EventControlEvent), 0);
    HWND view = app->Frame()->View();
    SetFocus(name);
    constexpr LPARAM kAltDown = 0x20000001;
    PostMessageA(name, WM_SYSKEYDOWN, 'F', kAltDown);
    PostMessageA(name, WM_KEYDOWN, VK_DOWN, 1);
    PostMessageA(name, WM_KEYDOWN, VK_RETURN, 1);
    WithMenuLoopGuard(name, [] { Pump(200); });
    EXPECT_EQ(sink.events, (std::vector<std::string>{"MenuInit 1", "MenuSelect 11"}));
    EXPECT_TRUE(PumpUntil([&] { return !Document()->ShowsInstance(); })) << "Exit left the project open";
    EXPECT_EQ(FrameTitle(), "Component - Elvane Viewer");
    // Nothing of the form is left in the view, and the view paints its own background.
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        EXPECT_FALSE(GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE);
    HDC screen = GetDC(view);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 8, 8};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(SendMessageA(view, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0), 0);
    EXPECT_EQ(GetPixel(memory, 2, 2), GetSysColor(COLOR_WINDOW));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(view, screen);

    ASSERT_TRUE(CloseFrame());
}

// Remove with no entry chosen tells the user so in a message box, and removes nothing.
TEST_F(SampleScripts, RemovingWithNoEntryChosenSaysSoInAMessageBox) {
    AddEntry("Ada", "555-0100");
    ASSERT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 1);
    Watcher box("#32770", [](HWND found) {
        PostMessageA(found, WM_COMMAND, IDOK, 0);
        return true;
    });
    Click(ControlWindow("RemoveButton"));
    EXPECT_TRUE(PumpUntil([&] { return box.Done(); })) << "no message box";
    box.Stop();
    EXPECT_NE(box.Texts().find("Choose an entry to remove first."), std::string::npos) << box.Texts();
    EXPECT_EQ(SendMessageA(entries, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(WindowText(count), " 1 entries");
    ASSERT_TRUE(CloseFrame());
}

// The sample keeps its entries in AddressBook.db beside the project once its user lets
// the project use ODBC: the viewer asks when the form first opens the database, and the
// answer holds for that project (and no other) until the user revokes it.
namespace {

constexpr const char* kOdbcQuestion =
    "An Elvane form has attempted to Access ODBC Data Sources.  Do you want to allow this operation?\n";

struct SampleBook : ViewerTest {
    std::string otherFolder;

    void SetUp() override {
        ViewerTest::SetUp();
        DeleteFileA(Database(sampleFolder).c_str());
    }
    void TearDown() override {
        ViewerTest::TearDown();
        DeleteFileA(Database(sampleFolder).c_str());
        if (!otherFolder.empty()) RemoveSampleProject(otherFolder);
    }
    static std::string Database(const std::string& folder) { return folder + "\\AddressBook.db"; }

    // Opens the project (in a new, attended viewer the first time) while every security
    // question is answered with the button; once `asked` questions were met, the Load
    // procedure that asked them has run (a question only shows inside it).
    std::string OpenAnswering(const std::string& project, int button, size_t asked, const std::function<bool()>& loaded) {
        Watcher prompt("#32770", [button](HWND box) {
            PostMessageA(box, WM_COMMAND, button, 0);
            return false;
        });
        bool opened = Document() ? app->Frame()->OpenDocumentFile(project.c_str()) : Start(project, false);
        EXPECT_TRUE(opened) << project;
        auto questions = [&] {
            const std::string texts = prompt.Texts();
            return size_t(std::count(texts.begin(), texts.end(), '\n'));
        };
        EXPECT_TRUE(PumpUntil([&] { return questions() >= asked && (!loaded || loaded()); })) << prompt.Texts();
        prompt.Stop();
        return prompt.Texts();
    }
    std::string OpenAnswering(const std::string& project, int button, size_t asked) {
        return OpenAnswering(project, button, asked, nullptr);
    }

    void CloseProject() {
        SendMessageA(Frame(), WM_COMMAND, ID_FILE_CLOSE, 0);
        ASSERT_TRUE(PumpUntil([&] { return !Document()->HoldsProject(); }));
    }

    void AddEntry(const char* who, const char* number) {
        Type(ControlWindow("NameText"), who);
        Type(ControlWindow("PhoneText"), number);
        Click(ControlWindow("AddButton"));
        Pump(20);
    }

    std::vector<std::string> ListedEntries() {
        HWND entries = ControlWindow("Entries");
        std::vector<std::string> lines;
        for (LRESULT i = 0; entries && i < SendMessageA(entries, LB_GETCOUNT, 0, 0); ++i) lines.push_back(ListLine(entries, int(i)));
        return lines;
    }
};

}  // namespace

TEST_F(SampleBook, EntriesAreKeptBesideTheProjectAndComeBackAsTypedWhenItOpensAgain) {
    ASSERT_EQ(OpenAnswering(Sample(), IDYES, 1), kOdbcQuestion);
    const std::string hostile = "Robert'); DROP TABLE Contacts; --\"";
    AddEntry("Ada Lovelace", "555-0100");
    AddEntry(hostile.c_str(), "0");
    AddEntry("Grace Hopper", "555-0199");
    ASSERT_EQ(SendMessageA(ControlWindow("Entries"), LB_SETCURSEL, 2, 0), 2);
    Click(ControlWindow("RemoveButton"));
    Pump(20);
    const std::vector<std::string> kept = {"Ada Lovelace  555-0100", hostile + "  0"};
    ASSERT_EQ(ListedEntries(), kept);
    EXPECT_NE(GetFileAttributesA(Database(sampleFolder).c_str()), INVALID_FILE_ATTRIBUTES);

    // Closed and opened again: the Load procedure reads the rows back, unasked.
    CloseProject();
    EXPECT_EQ(OpenAnswering(Sample(), IDNO, 0, [&] { return WindowText(ControlWindow("CountLabel")) == " 2 entries"; }), "");
    EXPECT_EQ(ListedEntries(), kept);
    ASSERT_TRUE(CloseFrame());
}

// Save As writes a copy that opens again with the entries the book keeps beside it. The
// copy is a project file of its own: the answer given for the original does not hold for
// it, so the close, whose Unload procedure closes the book's connection, asks anew.
TEST_F(SampleBook, SaveAsWritesTheProjectThatOpensAgainWithItsEntries) {
    ASSERT_EQ(OpenAnswering(Sample(), IDYES, 1), kOdbcQuestion);
    AddEntry("Ada Lovelace", "555-0100");
    const std::string copy = sampleFolder + "\\Copy.kvd";
    {
        Watcher prompt("#32770", [](HWND box) {
            PostMessageA(box, WM_COMMAND, IDYES, 0);
            return false;
        });
        ASSERT_TRUE(app->Frame()->SaveDocumentAs(copy.c_str()));
        EXPECT_EQ(FrameTitle(), "Copy.kvd - Elvane Viewer");
        CloseProject();
        prompt.Stop();
        EXPECT_EQ(prompt.Texts(), kOdbcQuestion);
    }
    // Allowed for the copy, it opens unasked and its Load procedure reads the entry back.
    EXPECT_EQ(OpenAnswering(copy, IDNO, 0, [&] { return ListedEntries().size() == 1; }), "");
    EXPECT_EQ(ListedEntries(), std::vector<std::string>{"Ada Lovelace  555-0100"});
    ASSERT_TRUE(CloseFrame());
}

TEST_F(SampleBook, TheAnswerHoldsForItsProjectOnlyUntilTheUserRevokesIt) {
    ASSERT_EQ(OpenAnswering(Sample(), IDYES, 1), kOdbcQuestion);
    AddEntry("Ada Lovelace", "555-0100");
    CloseProject();

    // Another project (the same sample in another folder) is asked for itself; refused,
    // it runs with an empty book and makes no database.
    otherFolder = MakeSampleProject("other");
    ASSERT_FALSE(otherFolder.empty());
    EXPECT_EQ(OpenAnswering(otherFolder + "\\AddressBook.kvd", IDNO, 1), kOdbcQuestion);
    EXPECT_TRUE(ListedEntries().empty());
    AddEntry("Alan Turing", "555-0199");
    EXPECT_EQ(ListedEntries(), std::vector<std::string>{"Alan Turing  555-0199"});
    EXPECT_EQ(GetFileAttributesA(Database(otherFolder).c_str()), INVALID_FILE_ATTRIBUTES);
    CloseProject();

    // The first project's answer is still there: it opens unasked; File > Revoke
    // Permissions forgets it, and the next use asks again: the close, whose Unload
    // procedure closes the book's connection. Refused, that answer holds in turn: the
    // next open leaves the book shut, unasked.
    EXPECT_EQ(OpenAnswering(Sample(), IDNO, 0, [&] { return WindowText(ControlWindow("CountLabel")) == " 1 entries"; }), "");
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_REVOKE_PERMISSIONS, 0);
    {
        Watcher prompt("#32770", [](HWND box) {
            PostMessageA(box, WM_COMMAND, IDNO, 0);
            return false;
        });
        CloseProject();
        prompt.Stop();
        EXPECT_EQ(prompt.Texts(), kOdbcQuestion);
    }
    EXPECT_EQ(OpenAnswering(Sample(), IDNO, 0, [&] { return ControlWindow("Entries") != nullptr; }), "");
    EXPECT_TRUE(ListedEntries().empty());
    ASSERT_TRUE(CloseFrame());
}

// Refused once the permission is revoked, the book's writes fail: the sample says so in
// its own box and goes on, at every later Add and Remove too, with the list unchanged.
TEST_F(SampleBook, ARefusedBookAtAddAndRemoveIsTheSamplesOwnMessageAndTheFormRunsOn) {
    ASSERT_EQ(OpenAnswering(Sample(), IDYES, 1), kOdbcQuestion);
    AddEntry("Ada Lovelace", "555-0100");
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_REVOKE_PERMISSIONS, 0);

    Watcher boxes("#32770", [](HWND box) {
        PostMessageA(box, WM_COMMAND, GetDlgItem(box, IDNO) ? IDNO : IDOK, 0);
        return false;
    });
    const std::string notKept = "The entry could not be kept in AddressBook.db.\n";
    const std::string notRemoved = "The entry could not be removed from AddressBook.db.\n";
    std::string expected = std::string(kOdbcQuestion) + notKept;
    const auto met = [&] { return boxes.Texts().size() >= expected.size(); };
    AddEntry("Alan Turing", "555-0199");
    EXPECT_TRUE(PumpUntil(met)) << boxes.Texts();
    expected += notKept;
    AddEntry("Grace Hopper", "555-0142");
    EXPECT_TRUE(PumpUntil(met)) << boxes.Texts();
    ASSERT_EQ(SendMessageA(ControlWindow("Entries"), LB_SETCURSEL, 0, 0), 0);
    expected += notRemoved;
    Click(ControlWindow("RemoveButton"));
    EXPECT_TRUE(PumpUntil(met)) << boxes.Texts();
    Pump(20);
    boxes.Stop();
    EXPECT_EQ(boxes.Texts(), expected);
    EXPECT_EQ(ListedEntries(), std::vector<std::string>{"Ada Lovelace  555-0100"});
    EXPECT_EQ(WindowText(ControlWindow("CountLabel")), " 1 entries");
    ASSERT_TRUE(CloseFrame());
}

}  // namespace viewertest
