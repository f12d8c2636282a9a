// The FormManager's held description and its relations: references to the components a
// form's script used, written with the path that finds them again, searched by name
// through the relation tree and resolved back through the environment.
#include "FormTestSupport.h"
#include "kv/ProjectCache.h"

namespace {
// Fixture for a FormManager and the relations of the description it holds. SetUp leaves the
// manager initialised but holding nothing, so a test chooses the description with SetCompDesc
// before it adds or searches relations. References passed to Hold are not released by the tests,
// while those returned through out parameters such as resolved and found are released by hand.
struct FormRelations : FormEnvironmentTest {
    FormManager* manager = nullptr;
    CompDesc* main = nullptr;
    std::string folder;

    void SetUp() override {
        FormEnvironmentTest::SetUp();
        KvObject* object = nullptr;
        ASSERT_EQ(environment.cache->CreateComponent("FormManager", &object), 0);
        manager = Hold(static_cast<FormManager*>(object));
        ASSERT_EQ(manager->Init(nullptr, HostViewer), 0);
        main = Member(project, "Main");
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's folder.
        folder = std::string(temp) + "kvrel-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        FormEnvironmentTest::TearDown();
        // The file must go first, because RemoveDirectoryA only removes an empty folder. In tests
        // that save nothing the delete just fails, and its result is ignored.
        DeleteFileA((folder + "sales.kvd").c_str());
        RemoveDirectoryA(folder.c_str());
    }

    // Null when the description has no relation of that name. Otherwise the reference goes to
    // Hold, so callers must not release the result.
    CompDesc* Relation(CompDesc* in, const char* name) {
        KvComponent* member = nullptr;
        if (in->GetRelationByName(name, &member, 0) != 0) return nullptr;
        return Hold(static_cast<CompDesc*>(member));
    }
    // A null comment reads as empty text, so comparing with "" accepts both.
    static std::string Comment(CompDesc* description) {
        const char* text = nullptr;
        description->GetComment(&text);
        return text ? text : "";
    }
    static std::string Name(KvObject* object) {
        const char* text = nullptr;
        object->GetName(&text, 0);
        return text ? text : "";
    }
};
}  // namespace

TEST_F(FormRelations, WithoutAHeldDescriptionNothingIsFoundOrAdded) {
    // Starts non-null so that the check below proves a failed GetCompDesc clears it.
    CompDesc* out = main;
    EXPECT_EQ(manager->GetCompDesc(&out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(manager->FindComponentDesc("Main", &out), -1);
    EXPECT_EQ(manager->AddRelation(Member(project, "Second"), nullptr), -1);
    ASSERT_EQ(manager->SetCompDesc(main), 0);
    ASSERT_EQ(manager->GetCompDesc(&out), 0);
    EXPECT_EQ(out, main);
    out->Release();
}

TEST_F(FormRelations, ReferencesCarryTheTextThatFindsTheirComponentAgain) {
    ASSERT_EQ(manager->SetCompDesc(main), 0);
    Project* sales = Hold(NewProject("Sales", {"Orders"}));
    CompDesc* orders = Member(sales, "Orders");

    // The same project needs no path; another project without a file is named.
    ASSERT_EQ(manager->AddRelation(Member(project, "Second"), nullptr), 0);
    // Sales has not been saved yet, so the reference can carry only names: project, bar,
    // component, giving "Sales|Orders".
    ASSERT_EQ(manager->AddRelation(orders, nullptr), 0);
    CompDesc* second = Relation(main, "Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(Comment(second), "");
    const char* classText = nullptr;
    const char* moduleText = nullptr;
    second->GetClassText(&classText);
    second->GetModuleText(&moduleText);
    EXPECT_STREQ(classText, "Relation");
    EXPECT_STREQ(moduleText, "Form");
    EXPECT_EQ(Comment(Relation(main, "Orders")), "Sales|Orders");
    int16_t modified = 0;
    main->TestFlag(FlagModified, &modified);
    EXPECT_EQ(modified, 1);

    // Each reference resolves to the description it names.
    CompDesc* resolved = nullptr;
    ASSERT_EQ(manager->ResolveRelation(Relation(main, "Orders"), &resolved), 0);
    // Pointer equality: resolving must reach the existing description, not an equal copy.
    EXPECT_EQ(resolved, orders);
    resolved->Release();
    ASSERT_EQ(manager->ResolveRelation(second, &resolved), 0);
    EXPECT_EQ(resolved, Member(project, "Second"));
    resolved->Release();
    ASSERT_EQ(manager->ResolveRelation(orders, &resolved), 0);   // a full description is itself
    EXPECT_EQ(resolved, orders);
    resolved->Release();

    // A project opened from a file is named with its file.
    main->RemoveRelation("Orders");
    const std::string path = folder + "sales.kvd";
    // Saving gives the project its file, so the same component now gets a reference with the path
    // in braces ahead of the project's name. The earlier "Orders" relation was removed first, so
    // the lookup by name can only find the new one.
    ASSERT_EQ(environment.cache->SaveProject(path.c_str(), sales), 0);
    ASSERT_EQ(manager->AddRelation(orders, nullptr), 0);
    CompDesc* fileReference = Relation(main, "Orders");
    EXPECT_EQ(Comment(fileReference), "{" + path + "}" + Name(sales) + "|Orders");
    ASSERT_EQ(manager->ResolveRelation(fileReference, &resolved), 0);
    EXPECT_EQ(resolved, orders);
    resolved->Release();

    // A reference to a component nobody has does not resolve, and nothing asks outside
    // the development host.
    KvObject* made = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("CompDesc", &made), 0);
    auto* missing = Hold(static_cast<CompDesc*>(made));
    // Built by hand in the form AddRelation writes: class text "Relation" and a
    // "project|component" comment, here naming a project this test never makes.
    missing->SetName("Missing", 0);
    missing->SetClassText("Relation");
    missing->SetComment("Nowhere|Missing", 0);
    EXPECT_EQ(manager->ResolveRelation(missing, &resolved), -1);
    // resolved still held the pointer from the previous success, so null here shows that failure
    // clears it.
    EXPECT_EQ(resolved, nullptr);
}

TEST_F(FormRelations, NamesAreFoundDirectRelationsFirstThenDeeper) {
    KvObject* made = nullptr;
    // Every call overwrites the shared made, so the description's lasting reference is the one
    // given to Hold.
    auto NewDescription = [&](const char* name) {
        EXPECT_EQ(environment.cache->CreateComponent("CompDesc", &made), 0);
        auto* description = Hold(static_cast<CompDesc*>(made));
        description->SetName(name, 0);
        return description;
    };
    CompDesc* held = NewDescription("Held");
    CompDesc* child = NewDescription("Child");
    CompDesc* deepOrders = NewDescription("Orders");
    CompDesc* directOrders = NewDescription("Orders");
    // The tree is Held, then Child, then the deep "Orders", so the first search must go two levels
    // down. The lower-case query also shows that case is ignored.
    ASSERT_EQ(child->AddRelation(deepOrders), 0);
    ASSERT_EQ(held->AddRelation(child), 0);
    ASSERT_EQ(manager->SetCompDesc(held), 0);

    CompDesc* found = nullptr;
    ASSERT_EQ(manager->FindComponentDesc("orders", &found), 0);
    EXPECT_EQ(found, deepOrders);
    found->Release();
    // The direct "Orders" is added after Child. A walk that descended into each relation in turn
    // would meet the deep one first, so finding this one shows that direct relations are all tried
    // before deeper ones.
    ASSERT_EQ(held->AddRelation(directOrders), 0);
    ASSERT_EQ(manager->FindComponentDesc("ORDERS", &found), 0);
    EXPECT_EQ(found, directOrders);
    found->Release();
    // The held description itself also matches by name, not just its relations.
    ASSERT_EQ(manager->FindComponentDesc("held", &found), 0);
    EXPECT_EQ(found, held);
    found->Release();
    EXPECT_EQ(manager->FindComponentDesc("Missing", &found), -1);
    EXPECT_EQ(found, nullptr);
}
