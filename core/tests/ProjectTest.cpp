/*
 * Runs a Project over a tree of CompDesc descriptions: a root, groups below it and members inside
 * the groups. A test either builds the groups through the project's own calls or hands it a ready
 * tree from FileTree. FakeStorage takes the place of the file side, so a test can make loading
 * fail and count how often the project asks for it. Found or owning components come back with a
 * reference that the test releases.
 */
#include "DescriptionFixture.h"
#include "kv/Project.h"

namespace {
// A storage that loads unloaded members by marking them, or refuses, and counts calls.
class FakeStorage : public KvObject {
public:
    int loads = 0;
    bool refuse = false;
    // These four placeholders precede LoadComponent and so fix its position in the virtual table;
    // removing or reordering them would shift it.
    virtual KvStatus Slot10() { return -1; }
    virtual KvStatus Slot11() { return -1; }
    virtual KvStatus Slot12() { return -1; }
    virtual KvStatus Slot13() { return -1; }
    virtual KvStatus LoadComponent(KvComponent* component) {
        // Counted before the refusal, so a refused load shows in the count too.
        ++loads;
        if (refuse) return -1;
        return component->SetFlag(FlagLoaded, 1);
    }
};

struct ProjectTest : DescriptionTest {
    Project* project = nullptr;
    void SetUp() override {
        DescriptionTest::SetUp();
        ASSERT_NE(core.Use("Project"), nullptr);
        project = Make<Project>("Project");
        ASSERT_NE(project, nullptr);
    }
    // A root "Demo" with groups Forms {Main, About} and Data {} as a file would give it.
    CompDesc* FileTree(bool membersLoaded) {
        auto* root = Make<CompDesc>("CompDesc", "Demo");
        auto* forms = Make<CompDesc>("CompDesc", "Forms");
        auto* data = Make<CompDesc>("CompDesc", "Data");
        root->AddComponent(forms);
        root->AddComponent(data);
        for (const char* name : {"Main", "About"}) {
            auto* member = Make<CompDesc>("CompDesc", name);
            forms->AddComponent(member);
            // Set explicitly in both directions and after the member is in its group, so the mark
            // the project sees does not depend on how a description starts out.
            member->SetFlag(FlagLoaded, membersLoaded ? 1 : 0);
        }
        return root;
    }
    std::string Name(KvObject* object) {
        const char* name = nullptr;
        object->GetName(&name, 0);
        return name ? name : "";
    }
};
}

TEST_F(ProjectTest, NewProjectAndAdoptedDescription) {
    EXPECT_EQ(Name(project), "Project");
    EXPECT_EQ(project->Flags() & FlagNewDescription, FlagNewDescription);
    CompDesc* root = FileTree(true);
    auto* storage = new FakeStorage;   // the project holds it from here on
    // Adoption changes both sides: the project loses its new mark and takes the root's name, while
    // the root gets the class text "Project" and the project as its owner.
    ASSERT_EQ(project->SetDescriptionAndStorage(root, storage), 0);
    EXPECT_EQ(project->Flags() & FlagNewDescription, 0u);
    EXPECT_EQ(Name(project), "Demo");
    const char* classText = nullptr;
    root->GetClassText(&classText);
    EXPECT_STREQ(classText, "Project");
    KvComponent* owner = nullptr;
    ASSERT_EQ(root->GetOwner(&owner), 0);
    EXPECT_EQ(owner, project);
    owner->Release();
    KvComponent* group = nullptr;
    // FileTree sets the loaded mark on members only, yet the group must carry it once the tree is
    // adopted.
    root->GetComponent(0, &group, 0);
    int16_t loaded = 0;
    group->TestFlag(FlagLoaded, &loaded);
    EXPECT_EQ(loaded, 1);
    group->Release();
    // The refused null must leave the adopted tree in place; the counts below still read it.
    EXPECT_EQ(project->SetDescription(nullptr), -1);

    int16_t count = 0;
    project->GetComponentCount(&count);
    EXPECT_EQ(count, 2);
    const char* name = nullptr;
    project->GetComponentName(1, &name);
    EXPECT_STREQ(name, "Data");
    project->GetChildCount(0, &count);
    EXPECT_EQ(count, 2);
    // Group names match without regard to case. An empty group answers 0 with success, whereas an
    // unknown group is a failure.
    project->GetChildCountByName("data", &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(project->GetChildCountByName("nothing", &count), -1);
}

TEST_F(ProjectTest, LongNameAndDefaultForm) {
    const char* text = nullptr;
    ASSERT_EQ(project->GetLongName(&text), 0);                 // created with the project's name
    EXPECT_STREQ(text, "Project");
    project->SetName("Renamed", 0);
    project->GetLongName(&text);
    EXPECT_STREQ(text, "Project");                              // the long name stays
    ASSERT_EQ(project->SetLongName("Demo Project"), 0);
    project->GetLongName(&text);
    EXPECT_STREQ(text, "Demo Project");
    CompDesc* root = nullptr;
    project->GetDescription(&root);
    EXPECT_EQ(Name(root), "Renamed");                           // renaming reaches the root
    root->Release();

    // Having no default form is reported as a failure, not as an empty text. Both "" and null ask
    // for removal, which itself fails when none is set.
    EXPECT_EQ(project->GetDefaultForm(&text), -1);
    EXPECT_EQ(project->SetDefaultForm(""), -1);                 // nothing to remove
    ASSERT_EQ(project->SetDefaultForm("Main"), 0);
    ASSERT_EQ(project->GetDefaultForm(&text), 0);
    EXPECT_STREQ(text, "Main");
    ASSERT_EQ(project->SetDefaultForm(nullptr), 0);
    EXPECT_EQ(project->GetDefaultForm(&text), -1);
}

TEST_F(ProjectTest, GroupsAndMembers) {
    ASSERT_EQ(project->NewComponent("Forms"), 0);
    EXPECT_EQ(project->NewComponent("FORMS"), -1);
    auto* main = Make<CompDesc>("CompDesc", "Main");
    ASSERT_EQ(project->AddComponentDesc("Forms", main), 0);
    auto* again = Make<CompDesc>("CompDesc", "main");
    ASSERT_EQ(project->NewComponent("Other"), 0);
    // Member names are unique across the whole project, ignoring case: "main" is refused in Other
    // because Forms holds "Main".
    EXPECT_EQ(project->AddComponentDesc("Other", again), -1);   // a member anywhere already
    EXPECT_EQ(project->AddComponentDesc("Missing", Make<CompDesc>("CompDesc", "X")), -1);
    EXPECT_EQ(project->DeleteComponent("Forms"), -1);            // still has members
    // The refused add left Other empty, so it can be deleted under its new name, unlike Forms.
    ASSERT_EQ(project->RenameComponent("Other", "Spare"), 0);
    ASSERT_EQ(project->DeleteComponent("spare"), 0);
    KvComponent* found = nullptr;
    ASSERT_EQ(project->FindByPath("MAIN", &found, 0), 0);
    EXPECT_EQ(found, main);
    found->Release();
    EXPECT_EQ(project->FindByPath("Forms|Main", &found, 0), -1); // "Forms" is no open project
    ASSERT_EQ(project->RemoveComponentDesc("Main"), 0);
    EXPECT_EQ(project->RemoveComponentDesc("Main"), -1);
    EXPECT_EQ(project->FindByPath("Main", &found, 0), -1);
}

TEST_F(ProjectTest, MembersLoadOnDemandThroughTheStorage) {
    CompDesc* root = FileTree(false);
    ASSERT_EQ(project->SetDescription(root), 0);
    // Starts as a non-null dummy so that the check below proves a failed call writes null.
    CompDesc* member = reinterpret_cast<CompDesc*>(1);
    EXPECT_EQ(project->GetMemberDesc(0, 0, &member, 1), -1);     // no storage yet
    EXPECT_EQ(member, nullptr);
    ASSERT_EQ(project->GetMemberDesc(0, 0, &member, 0), 0);      // without loading it is there
    member->Release();

    auto* storage = new FakeStorage;
    // The extra reference keeps the storage readable by the test whatever the project does with
    // its own.
    storage->AddRef();
    storage->refuse = true;
    ASSERT_EQ(project->SetDescriptionAndStorage(root, storage), 0);
    EXPECT_EQ(project->GetMemberDescByName("Forms", 1, &member, 1), -1);
    EXPECT_EQ(member, nullptr);
    storage->refuse = false;
    ASSERT_EQ(project->GetMemberDescByName("forms", 1, &member, 1), 0);
    EXPECT_EQ(Name(member), "About");
    member->Release();
    ASSERT_EQ(project->GetMemberDescByName("forms", 1, &member, 1), 0);   // loaded now: no reload
    member->Release();
    // One refused and one successful load make 2; the repeated request found the member marked as
    // loaded. Finding Main with loading requested then makes 3.
    EXPECT_EQ(storage->loads, 2);
    KvComponent* found = nullptr;
    ASSERT_EQ(project->FindByPath("Main", &found, 1), 0);
    found->Release();
    EXPECT_EQ(storage->loads, 3);
    EXPECT_EQ(project->GetMemberDesc(0, 5, &member, 1), -1);
    EXPECT_EQ(storage->Release(), 1);   // the project still holds its own
}
