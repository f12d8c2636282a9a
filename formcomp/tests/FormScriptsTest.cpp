// The script classes of the components a form's relations name.
#include "FormTestSupport.h"
#include "kv/Language.h"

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
