// A project of form components saved to ".kvd" and ".kvp" files and opened again by a
// new environment: the forms' descriptions, with their attributes and stored form
// files, come back identical and make forms again.
#include "FormTestSupport.h"

namespace {
struct FormProject : FormEnvironmentTest {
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
        text += "methods " + std::to_string(methods) + " children " + std::to_string(children) + "\n";
        return text + "stream " + StreamBytes(description);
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
        ASSERT_EQ(environment.cache->SaveProject(path.c_str(), project), 0);
        RealEnvironment reader("", kFormLibraries);
        ASSERT_TRUE(reader.Ready());
        KvComponent* opened = nullptr;
        ASSERT_EQ(reader.cache->OpenProject(path.c_str(), &opened), 0);
        auto* reopened = static_cast<Project*>(opened);
        CompDesc* member = nullptr;
        for (int16_t i = 0; reopened->GetMemberDesc(0, i, &member, 1) == 0 && member; ++i) {
            const char* name = nullptr;
            member->GetName(&name, 0);
            if (std::string(name) == "Main") break;
            member->Release();
            member = nullptr;
        }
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
