// The whole start-up as a host does it: a folder holding the delivered libraries and no
// kv.ini, the Loader created through KVLOADER's factory, the environment made from the
// written class map, components created by class name, and a clean shutdown.
#include <windows.h>
#include <psapi.h>
#include <fstream>
#include "ProjectRoad.h"
#include "kv/Collection.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/Project.h"
#include "kv/Stream.h"

namespace {
const std::vector<std::string> Delivered = {"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll"};

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}

TEST(Environment, StartsFromNothingCreatesByNameAndShutsDownCleanly) {
    LoaderFolder folder(Delivered);
    Loader* loader = folder.NewLoader();
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->Init(0, 0), 0);
    EXPECT_EQ(folder.ReadIni(), ReadFile(DEFAULT_INI_FIXTURE));

    KvComponent* component = nullptr;
    ASSERT_EQ(loader->GetProjectCache(&component), 0);
    auto* cache = static_cast<ProjectCache*>(component);
    KvObject* environment = nullptr;
    ASSERT_EQ(folder.Factory()->GetService(ServiceCache, &environment), 0);
    EXPECT_EQ(environment, cache);
    environment->Release();

    for (int32_t id : {ServiceCache, ServiceErrorInfo, ServiceLoader, ServiceCommonUI, ServiceHelp, ServiceTimer}) {
        KvObject* service = nullptr;
        EXPECT_EQ(cache->GetSharedObject(id, &service), 0) << id;
        if (service) service->Release();
    }

    KvObject* object = nullptr;
    for (const char* name : {"string", "COLLECTION", "CompDesc", "Project", "Stream", "Attribute"}) {
        ASSERT_EQ(cache->CreateComponent(name, &object), 0) << name;
        EXPECT_EQ(object->Release(), 0) << name;
    }
    EXPECT_EQ(cache->CreateComponent("Form", &object), -1);     // its library is not here
    EXPECT_EQ(object, nullptr);

    Collection* keys = nullptr;                                 // profile keys through the environment
    ASSERT_EQ(loader->GetSectionKeys("sec-Web Browser", &keys), 0);
    int16_t count = 0;
    keys->GetCount(&count);
    EXPECT_EQ(count, 13);
    keys->Release();
    const char* value = nullptr;
    int16_t flag = 0;
    ASSERT_EQ(cache->GetPreference("sec-Web Browser", "Transfer Files", &value, &flag), 0);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(cache->GetPreference("sec-OLE", "Transfer Files", &value, &flag), -1);

    cache->Release();
    EXPECT_TRUE(folder.IsLoaded("KVCORE.dll"));
    EXPECT_EQ(loader->Release(), 0);
    for (const std::string& library : Delivered) EXPECT_FALSE(folder.IsLoaded(library)) << library;
    EXPECT_EQ(folder.Factory()->GetService(ServiceCache, &environment), -1);
}

TEST(Environment, MissingBaseLibraryFailsTheStartWithoutACrash) {
    LoaderFolder folder({"KVCORE.dll", "KVRES.dll", "KVTIMER.dll"});   // no kvcommui
    Loader* loader = folder.NewLoader();
    EXPECT_EQ(loader->Init(0, 0), -1);
    KvComponent* cache = nullptr;
    EXPECT_EQ(loader->GetProjectCache(&cache), -1);
    EXPECT_EQ(loader->Release(), 0);
    EXPECT_FALSE(folder.IsLoaded("KVCORE.dll"));
}

namespace {
std::string NameOf(KvObject* object) {
    const char* name = nullptr;
    object->GetName(&name, 0);
    return name ? name : "";
}
}

TEST(Environment, ProjectSavesToKvdAndReopensWithMembersLoadedOnDemand) {
    LoaderFolder folder({"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll", "KVDEPSTG.dll"});
    const std::string path = folder.Path("Greeting.kvd");
    {
        Loader* loader = nullptr;
        ProjectCache* cache = StartEnvironment(folder, &loader);
        ASSERT_NE(cache, nullptr);
        KvObject* object = nullptr;
        ASSERT_EQ(cache->CreateComponent("Project", &object), 0);
        auto* project = static_cast<Project*>(object);
        KvObject* storage = nullptr;
        ASSERT_EQ(cache->CreateComponent("DepStorage", &storage), 0);
        CompDesc* root = nullptr;
        project->GetDescription(&root);
        ASSERT_EQ(project->SetDescriptionAndStorage(root, storage), 0);
        root->Release();
        storage->Release();
        ASSERT_NO_FATAL_FAILURE(AddGreetingForms(cache, project));
        ASSERT_EQ(cache->SaveProject(path.c_str(), project), 0);
        EXPECT_EQ(NameOf(project), "Greeting");
        project->Release();
        cache->Release();
        EXPECT_EQ(loader->Release(), 0);
    }
    {
        Loader* loader = nullptr;
        ProjectCache* cache = StartEnvironment(folder, &loader);
        ASSERT_NE(cache, nullptr);
        KvComponent* component = nullptr;
        ASSERT_EQ(cache->OpenProject(path.c_str(), &component), 0);
        auto* project = static_cast<Project*>(component);
        EXPECT_EQ(NameOf(project), "Greeting");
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
        ASSERT_EQ(project->GetMemberDescByName("Forms", 1, &member, 1), 0);
        EXPECT_EQ(NameOf(member), "About");
        const char* classText = nullptr;
        member->GetClassText(&classText);
        EXPECT_STREQ(classText, "Form");
        Stream* data = nullptr;
        ASSERT_EQ(member->GetStream(&data), 0);
        char saved[16] = {0};
        ASSERT_EQ(data->ReadString(saved, sizeof saved), 0);
        EXPECT_STREQ(saved, "About");
        data->Release();
        member->Release();
        KvComponent* again = nullptr;
        EXPECT_EQ(cache->OpenProject(path.c_str(), &again), 0x5001);   // open already
        EXPECT_EQ(again, project);
        again->Release();
        // Saving over its own file keeps the member that was never read.
        ASSERT_EQ(cache->SaveProject(path.c_str(), project), 0);
        project->Release();
        cache->Release();
        EXPECT_EQ(loader->Release(), 0);
    }
    {
        Loader* loader = nullptr;
        ProjectCache* cache = StartEnvironment(folder, &loader);
        KvComponent* component = nullptr;
        ASSERT_EQ(cache->OpenProject(path.c_str(), &component), 0);
        CompDesc* member = nullptr;
        ASSERT_EQ(static_cast<Project*>(component)->GetMemberDescByName("Forms", 0, &member, 1), 0);
        Stream* data = nullptr;
        member->GetStream(&data);
        char saved[16] = {0};
        ASSERT_EQ(data->ReadString(saved, sizeof saved), 0);
        EXPECT_STREQ(saved, "Main");
        data->Release();
        member->Release();
        component->Release();
        cache->Release();
        loader->Release();
    }
}

TEST(Environment, DamagedKvdIsRefusedWithoutACrash) {
    LoaderFolder folder({"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll", "KVDEPSTG.dll"});
    const std::string path = folder.Path("Broken.kvd");
    std::ofstream(path, std::ios::binary) << std::string("KVD\x01\x00 this is no project file", 30);
    Loader* loader = nullptr;
    ProjectCache* cache = StartEnvironment(folder, &loader);
    ASSERT_NE(cache, nullptr);
    KvComponent* project = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(cache->OpenProject(path.c_str(), &project), -1);
    EXPECT_EQ(project, nullptr);
    int16_t count = -1;
    cache->GetProjectCount(&count);
    EXPECT_EQ(count, 0);
    cache->Release();
    loader->Release();
}

// The loader unloads the environment's libraries when it ends and loads them again at the
// next start: what a library's copy of the run time takes for the thread that loads it
// (the thread library's record of it, with its thread handle, start event and key values)
// must go when the library does, or every start and end keeps a little more.
TEST(Environment, StartsAndEndsOneAfterAnotherKeepHandlesAndMemoryFlat) {
    LoaderFolder folder(Delivered);
    auto startAndEnd = [&] {
        Loader* loader = folder.NewLoader();
        ASSERT_EQ(loader->Init(0, 0), 0);
        KvComponent* cache = nullptr;
        ASSERT_EQ(loader->GetProjectCache(&cache), 0);
        KvObject* object = nullptr;
        ASSERT_EQ(static_cast<ProjectCache*>(cache)->CreateComponent("Project", &object), 0);
        object->Release();
        cache->Release();
        EXPECT_EQ(loader->Release(), 0);
    };
    // The handles open, counted one by one: Wine's count of a process's handles is always 0.
    auto handles = [] {
        DWORD count = 0;
        for (uintptr_t value = 4; value < 0x10000; value += 4) {
            DWORD flags = 0;
            if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
        }
        return count;
    };
    auto privateBytes = [] {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PagefileUsage : 0;
    };
    for (int i = 0; i < 5; ++i) startAndEnd();
    const DWORD handlesBefore = handles();
    const size_t bytesBefore = privateBytes();
    const int rounds = 200;
    for (int i = 0; i < rounds; ++i) startAndEnd();
    const DWORD handlesAfter = handles();
    const size_t bytesAfter = privateBytes();
    EXPECT_LE(handlesAfter, handlesBefore + 10) << "handles kept by " << rounds << " starts and ends";
    // About 220 bytes a start and end stays (the locks each copy of the thread library made
    // on first use); 2.5 KB with each copy's record kept on the thread library's list,
    // 3.8 KB with the records' contents as well.
    EXPECT_LT(bytesAfter, bytesBefore + rounds * 1024u)
        << "grew from " << bytesBefore << " to " << bytesAfter << " bytes in " << rounds << " starts and ends";
}
