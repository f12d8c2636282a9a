// A form file with base controls, a menu and Basic event procedures, run by the forms
// engine alone: the procedures reach the controls as objects, react to a user's clicks,
// typing and menu choices exactly as written, and the form travels through flat and
// compound form files unchanged; a damaged copy is refused cleanly.
#include <objbase.h>
#include <algorithm>
#include <map>
#include "EngineFixture.h"
#include "PictureFixtures.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
UINT IOBJGetLineMarks(HCTL object, const char* eventName, int line);
}

namespace {

const char kClickScript[] =
    "clicks = clicks + 1\r\n"
    "Text1.Text = \"from click\"\r\n"
    "Label1.Caption = \"clicked\" & Str(clicks)\r\n"
    "List1.AddString Text1.Text\r\n"
    "Command1.Caption = \"count\" & Str(List1.GetCount())\r\n"
    "Main.Caption = \"Main\" & Str(clicks)";
// Enabled is the script's name of a control's Enable property.
const char kChangeScript[] =
    "Label1.Enabled = Len(Text1.Text) < 2\r\n"
    "Label1.Caption = \"typed \" & Text1.Text & Str(Label1.Enabled)";
// Command 3 fails on purpose; the handler reports into the controls and the procedure
// goes on after the failing line.
const char kMenuScript[] =
    "On Error GoTo failed\r\n"
    "If MenuId = 3 Then Error 5\r\n"
    "List1.AddString \"menu\" & Str(MenuId)\r\n"
    "Exit Sub\r\n"
    "failed:\r\n"
    "Label1.Caption = \"handled\" & Str(Err)\r\n"
    "Text1.Text = \"after error\"\r\n"
    "Resume Next";

class ScriptedFormFile : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Forms of this instance declare their objects, which the engine binds itself:
        // no host here gives them script classes.
        TRObjectSetFlags(instance, TRF_DECLAREOBJECTS, TRF_DECLAREOBJECTS);
        ASSERT_EQ(TRRegisterModelFile(instance, "KVCNTRL.KVX"), 0);
        host.answer = [this](const HostMessage& m) -> LPARAM {
            if (m.id == 54) shown.push_back(reinterpret_cast<const char*>(m.p1));
            return 0;
        };
    }

    void TearDown() override {
        for (UINT form : forms) {
            TRFormAttrSet(instance, form, 3, 2);
            TRDeleteForm(instance, form);
        }
        for (const std::string& path : files) DeleteFileA(path.c_str());
        EngineTest::TearDown();
    }

    UINT Form() {
        UINT form = ShownForm(400, 300, SW_SHOW);
        forms.push_back(form);
        return form;
    }

    std::string File(const char* name) {
        files.push_back(TempPath(name));
        return files.back();
    }

    HCTL Control(UINT form, const char* className, const char* name, int left, int top, int width, int height) {
        HCTL control = Add(form, className);
        if (!control) return nullptr;
        IOBJSetName(control, name);
        Place(control, left, top, width, height);
        return control;
    }

    // The form as a designer leaves it: four controls, a menu and the procedures above.
    UINT DesignedForm() {
        UINT form = Form();
        HCTL label = Control(form, "KVLabel", "Label1", 10, 10, 200, 20);
        HCTL text = Control(form, "KVEdit", "Text1", 10, 40, 200, 24);
        HCTL button = Control(form, "KVPushButton", "Command1", 10, 80, 100, 28);
        Control(form, "KVListBox", "List1", 220, 10, 150, 120);
        EXPECT_TRUE(label && text && button);
        IObject* formObject = Record(form)->objects[0];
        IOBJSetName(formObject, "Main");
        EXPECT_EQ(IOBJSetScript(formObject, "Common", "Dim clicks As Integer", FALSE), 0);
        EXPECT_EQ(IOBJSetScript(button, "Click", kClickScript, FALSE), 0);
        EXPECT_EQ(IOBJSetScript(text, "Change", kChangeScript, FALSE), 0);
        HCTL menu = nullptr;
        EXPECT_EQ(TRBrowseMenuControl(instance, form, &menu), 0);
        EXPECT_EQ(TRMenuAppend(menu, 1, 1, "&File", 1), 0);
        EXPECT_EQ(TRMenuAppend(menu, 1, 2, "&Add", 2), 0);
        EXPECT_EQ(TRMenuAppend(menu, 1, 3, "&Fail", 2), 0);
        EXPECT_EQ(IOBJSetScript(menu, "MenuSelect", kMenuScript, FALSE), 0);
        return form;
    }

    // The designed form saved to the file; the form itself goes, so that a form read from
    // the file takes its name.
    void SaveDesign(const std::string& path) {
        UINT form = DesignedForm();
        ASSERT_EQ(IDSGNSaveToFile(Record(form), path.c_str(), 3), 0);
        Close(form);
    }

    // Form names are unique in an instance: a form goes before the next one reads its file.
    void Close(UINT form) {
        TRFormAttrSet(instance, form, 3, 2);
        forms.erase(std::find(forms.begin(), forms.end(), form));
        TRDeleteForm(instance, form);
    }

    // A form loaded from the file, put in run mode.
    UINT Running(const std::string& path) {
        UINT form = Form();
        EXPECT_EQ(TRFormLoadFile(instance, form, path.c_str()), 0) << Record(form)->reloadFile;
        EXPECT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
        EXPECT_EQ(Record(form)->mode, kModeRun) << FirstError(form);
        return form;
    }

    std::string FirstError(UINT form) {
        uint16_t count = 0, number = 0;
        TRFormGetMacroErrorCount(instance, form, &count);
        char text[256] = "";
        if (count) TRFormGetMacroErrorInfo(instance, form, 0, &number, text, sizeof text);
        return text;
    }

    HCTL Named(UINT form, const char* name) { return IDSGNFindObjectByName(Record(form), name); }

    // A text property as scripts and the host read it.
    std::string Property(UINT form, const char* control, const char* property) {
        HCTL object = Named(form, control);
        int index = -1;
        if (!object || !IOBJFindPropertyByName(object, property, &index)) return "(no " + std::string(property) + ")";
        TRHSZ text = PropertyGetHSZ(object, UINT(index));
        std::string value = text ? TRDerefHsz(text) : "";
        if (text) TRDestroyHsz(text);
        return value;
    }

    std::vector<std::string> ListItems(UINT form) { return ListBoxLines(Named(form, "List1")->window); }

    // A press and release of the left button in the middle of the control, as a user makes it.
    static void Click(HCTL control) {
        RECT client;
        GetClientRect(control->window, &client);
        POINT middle = {client.right / 2, client.bottom / 2};
        POINT screen = middle;
        ClientToScreen(control->window, &screen);
        SetCursorPos(screen.x, screen.y);
        SendMessageA(control->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(middle.x, middle.y));
        SendMessageA(control->window, WM_LBUTTONUP, 0, MAKELPARAM(middle.x, middle.y));
        Pump();
    }

    static void Type(HCTL control, const char* text) {
        SetFocus(control->window);
        for (const char* c = text; *c; ++c) {
            WPARAM key = WPARAM(VkKeyScanA(*c) & 0xFF);
            SendMessageA(control->window, WM_KEYDOWN, key, 1);
            SendMessageA(control->window, WM_CHAR, WPARAM(uint8_t(*c)), 1);
            SendMessageA(control->window, WM_KEYUP, key, 0xC0000001);
        }
        Pump();
    }

    // A running form with Label1, one control of the class and name given and Command1,
    // whose Click procedure is the script given, after a click on Command1.
    UINT Clicked(const char* className, const char* name, const char* script) {
        UINT form = Form();
        Control(form, "KVLabel", "Label1", 10, 10, 200, 20);
        Control(form, className, name, 10, 40, 200, 28);
        HCTL button = Control(form, "KVPushButton", "Command1", 10, 80, 100, 28);
        EXPECT_EQ(IOBJSetScript(button, "Click", script, FALSE), 0);
        EXPECT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
        EXPECT_EQ(Record(form)->mode, kModeRun) << FirstError(form);
        Click(button);
        return form;
    }

    void Choose(UINT form, int command) { ASSERT_EQ(TRFormAttrSet(instance, form, 31, command), 0); }

    std::vector<UINT> forms;
    std::vector<std::string> files;
    std::vector<std::string> shown;
};

// Every stream of a compound file by its path in the storage tree.
std::map<std::string, Bytes> Streams(IStorage* storage, const std::string& prefix = "") {
    std::map<std::string, Bytes> streams;
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return streams;
    STATSTG element;
    while (elements->Next(1, &element, nullptr) == S_OK) {
        char name[64] = "";
        WideCharToMultiByte(CP_ACP, 0, element.pwcsName, -1, name, sizeof name, nullptr, nullptr);
        std::string path = prefix + "/" + name;
        if (element.type == STGTY_STORAGE) {
            IStorage* child = nullptr;
            if (SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                               &child))) {
                streams.merge(Streams(child, path));
                child->Release();
            }
        } else if (element.type == STGTY_STREAM) {
            IStream* stream = nullptr;
            Bytes bytes(size_t(element.cbSize.QuadPart));
            ULONG read = 0;
            if (SUCCEEDED(storage->OpenStream(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
                stream->Read(bytes.data(), ULONG(bytes.size()), &read);
                stream->Release();
            }
            bytes.resize(read);
            streams[path] = bytes;
        }
        CoTaskMemFree(element.pwcsName);
    }
    elements->Release();
    return streams;
}

std::map<std::string, Bytes> CompoundStreams(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    IStorage* root = nullptr;
    std::map<std::string, Bytes> streams;
    if (SUCCEEDED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &root))) {
        streams = Streams(root);
        root->Release();
    }
    return streams;
}

}  // namespace

TEST_F(ScriptedFormFile, RunsItsProceduresOnTheControlsAsTheScriptSays) {
    std::string path = File("kv_scripted.frm");
    SaveDesign(path);
    UINT form = Running(path);
    ASSERT_FALSE(HasFailure());

    Click(Named(form, "Command1"));
    EXPECT_EQ(Property(form, "Label1", "Caption"), "clicked 1");
    EXPECT_EQ(Property(form, "Text1", "Text"), "from click");
    EXPECT_EQ(Property(form, "Command1", "Caption"), "count 1");
    EXPECT_EQ(Property(form, "Main", "Caption"), "Main 1");   // the form itself, by its name
    Click(Named(form, "Command1"));
    EXPECT_EQ(Property(form, "Label1", "Caption"), "clicked 2");   // module state lives on
    EXPECT_EQ(ListItems(form), (std::vector<std::string>{"from click", "from click"}));

    SendMessageA(Named(form, "Text1")->window, EM_SETSEL, 0, -1);
    Type(Named(form, "Text1"), "ab");
    EXPECT_EQ(Property(form, "Text1", "Text"), "ab");
    EXPECT_EQ(Property(form, "Label1", "Caption"), "typed ab 0");
    EXPECT_FALSE(IsWindowEnabled(Named(form, "Label1")->window));

    Choose(form, 2);
    EXPECT_EQ(ListItems(form).back(), "menu 2");
    Choose(form, 3);
    EXPECT_EQ(Property(form, "Label1", "Caption"), "handled 5");
    EXPECT_EQ(Property(form, "Text1", "Text"), "after error");
    EXPECT_EQ(ListItems(form).back(), "menu 3");   // Resume Next went on after the failing line
    EXPECT_EQ(FirstError(form), "");               // a handled error is no report
}

TEST_F(ScriptedFormFile, SavesAndReloadsByteIdenticalAndRunsAgain) {
    std::string designed = File("kv_scripted_a.frm"), saved = File("kv_scripted_b.frm"),
                again = File("kv_scripted_c.frm");
    SaveDesign(designed);
    UINT ran = Running(designed);
    Click(Named(ran, "Command1"));
    ASSERT_EQ(TRFormAttrSet(instance, ran, 3, 2), 0);
    // Saved after a run, with the compiled module; a reload saves the same bytes.
    ASSERT_EQ(IDSGNSaveToFile(Record(ran), saved.c_str(), 3), 0);
    Close(ran);
    UINT reloaded = Form();
    ASSERT_EQ(TRFormLoadFile(instance, reloaded, saved.c_str()), 0);
    ASSERT_EQ(IDSGNSaveToFile(Record(reloaded), again.c_str(), 3), 0);
    Bytes first = ReadAll(saved.c_str()), second = ReadAll(again.c_str());
    EXPECT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    // The reloaded form runs its procedures from a fresh start.
    ASSERT_EQ(TRFormAttrSet(instance, reloaded, 3, 43), 0);
    Click(Named(reloaded, "Command1"));
    EXPECT_EQ(Property(reloaded, "Label1", "Caption"), "clicked 1");
}

// A form with a menu keeps its size through a load, runs and their ends: the design menu
// bar takes room above the surface, never from the form's own height.
TEST_F(ScriptedFormFile, AFormWithAMenuKeepsItsSizeThroughLoadsAndRuns) {
    std::string designed = File("kv_scripted_size_a.frm"), saved = File("kv_scripted_size_b.frm");
    UINT original = DesignedForm();
    RECT before{};
    IOBJGetPosition(Record(original)->objects[0], &before);
    ASSERT_EQ(IDSGNSaveToFile(Record(original), designed.c_str(), 3), 0);
    Close(original);
    for (const std::string& path : {designed, saved}) {
        UINT form = Form();
        ASSERT_EQ(TRFormLoadFile(instance, form, path.c_str()), 0);
        RECT loaded{};
        IOBJGetPosition(Record(form)->objects[0], &loaded);
        EXPECT_EQ(loaded.bottom - loaded.top, before.bottom - before.top) << path;
        for (int run = 0; run < 2; ++run) {
            ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
            ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
        }
        RECT after{};
        IOBJGetPosition(Record(form)->objects[0], &after);
        EXPECT_EQ(after.right - after.left, before.right - before.left) << path;
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << path;
        if (path == designed) ASSERT_EQ(IDSGNSaveToFile(Record(form), saved.c_str(), 3), 0);
        Close(form);
    }
}

// A form read from a compound file runs its procedures; its compound save and the save
// of that save's reload hold the same streams.
TEST_F(ScriptedFormFile, CompoundFileKeepsEveryStreamThroughAReload) {
    std::string designed = File("kv_scripted_d.frm"), document = File("kv_scripted_e.frm"),
                saved = File("kv_scripted_f.frm"), again = File("kv_scripted_g.frm");
    SaveDesign(designed);
    UINT form = Form();
    ASSERT_EQ(TRFormLoadFile(instance, form, designed.c_str()), 0);
    ASSERT_EQ(IDSGNSaveDocfile(Record(form), document.c_str()), 0);
    Close(form);
    UINT ran = Running(document);
    Click(Named(ran, "Command1"));
    EXPECT_EQ(Property(ran, "Label1", "Caption"), "clicked 1");
    ASSERT_EQ(TRFormAttrSet(instance, ran, 3, 2), 0);
    ASSERT_EQ(IDSGNSaveDocfile(Record(ran), saved.c_str()), 0);
    Close(ran);
    UINT reloaded = Form();
    ASSERT_EQ(TRFormLoadFile(instance, reloaded, saved.c_str()), 0);
    ASSERT_EQ(IDSGNSaveDocfile(Record(reloaded), again.c_str()), 0);
    std::map<std::string, Bytes> before = CompoundStreams(saved), after = CompoundStreams(again);
    ASSERT_TRUE(before.count("/KV Form/Object_Form/Properties"));
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name) && after[name] == bytes) << name;
}

TEST_F(ScriptedFormFile, ADamagedCopyIsRefusedWithTheLoadError) {
    std::string good = File("kv_scripted_h.frm"), bad = File("kv_scripted_i.frm");
    SaveDesign(good);
    Bytes bytes = ReadAll(good.c_str());
    struct Damage {
        const char* what;
        Bytes bytes;
    };
    Bytes badClasses = bytes, cut(bytes.begin(), bytes.begin() + bytes.size() / 2);
    badClasses[38] ^= 0xFF;   // the record type of the class information after the header
    for (const Damage& d : {Damage{"class record", badClasses}, Damage{"cut in half", cut}, Damage{"empty", Bytes{}}}) {
        WriteAll(bad, d.bytes);
        UINT form = Form();
        EXPECT_EQ(TRFormLoadFile(instance, form, bad.c_str()), TRE_LOADFAILED) << d.what;
        EXPECT_EQ(strncmp(Record(form)->reloadFile, "BADFILE", 7), 0) << d.what << ": " << Record(form)->reloadFile;
        EXPECT_EQ(Record(form)->objectCount, 1) << d.what;
        Close(form);
    }
    // The good file still loads and runs after the refusals.
    UINT form = Running(good);
    Click(Named(form, "Command1"));
    EXPECT_EQ(Property(form, "Label1", "Caption"), "clicked 1");
}

// What a procedure does wrong with a control is a run-time error on its line; the lines
// before it ran.
TEST_F(ScriptedFormFile, MisusedMembersAreRunTimeErrorsOnTheirLines) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"Label1.Caption = \"a\"\r\nLabel1.NoSuchMember = 1", "no such property or method"},
        {"Label1.Caption = \"a\"\r\nLabel1.Move 1, 2", "Illegal function call"},
        {"Label1.Caption = \"a\"\r\nLabel1.Caption(2) = \"b\"", "Illegal function call"},
        {"Label1.Caption = \"a\"\r\nLabel1.Left = \"not a number\"", "Type mismatch"},
    };
    for (const auto& c : cases) {
        UINT form = Form();
        Control(form, "KVLabel", "Label1", 10, 10, 200, 20);
        HCTL button = Control(form, "KVPushButton", "Command1", 10, 80, 100, 28);
        ASSERT_EQ(IOBJSetScript(button, "Click", c.script, FALSE), 0);
        ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
        ASSERT_EQ(Record(form)->mode, kModeRun) << FirstError(form);
        Click(button);
        EXPECT_EQ(Property(form, "Label1", "Caption"), "a") << c.script;
        EXPECT_EQ(FirstError(form), c.error) << c.script;
        EXPECT_EQ(IOBJGetLineMarks(button, "Click", 1) & 8, 8u) << c.script;
    }
}

// A host that binds a name wins over the engine's own object: here the host hands the
// second label for the name of the first.
// While the host formats a property for display the form's module does not count as
// running: the control reading the value sees the run flag off; afterwards it is on again.
struct TRMacro;
extern "C" __declspec(dllimport) UINT APIGetRunFlag(TRMacro* macro);

namespace {
TRCTLPROC g_memoProcedure = nullptr;
UINT g_runFlagSeen = 99;
LRESULT CALLBACK NoteRunFlag(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0x1003) g_runFlagSeen = APIGetRunFlag(static_cast<TRMacro*>(object->form->scriptModule));
    return g_memoProcedure(object, window, message, wParam, lParam);
}
}  // namespace

TEST_F(ScriptedFormFile, FormattingAPropertyForTheHostTurnsTheModulesRunFlagOffMeanwhile) {
    ASSERT_EQ(TRRegisterModelFile(instance, "TESTCTL.KVX"), 0);
    UINT form = Form();
    HCTL memo = Control(form, "KVTestMemo", "Memo1", 10, 10, 80, 24);
    HCTL button = Control(form, "KVPushButton", "Command1", 10, 80, 100, 28);
    ASSERT_EQ(IOBJSetScript(button, "Click", "x = 1", FALSE), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    auto* module = static_cast<TRMacro*>(Record(form)->scriptModule);
    ASSERT_EQ(APIGetRunFlag(module), 1u) << FirstError(form);
    ASSERT_EQ(TRSetControlProperty(memo, 1, 42), 0);
    g_memoProcedure = memo->cls->model.controlProc;
    ASSERT_EQ(TRSubClassModel(memo->cls, NoteRunFlag), 0);
    char text[32] = "";
    EXPECT_EQ(TRFormatProperty(memo, 1, text, sizeof text), 0);
    TRSubClassModel(memo->cls, nullptr);
    EXPECT_STREQ(text, "42");
    EXPECT_EQ(g_runFlagSeen, 0u);
    EXPECT_EQ(APIGetRunFlag(module), 1u);
}

TEST_F(ScriptedFormFile, AHostBindingANameWins) {
    UINT form = Form();
    Control(form, "KVLabel", "Label1", 10, 10, 200, 20);
    HCTL other = Control(form, "KVLabel", "Label2", 10, 40, 200, 20);
    HCTL button = Control(form, "KVPushButton", "Command1", 10, 80, 100, 28);
    host.answer = [other](const HostMessage& m) -> LPARAM {
        if (m.id != 97 || strcmp(reinterpret_cast<const char*>(m.p1), "Label1") != 0) return 0;
        *reinterpret_cast<void**>(m.p2) = other;
        return 0;
    };
    ASSERT_EQ(IOBJSetScript(button, "Click", "Label1.Caption = \"bound by the host\"", FALSE), 0);
    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 43), 0);
    ASSERT_EQ(Record(form)->mode, kModeRun) << FirstError(form);
    Click(button);
    EXPECT_EQ(Property(form, "Label2", "Caption"), "bound by the host");
    EXPECT_EQ(Property(form, "Label1", "Caption"), "label1");   // as the control was made
}

// A control module's method may take more than four arguments: each reaches its export,
// and the method's value comes back; a call with another count is refused.
TEST_F(ScriptedFormFile, AControlsOwnMethodTakesAllItsArguments) {
    ASSERT_EQ(TRRegisterModelFile(instance, "TESTCTL.KVX"), 0);
    UINT form = Clicked("KVTestButton", "Probe1",
                        "Label1.Caption = Str(Probe1.Spread(1, 2, 3, 4, 5, 6, 7))\r\n"
                        "Probe1.Spread 1, 2");
    EXPECT_EQ(Property(form, "Label1", "Caption"), " 28");
    using LastSpread = void (*)(intptr_t*);
    auto lastSpread = reinterpret_cast<LastSpread>(GetProcAddress(GetModuleHandleA("TESTCTL.KVX"), "TestControlsLastSpread"));
    ASSERT_NE(lastSpread, nullptr);
    intptr_t words[7] = {};
    lastSpread(words);
    EXPECT_EQ(std::vector<intptr_t>(words, words + 7), (std::vector<intptr_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(FirstError(form), "Illegal function call");
}

// A method parameter passed by reference gets the export's answer in the script's own
// variable, whatever its type; a value that is no variable only lends its number.
TEST_F(ScriptedFormFile, AByReferenceMethodArgumentTakesTheControlsAnswer) {
    UINT form = Clicked("KVEdit", "Text1",
                        "Dim first As Integer, last As Long\r\n"
                        "Text1.Text = \"abcdef\"\r\n"
                        "Text1.SetSelection 2, 3, 0\r\n"
                        "Text1.GetSelection first, last\r\n"
                        "Text1.GetSelection 7, 9\r\n"
                        "Label1.Caption = Str(first) & Str(last)");
    EXPECT_EQ(FirstError(form), "");
    EXPECT_EQ(Property(form, "Label1", "Caption"), " 2 3");
}
