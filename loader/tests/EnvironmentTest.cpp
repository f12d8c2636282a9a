// The whole start-up as a host does it: a folder holding the delivered libraries and no
// kv.ini, the Loader created through KVLOADER's factory, the environment made from the
// written class map, components created by class name, and a clean shutdown.
#include <fstream>
#include "LoaderFixture.h"
#include "kv/Collection.h"
#include "kv/CompDesc.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"
#include "kv/Project.h"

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
