// The sample run as its user runs it, with its Basic event procedures: entries typed and
// added, the list, the count label and the Contacts table following; the export that
// writes a file asks the user first, and stops when the user refuses.
#include <fstream>
#include <sstream>
#include "ViewerFixture.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace viewertest {
namespace {

std::string ListLine(HWND list, int index) {
    char line[256] = "";
    if (SendMessageA(list, LB_GETTEXTLEN, index, 0) >= LRESULT(sizeof line)) return "<too long>";
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line));
    return line;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The export writes into the program's working folder. The test works in its own sample
// folder, not the build's program folder: the same cases run in other processes at the
// same time, and one's refused export must not find another's file.
std::string ExportPath() {
    char folder[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof folder, folder);
    return std::string(folder) + "\\AddressBook.txt";
}

struct SampleScripts : ViewerTest {
    HWND name = nullptr, phone = nullptr, add = nullptr, entries = nullptr, count = nullptr, exporter = nullptr;

    char previousFolder[MAX_PATH] = "";

    void SetUp() override {
        ViewerTest::SetUp();
        GetCurrentDirectoryA(sizeof previousFolder, previousFolder);
        ASSERT_TRUE(SetCurrentDirectoryA(sampleFolder.c_str()));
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
        if (*previousFolder) SetCurrentDirectoryA(previousFolder);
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

    // The security preferences of file use in the viewer's section: each asked of the user.
    void AskBeforeUsingFiles() {
        ProjectCache* cache = Document()->Cache();
        for (const char* action : {"Access Files", "Modify Files"})
            ASSERT_EQ(cache->SetPreference("sec-Web Browser", action, "0", 1), KvOk);
        ASSERT_EQ(cache->SetPromptForOverride(1), KvOk);
    }

    // Clicks Export and answers every security prompt with the button given; the
    // prompts' texts, one line each.
    std::string ExportAnswering(int button) {
        Watcher prompt("#32770", [button](HWND box) {
            PostMessageA(box, WM_COMMAND, button, 0);
            return false;   // the next prompt too
        });
        Click(exporter);
        Pump(200);
        prompt.Stop();
        return prompt.Texts();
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
    std::string asked = ExportAnswering(IDYES);
    // Opening a file for output asks for both.
    EXPECT_NE(asked.find("An Elvane form has attempted to Access Files."), std::string::npos) << asked;
    EXPECT_NE(asked.find("An Elvane form has attempted to Modify Files."), std::string::npos) << asked;
    EXPECT_EQ(FileText(ExportPath()), "Ada Lovelace\t555-0100\r\nAlan Turing\t555-0199\r\n");
    ASSERT_TRUE(CloseFrame());
}

TEST_F(SampleScripts, ARefusedFileAccessStopsTheExportAndTheFormRunsOn) {
    AddEntry("Ada Lovelace", "555-0100");
    AskBeforeUsingFiles();
    std::string asked = ExportAnswering(IDNO);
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

}  // namespace viewertest
