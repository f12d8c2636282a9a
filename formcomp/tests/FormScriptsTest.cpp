// Form components whose Basic event procedures run: a procedure reaches the form's other
// controls as objects, as a user's click causes it (the form built and stored as a
// development host stores it, then run); and the script classes of related components.
#include <map>
#include "FormTestSupport.h"
#include "kv/Language.h"

namespace {

struct ControlSpec {
    const char* className;
    const char* name;
    const char* text;
};

struct ScriptSpec {
    const char* control;   // "" for the form itself
    const char* event;
    const char* body;
};

// The base controls, and the Language that gives form scripts their objects.
std::vector<std::string> ScriptLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.insert(libraries.end(), {"KVCNTRL.KVX", "KvLang.dll", "kvzelvar.dll"});
    return libraries;
}

std::string WindowText(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A click inside the control, the mouse over it.
void Click(HWND window) {
    POINT inside = {4, 4};
    ClientToScreen(window, &inside);
    SetCursorPos(inside.x, inside.y);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

void Pump() {
    MSG message;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(5);
    }
}

struct FormScripts : FormEnvironmentTest {
    FormScripts() : FormEnvironmentTest(ScriptLibraries()) {}
    std::vector<Instance*> running;

    void TearDown() override {
        for (Instance* instance : running) instance->Deactivate();
        running.clear();
        FormEnvironmentTest::TearDown();
    }

    // Opens the form, adds its controls and scripts and stores the form with its source
    // in its description.
    void Build(const char* formName, const std::vector<ControlSpec>& specs, const std::vector<ScriptSpec>& scripts) {
        CompDesc* description = Member(project, formName);
        ASSERT_NE(description, nullptr);
        ASSERT_EQ(description->SetFlag(FormSaveSource, 1), 0);
        UINT engine = 0, handle = 0;
        Form* form = OpenForm(description, &engine, &handle);
        ASSERT_NE(form, nullptr);
        std::map<std::string, HCTL> made;
        for (const ControlSpec& spec : specs) {
            HCTL control = nullptr;
            ASSERT_EQ(TRFormAddControl(engine, handle, spec.className, nullptr, &control), 0) << spec.className;
            IOBJSetName(control, spec.name);
            IOBJSetText(control, spec.text);
            RECT place;   // one under the other, so that a click meets only its control
            GUISetRectSize(&place, 10, 10 + 40 * int(made.size()), 120, 30);
            IOBJSetPosition(control, &place);
            made[spec.name] = control;
        }
        for (const ScriptSpec& script : scripts) {
            HCTL target = *script.control ? made[script.control] : TRGetFormControl(engine, handle);
            ASSERT_EQ(IOBJSetScript(target, script.event, script.body, FALSE), 0) << script.control;
        }
        ASSERT_EQ(form->Save(FormSaveSource), 0);
        Instance* instance = held.empty() ? nullptr : static_cast<Instance*>(held.back());
        ASSERT_NE(instance, nullptr);
        ASSERT_EQ(instance->Deactivate(), 0);
    }

    // A new instance of the stored form, running as the viewer runs it.
    Form* Run(const char* formName) {
        Instance* instance = NewInstance(Member(project, formName));
        if (!instance || instance->Activate(HostViewer, 0) != 0 || instance->SetParentWindow(nullptr) != 0) return nullptr;
        running.push_back(instance);
        return FormOf(instance);
    }

    static HWND Window(Form* form, const char* control) {
        UINT* engine = nullptr;
        UINT* handle = nullptr;
        form->GetEngineInstanceRef(&engine);
        form->GetFormHandleRef(&handle);
        for (HCTL o = TRGetControl(TRGetFormControl(*engine, *handle), 4098); o; o = TRGetControl(o, 4099))
            if (lstrcmpiA(IOBJGetName(o), control) == 0) return TRGetControlHwnd(o);
        return nullptr;
    }
};

}  // namespace

TEST_F(FormScripts, AnEventProcedureSetsAPropertyOfAnotherControl) {
    Build("Main", {{"KVPushButton", "Go", "Go"}, {"KVLabel", "Shown", "before"}, {"KVEdit", "Typed", "typed text"}},
          {{"Go", "Click", "\r\n    Shown.Caption = Typed.Text + \"!\"\r\n"}});
    Form* form = Run("Main");
    ASSERT_NE(form, nullptr);
    HWND go = Window(form, "Go"), shown = Window(form, "Shown");
    ASSERT_TRUE(go && shown);
    EXPECT_EQ(WindowText(shown), "before");
    Click(go);
    Pump();
    EXPECT_EQ(WindowText(shown), "typed text!");
}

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
