// The script classes of the components a form's relations name.
#include <fstream>
#include <sstream>
#include "FormTestSupport.h"
#include "PictureFixtures.h"
#include "kv/KvValue.h"
#include "kv/Language.h"
#include "wrappers/AttributeComponents.h"
#include "wrappers/Control.h"

namespace {

// The Language that gives form scripts their classes and objects.
std::vector<std::string> ScriptLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.insert(libraries.end(), {"KvLang.dll", "kvzelvar.dll"});
    return libraries;
}

struct FormScripts : FormEnvironmentTest {
    FormScripts() : FormEnvironmentTest(ScriptLibraries()) {}
};

// A script error shows its message box from the message loop: while the timer answered
// runs, such a box is closed and reported, so a fault fails the test instead of waiting
// for a user.
UINT_PTR FailOnMessageBoxes() {
    return SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
        HWND box = FindWindowA("#32770", nullptr);
        DWORD process = 0;
        if (box) GetWindowThreadProcessId(box, &process);
        if (!box || process != GetCurrentProcessId()) return;
        char text[256] = "";
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        ADD_FAILURE() << "a message box: " << text;
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
}

}  // namespace

// The classes of the components a form's relations name are registered with the
// Language, down the relation tree; a relation that no longer resolves registers nothing.
TEST_F(FormScripts, RelatedComponentsBecomeScriptClassesDownTheRelationTree) {
    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
    auto* manager = Hold(static_cast<FormManager*>(object));
    ASSERT_EQ(manager->Init(nullptr, HostViewer), 0);
    KvComponent* made = nullptr;
    ASSERT_EQ(manager->GetLanguage(&made), 0);
    auto* language = Hold(static_cast<Language*>(made));

    auto NewDescription = [&](const char* name) {
        KvObject* made = nullptr;
        EXPECT_EQ(environment.cache->CreateComponent("CompDesc", &made), 0);
        auto* description = Hold(static_cast<CompDesc*>(made));
        description->SetName(name, 0);
        return description;
    };
    CompDesc* main = Member(project, "Main");
    ASSERT_EQ(manager->SetCompDesc(main), 0);
    ASSERT_EQ(manager->AddRelation(Member(project, "Second"), nullptr), 0);   // a reference to the form
    // A related description with a relation of its own: reached one level down.
    CompDesc* orders = NewDescription("Orders");
    ASSERT_EQ(orders->AddRelation(NewDescription("Customers")), 0);
    ASSERT_EQ(main->AddRelation(orders), 0);
    ASSERT_EQ(environment.cache->CreateComponent("CompDesc", &object), 0);
    auto* missing = Hold(static_cast<CompDesc*>(object));
    missing->SetName("Missing", 0);
    missing->SetClassText("Relation");
    missing->SetComment("Nowhere|Missing", 0);
    ASSERT_EQ(main->AddRelation(missing), 0);

    EXPECT_EQ(manager->RegisterRelatedClasses(0, main), 0);
    for (const char* name : {"Main", "Second", "Orders", "Customers"}) {
        int32_t classType = 0;
        EXPECT_EQ(language->GetClassIdByName(&classType, name), 0) << name;
        EXPECT_NE(classType, 0) << name;
    }
    int32_t classType = 0;
    EXPECT_EQ(language->GetClassIdByName(&classType, "Missing"), -1);
    EXPECT_EQ(manager->RegisterRelatedClasses(0, missing), -1);
}

namespace {

// A form whose scripts load pictures and cursors through the Application object and put
// them on its controls, as a user's form does.
struct PictureScripts : FormEnvironmentTest {
    PictureScripts() : FormEnvironmentTest(PictureLibraries()) {}
    static std::vector<std::string> PictureLibraries() {
        std::vector<std::string> libraries = ScriptLibraries();
        libraries.push_back("KVCNTRL.KVX");
        return libraries;
    }
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        WriteAll(bitmap, EightBitBmp(0));
        WriteAll(icon, IconFile());
    }
    void TearDown() override {
        if (instance) instance->Deactivate();
        FormEnvironmentTest::TearDown();
        if (host) DestroyWindow(host);
        DeleteFileA(bitmap.c_str());
        DeleteFileA(icon.c_str());
    }

    // Builds "Main" with two picture boxes and an edit, opens it in a viewer's window and
    // answers the form once its Load procedure (run from the message loop) has ended,
    // which the procedure's last line marks by leaving "done" in the edit.
    Form* RunLoad(const std::string& body) {
        return RunForm({{{"KVPicture", "First", ""}, {"KVPicture", "Second", ""}, {"KVEdit", "Note", ""}},
                        {},
                        {{"", "Load", body.c_str()}}});
    }

    // Builds "Main" from the plan (which has an edit named Note) and runs it as RunLoad
    // does, until its Load procedure leaves "done" in Note.
    Form* RunForm(const FormPlan& plan) {
        CompDesc* main = Member(project, "Main");
        BuildForm(main, plan);
        if (HasFatalFailure()) return nullptr;
        instance = NewInstance(main);
        host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
        // Placed in its host's window, the form runs, its Load procedure first.
        if (!instance || !host || instance->Activate(HostViewer, 0) != 0 || instance->SetParentWindow(host) != 0)
            return nullptr;
        Form* form = FormOf(instance);
        UINT_PTR watch = FailOnMessageBoxes();
        // The limit only ends a Load procedure that never finishes.
        for (DWORD started = GetTickCount();
             GetTickCount() - started < 60000 && NoteText(form).find("done") == std::string::npos;) {
            for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
            Sleep(10);
        }
        KillTimer(nullptr, watch);
        return form;
    }

    // The value of a control's picture or cursor property as the engine holds it.
    LPARAM PropertyValue(Form* form, const char* control, const char* property) {
        void* out = nullptr;
        if (form->GetMember(control, &out) != 0 || !out) return -1;
        auto* wrapper = Hold(static_cast<formcomp::Control*>(out));
        if (wrapper->GetMember(property, &out) != 0 || !out) return -1;
        auto* member = Hold(static_cast<formcomp::MemberComponent*>(out));
        LPARAM value = 0;
        member->GetValue(&value);
        return value;
    }
    static std::pair<int, int> Size(LPARAM picture) {
        int width = 0, height = 0;
        TRGetPictureSize(HPIC(picture), &width, &height);
        return {width, height};
    }
    // The edit's text read through its wrapper, as components see it.
    std::string NoteText(Form* form) {
        void* out = nullptr;
        if (form->GetMember("Note", &out) != 0 || !out) return "<no note>";
        auto* wrapper = Hold(static_cast<Instance*>(out));
        KvComponent* description = nullptr;
        int16_t text = -1;
        if (wrapper->GetAttached(&description, 0) == 0 && description) {
            static_cast<CompDesc*>(description)->IndexOfAttribute("Text", &text);
            description->Release();
        }
        KvObject* value = nullptr;
        if (text < 0 || environment.cache->CreateComponent("String", &value) != 0) return "<unread>";
        Hold(value);
        char* chars = nullptr;
        if (wrapper->Invoke(text, 1, nullptr, value) != 0 || static_cast<StringValue*>(value)->GetText(&chars) != 0)
            return "<unread>";
        return chars ? chars : "";
    }

    std::string bitmap = TempPath("kv_script_picture.bmp"), icon = TempPath("kv_script_cursor.ico");
    Instance* instance = nullptr;
    HWND host = nullptr;
};

}  // namespace

// Each control keeps a picture of its own: the script's picture goes on two controls,
// one of them lets it go again, and the other still shows it.
TEST_F(PictureScripts, APictureLoadedByAScriptReachesEachControlItIsGivenTo) {
    Form* form = RunLoad("\r\n"
                         "    Dim p As Object\r\n"
                         "    Set p = LoadPicture(\"" + bitmap + "\")\r\n"
                         "    Set First.Picture = p\r\n"
                         "    Set Second.Picture = p\r\n"
                         "    Set First.Picture = LoadPicture(\"" + bitmap + ".missing\")\r\n"
                         "    Set Second.Cursor = Application.LoadCursor(\"" + icon + "\")\r\n"
                         "    If LoadCursor(\"" + bitmap + "\") Is Nothing Then Note.Text = \"no cursor from a bitmap\"\r\n"
                         "    Note.Text = Note.Text + \" done\"\r\n");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(PropertyValue(form, "First", "Picture"), 0) << "a file that gives no picture clears the property";
    LPARAM picture = PropertyValue(form, "Second", "Picture");
    ASSERT_GT(picture, 0);
    EXPECT_EQ(Size(picture), std::make_pair(8, 4));
    auto* cursor = reinterpret_cast<const int32_t*>(PropertyValue(form, "Second", "Cursor"));
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(*reinterpret_cast<const HCURSOR*>(cursor), nullptr) << "the cursor record holds a cursor";
    EXPECT_EQ(PropertyValue(form, "First", "Cursor"), 0);
    EXPECT_EQ(NoteText(form), "no cursor from a bitmap done");
}

// A script reads a control's picture and cursor as objects of its own and gives them
// to another control; a property without one reads as Nothing.
TEST_F(PictureScripts, AControlsPictureAndCursorReadBackAsObjectsTheScriptKeeps) {
    Form* form = RunLoad("\r\n"
                         "    Set Second.Picture = LoadPicture(\"" + bitmap + "\")\r\n"
                         "    Set Second.Cursor = LoadCursor(\"" + icon + "\")\r\n"
                         "    Dim p As Object, c As Object\r\n"
                         "    Set p = Second.Picture\r\n"
                         "    Set c = Second.Cursor\r\n"
                         "    Set Second.Picture = Nothing\r\n"
                         "    Set First.Picture = p\r\n"
                         "    Set First.Cursor = c\r\n"
                         "    If Second.Picture Is Nothing Then Note.Text = \"none\"\r\n"
                         "    Note.Text = Note.Text + \" done\"\r\n");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NoteText(form), "none done");
    LPARAM picture = PropertyValue(form, "First", "Picture");
    ASSERT_GT(picture, 0);
    EXPECT_EQ(Size(picture), std::make_pair(8, 4)) << "the script's copy outlived the control's";
    auto* first = reinterpret_cast<const HCURSOR*>(PropertyValue(form, "First", "Cursor"));
    auto* second = reinterpret_cast<const HCURSOR*>(PropertyValue(form, "Second", "Cursor"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second) << "each control holds a cursor record of its own";
    EXPECT_NE(*first, nullptr);
}

// A cursor is no picture and a picture no cursor: each is refused with error 440 and
// the property keeps what it had.
TEST_F(PictureScripts, APictureOrCursorPropertyRefusesTheOtherKind) {
    Form* form = RunLoad("\r\n"
                         "    On Error Resume Next\r\n"
                         "    Set First.Picture = LoadCursor(\"" + icon + "\")\r\n"
                         "    Note.Text = Str$(Err)\r\n"
                         "    Err = 0\r\n"
                         "    Set First.Cursor = LoadPicture(\"" + bitmap + "\")\r\n"
                         "    Note.Text = Note.Text + Str$(Err) + \" done\"\r\n");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NoteText(form), " 440 440 done");
    EXPECT_EQ(PropertyValue(form, "First", "Picture"), 0);
    EXPECT_EQ(PropertyValue(form, "First", "Cursor"), 0);
}

namespace {
struct ScriptedProjects : PictureScripts {
    // A project of one form written to the path through a storage of its own (a project
    // made in memory has none to write with), then put away so that only a script opens it.
    void WriteProject(const char* name, const std::string& path) {
        Project* other = NewProject(name, {"Start"});
        ASSERT_NE(other, nullptr);
        KvObject* storage = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("DepStorage", &storage), 0);
        CompDesc* root = nullptr;
        KvObject* current = nullptr;
        ASSERT_EQ(other->GetDescriptionAndStorage(&root, &current), 0);
        EXPECT_EQ(other->SetDescriptionAndStorage(root, storage), 0);
        root->Release();
        if (current) current->Release();
        storage->Release();
        EXPECT_EQ(environment.cache->SaveProject(path.c_str(), other), 0);
        environment.cache->RemoveProject(other);
        other->Release();
    }
};
}  // namespace

// A project a form's script opens takes the path of the form's own project as its origin,
// so the permission checks treat what it runs as coming from where the opener came from.
TEST_F(ScriptedProjects, AProjectAScriptOpensCarriesItsOpenersOrigin) {
    const std::string path = TempPath("kv_opened.kvd");
    ASSERT_NO_FATAL_FAILURE(WriteProject("Opened", path));
    ASSERT_EQ(project->SetPath("C:\\origin\\Shop.kvd"), 0);
    ASSERT_EQ(environment.cache->AddPreference("sec-Web Browser", "Access Files", "1", 0), 0);
    Form* form = RunLoad("\r\n    Note.Text = Str$(Application.LoadProject(\"" + path + "\")) + \" done\"\r\n");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NoteText(form), " 0 done");
    std::vector<std::string> others;
    int16_t count = 0;
    environment.cache->GetProjectCount(&count);
    std::vector<KvComponent*> opened;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        if (environment.cache->GetProject(i, &member) != 0 || !member) continue;
        if (member == project) member->Release();
        else opened.push_back(member);
    }
    for (KvComponent* member : opened) {
        const char* origin = nullptr;
        if (static_cast<Project*>(member)->GetPath(&origin) == 0) others.push_back(origin ? origin : "");
        environment.cache->RemoveProject(member);
        member->Release();
    }
    DeleteFileA(path.c_str());
    EXPECT_EQ(others, std::vector<std::string>{"C:\\origin\\Shop.kvd"});
}

namespace {

// A form whose Load and Unload procedures leave their trace in a file, run as the viewer
// runs it, in a host window.
struct UnloadScripts : FormScripts {
    void SetUp() override {
        FormScripts::SetUp();
        // The viewer's forms may write files here: the trace is written unasked.
        for (const char* action : {"Access Files", "Modify Files"})
            ASSERT_EQ(environment.cache->SetPreference("sec-Web Browser", action, "1", 1), 0);
        watch = FailOnMessageBoxes();
    }
    void TearDown() override {
        KillTimer(nullptr, watch);
        FormScripts::TearDown();
        if (host) DestroyWindow(host);
        DeleteFileA(trace.c_str());
    }

    // Builds Main from the plan and runs it until its Load procedure has left its line.
    Instance* RunMain(const FormPlan& plan) {
        BuildForm(Member(project, "Main"), plan);
        if (HasFatalFailure()) return nullptr;
        Instance* instance = NewInstance(Member(project, "Main"));
        host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
        if (!instance || !host || instance->Activate(HostViewer, 0) != 0 || instance->SetParentWindow(host) != 0)
            return nullptr;
        // The limit only ends a Load procedure that never runs.
        for (DWORD started = GetTickCount(); GetTickCount() - started < 60000 && Trace().empty();) {
            for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);) DispatchMessageA(&message);
            Sleep(10);
        }
        return instance;
    }

    // A procedure body that appends a line to the trace file.
    std::string Append(const std::string& line) const {
        return "\r\n    Open \"" + trace + "\" For Append As #1\r\n    Print #1, " + line + "\r\n    Close #1\r\n";
    }

    std::string Trace() const {
        std::ifstream file(trace, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string trace = TempPath("kv_unload_trace.txt");
    HWND host = nullptr;
    UINT_PTR watch = 0;
};

}  // namespace

// The viewer's close of the project runs the root form's Unload procedure once, while the
// form's module still holds what its Load procedure left there.
TEST_F(UnloadScripts, TheHostsCloseRunsTheUnloadProcedureOnceWithTheModuleStillLoaded) {
    const std::string load = "    opened = \"book\"\r\n" + Append("\"load\"");
    const std::string unload = Append("\"unload \" + opened");
    Instance* instance = RunMain({{}, {}, {{"", "Common", "Dim opened As String\r\n"}, {"", "Load", load.c_str()},
                                           {"", "Unload", unload.c_str()}}});
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(Trace(), "load\r\n");
    ASSERT_EQ(instance->Deactivate(), 0);
    EXPECT_EQ(Trace(), "load\r\nunload book\r\n");
}

namespace {

// A form's scripts as users write them: the module's declarations and procedures, the
// Load procedure (whose last line leaves " done" in Note), what Note then says and which
// of the two buttons end enabled.
struct FormProgram {
    const char* name;
    const char* common;
    const char* load;
    const char* note;
    bool firstEnabled, secondEnabled;
};

const FormProgram kFormPrograms[] = {
    {"ObjectsPassedBetweenProcedures",
     "Dim store As Object\r\n"
     "\r\n"
     "Sub Fill(d As Object, n As Integer)\r\n"
     "    Dim i As Integer\r\n"
     "    For i = 1 To n\r\n"
     "        d.Add \"k\" & CStr(i), i * i\r\n"
     "    Next i\r\n"
     "End Sub\r\n"
     "\r\n"
     "Function Total(d As Object) As Long\r\n"
     "    Total = d(\"k1\") + d(\"k2\") + d(\"k3\")\r\n"
     "End Function\r\n"
     "\r\n"
     "Sub Keep(d As Object)\r\n"
     "    Set store = d\r\n"
     "End Sub\r\n",
     "\r\n"
     "    Dim d As Object\r\n"
     "    Set d = CreateObject(\"Scripting.Dictionary\")\r\n"
     "    Fill d, 3\r\n"
     "    Keep d\r\n"
     "    Set d = Nothing\r\n"
     "    Note.Text = Str$(store.Count) & Str$(Total(store)) & \" done\"\r\n",
     " 3 14 done", true, true},
    {"FlagsFromTrueAndFalse", "Dim unused As Integer\r\n",
     "\r\n"
     "    Button1.Enabled = False\r\n"
     "    Button2.Enabled = False\r\n"
     "    Button2.Enabled = True\r\n"
     "    Check1.Value = 1\r\n"
     "    If Button2.Enabled Then Note.Text = \"on\" Else Note.Text = \"off\"\r\n"
     "    Note.Text = Note.Text & Str$(Button1.Enabled) & Str$(Button2.Enabled) & Str$(Check1.Value) & \" done\"\r\n",
     "on 0-1 1 done", false, true},
    {"ControlsPassedToProcedures",
     "Sub Switch(c As Object, onOff As Integer)\r\n"
     "    c.Enabled = onOff\r\n"
     "End Sub\r\n"
     "\r\n"
     "Function CaptionOf(c As Object) As String\r\n"
     "    CaptionOf = c.Caption\r\n"
     "End Function\r\n",
     "\r\n"
     "    Switch Button1, False\r\n"
     "    Switch Button2, True\r\n"
     "    Note.Text = CaptionOf(Button1) & \"/\" & CaptionOf(Button2) & Str$(Button1.Enabled) & \" done\"\r\n",
     "one/two 0 done", false, true},
    {"ErrorsHandledInAFormScript",
     "Function Parse(text As String) As Integer\r\n"
     "    Parse = CInt(text)\r\n"
     "End Function\r\n",
     "\r\n"
     "    Dim n As Integer\r\n"
     "    On Error GoTo Bad\r\n"
     "    n = Parse(\"12\") + Parse(\"x\")\r\n"
     "    Note.Text = \"no error done\"\r\n"
     "    Exit Sub\r\n"
     "Bad:\r\n"
     "    Check1.Value = 1\r\n"
     "    Button1.Enabled = 0\r\n"
     "    Note.Text = \"error\" & Str$(Err) & Str$(Check1.Value) & \" done\"\r\n"
     "    Exit Sub\r\n",
     "error 13 1 done", false, true},
    {"RecordsAndArraysInAFormScript",
     "Type Entry\r\n"
     "    who As String\r\n"
     "    age As Integer\r\n"
     "End Type\r\n"
     "Dim people(1 To 3) As Entry\r\n"
     "\r\n"
     "Sub AddPerson(i As Integer, who As String, age As Integer)\r\n"
     "    people(i).who = who\r\n"
     "    people(i).age = age\r\n"
     "End Sub\r\n",
     "\r\n"
     "    Dim i As Integer, oldest As Integer\r\n"
     "    AddPerson 1, \"ann\", 30\r\n"
     "    AddPerson 2, \"bob\", 41\r\n"
     "    AddPerson 3, \"cy\", 25\r\n"
     "    oldest = 1\r\n"
     "    For i = 2 To 3\r\n"
     "        If people(i).age > people(oldest).age Then oldest = i\r\n"
     "    Next i\r\n"
     "    Button2.Enabled = people(oldest).age < 40\r\n"
     "    Note.Text = people(oldest).who & Str$(people(oldest).age) & \" done\"\r\n",
     "bob 41 done", true, false},
};

struct FormPrograms : PictureScripts, ::testing::WithParamInterface<FormProgram> {
    void SetUp() override {
        PictureScripts::SetUp();
        // The viewer's forms may make automation objects here.
        ASSERT_EQ(environment.cache->SetPreference("sec-Web Browser", "Create OLE Automation Objects", "1", 1), 0);
    }
    bool Enabled(Form* form, const char* name) {
        UINT engine = 0, handle = 0;
        EngineHandles(form, &engine, &handle);
        HCTL control = ControlNamed(engine, handle, name);
        return control && IsWindowEnabled(TRGetControlHwnd(control));
    }
};

}  // namespace

// The form runs as the viewer runs it: its Load procedure, with the module's procedures,
// leaves its answer in Note and its buttons enabled or not.
TEST_P(FormPrograms, RunAsTheViewerRunsThem) {
    const FormProgram& program = GetParam();
    Form* form = RunForm({{{"KVPushButton", "Button1", "one"},
                           {"KVPushButton", "Button2", "two"},
                           {"KVCheckBox", "Check1", "check"},
                           {"KVEdit", "Note", ""}},
                          {},
                          {{"", "Common", program.common}, {"", "Load", program.load}}});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(NoteText(form), program.note);
    EXPECT_EQ(Enabled(form, "Button1"), program.firstEnabled);
    EXPECT_EQ(Enabled(form, "Button2"), program.secondEnabled);
}

static std::string FormProgramName(const ::testing::TestParamInfo<FormProgram>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Scripts, FormPrograms, ::testing::ValuesIn(kFormPrograms), FormProgramName);
