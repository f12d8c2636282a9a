// A real environment with the form library, a project holding form components, and a
// sink that records the component events it receives.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "EnvironmentFixture.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/Form.h"
#include "kv/FormManager.h"
#include "kv/Instance.h"
#include "kv/Project.h"
#include "kv/Stream.h"
#include "kv.h"

inline const std::vector<std::string> kFormLibraries = {"KvForm.dll", "KV.dll", "kvvb.dll", "KVDEPSTG.dll",
                                                        "KVSTORE.dll", "TESTCTL.KVX"};

// The libraries a development host designs with: the base controls and the OLE container
// control, and the Language that runs the forms.
inline std::vector<std::string> DesignLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.insert(libraries.end(), {"KvLang.dll", "kvzelvar.dll", "kvolevar.dll", "KVCNTRL.KVX", "KVOLECT.KVX"});
    return libraries;
}

// Records every event id and its parameter list as the form fires it.
class RecordingSink : public KvComponent {
public:
    struct Call {
        int16_t id;
        std::vector<void*> params;
    };
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void*) override {
        Call call{member, {}};
        for (int16_t i = 0; params && i < params->GetCount(); ++i) call.params.push_back(params->GetAt(i));
        calls.push_back(call);
        if (member == EventControlEvent && params && params->GetCount() >= 2) {
            lastControl = static_cast<const char*>(params->GetAt(0)) ? static_cast<const char*>(params->GetAt(0)) : "";
            lastEvent = static_cast<const char*>(params->GetAt(1)) ? static_cast<const char*>(params->GetAt(1)) : "";
            controlEvents.push_back(lastControl + "." + lastEvent);
        }
        return answer;
    }
    int Count(int16_t id) const {
        int n = 0;
        for (const Call& call : calls) n += call.id == id;
        return n;
    }
    std::vector<Call> calls;
    std::string lastControl, lastEvent;
    std::vector<std::string> controlEvents;   // "control.event" in firing order
    KvStatus answer = 0;
};

// What a development host puts on a form: controls, menu entries and event procedures.
struct FormControlPlan {
    const char* className;
    const char* name;
    const char* text;
};
// A menu entry: parent 0 for a popup of the bar, else the popup's id.
struct FormMenuPlan {
    int parentId;
    int id;
    const char* caption;
};
// An event procedure's body; the object is a control's name, "" for the form object
// (whose "Common" event holds the module's general procedures) or "menubar".
struct FormScriptPlan {
    const char* object;
    const char* event;
    const char* body;
};
struct FormPlan {
    std::vector<FormControlPlan> controls;
    std::vector<FormMenuPlan> menu;
    std::vector<FormScriptPlan> scripts;
};

struct FormEnvironmentTest : ::testing::Test {
    explicit FormEnvironmentTest(const std::vector<std::string>& libraries = kFormLibraries)
        : environment("", libraries) {}
    RealEnvironment environment;
    Project* project = nullptr;
    std::vector<KvObject*> held;

    void SetUp() override {
        ASSERT_TRUE(environment.Ready());
        project = NewProject("Shop", {"Main", "Second"});
        ASSERT_NE(project, nullptr);
    }
    void TearDown() override {
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->Release();
        held.clear();
        if (project) {
            environment.cache->RemoveProject(project);
            project->Release();
        }
    }

    Project* NewProject(const char* name, const std::vector<const char*>& forms) {
        KvObject* object = nullptr;
        if (environment.cache->CreateComponent("Project", &object) != 0) return nullptr;
        auto* made = static_cast<Project*>(object);
        made->SetName(name, 0);
        made->NewComponent("Forms");
        for (const char* form : forms) {
            CompDesc* member = NewFormDescription(form);
            made->AddComponentDesc("Forms", member);
            member->Release();
        }
        environment.cache->AddProject(made);
        return made;
    }

    // A form component's description, as a development host makes one: the class
    // description of "Form" cloned and renamed.
    CompDesc* NewFormDescription(const char* name) {
        KvFactory* factory = nullptr;
        CompDesc* classDescription = nullptr;
        KvComponent* copy = nullptr;
        EXPECT_EQ(environment.cache->GetFactory("Form", &factory), 0);
        EXPECT_EQ(factory->GetClassDescription(&classDescription), 0);
        EXPECT_EQ(classDescription->Clone(&copy), 0);
        classDescription->Release();
        copy->SetName(name, 0);
        return static_cast<CompDesc*>(copy);
    }

    CompDesc* Member(Project* in, const char* name) {
        CompDesc* member = nullptr;
        for (int16_t i = 0; in->GetMemberDesc(0, i, &member, 1) == 0 && member; ++i) {
            const char* memberName = nullptr;
            member->GetName(&memberName, 0);
            if (memberName && std::string(memberName) == name) return Hold(member);
            member->Release();
            member = nullptr;
        }
        return nullptr;
    }

    Instance* NewInstance(CompDesc* description) {
        KvComponent* out = nullptr;
        if (environment.cache->CreateInstance(description, &out, nullptr) != 0) return nullptr;
        return Hold(static_cast<Instance*>(out));
    }

    // A form component of the description, opened in the viewer, with its engine instance
    // and engine form handles; null when it did not open.
    Form* OpenForm(CompDesc* description, UINT* engine, UINT* handle) {
        Instance* instance = NewInstance(description);
        if (!instance || instance->Activate(HostViewer, 0) != 0) return nullptr;
        Form* form = FormOf(instance);
        EngineHandles(form, engine, handle);
        return form;
    }

    // The engine instance and engine form of an open form.
    static void EngineHandles(Form* form, UINT* engine, UINT* handle) {
        UINT* field = nullptr;
        form->GetEngineInstanceRef(&field);
        *engine = field ? *field : 0;
        form->GetFormHandleRef(&field);
        *handle = field ? *field : 0;
    }

    // Builds the description's form as a development host leaves it: the form opened
    // in design through the environment, filled from the plan and saved with its script
    // source into the description's stream (the description is marked as carrying its
    // source, as such a host marks the forms it writes), then closed.
    void BuildForm(CompDesc* description, const FormPlan& plan) {
        ASSERT_EQ(description->SetFlag(FormSaveSource, 1), 0);
        KvComponent* made = nullptr;
        ASSERT_EQ(environment.cache->CreateInstance(description, &made, nullptr), 0);
        auto* builder = static_cast<Instance*>(made);
        ASSERT_EQ(builder->Activate(HostViewer, 0), 0);
        Form* form = FormOf(builder);
        UINT engine = 0, handle = 0;
        EngineHandles(form, &engine, &handle);
        std::vector<std::pair<std::string, HCTL>> objects = {{"", TRGetFormControl(engine, handle)}};
        for (const FormControlPlan& control : plan.controls) {
            HCTL added = nullptr;
            ASSERT_EQ(TRFormAddControl(engine, handle, control.className, nullptr, &added), 0) << control.name;
            IOBJSetName(added, control.name);
            IOBJSetText(added, control.text);
            objects.emplace_back(control.name, added);
        }
        HCTL menu = nullptr;
        ASSERT_EQ(TRBrowseMenuControl(engine, handle, &menu), 0);
        objects.emplace_back("menubar", menu);
        for (const FormMenuPlan& entry : plan.menu)
            ASSERT_EQ(TRMenuAppend(menu, entry.parentId ? entry.parentId : 1, entry.id, entry.caption,
                                   entry.parentId ? 2 : 1), 0) << entry.caption;
        for (const FormScriptPlan& script : plan.scripts) {
            HCTL target = nullptr;
            for (const auto& [name, object] : objects)
                if (name == script.object) target = object;
            ASSERT_NE(target, nullptr) << script.object;
            ASSERT_EQ(IOBJSetScript(target, script.event, script.body, FALSE), 0) << script.object << "." << script.event;
        }
        ASSERT_EQ(form->Save(FormSaveSource), 0);
        ASSERT_EQ(builder->Deactivate(), 0);
        builder->Release();
    }

    // The form's object of that name (compared without regard to case), or null.
    static HCTL ControlNamed(UINT engine, UINT engineForm, const char* name) {
        for (HCTL object = TRGetFormControl(engine, engineForm); object; object = TRGetControl(object, 0x1003)) {
            char found[64] = "";
            TRGetControlName(object, found);
            if (lstrcmpiA(found, name) == 0) return object;
        }
        return nullptr;
    }

    // The shared FormManager's tool-window component of that kind (0 the script editor,
    // 1 the property sheet), held by the test; null when it has none.
    KvComponent* ManagersToolWindow(int32_t kind) {
        KvObject* shared = nullptr;
        if (environment.cache->GetSharedObject(ServiceFormManager, &shared) != 0) return nullptr;
        Hold(shared);
        KvComponent* tool = nullptr;
        if (static_cast<FormManager*>(shared)->GetToolWindow(kind, &tool) != 0) return nullptr;
        return Hold(tool);
    }

    static Form* FormOf(Instance* instance) {
        KvComponent* implementation = nullptr;
        if (!instance || instance->GetImplementation(&implementation) != 0) return nullptr;
        implementation->Release();
        return static_cast<Form*>(implementation);
    }

    template <class T> T* Hold(T* object) {
        if (object) held.push_back(object);
        return object;
    }

    static std::string Text(CompDesc* description, const char* name) {
        KvComponent* member = nullptr;
        if (description->GetAttributeByName(name, &member, 0) != 0) return "<none>";
        const void* value = nullptr;
        static_cast<Attribute*>(member)->GetValue(&value);
        std::string text = value ? static_cast<const char*>(value) : "<null>";
        member->Release();
        return text;
    }
    static int Number(CompDesc* description, const char* name) {
        KvComponent* member = nullptr;
        if (description->GetAttributeByName(name, &member, 0) != 0) return -99999;
        const void* value = nullptr;
        static_cast<Attribute*>(member)->GetValue(&value);
        int number = value ? *static_cast<const int16_t*>(value) : -88888;
        member->Release();
        return number;
    }
    static std::string StreamBytes(CompDesc* description) {
        Stream* stream = nullptr;
        if (description->GetStream(&stream) != 0) return "<none>";
        uint32_t length = 0, position = 0, moved = 0;
        stream->GetLength(&length);
        std::string bytes(length, '\0');
        stream->SeekRead(0, 0, &position);
        if (length) stream->Read(bytes.data(), length, &moved);
        stream->Release();
        return bytes;
    }
    static void SetStreamBytes(CompDesc* description, const std::string& bytes) {
        Stream* stream = nullptr;
        ASSERT_EQ(description->GetStream(&stream), 0);
        uint32_t moved = 0;
        ASSERT_EQ(stream->Write(bytes.data(), uint32_t(bytes.size()), &moved), 0);
        stream->Release();
    }
};
