// A project saved to .kvp and reopened through the whole environment, and a compound
// file named .kvd, which the cache opens through Storage once DepStorage refuses it.
#include "ProjectRoad.h"

namespace {
const std::vector<std::string> Libraries = {"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll",
                                            "KVDEPSTG.dll", "KVSTORE.dll"};

// A new project (its storage a "Storage", as the Project makes for itself) with two
// forms, each carrying its name in its embedded stream, saved to path.
void SaveNewProject(ProjectCache* cache, const std::string& path) {
    KvObject* object = nullptr;
    ASSERT_EQ(cache->CreateComponent("Project", &object), 0);
    auto* project = static_cast<Project*>(object);
    ASSERT_NO_FATAL_FAILURE(AddGreetingForms(cache, project));
    ASSERT_EQ(cache->SaveProject(path.c_str(), project), 0);
    project->Release();
}

std::string EmbeddedText(Project* project, int16_t index) {
    CompDesc* member = nullptr;
    if (project->GetMemberDescByName("Forms", index, &member, 1) != 0) return "<none>";
    Stream* data = nullptr;
    member->GetStream(&data);
    char text[16] = {0};
    data->ReadString(text, sizeof text);
    data->Release();
    member->Release();
    return text;
}

void ReopenAndCheck(LoaderFolder& folder, const std::string& path) {
    Loader* loader = nullptr;
    ProjectCache* cache = StartEnvironment(folder, &loader);
    ASSERT_NE(cache, nullptr);
    KvComponent* component = nullptr;
    ASSERT_EQ(cache->OpenProject(path.c_str(), &component), 0);
    auto* project = static_cast<Project*>(component);
    const char* text = nullptr;
    ASSERT_EQ(project->GetDefaultForm(&text), 0);
    EXPECT_STREQ(text, "Main");
    project->GetLongName(&text);
    EXPECT_STREQ(text, "The greeting");
    CompDesc* member = nullptr;
    ASSERT_EQ(project->GetMemberDescByName("Forms", 1, &member, 0), 0);
    int16_t loaded = 1;
    member->TestFlag(FlagLoaded, &loaded);
    EXPECT_EQ(loaded, 0);                                   // still in the file
    member->Release();
    EXPECT_EQ(EmbeddedText(project, 1), "About");
    // Saving over its own file keeps the member that was never read.
    ASSERT_EQ(cache->SaveProject(path.c_str(), project), 0);
    project->Release();
    cache->Release();
    EXPECT_EQ(loader->Release(), 0);

    loader = nullptr;
    cache = StartEnvironment(folder, &loader);
    ASSERT_EQ(cache->OpenProject(path.c_str(), &component), 0);
    EXPECT_EQ(EmbeddedText(static_cast<Project*>(component), 0), "Main");
    component->Release();
    cache->Release();
    loader->Release();
}
}

TEST(Environment, ProjectSavesToKvpAndReopensWithMembersLoadedOnDemand) {
    LoaderFolder folder(Libraries);
    const std::string path = folder.Path("Greeting.kvp");
    {
        Loader* loader = nullptr;
        ProjectCache* cache = StartEnvironment(folder, &loader);
        ASSERT_NE(cache, nullptr);
        SaveNewProject(cache, path);
        cache->Release();
        EXPECT_EQ(loader->Release(), 0);
    }
    ReopenAndCheck(folder, path);
}

TEST(Environment, CompoundFileNamedKvdOpensThroughStorage) {
    LoaderFolder folder(Libraries);
    const std::string written = folder.Path("Greeting.kvp");
    {
        Loader* loader = nullptr;
        ProjectCache* cache = StartEnvironment(folder, &loader);
        ASSERT_NE(cache, nullptr);
        SaveNewProject(cache, written);
        cache->Release();
        loader->Release();
    }
    const std::string path = folder.Path("Greeting.kvd");
    ASSERT_TRUE(MoveFileA(written.c_str(), path.c_str()));
    ReopenAndCheck(folder, path);
}
