// A project of form components saved to ".kvd" and ".kvp" files and opened again by a
// new environment: the forms' descriptions, with their attributes and stored form
// files, come back identical and make the same forms again, controls, menus and
// procedures.
#include <cstring>
#include <map>
#include "FormTestSupport.h"

namespace {
// The base controls the forms are built of.
std::vector<std::string> ProjectLibraries() {
    std::vector<std::string> libraries = kFormLibraries;
    libraries.push_back("KVCNTRL.KVX");
    return libraries;
}

struct FormProject : FormEnvironmentTest {
    FormProject() : FormEnvironmentTest(ProjectLibraries()) {}
    std::string folder;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "kvform-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        FormEnvironmentTest::TearDown();
        for (const char* file : {"Shop.kvd", "Shop.kvp"}) DeleteFileA((folder + file).c_str());
        RemoveDirectoryA(folder.c_str());
    }

    // Everything a form keeps in its description, as text.
    static std::string Snapshot(CompDesc* description) {
        std::string text;
        const char* name = nullptr;
        const char* classText = nullptr;
        description->GetName(&name, 0);
        description->GetClassText(&classText);
        text += std::string(name ? name : "") + "/" + (classText ? classText : "") + "\n";
        int16_t count = 0;
        description->GetAttributeCount(&count);
        for (int16_t i = 0; i < count; ++i) {
            KvComponent* member = nullptr;
            description->GetAttribute(i, &member, 0);
            auto* attribute = static_cast<Attribute*>(member);
            const char* attributeName = nullptr;
            int32_t type = 0;
            const void* value = nullptr;
            attribute->GetName(&attributeName, 0);
            attribute->GetType(&type);
            attribute->GetValue(&value);
            text += std::string(attributeName) + "=";
            if (type == KvTypeString) text += value ? static_cast<const char*>(value) : "";
            else if (value) text += std::to_string(type == KvTypeULong || type == KvTypeLong
                                                       ? *static_cast<const int32_t*>(value)
                                                       : *static_cast<const int16_t*>(value));
            text += "\n";
            member->Release();
        }
        int16_t methods = 0, children = 0;
        description->GetMethodCount(&methods);
        description->GetComponentCount(&children);
        text += "methods " + std::to_string(methods) + ":";
        for (int16_t i = 0; i < methods; ++i) {
            KvComponent* method = nullptr;
            const char* methodName = nullptr;
            if (description->GetMethod(i, &method, 0) == 0 && method) method->GetName(&methodName, 0);
            text += std::string(" ") + (methodName ? methodName : "?");
            if (method) method->Release();
        }
        text += "\nchildren " + std::to_string(children) + "\n";
        return text + "stream " + StreamBytes(description);
    }

    // Saves the project in the format the file's extension names: the project writes
    // through its storage, so the storage is first made of that format's class, as a
    // host does when it saves in the other format. The file must hold that format: a
    // compound file for ".kvp", anything else for ".kvd".
    void SaveIn(const char* file) {
        const std::string path = folder + file;
        const bool compound = std::string(file).find(".kvp") != std::string::npos;
        KvObject* storage = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent(compound ? "Storage" : "DepStorage", &storage), 0);
        CompDesc* root = nullptr;
        KvObject* current = nullptr;
        ASSERT_EQ(project->GetDescriptionAndStorage(&root, &current), 0);
        EXPECT_EQ(project->SetDescriptionAndStorage(root, storage), 0);
        root->Release();
        current->Release();
        storage->Release();
        ASSERT_EQ(environment.cache->SaveProject(path.c_str(), project), 0);
        static const char kCompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
        char head[8] = {};
        HANDLE written = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(written, INVALID_HANDLE_VALUE);
        DWORD read = 0;
        ReadFile(written, head, sizeof head, &read, nullptr);
        CloseHandle(written);
        EXPECT_EQ(read == sizeof head && memcmp(head, kCompoundMagic, sizeof head) == 0, compound) << file;
    }

    // The project saved at the path, opened by another environment; null when it fails.
    static Project* Reopen(RealEnvironment& reader, const std::string& path) {
        KvComponent* opened = nullptr;
        if (reader.cache->OpenProject(path.c_str(), &opened) != 0) return nullptr;
        return static_cast<Project*>(opened);
    }
    // A member's description with a reference of its own, or null.
    static CompDesc* MemberOf(Project* in, const char* name) {
        CompDesc* member = nullptr;
        for (int16_t i = 0; in->GetMemberDesc(0, i, &member, 1) == 0 && member; ++i) {
            const char* memberName = nullptr;
            member->GetName(&memberName, 0);
            if (memberName && std::string(memberName) == name) return member;
            member->Release();
            member = nullptr;
        }
        return nullptr;
    }

    // What a form made from the description holds, as text: each object with its class
    // and the procedures of its events, the menu's popups and entries, and the methods
    // its script publishes once it runs.
    static std::string Contents(RealEnvironment& in, CompDesc* description) {
        KvComponent* made = nullptr;
        if (in.cache->CreateInstance(description, &made, nullptr) != 0) return "<no instance>";
        auto* instance = static_cast<Instance*>(made);
        std::string text;
        if (instance->Activate(HostViewer, 0) == 0) {
            UINT engine = 0, handle = 0;
            EngineHandles(FormOf(instance), &engine, &handle);
            for (HCTL object = TRGetFormControl(engine, handle); object; object = TRGetControl(object, 4099))
                text += ObjectText(object);
            HCTL menu = nullptr;
            if (TRBrowseMenuControl(engine, handle, &menu) == 0 && menu) text += ObjectText(menu) + MenuText(menu);
            HWND host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                        nullptr, nullptr);
            instance->SetParentWindow(host);   // runs in place, which publishes the procedures
            int16_t count = 0;
            description->GetMethodCount(&count);
            for (int16_t i = FormFirstScriptMethod; i < count; ++i) {
                KvComponent* method = nullptr;
                const char* name = nullptr;
                if (description->GetMethod(i, &method, 0) == 0 && method) method->GetName(&name, 0);
                text += std::string("method ") + (name ? name : "?") + "\n";
                if (method) method->Release();
            }
            instance->Deactivate();
            DestroyWindow(host);
        } else {
            text = "<not opened>";
        }
        instance->Release();
        return text;
    }
    static std::string ObjectText(HCTL object) {
        std::string text = std::string(IOBJGetName(object) ? IOBJGetName(object) : "?") + " (" +
                           (IOBJGetType(object) ? IOBJGetType(object) : "?") + ")\n";
        for (UINT i = 0; i < IOBJGetEventCount(object); ++i) {
            const char* event = IOBJGetEventName(object, i);
            const char* script = event ? IOBJGetScript(object, event) : nullptr;
            if (script && *script) text += std::string("  ") + event + ":" + script + "\n";
        }
        return text;
    }
    static std::string MenuText(HCTL menu) {
        std::string text;
        char caption[128];
        int id = 0;
        for (int n = 0; TRBrowseMenuBarPopups(menu, &id, n, caption, sizeof caption) == 0; ++n) {
            text += std::string("  popup ") + std::to_string(id) + " " + caption + "\n";
            int item = 0, hasChildren = 0;
            for (int k = 0; TRBrowseMenuItems(menu, id, k, &item, &hasChildren, caption, sizeof caption) == 0; ++k)
                text += std::string("    entry ") + std::to_string(item) + " " + caption + "\n";
        }
        return text;
    }
};
}  // namespace

TEST_F(FormProject, SavedProjectsOpenAgainIdenticalInBothFormats) {
    // The form is opened once, which writes its caption into its description; its
    // stored form file is placed in the stream as the engine's file layer leaves it.
    CompDesc* main = Member(project, "Main");
    Instance* instance = NewInstance(main);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->Activate(HostViewer, 0), 0);
    ASSERT_EQ(instance->Deactivate(), 0);
    const std::string formFile("\x0C\x00KV form\x00\xFF\x01", 12);
    SetStreamBytes(main, formFile);
    const std::string before = Snapshot(main);
    ASSERT_NE(before.find("Caption=Main\n"), std::string::npos);

    for (const char* file : {"Shop.kvd", "Shop.kvp"}) {
        SCOPED_TRACE(file);
        const std::string path = folder + file;
        SaveIn(file);
        ASSERT_FALSE(HasFatalFailure());
        RealEnvironment reader("", kFormLibraries);
        ASSERT_TRUE(reader.Ready());
        Project* reopened = Reopen(reader, path);
        ASSERT_NE(reopened, nullptr);
        CompDesc* member = MemberOf(reopened, "Main");
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(Snapshot(member), before);

        // The reopened description makes a form again, which asks the engine to read
        // its stored file; an engine without the file reader refuses, and nothing is lost.
        KvComponent* made = nullptr;
        ASSERT_EQ(reader.cache->CreateInstance(member, &made, nullptr), 0);
        auto* again = static_cast<Instance*>(made);
        Form* form = FormOf(again);
        ASSERT_NE(form, nullptr);
        const char* formName = nullptr;
        form->GetName(&formName, 0);
        EXPECT_STREQ(formName, "Main");
        EXPECT_EQ(StreamBytes(member), formFile);
        again->Release();
        member->Release();
        reader.cache->RemoveProject(reopened);
        reopened->Release();
    }
}

// Two forms as a development host makes them, with controls, a menu and event
// procedures in each, saved in both formats and opened again: descriptions and stored
// form files come back byte for byte, and each makes the same form, whose script
// publishes the same procedures.
TEST_F(FormProject, TwoFormsWithControlsMenusAndProceduresReopenIdentical) {
    const std::map<std::string, FormPlan> plans = {
        {"Main",
         {{{"KVLabel", "CountLabel", "No clicks"}, {"KVPushButton", "CountButton", "&Count"},
           {"KVEdit", "NameText", "someone"}},
          {{0, 1, "&File"}, {1, 11, "&Count"}, {1, 12, "E&xit"}, {0, 2, "&Help"}, {2, 21, "&About..."}},
          {{"", "Common",
            "Dim clicks As Integer\r\n\r\nSub CountClick ()\r\n    clicks = clicks + 1\r\nEnd Sub\r\n"},
           {"CountButton", "Click", "\r\n    CountClick\r\n"},
           {"menubar", "MenuSelect",
            "\r\n    Select Case MenuId\r\n    Case 11\r\n        CountClick\r\n    End Select\r\n"}}}},
        {"Second",
         {{{"KVPushButton", "OkButton", "OK"}, {"KVListBox", "Choices", ""}},
          {{0, 5, "&Window"}, {5, 51, "&Close"}},
          {{"", "Common", "Function Doubled (n As Integer) As Integer\r\n    Doubled = n * 2\r\nEnd Function\r\n"},
           {"OkButton", "Click", "\r\n    Dim k As Integer\r\n    k = Doubled(4)\r\n"}}}},
    };
    std::map<std::string, std::string> contents, snapshots;
    for (const auto& [name, plan] : plans) {
        CompDesc* description = Member(project, name.c_str());
        ASSERT_NE(description, nullptr);
        BuildForm(description, plan);
        ASSERT_FALSE(HasFatalFailure());
        contents[name] = Contents(environment, description);
        snapshots[name] = Snapshot(description);
    }
    // What the forms hold is what was built into them.
    for (const char* part : {"CountButton (PushButton)\n  Click:", "menubar", "popup 2 &Help\n    entry 21 &About...",
                             "method CountClick\n"})
        EXPECT_NE(contents["Main"].find(part), std::string::npos) << part << " in\n" << contents["Main"];
    EXPECT_NE(contents["Second"].find("method Doubled\n"), std::string::npos) << contents["Second"];

    for (const char* file : {"Shop.kvd", "Shop.kvp"}) {
        SCOPED_TRACE(file);
        const std::string path = folder + file;
        SaveIn(file);
        ASSERT_FALSE(HasFatalFailure());
        RealEnvironment reader("", ProjectLibraries());
        ASSERT_TRUE(reader.Ready());
        Project* reopened = Reopen(reader, path);
        ASSERT_NE(reopened, nullptr);
        for (const auto& [name, plan] : plans) {
            SCOPED_TRACE(name);
            CompDesc* member = MemberOf(reopened, name.c_str());
            ASSERT_NE(member, nullptr);
            EXPECT_EQ(Snapshot(member), snapshots[name]);
            EXPECT_EQ(Contents(reader, member), contents[name]);
            member->Release();
        }
        reader.cache->RemoveProject(reopened);
        reopened->Release();
    }
}
