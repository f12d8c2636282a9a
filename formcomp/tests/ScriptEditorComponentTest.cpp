// The development host's script editor: the engine's script editor window owned by the
// ScriptEditor component, driven through the component's operations as a development host
// drives them (show a form's scripts, find and replace across events, a breakpoint, the
// window's place kept in kv.ini), and the designer's Edit commands reaching its text.
#include "FormTestSupport.h"
#include "FindReplacePopup.h"
#include "ModalWatcher.h"
#include "UserGestures.h"
#include "kv/FormEditor.h"
#include "kv/Loader.h"
#include "kv/PropertySheet.h"
#include "MessagePump.h"
#include "kv/ScriptEditor.h"

extern "C" {
UINT IOBJGetLineMarks(HCTL object, const char* eventName, int line);
int IOBJMarkLine(HCTL object, const char* eventName, int line, UINT marks, int clear);
}

namespace {

struct ScriptEditorComponentTest : FormEnvironmentTest {
    ScriptEditorComponentTest() : FormEnvironmentTest(DesignLibraries()) {}
    FormEditor* designer = nullptr;
    Form* form = nullptr;
    UINT engine = 0, engineForm = 0;

    // The project's form "Main" in a form editor, as the development host opens it.
    void SetUp() override {
        FormEnvironmentTest::SetUp();
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormEditor", &object), 0);
        designer = Hold(static_cast<FormEditor*>(object));
        ASSERT_EQ(designer->OpenDescription(Member(project, "Main"), project), 0);
        ASSERT_EQ(designer->Open(nullptr, HostWorkbench), 0);
        ASSERT_EQ(designer->GetForm(&form), 0);
        form->Release();
        EngineHandles(form, &engine, &engineForm);
    }

    ScriptEditor* ManagersEditor() { return static_cast<ScriptEditor*>(ManagersToolWindow(0)); }

    HCTL Add(const char* name) {
        HCTL control = nullptr;
        EXPECT_EQ(TRFormAddControl(engine, engineForm, "KVPushButton", nullptr, &control), 0);
        if (control) IOBJSetName(control, name);
        return control;
    }

    HCTL Find(const char* name) { return ControlNamed(engine, engineForm, name); }

    HWND EditorWindow(UINT which) {
        HWND window = nullptr;
        return TRGetHWND(engine, which, &window) == 0 ? window : nullptr;
    }

    // Chooses a row of the editor's object (18) or event (19) list as the user does.
    void Choose(UINT which, const char* row) { ASSERT_TRUE(ChooseRow(EditorWindow(which), row)) << row; }

    static std::string Text(HWND window) {
        char text[1024] = "";
        GetWindowTextA(window, text, sizeof text);
        return text;
    }

    static RECT Place(ScriptEditor* editor) {
        HWND frame = nullptr;
        RECT r = {};
        if (editor->GetFrameWindow(&frame) == 0 && frame) GetWindowRect(frame, &r);
        return r;
    }
};

// Shown on a form by the host, the editor replaces a name across the form's events, takes
// a breakpoint on its current line, and the saved form holds the new scripts.
TEST_F(ScriptEditorComponentTest, FindsReplacesAndMarksThroughTheComponent) {
    HCTL count = Add("CountButton");
    HCTL show = Add("ShowButton");
    ASSERT_TRUE(count && show);
    ASSERT_EQ(IOBJSetScript(TRGetFormControl(engine, engineForm), "Common", "Dim total As Integer", FALSE), 0);
    ASSERT_EQ(IOBJSetScript(count, "Click", "total = total + 1\r\ntotals = 0", FALSE), 0);
    ASSERT_EQ(IOBJSetScript(show, "Click", "Print total", FALSE), 0);
    ScriptEditor* editor = ManagersEditor();
    ASSERT_NE(editor, nullptr) << "the workbench's FormManager makes its script editor";
    RecordingSink sink;
    ASSERT_EQ(editor->Connect(EventScriptWindowOpened, &sink, EventScriptWindowOpened), 0);
    ASSERT_EQ(editor->Connect(EventScriptWindowClosed, &sink, EventScriptWindowClosed), 0);

    ASSERT_EQ(editor->Update(1, form, nullptr), 0);
    HWND frame = nullptr;
    ASSERT_EQ(editor->GetFrameWindow(&frame), 0);
    ASSERT_TRUE(frame && IsWindowVisible(frame));
    EXPECT_EQ(frame, EditorWindow(16));
    EXPECT_EQ(sink.Count(EventScriptWindowOpened), 1);
    Form* shown = nullptr;
    ASSERT_EQ(editor->GetCurrentForm(&shown), 0);
    EXPECT_EQ(shown, form);

    // Whole words only, across every event: "totals" stays.
    Choose(18, "CountButton");
    Choose(19, "Click");
    ASSERT_EQ(editor->ShowReplace(), 0);
    HWND popup = FillReplaceWholeWordsEverywhere("total", "sum");
    ASSERT_TRUE(popup);
    {
        ModalWatcher box("Find and Replace", IDOK, "#32770");
        SendMessageA(popup, WM_COMMAND, MAKEWPARAM(4, BN_CLICKED), 0);   // Replace All
        EXPECT_TRUE(box.Seen());
    }
    EXPECT_STREQ(IOBJGetScript(TRGetFormControl(engine, engineForm), "Common"), "Dim sum As Integer");
    EXPECT_STREQ(IOBJGetScript(count, "Click"), "sum = sum + 1\r\ntotals = 0");
    EXPECT_STREQ(IOBJGetScript(show, "Click"), "Print sum");
    DestroyWindow(popup);

    // The breakpoint goes on the caret's line of the shown event, and off again.
    Choose(18, "ShowButton");
    Choose(19, "Click");
    HWND edit = EditorWindow(17);
    SendMessageA(edit, EM_SETSEL, 0, 0);
    ASSERT_EQ(editor->ToggleBreakpoint(), 0);
    EXPECT_EQ(IOBJGetLineMarks(show, "Click", 0) & 1, 1u);
    ASSERT_EQ(editor->ShowFind(), 0);
    EXPECT_TRUE(FindWindowA("ScriptFindReplace", nullptr)) << "the find window opens for the host too";

    ASSERT_EQ(editor->SetShowState(0), 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(sink.Count(EventScriptWindowClosed), 1);
    editor->Disconnect(EventScriptWindowOpened, &sink, EventScriptWindowOpened);
    editor->Disconnect(EventScriptWindowClosed, &sink, EventScriptWindowClosed);

    ASSERT_EQ(form->Save(FormSaveSource), 0);
    std::string saved = StreamBytes(Member(project, "Main"));
    EXPECT_NE(saved.find("Print sum"), std::string::npos);
    EXPECT_NE(saved.find("sum = sum + 1"), std::string::npos);
    EXPECT_EQ(saved.find("total = "), std::string::npos);
}

// A form the development host opens next is the one the open tool windows show: its
// objects fill the script editor's object list and the property window's object list in
// place of the form shown before.
TEST_F(ScriptEditorComponentTest, AFormOpenedInTheWorkbenchIsTheOneTheToolWindowsShowNext) {
    ASSERT_NE(Add("MainButton"), nullptr);
    ScriptEditor* editor = ManagersEditor();
    auto* sheet = static_cast<PropertySheet*>(ManagersToolWindow(1));
    ASSERT_TRUE(editor && sheet);
    ASSERT_EQ(editor->Update(1, form, nullptr), 0);
    ASSERT_EQ(sheet->Update(1, form, "MainButton"), 0);
    HWND objects = EditorWindow(18);
    HWND sheetObjects = nullptr;
    ASSERT_EQ(TRGetHWND(engine, 3, &sheetObjects), 0);
    ASSERT_NE(objects, nullptr);
    auto listed = [&](const char* name) { return SendMessageA(objects, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name)) >= 0; };
    auto sheetLists = [&](const char* prefix) { return SendMessageA(sheetObjects, CB_FINDSTRING, WPARAM(-1), LPARAM(prefix)) >= 0; };
    ASSERT_TRUE(listed("MainButton"));
    ASSERT_TRUE(sheetLists("[MainButton]"));

    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("FormEditor", &object), 0);
    auto* second = Hold(static_cast<FormEditor*>(object));
    ASSERT_EQ(second->OpenDescription(Member(project, "Second"), project), 0);
    ASSERT_EQ(second->Open(nullptr, HostWorkbench), 0);
    objects = EditorWindow(18);
    ASSERT_NE(objects, nullptr);
    EXPECT_TRUE(listed("Second"));
    EXPECT_FALSE(listed("MainButton")) << "the editor still shows the form opened before";
    EXPECT_FALSE(sheetLists("[MainButton]")) << "the property window still shows the form opened before";
    EXPECT_TRUE(sheetLists("[Second]"));
    ASSERT_EQ(editor->SetShowState(0), 0);
    ASSERT_EQ(sheet->SetShowState(0), 0);
}

// A run closes the editor and its end brings it back where it was; the host hears that
// the window closed, while the editor still counts as shown.
TEST_F(ScriptEditorComponentTest, ARunClosesTheEditorAndItsEndBringsItBack) {
    ScriptEditor* editor = ManagersEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Update(1, form, nullptr), 0);
    ASSERT_EQ(editor->Move(30, 40, 400, 300), 0);
    RECT before = Place(editor);
    RecordingSink sink;
    ASSERT_EQ(editor->Connect(EventScriptWindowClosed, &sink, EventScriptWindowClosed), 0);
    ASSERT_EQ(designer->ExecuteCommand(EditorRunForm), 0);
    HWND frame = nullptr;
    editor->GetFrameWindow(&frame);
    EXPECT_FALSE(frame && IsWindowVisible(frame)) << "no script editor while the form runs";
    EXPECT_EQ(sink.Count(EventScriptWindowClosed), 1);
    editor->Disconnect(EventScriptWindowClosed, &sink, EventScriptWindowClosed);
    KvObject* manager = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &manager), 0);
    Hold(manager);
    ASSERT_EQ(static_cast<FormManager*>(manager)->EndRun(), 0);
    ASSERT_EQ(editor->GetFrameWindow(&frame), 0);
    ASSERT_TRUE(frame && IsWindowVisible(frame)) << "back after the run";
    RECT after = Place(editor);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    ASSERT_EQ(editor->SetShowState(0), 0);
}

// The palette is away while a form runs (a tool would arm a running form) and back after.
TEST_F(ScriptEditorComponentTest, ARunHidesThePaletteAndItsEndShowsIt) {
    KvObject* shared = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &shared), 0);
    auto* manager = Hold(static_cast<FormManager*>(shared));
    ASSERT_EQ(designer->ExecuteCommand(EditorShowPalette), 0);
    HWND palette = nullptr;
    ASSERT_EQ(manager->GetPaletteWindow(&palette), 0);
    ASSERT_TRUE(palette && IsWindowVisible(palette));
    ASSERT_EQ(designer->ExecuteCommand(EditorDebugForm), 0);
    EXPECT_FALSE(IsWindowVisible(palette)) << "no palette while the form runs";
    ASSERT_EQ(manager->EndRun(), 0);
    EXPECT_TRUE(IsWindowVisible(palette)) << "the palette back after the run";
}

// Whether the debugger holds `form` stopped.
bool StoppedInTheDebugger(UINT engine, UINT form) {
    TRDEBUGINFO debug = {};
    debug.size = sizeof debug;
    return TRGetDebugInfo(engine, &debug) == 0 && debug.form == form && debug.stopped;
}

// Continues the form stopped by the debugger, once its stop's own loop dispatches the
// thread's timer; counts the stops of that form.
struct StopContinuer {
    static inline UINT engine = 0, form = 0;
    static inline int stops = 0;
    static inline std::function<void()> atStop;

    static void CALLBACK AtStop(HWND, UINT, UINT_PTR timer, DWORD) {
        if (!StoppedInTheDebugger(engine, form)) return;
        KillTimer(nullptr, timer);
        ++stops;
        if (atStop) atStop();
        TRFormAttrSet(engine, form, 19, 16);   // continue
    }

    // Clicks the running button and continues at its stop.
    static void ClickThrough(UINT engine_, UINT form_, HWND button) {
        engine = engine_, form = form_, stops = 0;
        SetTimer(nullptr, 0, 20, AtStop);
        Click(button);
    }
};

// The editor a double click opened before a debugged run that stopped at a breakpoint (the
// stop showed the editor on the running form) is back after the run, where it stood.
TEST_F(ScriptEditorComponentTest, AnEditorOpenBeforeADebuggedRunIsBackAfterItsEnd) {
    HCTL button = Add("StopButton");
    ASSERT_TRUE(button);
    const RECT place = {10, 10, 90, 40};   // a button made without a size has no face to click
    IOBJSetPosition(button, &place);
    ASSERT_EQ(IOBJSetScript(button, "Click", "Dim n\r\nn = 1", FALSE), 0);
    ASSERT_EQ(IOBJMarkLine(button, "Click", 1, 1, 0), 0);
    ScriptEditor* editor = ManagersEditor();
    ASSERT_NE(editor, nullptr);
    // Opened by a double click on the button, as a person opens it.
    HWND face = TRGetControlHwnd(button);
    ASSERT_NE(face, nullptr);
    SendMessageA(face, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(face, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    HWND opened = EditorWindow(16);
    ASSERT_TRUE(opened && IsWindowVisible(opened));
    ASSERT_EQ(editor->Move(30, 40, 400, 300), 0);
    RECT before = Place(editor);
    ASSERT_EQ(designer->ExecuteCommand(EditorDebugForm), 0);
    HCTL running = Find("StopButton");
    HWND clicked = running ? TRGetControlHwnd(running) : nullptr;
    ASSERT_NE(clicked, nullptr);
    StopContinuer::ClickThrough(engine, engineForm, clicked);
    EXPECT_EQ(StopContinuer::stops, 1);
    KvObject* manager = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &manager), 0);
    Hold(manager);
    ASSERT_EQ(static_cast<FormManager*>(manager)->EndRun(), 0);
    HWND frame = nullptr;
    ASSERT_EQ(editor->GetFrameWindow(&frame), 0);
    ASSERT_TRUE(frame && IsWindowVisible(frame)) << "back after the run";
    RECT after = Place(editor);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    ASSERT_EQ(editor->SetShowState(0), 0);
}

// Steps at the debugger's stops of a form and ends the run at the last one, as a person
// presses F8 and then chooses Run > End while the form is stopped.
struct StopStepper {
    static inline UINT engine = 0, form = 0;
    static inline int stepsLeft = 0, stops = 0;
    static inline FormManager* manager = nullptr;

    static void CALLBACK AtStop(HWND, UINT, UINT_PTR timer, DWORD) {
        if (!StoppedInTheDebugger(engine, form)) return;
        KillTimer(nullptr, timer);
        ++stops;
        if (stepsLeft-- > 0) {
            SetTimer(nullptr, 0, 20, AtStop);
            TRFormAttrSet(engine, form, 19, 15);   // step
        } else {
            EXPECT_EQ(manager->EndRun(), 0);
        }
    }
};

// A run ended at a stop of the debugger, at once or after a step, gives back the property
// window and the script editor that stood open as it began (the stop shows the editor on
// the stopped form, and the step closes what the stop opened).
TEST_F(ScriptEditorComponentTest, ToolWindowsOpenBeforeADebuggedRunAreBackWhenItEndsAtAStop) {
    HCTL button = Add("StopButton");
    ASSERT_TRUE(button);
    const RECT place = {10, 10, 90, 40};
    IOBJSetPosition(button, &place);
    ASSERT_EQ(IOBJSetScript(button, "Click", "Dim n\r\nn = 1\r\nn = 2", FALSE), 0);
    ASSERT_EQ(IOBJMarkLine(button, "Click", 1, 1, 0), 0);
    ScriptEditor* editor = ManagersEditor();
    auto* sheet = static_cast<PropertySheet*>(ManagersToolWindow(1));
    ASSERT_TRUE(editor && sheet);
    KvObject* manager = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &manager), 0);
    Hold(manager);
    for (int steps : {1, 0}) {
        ASSERT_EQ(editor->Update(1, form, nullptr), 0);
        ASSERT_EQ(sheet->Update(1, form, "StopButton"), 0);
        ASSERT_EQ(designer->ExecuteCommand(EditorDebugForm), 0);
        HCTL running = Find("StopButton");
        HWND clicked = running ? TRGetControlHwnd(running) : nullptr;
        ASSERT_NE(clicked, nullptr);
        StopStepper::engine = engine, StopStepper::form = engineForm, StopStepper::stops = 0;
        StopStepper::stepsLeft = steps;
        StopStepper::manager = static_cast<FormManager*>(manager);
        SetTimer(nullptr, 0, 20, StopStepper::AtStop);
        Click(clicked);
        EXPECT_EQ(StopStepper::stops, steps + 1) << steps << " step(s)";
        // The stopped procedure unwinds and the form goes back to design as the workbench's
        // messages are served.
        HWND frame = nullptr, sheetFrame = nullptr;
        auto shown = [&] {
            return editor->GetFrameWindow(&frame) == 0 && frame && IsWindowVisible(frame) &&
                   sheet->GetFrameWindow(&sheetFrame) == 0 && sheetFrame && IsWindowVisible(sheetFrame);
        };
        PumpUntil(shown);
        PumpPast(2000);   // and they stay, once whatever the end of the stop left to do is done
        ASSERT_EQ(editor->GetFrameWindow(&frame), 0);
        EXPECT_TRUE(frame && IsWindowVisible(frame)) << "the script editor is back after " << steps << " step(s)";
        ASSERT_EQ(sheet->GetFrameWindow(&sheetFrame), 0);
        EXPECT_TRUE(sheetFrame && IsWindowVisible(sheetFrame)) << "the property window is back after " << steps << " step(s)";
    }
    ASSERT_EQ(editor->SetShowState(0), 0);
    ASSERT_EQ(sheet->SetShowState(0), 0);
}

// The debugger stops the form "Second" while the property window and the script editor show
// the form "Main" in design: the host turns both to the stopped form.
TEST_F(ScriptEditorComponentTest, TheDebuggersStopTurnsTheToolWindowsToTheStoppedForm) {
    ASSERT_NE(Add("MainButton"), nullptr);
    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("FormEditor", &object), 0);
    auto* second = Hold(static_cast<FormEditor*>(object));
    ASSERT_EQ(second->OpenDescription(Member(project, "Second"), project), 0);
    ASSERT_EQ(second->Open(nullptr, HostWorkbench), 0);
    Form* secondForm = nullptr;
    ASSERT_EQ(second->GetForm(&secondForm), 0);
    secondForm->Release();
    UINT secondEngine = 0, secondHandle = 0;
    EngineHandles(secondForm, &secondEngine, &secondHandle);
    ASSERT_EQ(secondEngine, engine);
    HCTL button = nullptr;
    ASSERT_EQ(TRFormAddControl(engine, secondHandle, "KVPushButton", nullptr, &button), 0);
    IOBJSetName(button, "StopButton");
    const RECT place = {10, 10, 90, 40};
    IOBJSetPosition(button, &place);
    ASSERT_EQ(IOBJSetScript(button, "Click", "Dim n\r\nn = 1", FALSE), 0);
    ASSERT_EQ(IOBJMarkLine(button, "Click", 1, 1, 0), 0);
    ASSERT_EQ(secondForm->Debug(nullptr), 0);
    // "Main" in design is the current form again, its property window shown.
    ASSERT_EQ(TRFormAttrSet(engine, engineForm, 13, 17), 0);
    ASSERT_EQ(TRAttrSet(engine, 103, 0), 0);
    HWND objects = nullptr;
    ASSERT_EQ(TRGetHWND(engine, 3, &objects), 0);
    ASSERT_NE(objects, nullptr);
    auto lists = [objects](const char* prefix) { return SendMessageA(objects, CB_FINDSTRING, WPARAM(-1), LPARAM(prefix)) >= 0; };
    ASSERT_TRUE(lists("[MainButton]"));
    ScriptEditor* editor = ManagersEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Update(1, form, nullptr), 0);
    auto editorLists = [this](const char* name) {
        return SendMessageA(EditorWindow(18), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(name)) >= 0;
    };
    ASSERT_TRUE(editorLists("MainButton"));
    bool listsStopped = false, listsOther = true, editorStopped = false, editorOther = true;
    StopContinuer::atStop = [&] {
        listsStopped = lists("[StopButton]");
        listsOther = lists("[MainButton]");
        editorStopped = editorLists("StopButton");
        editorOther = editorLists("MainButton");
    };
    HCTL running = ControlNamed(engine, secondHandle, "StopButton");
    HWND clicked = running ? TRGetControlHwnd(running) : nullptr;
    ASSERT_NE(clicked, nullptr);
    StopContinuer::ClickThrough(engine, secondHandle, clicked);
    StopContinuer::atStop = nullptr;
    EXPECT_EQ(StopContinuer::stops, 1);
    EXPECT_TRUE(listsStopped) << "the property window shows the stopped form";
    EXPECT_FALSE(listsOther);
    EXPECT_TRUE(editorStopped) << "the script editor shows the stopped form";
    EXPECT_FALSE(editorOther);
    EXPECT_EQ(secondForm->StopRun(0), 0);
    ASSERT_EQ(editor->SetShowState(0), 0);
}

// The first place is the right half of the lowest two fifths of the screen; a place the
// user gave the window is the one the next run of the component opens.
TEST_F(ScriptEditorComponentTest, ThePlaceOfTheWindowOutlivesTheComponent) {
    KvObject* made = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("ScriptEditor", &made), 0);
    auto* editor = static_cast<ScriptEditor*>(made);
    // Before it is attached to an engine the operations change nothing and still answer 0.
    EXPECT_EQ(editor->ShowFind(), 0);
    EXPECT_EQ(editor->ShowReplace(), 0);
    EXPECT_EQ(editor->ToggleBreakpoint(), 0);
    ASSERT_EQ(editor->Open(nullptr, HostWorkbench), 0);
    ASSERT_EQ(editor->SetShowState(1), 0);
    RECT first = Place(editor);
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(first.left, cx - cx / 2);
    EXPECT_EQ(first.top, cy - cy * 2 / 5);
    EXPECT_EQ(first.right - first.left, cx / 2);
    EXPECT_EQ(first.bottom - first.top, cy * 2 / 5);
    ASSERT_EQ(editor->Move(40, 50, 360, 280), 0);
    ASSERT_EQ(editor->SetShowState(0), 0);
    made->Release();

    KvObject* loader = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceLoader, &loader), 0);
    Hold(loader);
    char width[8] = "";
    static_cast<Loader*>(loader)->ReadProfileString("kvcw", "scriptcx", width, sizeof width);
    EXPECT_STREQ(width, "360") << "kv.ini keeps the width, not the right edge";

    ASSERT_EQ(environment.cache->CreateComponent("ScriptEditor", &made), 0);
    editor = Hold(static_cast<ScriptEditor*>(made));
    ASSERT_EQ(editor->Open(nullptr, HostWorkbench), 0);
    ASSERT_EQ(editor->SetShowState(1), 0);
    RECT again = Place(editor);
    EXPECT_EQ(again.left, 40);
    EXPECT_EQ(again.top, 50);
    EXPECT_EQ(again.right - again.left, 360);
    EXPECT_EQ(again.bottom - again.top, 280);
    ASSERT_EQ(editor->SetShowState(0), 0);
}

// The designer's Undo and Redo reach the script editor's history while the editor holds
// the focus; with the focus back on the form they are the designer's own again.
TEST_F(ScriptEditorComponentTest, UndoAndRedoOfTheDesignerReachTheFocusedEditor) {
    HCTL button = Add("Button1");
    ASSERT_TRUE(button);
    ScriptEditor* editor = ManagersEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Update(1, form, nullptr), 0);
    Choose(18, "Button1");
    Choose(19, "Click");
    HWND edit = EditorWindow(17);
    ASSERT_TRUE(edit);
    Type(edit, "a\rb");
    ASSERT_EQ(GetFocus(), edit);
    LPARAM state = 30;   // undo
    ASSERT_EQ(TRFormAttrGet(engine, engineForm, 26, &state), 0);
    EXPECT_EQ(state, 30) << "undo is offered for the editor's text";
    ASSERT_EQ(designer->Undo(), 0);
    EXPECT_EQ(Text(edit), "a");
    ASSERT_EQ(designer->Redo(), 0);
    EXPECT_EQ(Text(edit), "a\r\nb");

    // The form again: the designer's object undo, which has nothing to take back.
    HWND surface = nullptr;
    ASSERT_EQ(form->GetFrameWindow(&surface), 0);
    ASSERT_EQ(editor->SetShowState(0), 0);
    if (surface) SetFocus(surface);
    state = 30;
    ASSERT_EQ(TRFormAttrGet(engine, engineForm, 26, &state), 0);
    EXPECT_EQ(state, 0) << "no object undo is waiting";
    IOBJSetSelected(button, TRUE);
    ASSERT_EQ(designer->ExecuteCommand(EditorDelete), 0);
    EXPECT_EQ(Find("Button1"), nullptr);
    ASSERT_EQ(designer->Undo(), 0);
    EXPECT_NE(Find("Button1"), nullptr) << "the deleted button is back";
}

}  // namespace
