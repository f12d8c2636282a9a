// The viewer started as the program starts it, opening the sample project from the
// command line and through File/Open, run by a user's clicks and keys, and closed: at
// once, or only after a call that waits in a nested message loop has returned.
#include <windows.h>
#include <commdlg.h>
#include <cstring>
#include "MenuEventSink.h"
#include "DamagedProjects.h"
#include "UncompiledSample.h"
#include "ViewerFixture.h"
#include "ViewerResources.h"
#include "kv/CompDesc.h"
#include "kv/KvPtrList.h"
#include "kv/Stream.h"

namespace viewertest {
namespace {

// Records the "control.event" names a form fires to its connections.
class ControlEventSink : public KvComponent {
public:
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        if (member == EventControlEvent && params && params->GetCount() >= 2) {
            const char* control = static_cast<const char*>(params->GetAt(0));
            const char* event = static_cast<const char*>(params->GetAt(1));
            events.push_back(std::string(control ? control : "") + "." + (event ? event : ""));
        }
        return 0;
    }
    bool Saw(const std::string& name) const { return std::find(events.begin(), events.end(), name) != events.end(); }
    std::vector<std::string> events;
};


std::string MenuText(HMENU menu, UINT position) {
    char text[128] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

const std::vector<std::string> kEnvironmentLibraries = {"KVLOADER.dll", "KVCORE.dll", "KvForm.dll", "KV.dll",
                                                         "kvvb.dll",     "KVCNTRL.KVX", "kvcommui.dll", "KVDEPSTG.dll"};

bool AnyLoaded(const std::vector<std::string>& names) {
    for (const std::string& loaded : LoadedComponentLibraries())
        for (const std::string& name : names)
            if (lstrcmpiA(loaded.c_str(), name.c_str()) == 0) return true;
    return false;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
}
}  // namespace

TEST_F(ViewerTest, OpensTheSampleFromTheCommandLineRunsItAndUnloadsEverythingOnClose) {
    ASSERT_TRUE(Start(Sample()));
    EXPECT_EQ(FrameTitle(), "AddressBook.kvd - Elvane Viewer");
    ASSERT_TRUE(Document()->HoldsProject());
    ASSERT_TRUE(Document()->ShowsInstance());
    Form* form = ShownForm();
    ASSERT_NE(form, nullptr);
    const char* name = nullptr;
    form->GetName(&name, 0);
    EXPECT_STREQ(name, "Main");   // the project's default form

    // The running form sits in the view and fills it.
    HWND formFrame = nullptr;
    ASSERT_EQ(form->GetFrameWindow(&formFrame), 0);
    EXPECT_EQ(GetParent(formFrame), app->Frame()->View());
    RECT view, shown;
    GetClientRect(app->Frame()->View(), &view);
    GetWindowRect(formFrame, &shown);
    EXPECT_EQ(shown.right - shown.left, view.right);
    EXPECT_EQ(shown.bottom - shown.top, view.bottom);

    // A user types a name and presses Add: the keys reach the edit control, the click
    // reaches the form component as its control's event.
    ControlEventSink sink;
    sink.AddRef();
    ASSERT_EQ(form->Connect(EventControlEvent, &sink, EventControlEvent), 0);
    HWND nameText = ControlWindow("NameText");
    HWND addButton = ControlWindow("AddButton");
    ASSERT_NE(nameText, nullptr);
    ASSERT_NE(addButton, nullptr);
    EXPECT_EQ(WindowText(addButton), "&Add");
    Type(nameText, "Ada");
    Pump(20);
    EXPECT_EQ(WindowText(nameText), "Ada");
    Click(addButton);
    Pump(20);
    EXPECT_TRUE(sink.Saw("AddButton.Click")) << Joined(sink.events);
    form->Disconnect(EventControlEvent, &sink, EventControlEvent);

    // Resizing the frame resizes the shown form to the view.
    SetWindowPos(Frame(), nullptr, 0, 0, 700, 520, SWP_NOMOVE | SWP_NOZORDER);
    Pump(20);
    GetClientRect(app->Frame()->View(), &view);
    GetWindowRect(formFrame, &shown);
    EXPECT_EQ(shown.right - shown.left, view.right);

    ASSERT_TRUE(AnyLoaded(kEnvironmentLibraries));
    // The Basic engine's address range, found through a string it makes.
    using AllocStringFn = char* (*)(const char*);
    using FreeStringFn = void (*)(char*);
    HMODULE engine = GetModuleHandleA("kvvb.dll");
    ASSERT_NE(engine, nullptr);
    auto allocString = reinterpret_cast<AllocStringFn>(GetProcAddress(engine, "ZelAllocString"));
    auto freeString = reinterpret_cast<FreeStringFn>(GetProcAddress(engine, "ZelFreeString"));
    ASSERT_TRUE(allocString && freeString);
    char* probe = allocString("probe");
    MEMORY_BASIC_INFORMATION range = {};
    ASSERT_NE(VirtualQuery(probe, &range, sizeof range), 0u);
    freeString(probe);

    ASSERT_TRUE(CloseFrame());
    app->ExitInstance();
    std::vector<std::string> left;
    for (const std::string& loaded : LoadedComponentLibraries())
        for (const std::string& library : kEnvironmentLibraries)
            if (lstrcmpiA(loaded.c_str(), library.c_str()) == 0) left.push_back(loaded);
    EXPECT_TRUE(left.empty()) << "still loaded: " << Joined(left);
    // The engine gave its range back: a viewer started later in this process reserves
    // its own, however many came before it.
    MEMORY_BASIC_INFORMATION after = {};
    ASSERT_NE(VirtualQuery(range.AllocationBase, &after, sizeof after), 0u);
    EXPECT_EQ(after.State, DWORD(MEM_FREE));
}

// The sample's Main form runs with its menu: the bar shows in the viewer's window above
// the form; File pressed and Exit chosen from its popup, and Ctrl+C typed in the form
// (the Copy entry's accelerator), reach the form as the menu's commands.
TEST_F(ViewerTest, TheSamplesMenuShowsInTheViewerAndItsCommandsReachTheForm) {
    ASSERT_TRUE(Start(Sample()));
    Form* form = ShownForm();
    ASSERT_NE(form, nullptr);
    HWND formFrame = nullptr;
    ASSERT_EQ(form->GetFrameWindow(&formFrame), 0);
    HWND bar = FindWindowExA(formFrame, nullptr, "KvFormMenuBar", nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetAncestor(bar, GA_ROOT), Frame());
    EXPECT_EQ(IsWindowVisible(bar), IsWindowVisible(Frame()));
    HWND nameText = ControlWindow("NameText");
    ASSERT_NE(nameText, nullptr);
    RECT barRect, control;
    GetWindowRect(bar, &barRect);
    GetWindowRect(nameText, &control);
    EXPECT_GE(control.top, barRect.bottom);   // the bar covers none of the form
    HMENU menu = RunMenu();
    ASSERT_TRUE(IsMenu(menu));
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(MenuText(menu, 0) + MenuText(menu, 1) + MenuText(menu, 2), "&File&Edit&Help");
    EXPECT_EQ(MenuText(GetSubMenu(menu, 0), 0), "E&xit");
    EXPECT_EQ(MenuText(GetSubMenu(menu, 1), 0), "&Copy\tCtrl+C");
    EXPECT_EQ(MenuText(GetSubMenu(menu, 2), 0), "&About...");

    MenuEventSink sink;
    sink.AddRef();
    ASSERT_EQ(form->Connect(EventControlEvent, &sink, EventControlEvent), 0);
    // The press opens File's popup; Down and Enter, read by the popup's own loop, choose Exit.
    ChooseFirstEntryOfFirstMenu(bar);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"MenuInit 1", "MenuSelect 11"}));
    // Ctrl+C in the name field.
    sink.events.clear();
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SetFocus(nameText);
    SendMessageA(nameText, WM_KEYDOWN, 'C', 1);
    SendMessageA(nameText, WM_KEYUP, 'C', 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"MenuSelect 21"}));
    form->Disconnect(EventControlEvent, &sink, EventControlEvent);
    ASSERT_TRUE(CloseFrame());
}

TEST_F(ViewerTest, FileOpenThroughTheCommonDialogAndTheSameProjectTwiceIsRefused) {
    ASSERT_TRUE(Start(""));
    EXPECT_EQ(FrameTitle(), "Component - Elvane Viewer");
    EXPECT_FALSE(Document()->HoldsProject());

    // The user picks the compound-file project in the open dialog.
    const std::string path = Sample(".kvp");
    Watcher chooser("#32770", [&path](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 0x480);               // the file name field
        if (!edit) edit = GetDlgItem(dialog, 0x47C);
        if (!edit) return false;
        SetWindowTextA(edit, path.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_OPEN, 0);
    chooser.Stop();
    ASSERT_TRUE(chooser.Done());
    ASSERT_TRUE(Document()->ShowsInstance());
    EXPECT_EQ(FrameTitle(), "AddressBook.kvp - Elvane Viewer");
    Instance* first = Document()->ShownInstance();
    // The opened form has the focus in its first field: keys typed now reach it.
    Pump(5);
    char focusKind[32] = "";
    GetClassNameA(GetFocus(), focusKind, sizeof focusKind);
    EXPECT_TRUE(IsChild(app->Frame()->View(), GetFocus())) << focusKind;
    EXPECT_STRNE(focusKind, "GuiWindow");   // a control of the form, not its surface

    // Opening a project of the same name again is refused with the viewer's message;
    // the shown form stays.
    Watcher refusal("#32770", [](HWND box) {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_FALSE(app->Frame()->OpenDocumentFile(Sample(".kvd").c_str()));
    refusal.Stop();
    ASSERT_TRUE(refusal.Done());
    EXPECT_NE(refusal.Text().find("A project of that name is already loaded.  You must close the current"),
              std::string::npos)
        << refusal.Text();
    EXPECT_EQ(Document()->ShownInstance(), first);

    // File Close empties the window and leaves it titled "Component".
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_CLOSE, 0);
    Pump(20);
    EXPECT_FALSE(Document()->ShowsInstance());
    EXPECT_FALSE(Document()->HoldsProject());
    EXPECT_EQ(FrameTitle(), "Component - Elvane Viewer");
    // ... after which the same project opens again.
    EXPECT_TRUE(app->Frame()->OpenDocumentFile(Sample(".kvd").c_str()));
    EXPECT_TRUE(CloseFrame());
}

// File Save As proposes the shown project's own folder and file name; cancelled, it
// writes nothing and the project keeps its name.
TEST_F(ViewerTest, SaveAsProposesTheProjectsFolderAndName) {
    ASSERT_TRUE(Start(Sample(".kvd")));
    std::string folder, name;
    Watcher chooser("#32770", [&folder, &name](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 0x480);               // the file name field
        if (!edit) edit = GetDlgItem(dialog, 0x47C);
        if (!edit) return false;
        char text[MAX_PATH * 4] = "";
        GetWindowTextA(edit, text, sizeof text);
        name = text;
        text[0] = '\0';
        SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof text, reinterpret_cast<LPARAM>(text));
        folder = text;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_SAVE_AS, 0);
    chooser.Stop();
    ASSERT_TRUE(chooser.Done());
    EXPECT_EQ(name, "AddressBook.kvd");
    EXPECT_EQ(lstrcmpiA(folder.c_str(), sampleFolder.c_str()), 0) << folder << " against " << sampleFolder;
    EXPECT_EQ(FrameTitle(), "AddressBook.kvd - Elvane Viewer");
    EXPECT_TRUE(CloseFrame());
}

// While a call waits in a nested message loop, closing neither closes the frame nor
// releases the shown component: the waiting call is asked to abort and the close is
// tried again from the loop until the call has returned.
TEST_F(ViewerTest, CloseWhileACallWaitsInANestedLoopIsDeferredUntilItReturns) {
    ASSERT_TRUE(Start(Sample()));
    HWND formFrame = nullptr;
    ASSERT_EQ(ShownForm()->GetFrameWindow(&formFrame), 0);
    ProjectCache* cache = Document()->Cache();
    WaitingCall call;
    call.AddRef();
    ASSERT_EQ(cache->RegisterObject(1, &call), 0);

    // The call's nested loop: the user closes the window meanwhile.
    HWND frame = Frame();
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // Two aborts: the close was tried and then tried again while the call still waits.
    EXPECT_TRUE(PumpUntil([&call] { return call.aborts >= 2; }));
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_TRUE(Document()->ShowsInstance());
    EXPECT_TRUE(IsWindow(formFrame));
    EXPECT_GE(call.aborts, 2);            // asked again on every retry

    // The call returns: the retry that is still queued closes the frame.
    ASSERT_EQ(cache->RegisterObject(0, &call), 0);
    EXPECT_TRUE(PumpUntil([frame] { return !IsWindow(frame); }));
    EXPECT_FALSE(IsWindow(formFrame));
}

namespace {
// Whether the form's frame still showed in the view each time the form heard its Unload.
class UnloadWatch : public KvComponent {
public:
    void Watch(HWND frame, HWND view) {
        frame_ = frame;
        view_ = view;
        shownAtUnload.clear();
    }
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        if (member != EventControlEvent || !params || params->GetCount() < 2) return 0;
        auto* event = static_cast<const char*>(params->GetAt(1));
        if (event && std::string(event) == "Unload") shownAtUnload.push_back(IsWindowVisible(frame_) && GetParent(frame_) == view_);
        return 0;
    }
    std::vector<bool> shownAtUnload;

private:
    HWND frame_ = nullptr, view_ = nullptr;
};
}  // namespace

// File > Close unloads the shown form once, while it still shows in the view (as closing
// a window does), and then it is gone.
TEST_F(ViewerTest, FileCloseUnloadsTheFormWhileItStillShows) {
    ASSERT_TRUE(Start(Sample()));
    Form* form = ShownForm();
    ASSERT_NE(form, nullptr);
    HWND formFrame = nullptr;
    ASSERT_EQ(form->GetFrameWindow(&formFrame), 0);
    ASSERT_TRUE(IsWindowVisible(formFrame));
    // The form goes with the project while the watch is connected: the watch lives on past
    // the case, so nothing the form fires on its way out meets a dead one.
    static UnloadWatch watch;
    watch.AddRef();
    watch.Watch(formFrame, app->Frame()->View());
    ASSERT_EQ(form->Connect(EventControlEvent, &watch, EventControlEvent), 0);
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !Document()->HoldsProject(); }));
    EXPECT_EQ(watch.shownAtUnload, std::vector<bool>{true});
    EXPECT_FALSE(IsWindow(formFrame));
    EXPECT_TRUE(CloseFrame());
}

TEST_F(ViewerTest, FileCloseWhileACallWaitsReleasesTheFormOnlyAfterTheCall) {
    ASSERT_TRUE(Start(Sample()));
    Form* form = ShownForm();
    HWND formFrame = nullptr;
    ASSERT_EQ(form->GetFrameWindow(&formFrame), 0);
    ProjectCache* cache = Document()->Cache();
    WaitingCall call;
    call.AddRef();
    ASSERT_EQ(cache->RegisterObject(1, &call), 0);
    int16_t projects = 0;
    ASSERT_EQ(cache->GetProjectCount(&projects), 0);
    ASSERT_GT(projects, 0);
    auto projectCount = [cache] {
        int16_t count = -1;
        cache->GetProjectCount(&count);
        return count;
    };
    SendMessageA(Frame(), WM_COMMAND, ID_FILE_CLOSE, 0);
    Pump(200);
    EXPECT_FALSE(Document()->ShowsInstance());   // the document lets go at once ...
    EXPECT_TRUE(IsWindow(formFrame));            // ... but the form lives on under the call
    EXPECT_EQ(projectCount(), projects) << "the project stays while its form does";
    ASSERT_EQ(cache->RegisterObject(0, &call), 0);
    EXPECT_TRUE(PumpUntil([formFrame] { return !IsWindow(formFrame); }));
    EXPECT_TRUE(PumpUntil([&] { return projectCount() == projects - 1; })) << "and goes after it";
    EXPECT_TRUE(CloseFrame());
}

// The sample as written keeps every form's Basic event procedures as source in its form
// file, in both project formats.
TEST_F(ViewerTest, TheSampleKeepsItsEventProceduresInItsForms) {
    const std::string folder = MakeSampleProject("scripted");
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(Start(""));
    ProjectCache* cache = Document()->Cache();
    for (const char* file : {"\\AddressBook.kvd", "\\AddressBook.kvp"}) {
        SCOPED_TRACE(file);
        KvComponent* opened = nullptr;
        ASSERT_EQ(cache->OpenProject((folder + file).c_str(), &opened), 0);
        auto* project = static_cast<Project*>(opened);
        const char* defaultForm = nullptr;
        ASSERT_EQ(project->GetDefaultForm(&defaultForm), 0);
        EXPECT_STREQ(defaultForm, "Main");
        for (const auto& [form, text] : {std::pair{"Main", "Contacts.AddNew"}, std::pair{"About", "About.Hide"}}) {
            KvComponent* found = nullptr;
            ASSERT_EQ(project->FindByPath(form, &found, 1), 0) << form;
            auto* description = static_cast<CompDesc*>(found);
            Stream* stream = nullptr;
            ASSERT_EQ(description->GetStream(&stream), 0);
            uint32_t length = 0, position = 0, moved = 0;
            stream->GetLength(&length);
            std::string bytes(length, '\0');
            stream->SeekRead(0, 0, &position);
            if (length) stream->Read(bytes.data(), length, &moved);
            EXPECT_NE(bytes.find(text), std::string::npos) << form;
            stream->Release();
            description->Release();
        }
        KvComponent* table = nullptr;
        EXPECT_EQ(project->FindByPath("Contacts", &table, 1), 0);
        if (table) table->Release();
        cache->RemoveProject(project);
        project->Release();
    }
    RemoveSampleProject(folder);
}

namespace {
// The captions of the windows this thread creates while it is installed.
class CreatedWindows {
public:
    CreatedWindows() {
        current = this;
        hook_ = SetWindowsHookExA(WH_CBT, Record, nullptr, GetCurrentThreadId());
    }
    ~CreatedWindows() {
        if (hook_) UnhookWindowsHookEx(hook_);
        current = nullptr;
    }
    bool Hooked() const { return hook_ != nullptr; }
    std::vector<std::string> captions;

private:
    static LRESULT CALLBACK Record(int code, WPARAM window, LPARAM data) {
        if (code == HCBT_CREATEWND && current) {
            const CREATESTRUCTA* made = reinterpret_cast<CBT_CREATEWNDA*>(data)->lpcs;
            if (made->lpszName && !IS_INTRESOURCE(made->lpszName)) current->captions.push_back(made->lpszName);
        }
        return CallNextHookEx(nullptr, code, window, data);
    }
    static inline CreatedWindows* current = nullptr;
    HHOOK hook_ = nullptr;
};
}  // namespace

// A form whose script no longer compiles: the viewer shows no design tool window (the
// script editor once flashed up and went), and its box names the component as every
// host does, then the cause: the procedure, the line in it and the compiler's message,
// in place of a bare "There was an error loading that form.".
TEST_F(ViewerTest, AFormWhoseScriptDoesNotCompileNamesTheErrorAndShowsNoScriptEditor) {
    const std::string folder = MakeSampleProject("uncompiled");
    ASSERT_FALSE(folder.empty());
    const std::string broken = folder + "\\Broken.kvd";
    ASSERT_TRUE(Start(""));
    ProjectCache* cache = Document()->Cache();
    struct Change {
        std::string from, to, box;
    };
    const Change changes[] = {
        // The Load procedure's third line calls a function the module does not have.
        {"stored = OpenBook()", "stored = QpenBook()",
         "The component \"Main\" cannot be opened: The script of Main does not compile: Main_Load, line 3: "
         "Variable QpenBook undefined\n"},
        // A procedure called as a statement that the module does not have.
        {"    ShowCount\r\n", "    QhowCount\r\n",
         "The component \"Main\" cannot be opened: The script of Main does not compile: Main_Load, line 11: "
         "Unknown function: QhowCount\n"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.to);
        ASSERT_EQ(SaveUncompiledSample(cache, folder + "\\AddressBook.kvd", broken, change.from, change.to), "");
        CreatedWindows created;
        ASSERT_TRUE(created.Hooked());
        Watcher box("#32770", [](HWND found) {
            PostMessageA(found, WM_COMMAND, IDOK, 0);
            return true;
        });
        EXPECT_FALSE(app->Frame()->OpenDocumentFile(broken.c_str()));
        EXPECT_TRUE(PumpUntil([&] { return box.Done(); })) << "no box";
        box.Stop();
        EXPECT_EQ(box.Texts(), change.box);
        for (const char* tool : {"Script Window", "Info Window", "Variable Window"})
            EXPECT_EQ(std::find(created.captions.begin(), created.captions.end(), tool), created.captions.end())
                << ::testing::PrintToString(created.captions);
        EXPECT_FALSE(Document()->HoldsProject());
        DeleteFileA(broken.c_str());
    }
    EXPECT_TRUE(CloseFrame());
    RemoveSampleProject(folder);
}

}  // namespace viewertest

namespace viewertest {
namespace {
// What a damaged project file is, as the viewer meets it.
struct DamagedFile {
    const char* name;
    std::string extension;
    std::function<bool(const std::string& file)> damage;
};

// Opens the file and answers the texts of the boxes shown meanwhile, a line each; any
// component picker that comes up is cancelled, as a user who did not ask for it would.
std::string BoxesOfOpening(viewer::MainFrame* frame, const std::string& file, bool* opened) {
    Watcher boxes("#32770", [](HWND found) {
        PostMessageA(found, WM_COMMAND, WindowText(found) == "Insert Elvane Component" ? IDCANCEL : IDOK, 0);
        return false;
    });
    *opened = frame->OpenDocumentFile(file.c_str());
    Pump(20);
    boxes.Stop();
    return boxes.Texts();
}
}  // namespace

// A start form that cannot be read, in a .kvd whose Main section has one bit changed or
// a .kvp whose Main description is cut short, holds an impossible count or names another
// member: the open fails with one box that names the project's member "Main" and the
// cause. The .kvd once brought up the component picker and then an empty viewer without
// a word, the .kvp a bare "There was an error loading that form.", and a description
// that named "Mbin" the picker, as the start form was looked up by that name.
TEST_F(ViewerTest, AStartFormThatCannotBeReadFailsWithOneBoxNamingTheMemberAndTheCause) {
    const std::string folder = MakeSampleProject("damaged");
    ASSERT_FALSE(folder.empty());
    const std::string image = damaged::ReadFileBytes(folder + "\\AddressBook.kvd");
    const size_t mainSize = damaged::SectionOf(image, "Main").size;
    ASSERT_GT(mainSize, 0u);
    auto flipped = [&](size_t at) {
        return [&image, at](const std::string& file) {
            return damaged::WriteFileBytes(file, damaged::WithByteFlipped(image, "Main", at));
        };
    };
    auto componentData = [&](std::function<std::string(std::string)> change) {
        return [&folder, change](const std::string& file) {
            return CopyFileA((folder + "\\AddressBook.kvp").c_str(), file.c_str(), FALSE) &&
                   damaged::ChangeComponentData(file, "Main", change);
        };
    };
    const DamagedFile files[] = {
        {"kvd, Main's first stored byte flipped", ".kvd", flipped(0)},
        {"kvd, a byte in Main's form file flipped", ".kvd", flipped(mainSize / 2)},
        {"kvp, Main's description cut to 40 bytes", ".kvp", componentData([](std::string bytes) { return bytes.substr(0, 40); })},
        {"kvp, Main's description cut to 257 bytes", ".kvp", componentData([](std::string bytes) { return bytes.substr(0, 257); })},
        // The record starts with a marker and the name's count of UTF-16 units.
        {"kvp, Main's name counting 0x7fff units", ".kvp", componentData([](std::string bytes) {
             bytes[1] = '\xFF';
             bytes[2] = '\x7F';
             return bytes;
         })},
        // The embedded form file: its tag, its 32-bit length and a counted header text.
        // The length becomes the largest the field holds.
        {"kvp, Main's form file of a huge length", ".kvp", componentData([](std::string bytes) {
             const size_t text = bytes.find("Trellimore Data File");
             if (text >= 7 && bytes[text - 7] == '\xF8') bytes.replace(text - 6, 4, "\xFF\xFF\xFF\x7F");
             else ADD_FAILURE() << "the form file's header is not where the sample has it";
             return bytes;
         })},
        {"kvp, Main's description names Mbin", ".kvp", componentData([](std::string bytes) {
             const size_t at = bytes.find(std::string("M\0a\0i\0n\0", 8));
             if (at != std::string::npos) bytes[at + 2] = 'b';
             return bytes;
         })},
    };
    const std::string prefix = "The component \"Main\" cannot be opened: ";
    ASSERT_TRUE(Start(""));
    int row = 0;
    for (const DamagedFile& damagedFile : files) {
        SCOPED_TRACE(damagedFile.name);
        const std::string file = folder + "\\Damaged" + std::to_string(++row) + damagedFile.extension;
        ASSERT_TRUE(damagedFile.damage(file));
        bool opened = true;
        const std::string texts = BoxesOfOpening(app->Frame(), file, &opened);
        EXPECT_FALSE(opened);
        EXPECT_EQ(texts.substr(0, prefix.size()), prefix) << texts;
        EXPECT_EQ(std::count(texts.begin(), texts.end(), '\n'), 1) << "one box: " << texts;
        EXPECT_GT(texts.size(), prefix.size() + 2) << "the box names the cause";
        EXPECT_FALSE(Document()->HoldsProject());
        DeleteFileA(file.c_str());
    }
    EXPECT_TRUE(CloseFrame());
    RemoveSampleProject(folder);
}

}  // namespace viewertest
