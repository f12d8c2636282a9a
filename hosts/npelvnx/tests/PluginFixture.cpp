/*
 * Each suite registers the environment's server and makes the sample project with a damaged
 * companion file, and each test then gets its own browser with the plug-in loaded and initialized.
 * The static folder carries the sample from suite setup to the tests.
 */
#include "PluginFixture.h"
#include <objbase.h>

namespace npelvnxtest {

std::string PluginTest::sampleFolder;

void PluginTest::SetUpTestSuite() {
    CoInitialize(nullptr);
    ASSERT_TRUE(RegisterServer(true));
    std::string failure;
    sampleFolder = MakeSampleProject(ProgramFolder(), "elvane-npelvnx", &failure);
    ASSERT_FALSE(sampleFolder.empty()) << failure;
    // A document of the project's kind that is no project.
    ASSERT_TRUE(WriteWhole(Sample("Damaged.kvd"), "KVD\x01 this is not a project file" + std::string(300, '\xA5')));
}

void PluginTest::TearDownTestSuite() {
    for (const char* name : {"AddressBook.kvd", "AddressBook.kvp", "Damaged.kvd"}) DeleteFileA(Sample(name).c_str());
    RemoveDirectoryA(sampleFolder.c_str());
    RegisterServer(false);
}

void PluginTest::SetUp() {
    // An empty folder means there is no sample to embed. Stopping here leaves the browser null,
    // which TearDown accepts.
    ASSERT_FALSE(sampleFolder.empty());
    browser = std::make_unique<TestBrowser>();
    ASSERT_TRUE(browser->Load(PluginPath()));
    ASSERT_EQ(browser->Initialize(), NPERR_NO_ERROR);
}

// Every case leaves the process as it found it: no page, no environment.
void PluginTest::TearDown() {
    if (!browser) return;
    // The pages are closed through the browser, so this must come before the reset.
    EXPECT_TRUE(CloseAllAndUnload()) << "the environment stayed loaded after the last page closed";
    browser.reset();
}

KvComponent* PluginTest::MainFormDescription(ProjectCache* cache, const char* name) {
    KvComponent* project = nullptr;
    if (!cache || cache->GetProjectByName(name, &project) != KvOk || !project) return nullptr;
    const char* defaultForm = nullptr;
    KvComponent* form = nullptr;
    // FindByPath runs only once GetDefaultForm has supplied the name; either failure gives null.
    if (static_cast<Project*>(project)->GetDefaultForm(&defaultForm) != KvOk ||
        static_cast<Project*>(project)->FindByPath(defaultForm, &form, 1) != KvOk)
        form = nullptr;
    // The project's reference is dropped on both outcomes, while the form's passes to the caller.
    project->Release();
    return form;
}

}  // namespace npelvnxtest
