// Form components of a project, created by class name through the environment, opened,
// run, shown in a host window, hidden, moved, firing their events and closed.
#include <atomic>
#include <cstring>
#include <thread>
#include "MenuEventSink.h"
#include "FormTestSupport.h"
#include "ModalWatcher.h"
#include "kv/HaltRequest.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/KvPtrList.h"

namespace {
constexpr int32_t kViewer = HostViewer;

struct FormComponent : FormEnvironmentTest {
    HWND host = nullptr;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(host, nullptr);
    }
    void TearDown() override {
        FormEnvironmentTest::TearDown();
        DestroyWindow(host);
    }

    // The project's Main form running as the viewer's, and its menu object.
    void StartViewerFormWithMenu(Instance*& instance, Form*& form, HCTL& menu) {
        instance = NewInstance(Member(project, "Main"));
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Activate(kViewer, 0), 0);
        form = FormOf(instance);
        ASSERT_EQ(TRBrowseMenuControl(EngineOf(form), EngineFormOf(form), &menu), 0);
    }

    // The project's Main form opened as the viewer's (tried and back in design) and its frame.
    void OpenViewerForm(Instance*& instance, Form*& form, HWND& frame) {
        instance = NewInstance(Member(project, "Main"));
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Activate(kViewer, 0), 0);
        form = FormOf(instance);
        frame = FrameOf(form);
        ASSERT_NE(frame, nullptr);
    }

    // The project's Main form running as the viewer's, with a control of the test module's
    // class added; the module is registered with the form's engine.
    void StartViewerFormWithTestControl(const char* className, Instance*& instance, Form*& form, HCTL& control) {
        instance = NewInstance(Member(project, "Main"));
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Activate(kViewer, 0), 0);
        form = FormOf(instance);
        UINT engine = EngineOf(form);
        ASSERT_EQ(TRRegisterModelFile(engine, "TESTCTL.KVX"), 0);
        ASSERT_EQ(TRFormAddControl(engine, EngineFormOf(form), className, nullptr, &control), 0);
        ASSERT_NE(control, nullptr);
    }

    static HWND FrameOf(Form* form) {
        HWND frame = nullptr;
        form->GetFrameWindow(&frame);
        return frame;
    }
    static UINT EngineOf(Form* form) {
        UINT* engine = nullptr;
        form->GetEngineInstanceRef(&engine);
        return engine ? *engine : 0;
    }
    static UINT EngineFormOf(Form* form) {
        UINT* handle = nullptr;
        form->GetFormHandleRef(&handle);
        return handle ? *handle : 0;
    }
    // Show called on the form as its scripts call it; a modal Show returns when its loop ends.
    static KvStatus ShowForm(Form* form, int16_t modal) {
        KvPtrList show;
        show.Add(&modal);
        return form->Invoke(FormShow, 0, &show, nullptr);
    }
    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    // Opens the member in a viewer host and shows it in the host window, running.
    Form* RunInHost(Instance* instance) {
        if (instance->Activate(kViewer, 0) != 0) return nullptr;
        if (instance->SetParentWindow(host) != 0) return nullptr;
        Pump();
        return FormOf(instance);
    }
};
}  // namespace

TEST_F(FormComponent, ViewerOpensANewFormAndRunsItInsideTheHostWindow) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    Form* form = FormOf(instance);
    ASSERT_NE(form, nullptr);
    const char* name = nullptr;
    form->GetName(&name, 0);
    EXPECT_STREQ(name, "Main");

    ASSERT_EQ(instance->Activate(kViewer, 0), 0);
    CompDesc* description = nullptr;
    ASSERT_EQ(form->GetComponentDesc(&description), 0);
    Hold(description);
    EXPECT_EQ(Text(description, "Caption"), "Main");       // a new form takes its component's name
    ASSERT_NE(EngineOf(form), 0u);
    ASSERT_NE(EngineFormOf(form), 0u);
    LPARAM mode = 0;
    ASSERT_EQ(TRFormAttrGet(EngineOf(form), EngineFormOf(form), 3, &mode), 0);
    EXPECT_EQ(mode, 2);                                     // opened, tried and back in design

    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    ASSERT_EQ(TRFormAttrGet(EngineOf(form), EngineFormOf(form), 3, &mode), 0);
    EXPECT_EQ(mode, 43);                                    // running in place
    HWND frame = FrameOf(form);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(GetParent(frame), host);
    EXPECT_TRUE(IsWindowVisible(frame) || !IsWindowVisible(host));
    EXPECT_EQ(form->Run(1, host), KvStatus(0xF000));        // already running: nothing changes
}

// Opening, trying and running the form in the host changes its frame's style and parent
// several times: the frame window made when the form opened is the one that ends up in the
// host, a child there, with the engine form inside it.
TEST_F(FormComponent, TheFrameMadeAtOpenIsTheOneRunningInTheHostWindow) {
    Instance* instance = nullptr;
    Form* form = nullptr;
    HWND opened = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenViewerForm(instance, form, opened));
    EXPECT_NE(GetWindowLongA(opened, GWL_STYLE) & WS_POPUP, 0);

    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    HWND running = FrameOf(form);
    EXPECT_EQ(running, opened);
    LONG style = GetWindowLongA(running, GWL_STYLE);
    EXPECT_NE(style & WS_CHILD, 0);
    EXPECT_EQ(style & WS_POPUP, 0);
    EXPECT_EQ(GetParent(running), host);
    LPARAM surface = 0;
    ASSERT_EQ(TRFormAttrGet(EngineOf(form), EngineFormOf(form), 45, &surface), 0);
    EXPECT_TRUE(IsChild(running, reinterpret_cast<HWND>(surface)));
}

TEST_F(FormComponent, InvokeShowsHidesAndMovesARunningForm) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    ShowWindow(host, SW_SHOW);
    Form* form = RunInHost(instance);
    ASSERT_NE(form, nullptr);
    HWND frame = FrameOf(form);
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(form->Invoke(FormHide, 0, nullptr, nullptr), 0);
    EXPECT_FALSE(IsWindowVisible(frame));
    int16_t modeless = 0;
    KvPtrList show;
    show.Add(&modeless);
    EXPECT_EQ(form->Invoke(FormShow, 0, &show, nullptr), 0);
    EXPECT_TRUE(IsWindowVisible(frame));

    int32_t place[4] = {10, 20, 200, 150};
    KvPtrList move;
    for (int32_t& value : place) move.Add(&value);
    EXPECT_EQ(form->Invoke(FormMove, 0, &move, nullptr), 0);
    RECT rect = {};
    GetWindowRect(frame, &rect);
    POINT origin = {0, 0};
    ClientToScreen(host, &origin);
    EXPECT_EQ(rect.left - origin.x, 10);
    EXPECT_EQ(rect.top - origin.y, 20);
    EXPECT_EQ(rect.right - rect.left, 200);
    EXPECT_EQ(rect.bottom - rect.top, 150);
    EXPECT_EQ(form->Invoke(FormRefresh, 0, nullptr, nullptr), 0);
    EXPECT_EQ(form->Invoke(FormSetFocus, 0, nullptr, nullptr), 0);

    // By-name property access checks its arguments; a method the description lacks is refused.
    KvPtrList one;
    one.Add(&modeless);
    EXPECT_EQ(form->Invoke(FormGetProperty, 0, &one, nullptr), -1);
    EXPECT_EQ(form->Invoke(FormSetProperty, 0, &one, nullptr), -1);
    EXPECT_EQ(form->Invoke(200, 0, nullptr, nullptr), -1);
}

namespace {
// What the modal loop saw, read from a timer that runs inside it.
struct ModalLoopLook {
    Form* form = nullptr;
    HWND host = nullptr;
    int ticks = 0;
    bool hostDisabled = false;
    bool dialogShown = false;
    bool hidden = false;
};
ModalLoopLook* g_look = nullptr;

void CALLBACK LookInsideTheModalLoop(HWND, UINT, UINT_PTR timer, DWORD) {
    ModalLoopLook* look = g_look;
    if (!look || look->hidden) return;
    ++look->ticks;
    // The loop may dispatch a tick while the dialog is still being made: the look is
    // taken once the dialog shows.
    HWND frame = nullptr;
    look->form->GetFrameWindow(&frame);
    look->dialogShown = frame && IsWindowVisible(frame);
    if (!look->dialogShown) return;
    look->hostDisabled = !IsWindowEnabled(look->host);
    // Hiding the form ends its modal loop: Show returns.
    look->hidden = true;
    KillTimer(nullptr, timer);
    look->form->Invoke(FormHide, 0, nullptr, nullptr);
}
}  // namespace

// Show with the modal flag runs the form in a modal loop with its owner disabled; hiding
// it ends the loop, the owner is enabled again and the form is back in its own frame.
TEST_F(FormComponent, ModalShowDisablesTheOwnerUntilTheFormIsHidden) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    ShowWindow(host, SW_SHOW);
    Form* form = RunInHost(instance);
    ASSERT_NE(form, nullptr);
    HWND frame = FrameOf(form);
    ModalLoopLook look;
    look.form = form;
    look.host = host;
    g_look = &look;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, LookInsideTheModalLoop);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(ShowForm(form, 1), 0);
    g_look = nullptr;
    KillTimer(nullptr, timer);
    EXPECT_GE(look.ticks, 1);
    EXPECT_TRUE(look.hostDisabled);
    EXPECT_TRUE(look.dialogShown);
    EXPECT_TRUE(IsWindowEnabled(host));
    EXPECT_EQ(FrameOf(form), frame);

    // A form whose frame is disabled (the owner of another modal form) cannot be made
    // modal: the user is told, and nothing runs.
    EnableWindow(frame, FALSE);
    {
        ModalWatcher box("KV Message", IDOK);
        EXPECT_EQ(ShowForm(form, 1), 0);
        EXPECT_TRUE(box.Seen());
        EXPECT_EQ(box.Text(), "The form you have referenced cannot be made modal: Main");
    }
    EnableWindow(frame, TRUE);
}

TEST_F(FormComponent, DesignStateIgnoresMethodCalls) {
    Instance* instance = nullptr;
    Form* form = nullptr;
    HWND frame = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenViewerForm(instance, form, frame));
    const bool visible = IsWindowVisible(frame);
    for (int16_t member = 0; member < 9; ++member) EXPECT_EQ(form->Invoke(member, 0, nullptr, nullptr), 0) << member;
    EXPECT_EQ(IsWindowVisible(frame) != 0, visible);
}

TEST_F(FormComponent, ControlEventsReachTheFormsSinks) {
    // A control module registered with the form's engine: its classes report to the form library.
    Instance* instance = nullptr;
    Form* form = nullptr;
    HCTL button = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewerFormWithTestControl("KVTestButton", instance, form, button));
    UINT engine = EngineOf(form);
    IOBJSetName(button, "OkButton");

    RecordingSink sink;
    sink.AddRef();
    ASSERT_EQ(form->Connect(EventControlEvent, &sink, EventControlEvent), 0);
    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    int click = IOBJGetEventNumber(button, "Click");
    ASSERT_GE(click, 0);
    // The form's own Load and Activate came first, from the host's message loop.
    EXPECT_EQ(sink.controlEvents, (std::vector<std::string>{"Main.Load", "Main.Activate"}));
    TRFireEvent(button, UINT(click), nullptr);
    EXPECT_EQ(sink.Count(EventControlEvent), 3);
    EXPECT_EQ(sink.lastControl, "OkButton");
    EXPECT_EQ(sink.lastEvent, "Click");
    ASSERT_EQ(sink.calls.back().params.size(), 2u);       // no parameters: only the two names
    form->Disconnect(EventControlEvent, &sink, EventControlEvent);
    instance->Deactivate();
    TRUnRegisterModelFile(engine, "TESTCTL");
}

namespace {
// Reads every (type code, value) pair of a control event while it is fired, the way a
// receiver reads them: by the type code.
class ParameterReader : public KvComponent {
public:
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        if (member != EventControlEvent || !params) return 0;
        pairs.clear();
        for (int16_t i = 2; i + 1 < params->GetCount(); i += 2) {
            auto code = int32_t(reinterpret_cast<intptr_t>(params->GetAt(i)));
            void* value = params->GetAt(int16_t(i + 1));
            std::string read = "none";
            if (code == KvTypeString && value) {
                char* chars = nullptr;
                static_cast<StringValue*>(value)->GetText(&chars);
                read = chars ? chars : "";
            } else if (code == KvTypeShort && value) {
                read = std::to_string(*static_cast<const int16_t*>(value));
            } else if (code == KvTypeDouble && value) {
                read = std::to_string(*static_cast<const double*>(value));
            } else if (value) {
                read = "unexpected value";
            }
            pairs.push_back(std::to_string(code) + ":" + read);
        }
        return 0;
    }
    std::vector<std::string> pairs;
};
}  // namespace

// Each parameter of a control event reaches the form's sinks with its type code and its
// value: text as a String, currency as its Double, a variant as None without a value.
TEST_F(FormComponent, ControlEventParametersArriveWithTheirTypesAndValues) {
    Instance* instance = nullptr;
    Form* form = nullptr;
    HCTL probe = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewerFormWithTestControl("KVProbe", instance, form, probe));
    UINT engine = EngineOf(form);
    ParameterReader reader;
    reader.AddRef();
    ASSERT_EQ(form->Connect(EventControlEvent, &reader, EventControlEvent), 0);
    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    int said = IOBJGetEventNumber(probe, "Said");
    ASSERT_GE(said, 0);
    HLSTR text = TRCreateHlstr("Ada Lovelace", 12);
    int16_t count = 7;
    int64_t amount = 125000;   // 12.5 in currency's scaled form
    int32_t extra = 0;
    void* parameters[] = {&extra, &amount, &count, text};   // last parameter first
    TRFireEvent(probe, UINT(said), parameters);
    EXPECT_EQ(reader.pairs, (std::vector<std::string>{std::to_string(KvTypeString) + ":Ada Lovelace",
                                                      std::to_string(KvTypeShort) + ":7",
                                                      std::to_string(KvTypeDouble) + ":" + std::to_string(12.5),
                                                      std::to_string(KvTypeNone) + ":none"}));
    TRDestroyHlstr(text);
    form->Disconnect(EventControlEvent, &reader, EventControlEvent);
    instance->Deactivate();
    TRUnRegisterModelFile(engine, "TESTCTL");
}

TEST_F(FormComponent, CloseOutsideTheWorkbenchEndsTheFormAndItsFrame) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    Form* form = RunInHost(instance);
    ASSERT_NE(form, nullptr);
    HWND frame = FrameOf(form);
    UINT engine = EngineOf(form);
    RecordingSink sink;
    sink.AddRef();
    form->Connect(EventComponentClosing, &sink, EventComponentClosing);
    ASSERT_EQ(instance->Deactivate(), 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(FrameOf(form), nullptr);
    EXPECT_EQ(EngineFormOf(form), 0u);
    EXPECT_EQ(TRGetFirstForm(engine), 0u);
    EXPECT_EQ(sink.Count(EventComponentClosing), 1);
    form->Disconnect(EventComponentClosing, &sink, EventComponentClosing);
}

TEST_F(FormComponent, FramesCloseBoxDoesNotCloseAViewerForm) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    Form* form = RunInHost(instance);
    ASSERT_NE(form, nullptr);
    HWND frame = FrameOf(form);
    SendMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(frame));
    EXPECT_NE(EngineFormOf(form), 0u);
}

namespace {
// A form's Unload event and its closing, written as heard into a list that the listeners
// of several forms share, each under its form's name.
class UnloadListener : public KvComponent {
public:
    UnloadListener(Form* form, const char* name, std::vector<std::string>* heard) : form_(form), name_(name), heard_(heard) {
        AddRef();
        form_->Connect(EventControlEvent, this, EventControlEvent);
        form_->Connect(EventComponentClosing, this, EventComponentClosing);
    }
    ~UnloadListener() override {
        form_->Disconnect(EventControlEvent, this, EventControlEvent);
        form_->Disconnect(EventComponentClosing, this, EventComponentClosing);
    }
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        if (member == EventComponentClosing) heard_->push_back(name_ + " closed");
        if (member == EventControlEvent && params && params->GetCount() >= 2) {
            auto* event = static_cast<const char*>(params->GetAt(1));
            if (event && std::string(event) == "Unload") heard_->push_back(name_ + ".Unload");
        }
        return 0;
    }

private:
    Form* form_;
    std::string name_;
    std::vector<std::string>* heard_;
};

// Closes the instance from a timer that runs inside the modal loop of its form.
Instance* g_closeInsideLoop = nullptr;
void CALLBACK CloseInsideTheModalLoop(HWND, UINT, UINT_PTR timer, DWORD) {
    Instance* instance = g_closeInsideLoop;
    g_closeInsideLoop = nullptr;
    KillTimer(nullptr, timer);
    if (instance) instance->Deactivate();
}
}  // namespace

// An object a host's caller registered before the modal loop began: it counts the halts
// that reach it.
class OuterWork : public HaltRequest {
public:
    KvStatus Halt() override {
        ++halts;
        return KvOk;
    }
    int halts = 0;
};

// What a host does when it closes while something is registered, from a timer inside the
// modal loop: it asks the last registered object to halt, and lets go of it.
struct HostClose {
    ProjectCache* cache = nullptr;
    KvComponent* asked = nullptr;
    KvStatus answer = -9;
};
HostClose g_hostClose;
void CALLBACK CloseAsAHostDoes(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    int16_t count = 0;
    KvComponent* last = nullptr;
    if (g_hostClose.cache->GetLastRegistered(&count, &last) != 0 || !last) return;
    g_hostClose.asked = last;
    g_hostClose.answer = static_cast<HaltRequest*>(last)->Halt();
    if (g_hostClose.answer == 0) g_hostClose.cache->RegisterObject(0, last);
    last->Release();
}

// A modal form's loop is registered while it runs: a host that closes meanwhile reaches
// it, the loop ends, the form is back in design, and once the loop has returned the halt
// goes on to what was registered before it.
TEST_F(FormComponent, AHostsCloseDuringAModalLoopEndsItAndTheHaltGoesOutward) {
    Instance* instance = NewInstance(Member(project, "Main"));
    ASSERT_NE(instance, nullptr);
    ShowWindow(host, SW_SHOW);
    Form* form = RunInHost(instance);
    ASSERT_NE(form, nullptr);
    OuterWork outer;
    outer.AddRef();
    ASSERT_EQ(environment.cache->RegisterObject(1, &outer), 0);
    g_hostClose = HostClose{environment.cache};
    UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseAsAHostDoes);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(ShowForm(form, 1), 0);
    KillTimer(nullptr, timer);
    ASSERT_NE(g_hostClose.asked, nullptr);
    EXPECT_NE(g_hostClose.asked, &outer) << "the modal loop was not registered";
    EXPECT_EQ(g_hostClose.answer, 0);
    EXPECT_EQ(outer.halts, 1) << "the halt stopped at the modal loop";
    EXPECT_TRUE(IsWindowEnabled(host));
    int16_t count = 0;
    KvComponent* last = nullptr;
    ASSERT_EQ(environment.cache->GetLastRegistered(&count, &last), 0);
    EXPECT_EQ(last, &outer) << "the loop's request stayed registered";
    if (last) last->Release();
    EXPECT_EQ(environment.cache->RegisterObject(0, &outer), 0);
}

// The host's close of a run's root form (the viewer closing its project) unloads every
// form of the run while it still runs: the root first, then a form opened inside it, each
// once and before it closes.
TEST_F(FormComponent, TheHostsCloseFiresUnloadOnceForEachFormOfTheRunRootFirst) {
    Instance* parent = NewInstance(Member(project, "Main"));
    Instance* child = NewInstance(Member(project, "Second"));
    ASSERT_TRUE(parent && child);
    Form* main = RunInHost(parent);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(child->Activate(HostFormInForm, reinterpret_cast<intptr_t>(main)), 0);
    ASSERT_EQ(child->SetParentWindow(host), 0);
    Pump();
    std::vector<std::string> heard;
    UnloadListener mainListener(main, "Main", &heard), secondListener(FormOf(child), "Second", &heard);
    ASSERT_EQ(parent->Deactivate(), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Main.Unload", "Second.Unload", "Second closed", "Main closed"}));
    EXPECT_EQ(child->Deactivate(), 0);
    EXPECT_EQ(heard.size(), 4u) << "closed already, the inner form hears nothing more";
}

// A form that has closed through its own frame (and heard its Unload then) is not
// unloaded again when the run ends; nor is a root form that the host closes while it is
// shown modally, inside its modal loop.
TEST_F(FormComponent, AFormHearsUnloadOnlyOnceWhicheverCloseComesFirst) {
    Instance* parent = NewInstance(Member(project, "Main"));
    Instance* child = NewInstance(Member(project, "Second"));
    ASSERT_TRUE(parent && child);
    ShowWindow(host, SW_SHOW);
    Form* main = RunInHost(parent);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(child->Activate(HostFormInForm, reinterpret_cast<intptr_t>(main)), 0);
    ASSERT_EQ(child->SetParentWindow(host), 0);
    Pump();
    Form* second = FormOf(child);
    std::vector<std::string> heard;
    UnloadListener mainListener(main, "Main", &heard), secondListener(second, "Second", &heard);
    SendMessageA(FrameOf(second), WM_CLOSE, 0, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"Second.Unload", "Second closed"}));

    // The root shown modally; the host closes it from inside the loop, and Show returns.
    g_closeInsideLoop = parent;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, CloseInsideTheModalLoop);
    ASSERT_NE(timer, 0u);
    EXPECT_EQ(ShowForm(main, 1), 0);
    g_closeInsideLoop = nullptr;
    KillTimer(nullptr, timer);
    EXPECT_EQ(heard, (std::vector<std::string>{"Second.Unload", "Second closed", "Main.Unload", "Main closed"}));
    EXPECT_TRUE(IsWindowEnabled(host));
}

// The frame's own paths while the form runs: minimising the frame is reported to the
// form's connections, and a click on the frame's border or title closes the drop-down
// list a combo box of the form has open, as a click outside any list does.
TEST_F(FormComponent, TheFrameReportsMinimisingAndClosesAnOpenDropDown) {
    Instance* instance = nullptr;
    Form* form = nullptr;
    HCTL combo = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewerFormWithTestControl("KVTestCombo", instance, form, combo));
    UINT engine = EngineOf(form);
    ShowWindow(host, SW_SHOW);
    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    HWND frame = FrameOf(form);
    HWND list = TRGetControlHwnd(combo);
    ASSERT_NE(list, nullptr);
    HWND edit = GetWindow(list, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    SetFocus(edit);
    SendMessageA(list, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));
    SendMessageA(frame, WM_NCLBUTTONDOWN, HTBORDER, 0);
    EXPECT_FALSE(SendMessageA(list, CB_GETDROPPEDSTATE, 0, 0));

    RecordingSink sink;
    sink.AddRef();
    ASSERT_EQ(form->Connect(EventFormMinimized, &sink, EventFormMinimized), 0);
    SendMessageA(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_EQ(sink.Count(EventFormMinimized), 1);
    form->Disconnect(EventFormMinimized, &sink, EventFormMinimized);
    instance->Deactivate();
    TRUnRegisterModelFile(engine, "TESTCTL");
}

TEST_F(FormComponent, WorkbenchFormsShareTheEnvironmentsFormManager) {
    Instance* first = NewInstance(Member(project, "Main"));
    Instance* second = NewInstance(Member(project, "Second"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Form* main = FormOf(first);
    Form* other = FormOf(second);
    ASSERT_EQ(main->Load(nullptr, HostWorkbench), 0);
    ASSERT_EQ(other->Load(nullptr, HostWorkbench), 0);
    KvObject* shared = nullptr;
    ASSERT_EQ(environment.cache->GetSharedObject(ServiceFormManager, &shared), 0);
    Hold(shared);
    EXPECT_EQ(EngineOf(main), EngineOf(other));
    int16_t count = 0;
    static_cast<FormManager*>(shared)->CountForms(&count);
    EXPECT_EQ(count, 2);
    HWND designFrame = nullptr;
    static_cast<FormManager*>(shared)->GetDesignFrame(&designFrame);
    EXPECT_NE(designFrame, nullptr);
    EXPECT_EQ(GetWindow(FrameOf(main), GW_OWNER), designFrame);
}

TEST_F(FormComponent, EngineSaveWritesTheFormFileAndAFailedSaveKeepsTheStoredOne) {
    CompDesc* description = Member(project, "Main");
    Instance* instance = NewInstance(description);
    ASSERT_NE(instance, nullptr);
    Form* form = FormOf(instance);
    ASSERT_EQ(form->Load(nullptr, HostWorkbench), 0);
    const std::string stored("KVFORM\x01\x02 stored form file", 25);
    SetStreamBytes(description, stored);
    // A design form saves its form file into the description, in place of the old one.
    EXPECT_EQ(form->Save(FormSaveSource), 0);
    const std::string saved = StreamBytes(description);
    EXPECT_EQ(saved.find("Trellimore Data File"), 2u);   // after the title's 16-bit length

    // A running form is not saved: the save fails and the stored file stays.
    CompDesc* second = Member(project, "Second");
    Instance* running = NewInstance(second);
    Form* runningForm = RunInHost(running);
    ASSERT_NE(runningForm, nullptr);
    SetStreamBytes(second, stored);
    EXPECT_EQ(runningForm->Save(FormSaveSource), -1);
    EXPECT_EQ(StreamBytes(second), stored);
    running->Deactivate();
}

TEST_F(FormComponent, FormOpenedInsideAParentFormSharesItsEngine) {
    Instance* parent = NewInstance(Member(project, "Main"));
    Instance* child = NewInstance(Member(project, "Second"));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    Form* main = RunInHost(parent);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(child->Activate(HostFormInForm, reinterpret_cast<intptr_t>(main)), 0);
    Form* second = FormOf(child);
    EXPECT_EQ(EngineOf(second), EngineOf(main));
    ASSERT_NE(EngineFormOf(second), 0u);
    HWND frame = FrameOf(second);
    ASSERT_NE(frame, nullptr);
    // Closing the inner form leaves the outer one and its engine running.
    ASSERT_EQ(child->Deactivate(), 0);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_NE(EngineFormOf(main), 0u);
    LPARAM mode = 0;
    ASSERT_EQ(TRFormAttrGet(EngineOf(main), EngineFormOf(main), 3, &mode), 0);
    EXPECT_EQ(mode, 43);
}

// A form running inside a host window has a child frame, which cannot carry a menu bar:
// the frame shows the run-time menu in a bar window above the form, whose items open
// the popups; the commands reach the form's connections as the menu object's events.
TEST_F(FormComponent, AFormInsideAHostWindowShowsItsMenuInABarAboveIt) {
    Instance* instance = nullptr;
    Form* form = nullptr;
    HCTL menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewerFormWithMenu(instance, form, menu));
    ASSERT_EQ(TRMenuAppend(menu, 1, 1, "&File", 1), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 2, "&Open", 2), 0);
    ASSERT_EQ(TRMenuAppend(menu, 1, 3, "&Help", 1), 0);
    MenuEventSink sink;
    sink.AddRef();
    ASSERT_EQ(form->Connect(EventControlEvent, &sink, EventControlEvent), 0);
    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    HWND frame = FrameOf(form);
    ASSERT_TRUE(GetWindowLongA(frame, GWL_STYLE) & WS_CHILD);
    HWND bar = FindWindowExA(frame, nullptr, "KvFormMenuBar", nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar) || !IsWindowVisible(host));
    LPARAM surface = 0;
    ASSERT_EQ(TRFormAttrGet(EngineOf(form), EngineFormOf(form), 45, &surface), 0);
    RECT barRect, frameRect, formRect;
    GetWindowRect(bar, &barRect);
    GetWindowRect(frame, &frameRect);
    GetWindowRect(GetParent(reinterpret_cast<HWND>(surface)), &formRect);
    EXPECT_EQ(barRect.top, frameRect.top);
    EXPECT_EQ(barRect.right - barRect.left, frameRect.right - frameRect.left);
    EXPECT_EQ(formRect.top, barRect.bottom);              // the form starts below the bar
    EXPECT_EQ(formRect.bottom, frameRect.bottom);

    // A press on File opens its popup; Down and Enter, read by the popup's own loop, choose Open.
    ChooseFirstEntryOfFirstMenu(bar);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"MenuInit 1", "MenuSelect 2"}));

    // Cleared at run time, the menu takes its bar with it and the form fills the frame again.
    ASSERT_EQ(TRMenuClear(menu), 0);
    EXPECT_EQ(FindWindowExA(frame, nullptr, "KvFormMenuBar", nullptr), nullptr);
    GetWindowRect(GetParent(reinterpret_cast<HWND>(surface)), &formRect);
    EXPECT_EQ(formRect.top, frameRect.top);
    form->Disconnect(EventControlEvent, &sink, EventControlEvent);
    instance->Deactivate();
}

// Alt and a letter typed in a form inside a host window open the popup of the bar item
// with that access character, not the host's own menu; Left and Right move from popup
// to popup as in a window's menu bar.
TEST_F(FormComponent, AltAndALetterOpenTheHostedBarsPopupsAndArrowsMoveBetweenThem) {
    Instance* instance = nullptr;
    Form* form = nullptr;
    HCTL menu = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartViewerFormWithMenu(instance, form, menu));
    const struct { int parent, id; const char* caption; int kind; } entries[] = {
        {1, 1, "&File", 1}, {1, 2, "&Open", 2}, {1, 3, "&Edit", 1},
        {3, 4, "&Copy", 2}, {1, 5, "&Help", 1}, {5, 6, "&About", 2},
    };
    for (const auto& e : entries) ASSERT_EQ(TRMenuAppend(menu, e.parent, e.id, e.caption, e.kind), 0) << e.caption;
    MenuEventSink sink;
    sink.AddRef();
    ASSERT_EQ(form->Connect(EventControlEvent, &sink, EventControlEvent), 0);
    ShowWindow(host, SW_SHOWNA);   // keys reach only a form the user sees
    ASSERT_EQ(instance->SetParentWindow(host), 0);
    Pump();
    HWND bar = FindWindowExA(FrameOf(form), nullptr, "KvFormMenuBar", nullptr);
    ASSERT_NE(bar, nullptr);
    LPARAM surface = 0;
    ASSERT_EQ(TRFormAttrGet(EngineOf(form), EngineFormOf(form), 45, &surface), 0);
    HWND inside = reinterpret_cast<HWND>(surface);
    const LPARAM altDown = 1 | (LPARAM(KF_ALTDOWN) << 16);

    // Alt+E opens Edit; Right moves on to Help, where Down and Enter choose About.
    WithMenuLoopGuard(bar, [&] {
        PostMessageA(inside, WM_SYSKEYDOWN, 'E', altDown);
        for (WPARAM key : {VK_RIGHT, VK_DOWN, VK_RETURN}) PostMessageA(bar, WM_KEYDOWN, key, 1);
        Pump();
    });
    EXPECT_EQ(sink.events, (std::vector<std::string>{"MenuInit 3", "MenuInit 5", "MenuSelect 6"}));

    // Alt+H opens Help; Left goes back to Edit, and Left again from there round to File.
    sink.events.clear();
    WithMenuLoopGuard(bar, [&] {
        PostMessageA(inside, WM_SYSKEYDOWN, 'H', altDown);
        for (WPARAM key : {VK_LEFT, VK_LEFT, VK_DOWN, VK_RETURN}) PostMessageA(bar, WM_KEYDOWN, key, 1);
        Pump();
    });
    EXPECT_EQ(sink.events, (std::vector<std::string>{"MenuInit 5", "MenuInit 3", "MenuInit 1", "MenuSelect 2"}));
    form->Disconnect(EventControlEvent, &sink, EventControlEvent);
    instance->Deactivate();
}

// A form with a fixed dialog border runs in a dialog frame: its system menu loses Size,
// and Minimize, Maximize and Restore unless the form's buttons allow them; each time the
// menu opens, the entries follow the frame's state (minimised, maximised or normal).
TEST_F(FormComponent, ADialogFramesSystemMenuOffersWhatTheButtonsAllowAndFollowsItsState) {
    constexpr UINT kAbsent = UINT(-1);
    const struct Case {
        int16_t minButton, maxButton;
        bool minimize, maximize, restore;
    } cases[] = {
        {1, 0, true, false, true},
        {0, 1, false, true, true},
        {0, 0, false, false, false},
        {1, 1, true, true, true},
    };
    Instance* instance = NewInstance(Member(project, "Second"));
    ASSERT_NE(instance, nullptr);
    Form* dialog = FormOf(instance);
    ASSERT_EQ(dialog->Load(nullptr, HostWorkbench), 0);
    HCTL formObject = TRGetFormControl(EngineOf(dialog), EngineFormOf(dialog));
    ASSERT_NE(formObject, nullptr);
    // As the property window sets a property in design: through the class's host callback.
    auto Change = [&](const char* property, LPARAM value) {
        int index = -1;
        EXPECT_NE(IOBJFindPropertyByName(formObject, property, &index), nullptr) << property;
        return TRGetControlModel32(formObject)->propertyCallback(formObject, 0, WPARAM(index), value);
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(c.minButton) + std::to_string(c.maxButton);
        ASSERT_EQ(Change("BorderStyle", 3), 0);
        ASSERT_EQ(Change("MinButton", c.minButton), 0);
        ASSERT_EQ(Change("MaxButton", c.maxButton), 0);
        ASSERT_EQ(dialog->Run(1, nullptr), 0) << label;
        HWND frame = nullptr;
        dialog->GetFrameWindow(&frame);
        ASSERT_NE(frame, nullptr);
        char className[32] = "";
        GetClassNameA(frame, className, sizeof className);
        EXPECT_STREQ(className, "KvFormDialogFrame");
        HMENU menu = GetSystemMenu(frame, FALSE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuState(menu, SC_SIZE, MF_BYCOMMAND), kAbsent) << label;
        EXPECT_EQ(GetMenuState(menu, SC_MINIMIZE, MF_BYCOMMAND) != kAbsent, c.minimize) << label;
        EXPECT_EQ(GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) != kAbsent, c.maximize) << label;
        EXPECT_EQ(GetMenuState(menu, SC_RESTORE, MF_BYCOMMAND) != kAbsent, c.restore) << label;
        EXPECT_NE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), kAbsent) << label;

        if (c.minimize && c.maximize) {
            auto grayed = [&](UINT command) {
                SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
                return (GetMenuState(menu, command, MF_BYCOMMAND) & MF_GRAYED) != 0;
            };
            const struct { int show; bool minimize, maximize, restore; } states[] = {
                {SW_SHOWNOACTIVATE, false, false, true},
                {SW_SHOWMINNOACTIVE, true, false, false},
                {SW_SHOWMAXIMIZED, false, true, false},
                {SW_RESTORE, false, false, true},
            };
            for (const auto& s : states) {
                ShowWindow(frame, s.show);
                EXPECT_EQ(grayed(SC_MINIMIZE), s.minimize) << s.show;
                EXPECT_EQ(grayed(SC_MAXIMIZE), s.maximize) << s.show;
                EXPECT_EQ(grayed(SC_RESTORE), s.restore) << s.show;
            }
        }
        ASSERT_EQ(dialog->StopRun(0), 0) << label;
    }
    instance->Deactivate();
}
