// The project control "Elvane.Component" in a real container, the OLE container control
// on a form: inserted through the Insert Object dialog (the control's insert-component
// wizard picks the sample project and links to it), pictured, run with the form, saved in
// the form file and loaded back with the form.
#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include "DialogDriver.h"
#include "OleContainerFixture.h"
#include "BoxAnswerer.h"
#include "PixelImage.h"
#include "UserGestures.h"

namespace {

const char* const kWizardCaption = "Insert Elvane Component";
enum : int { kProjectPath = 1016, kLinkRoot = 1022, kWizardNext = 1010 };

std::string ProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

DWORD RunToEnd(std::string command) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &process))
        return ~0u;
    WaitForSingleObject(process.hProcess, 120000);
    DWORD code = ~0u;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// The first descendant of `parent` the test accepts, or null.
HWND FirstDescendant(HWND parent, const std::function<bool(HWND)>& accepts) {
    struct Search {
        const std::function<bool(HWND)>* accepts;
        HWND found;
    } search = {&accepts, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (!(*s->accepts)(child)) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND Descendant(HWND parent, const char* className, const char* text) {
    return FirstDescendant(parent, [&](HWND child) {
        char name[64] = "", caption[256] = "";
        GetClassNameA(child, name, sizeof name);
        GetWindowTextA(child, caption, sizeof caption);
        return (!className || lstrcmpiA(name, className) == 0) && (!text || lstrcmpA(caption, text) == 0);
    });
}

// The descendant once it exists; null when it does not come.
HWND WaitForDescendant(HWND parent, const char* className, const char* text) {
    for (DWORD until = GetTickCount() + 30000; GetTickCount() < until; Pump(10))
        if (HWND found = Descendant(parent, className, text)) return found;
    return nullptr;
}

std::string WindowText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The edit window nearest the top of `parent` (the form's first field).
HWND TopmostEdit(HWND parent) {
    HWND found = nullptr;
    LONG top = LONG_MAX;
    FirstDescendant(parent, [&](HWND child) {
        char name[64] = "";
        GetClassNameA(child, name, sizeof name);
        CharLowerA(name);
        RECT place;
        GetWindowRect(child, &place);
        if (strstr(name, "edit") && place.top < top) found = child, top = place.top;
        return false;
    });
    return found;
}

// The container control painted by the engine into a bitmap: the object's picture as
// the container draws it.
void Picture(HCTL control, PixelImage& image) {
    RECT all = {0, 0, 400, 280};
    FillRect(image.dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    TRSendControlMsg(control, WM_PAINT, reinterpret_cast<WPARAM>(image.dc), 0);
}

class ProjectControlInForm : public OleContainerTest {
protected:
    void SetUp() override {
        OleContainerTest::SetUp();
        server = ProgramFolder() + "\\KVOLE.dll";
        ASSERT_EQ(RunToEnd("regsvr32.exe /s \"" + server + "\""), 0u);
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        sampleFolder = std::string(temp) + "kvolect-sample-" + std::to_string(GetCurrentProcessId());
        // The sample's form keeps its entries in a database beside the project: an earlier
        // process of the same id must not lend it any.
        DeleteFileA((sampleFolder + "\\AddressBook.db").c_str());
        ASSERT_EQ(RunToEnd("\"" + ProgramFolder() + "\\make-addressbook.exe\" \"" + sampleFolder + "\""), 0u);
    }
    void TearDown() override {
        OleContainerTest::TearDown();
        RunToEnd("regsvr32.exe /s /u \"" + server + "\"");
        for (const char* file : {"AddressBook.kvd", "AddressBook.kvp", "AddressBook.db"})
            DeleteFileA((sampleFolder + "\\" + file).c_str());
        RemoveDirectoryA(sampleFolder.c_str());
    }
    // The wizard the control shows when the container makes it: the sample project's
    // file, linked, whose default form ends the wizard.
    void AnswerTheWizard(DialogDriver& driver) {
        const std::string project = sampleFolder + "\\AddressBook.kvd";
        driver.Then(kWizardCaption, [project](HWND frame) {
            HWND pane = nullptr;
            EnumChildWindows(
                frame,
                [](HWND child, LPARAM out) -> BOOL {
                    if (GetDlgCtrlID(child) != kProjectPath || !IsWindowVisible(child)) return TRUE;
                    *reinterpret_cast<HWND*>(out) = GetParent(child);
                    return FALSE;
                },
                reinterpret_cast<LPARAM>(&pane));
            ASSERT_NE(pane, nullptr);
            DialogDriver::Type(pane, kProjectPath, project.c_str());
            CheckDlgButton(pane, kLinkRoot, BST_CHECKED);
            DialogDriver::Click(pane, kLinkRoot);
            DialogDriver::Press(frame, kWizardNext);
        });
    }
    std::string server, sampleFolder;
};

TEST_F(ProjectControlInForm, InsertedRunSavedAndLoadedBackWithItsForm) {
    BoxAnswerer boxes(L"Insert");
    DialogDriver wizard;
    AnswerTheWizard(wizard);
    wizard.Start();
    HCTL control = Insert(kCreateControl, "Elvane Component");
    ASSERT_TRUE(control);
    EXPECT_TRUE(wizard.Finished()) << wizard.StepsDone();
    Place(control, 0, 0, 400, 280);
    PixelImage inserted(400, 280);
    Picture(control, inserted);
    std::vector<COLORREF> colours;
    for (int y = 0; y < 280; y += 2)
        for (int x = 0; x < 400; x += 2)
            if (std::find(colours.begin(), colours.end(), inserted.At(x, y)) == colours.end()) colours.push_back(inserted.At(x, y));
    EXPECT_GE(colours.size(), 3u) << "the container pictures the hosted form";
    SetMode(form, kRunInPlace);
    HWND formWindow = Record(form)->container;
    HWND hosted = WaitForDescendant(formWindow, "KvOleWndClass", nullptr);
    ASSERT_NE(hosted, nullptr) << "the control window is on the form";
    EXPECT_NE(WaitForDescendant(hosted, nullptr, "&Add"), nullptr) << "the sample's form runs inside it";
    HWND count = Descendant(hosted, nullptr, "No entries yet");
    ASSERT_NE(count, nullptr);
    // The form's Load procedure is posted to its frame when the form is shown; a user's
    // click comes after the messages already posted, so the queue is drained first. Load
    // opens the Contacts table for the form's procedures: Add's Click procedure keeps a
    // row in it and counts it in the label.
    Pump();
    HWND name = TopmostEdit(hosted);
    ASSERT_NE(name, nullptr);
    Type(name, "Ada");
    Click(Descendant(hosted, nullptr, "&Add"));
    PumpUntil([&] { return WindowText(count) == " 1 entries" || !boxes.Texts().empty(); });
    EXPECT_EQ(WindowText(count), " 1 entries") << "the Click procedure changed the label";

    SetMode(form, kDesign);
    std::string path = Path("kv_olect_project_control.frm");
    ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 1), 0);
    UINT loaded = NewForm();
    ASSERT_EQ(TRFormLoadFile(instance, loaded, path.c_str()), TRE_OK) << Record(loaded)->reloadFile;
    HCTL copy = IDSGNFindObjectByName(Record(loaded), IOBJGetName(control));
    ASSERT_TRUE(copy);
    EXPECT_EQ(TRSendControlMsg(copy, kLoadStatus, 0, 0), 0) << "the control loaded its saved link";
    Place(copy, 0, 0, 400, 280);
    PixelImage reloaded(400, 280);
    Picture(copy, reloaded);
    int differing = 0;
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 400; ++x) differing += inserted.At(x, y) != reloaded.At(x, y);
    EXPECT_EQ(differing, 0) << "the reloaded control pictures the same form";
    ShowWindow(Record(loaded)->container, SW_SHOW);
    SetMode(loaded, kRunInPlace);
    HWND again = WaitForDescendant(Record(loaded)->container, "KvOleWndClass", nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(WaitForDescendant(again, nullptr, "&Add"), nullptr) << "the linked form came back with the form file";
    SetMode(loaded, kDesign);
    TRDeleteForm(instance, loaded);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{}) << "no box was shown";
    SetMode(form, kDesign);
}

}  // namespace
