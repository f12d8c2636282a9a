// The project cache started by a stand-in Loader whose class map serves KVCORE's real
// factories where they exist and small fakes for the other libraries.
#include <algorithm>
#include <map>
#include <thread>
#include <string>
#include <vector>
#include "CoreLibraryFixture.h"
#include "ModalWatcher.h"
#include "kv/Collection.h"
#include "kv/CommonUI.h"
#include "kv/ErrorList.h"
#include "kv/KvValue.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "FakeLoader.h"

namespace {
// A plain component any fake factory can make, counting how often it was initialised.
class Thing : public KvComponent {};

// Counts the calls it receives, so a test can tell whether the cache initialises a factory once or
// each time it is asked for.
class CountingFactory : public KvSimpleFactory<Thing> {
public:
    using KvSimpleFactory<Thing>::KvSimpleFactory;
    int initialized = 0;
    int terminated = 0;
    KvStatus Initialize() override { ++initialized; return 0; }
    KvStatus Terminate() override { ++terminated; return 0; }
};

// Accepts Clear and AddError and answers the other calls with -1. The thread test also puts one on
// the stack to act as a thread's own error object.
class FakeErrors : public ErrorList {
public:
    KvStatus Clear() override { return 0; }
    KvStatus SetLogFile(const char*) override { return -1; }
    KvStatus CloseLogFile() override { return -1; }
    KvStatus AddError(int16_t, KvStringBase*, KvStringBase*) override { return 0; }
    KvStatus GetFirstError(int32_t*, KvStringBase**, KvStringBase**) override { return -1; }
    KvStatus GetNextError(int32_t*, KvStringBase**, KvStringBase**) override { return -1; }
    KvStatus GetLastError(int32_t*, KvStringBase**, KvStringBase**) override { return -1; }
    KvStatus WriteToFile(const char*) override { return -1; }
};

class FakeText : public StringValue {
public:
    KvString text;
    // Hands out the buffer of `text` itself, so the caller must not free it and should expect
    // SetText to change it.
    KvStatus GetText(char** out) override { *out = text.GetBuffer(); return 0; }
    KvStatus SetText(const char* t) override { text = t; return 0; }
    KvStatus GetLength(int16_t* out) override { *out = text.GetLength(); return 0; }
    KvStatus Compare(const char*, int16_t, int16_t*) override { return -1; }
    KvStatus Append(const char*) override { return -1; }
};

class FakeCommonUI : public CommonUI {
public:
    // Messages and questions share this list, questions with "ask " in front, so one comparison
    // shows what appeared and in which order.
    std::vector<std::string> shown;
    // What ValidateAction returns. 0 means the user allows the operation, and any test that wants
    // a refusal has to set something else.
    KvStatus answer = 0;
    KvStatus ShowSecurityPreferences(HWND, int16_t) override { return -1; }
    KvStatus InsertComponent(HWND, CompDesc**, int16_t*, Project*, int16_t) override { return -1; }
    KvStatus EditRelations(HWND, CompDesc*) override { return -1; }
    KvStatus ShowLastError(int16_t) override { return -1; }
    KvStatus ErrorBox(const char*) override { return -1; }
    KvStatus MessageBoxFlags(const char* text, const char* caption, int16_t) override {
        shown.push_back(std::string(caption) + ": " + text);
        return 0;
    }
    KvStatus ValidateAction(const char* text, const char* caption) override {
        shown.push_back(std::string("ask ") + caption + ": " + text);
        return answer;
    }
    KvStatus MessageBoxPlain(const char*, const char*) override { return -1; }
    KvStatus SetWaitCursor(int16_t) override { return 0; }
};

// These three are shared by the tests in this file, whereas the counting factories belong to the
// fixture, so that their counts start at 0 for each test.
KvSimpleFactory<FakeErrors> errorFactory("Error");
KvSimpleFactory<FakeText> textFactory("String");
KvSimpleFactory<FakeCommonUI> commonUIFactory("CommonUI");

struct ProjectCacheTest : ::testing::Test {
    CoreLibrary core;
    FakeLoader loader;
    CountingFactory timer{"Timer"};
    std::map<std::string, CountingFactory*> fakes;
    // Null means there is nothing to release: TearDown relies on it when SetUp stops early or when
    // a test has already released the cache itself.
    ProjectCache* cache = nullptr;
    KvSimpleFactory<Thing> loaderOwnFactory{"Loader"};

    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        loader.AddRef();
        for (const char* name : {"Collection", "ProjectCache", "Stream"}) loader.classes[FakeLoader::Upper(name)] = core.Factory(name);
        loader.classes["ERROR"] = &errorFactory;
        loader.classes["STRING"] = &textFactory;
        loader.classes["COMMONUI"] = &commonUIFactory;
        loader.classes["TIMER"] = &timer;
        // "Widget" is registered like the others, but Init must leave it alone; it serves the
        // tests that obtain a factory by name later on.
        for (const char* name : {"Resource", "Method", "Attribute", "Parameter", "Project", "CompDesc", "Event", "Widget"}) {
            fakes[name] = new CountingFactory(name);
            loader.classes[FakeLoader::Upper(name)] = fakes[name];
        }
        // "sec-OLE" appears neither here nor as a section of its own, which lets the preference
        // test find it missing and then add it.
        loader.profile["prefs"] = {{"sec-Workbench", ""}, {"sec-Web Browser", ""}, {"PromptForOverride", "0"}};
        // The values cover the cases of the checks: "1" allows, "0" refuses, "1x" allows because
        // it is not "0", and an empty value counts as no preference at all.
        loader.profile["sec-Workbench"] = {{"Access Files", "1"}, {"Start Applications", ""}};
        loader.profile["sec-Web Browser"] = {{"Access Files", "0"}, {"Modify Files", "1x"}};
        loader.profile["Trusted Hosts"] = {{"Local Files", ""}};
        KvObject* object = nullptr;
        ASSERT_EQ(core.Factory("ProjectCache")->CreateInstance(nullptr, &object), 0);
        cache = static_cast<ProjectCache*>(object);
    }
    void TearDown() override {
        // A result of 0 proves that no test left a reference to the cache behind. The cache has to
        // go before the factories are deleted, because it keeps the ones it has obtained.
        if (cache) EXPECT_EQ(cache->Release(), 0);
        for (auto& [name, factory] : fakes) delete factory;
    }
    // Brings the cache into working order: Init first, as it hands over the loader, then the
    // loader's own factory with the cache as its service, and the security preferences last.
    void Start() {
        ASSERT_EQ(cache->Init(&loader), 0);
        loaderOwnFactory.SetService(ServiceCache, cache);
        loader.loaderFactory = &loaderOwnFactory;
        ASSERT_EQ(cache->LoadSecurityPreferences(), 0);
    }
};
}

TEST_F(ProjectCacheTest, InitObtainsInitialisesAndServes) {
    Start();
    EXPECT_EQ(cache->Init(&loader), -1);                  // once only
    for (const char* name : {"Resource", "Method", "Attribute", "Parameter", "Project", "CompDesc", "Event"})
        EXPECT_EQ(fakes[name]->initialized, 1) << name;
    EXPECT_EQ(fakes["Widget"]->initialized, 0);           // not a base factory
    EXPECT_EQ(timer.initialized, 1);                       // obtained by creating the Timer

    KvObject* object = nullptr;
    // The services that are filled once Start has run. Each successful call hands out a reference,
    // which is released at once.
    for (int32_t id : {0, 1, 4, 10, 18}) {
        EXPECT_EQ(cache->GetSharedObject(id, &object), 0) << id;
        ASSERT_NE(object, nullptr);
        object->Release();
    }
    // `object` still carries the last pointer from the loop above, so nullptr shows that a failed
    // lookup clears the output.
    for (int32_t id : {2, 14, 19, -1, 9}) {
        EXPECT_EQ(cache->GetSharedObject(id, &object), -1) << id;
        EXPECT_EQ(object, nullptr);
    }
    // Being readable does not make a service replaceable: 0, 4 and 10 were served above but cannot
    // be set from outside.
    for (int32_t id : {0, 2, 4, 10, 14, 99})
        EXPECT_EQ(cache->SetSharedObject(id, cache), -1) << id;
    // 5 and 7 differ, so mixing up the two process ids would fail the test.
    int32_t process = 0;
    cache->GetStartProcessId(&process);
    EXPECT_EQ(process, 5);
    cache->GetCurrentProcessId(&process);
    EXPECT_EQ(process, 7);
}

TEST_F(ProjectCacheTest, GetFactoryAndCreateComponentByName) {
    Start();
    KvFactory* first = nullptr;
    KvFactory* second = nullptr;
    // Spellings that differ only in case must lead to one factory. Each call adds a reference,
    // hence the two releases.
    ASSERT_EQ(cache->GetFactory("widget", &first), 0);
    ASSERT_EQ(cache->GetFactory("WIDGET", &second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fakes["Widget"]->initialized, 1);            // only when first obtained
    first->Release();
    second->Release();
    KvObject* made = nullptr;
    ASSERT_EQ(cache->CreateComponent("Widget", &made), 0);
    EXPECT_EQ(made->GetFactory(), fakes["Widget"]);
    made->Release();
    // A non-null start value makes the nullptr check below meaningful: a failed creation has to
    // clear the output.
    made = reinterpret_cast<KvObject*>(1);
    EXPECT_EQ(cache->CreateComponent("NoSuchClass", &made), -1);
    EXPECT_EQ(made, nullptr);
}

TEST_F(ProjectCacheTest, ServicesEightAndEighteenHoldTheirOwnReference) {
    Start();
    auto* manager = new FakeInstanceManager;
    manager->AddRef();
    ASSERT_EQ(cache->SetSharedObject(ServiceInstanceManager, manager), 0);
    // The test's own reference plus the one the cache takes.
    EXPECT_EQ(manager->GetRefCount(), 2);
    KvObject* made = nullptr;
    // The manager must be in place before the component is made and released, as it is the one
    // told about the release.
    ASSERT_EQ(cache->CreateComponent("Widget", &made), 0);
    made->Release();                                       // unregisters itself
    ASSERT_EQ(manager->unregistered.size(), 1u);
    // Only the address is compared. The component has already been released, so `made` must not be
    // dereferenced here.
    EXPECT_EQ(manager->unregistered[0], made);
    auto* other = new FakeInstanceManager;
    other->AddRef();
    ASSERT_EQ(cache->SetSharedObject(ServiceInstanceManager, other), 0);
    EXPECT_EQ(manager->GetRefCount(), 1);                  // the replaced one is given back
    EXPECT_EQ(manager->Release(), 0);
    EXPECT_EQ(cache->Release(), 0);                        // the cache releases what it holds
    // Keeps TearDown from releasing the cache a second time.
    cache = nullptr;
    EXPECT_EQ(other->Release(), 0);
}

TEST_F(ProjectCacheTest, ErrorObjectPerThreadFallsBackToTheFirst) {
    Start();
    KvObject* initial = nullptr;
    ASSERT_EQ(cache->GetSharedObject(ServiceErrorInfo, &initial), 0);
    KvObject* seen = nullptr;
    // This thread never sets an error object, so it must be given the first one. The join comes
    // before the comparison, so `seen` is complete when it is read.
    std::thread([&] { cache->GetSharedObject(ServiceErrorInfo, &seen); }).join();
    EXPECT_EQ(seen, initial);
    FakeErrors own;
    // The object lives on the stack, so the test keeps a reference of its own; releasing
    // `threadOwn` then cannot bring the count to zero.
    own.AddRef();
    KvObject* threadOwn = nullptr;
    // Setting and getting must happen in the same thread, because the error object is looked up
    // for the calling thread.
    std::thread([&] {
        cache->SetSharedObject(ServiceErrorInfo, &own);
        cache->GetSharedObject(ServiceErrorInfo, &threadOwn);
    }).join();
    EXPECT_EQ(threadOwn, &own);
    seen->Release();
    threadOwn->Release();
    initial->Release();
}

TEST_F(ProjectCacheTest, RegisteredObjects) {
    Start();
    Thing a, b;
    a.AddRef();
    b.AddRef();
    int16_t count = 0;
    KvComponent* last = nullptr;
    // With nothing registered there is no last object, and the call fails.
    EXPECT_EQ(cache->GetLastRegistered(&count, &last), -1);
    // The first argument chooses the direction: 1 registers, 0 removes.
    cache->RegisterObject(1, &a);
    cache->RegisterObject(1, &b);
    ASSERT_EQ(cache->GetLastRegistered(&count, &last), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(last, &b);
    last->Release();
    // Removing `a` gives its reference back, leaving the test's own 1, and a second removal finds
    // nothing. `b` stays registered and so keeps 2.
    EXPECT_EQ(cache->RegisterObject(0, &a), 0);
    EXPECT_EQ(cache->RegisterObject(0, &a), -1);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 2);
    EXPECT_EQ(cache->RegisterObject(0, &b), 0);   // the stack objects outlive no holder
}

TEST_F(ProjectCacheTest, PreferencesAndPermissionChecks) {
    Start();
    const char* value = nullptr;
    int16_t flag = 0;
    // Section and entry are found although their case differs from the profile. A preference
    // loaded from there carries flag 1, which matters for the override question below.
    ASSERT_EQ(cache->GetPreference("SEC-WORKBENCH", "access files", &value, &flag), 0);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(cache->GetPreference("sec-Workbench", "Start Applications", &value, &flag), -1);   // empty value
    // SetPreference changes only what exists, so it fails for the missing entry; AddPreference
    // creates it, here with value "0" and flag 0.
    EXPECT_EQ(cache->SetPreference("sec-OLE", "Access Files", "1", 0), -1);
    EXPECT_EQ(cache->AddPreference("sec-OLE", "Access Files", "0", 0), 0);
    EXPECT_EQ(cache->GetPreference("sec-OLE", "Access Files", &value, &flag), 0);

    KvObject* object = nullptr;
    cache->GetSharedObject(ServiceCommonUI, &object);
    // Points at the dialog object the cache itself uses, so its list shows what the cache
    // displayed. The reference is held until the end of the test.
    auto* dialogs = static_cast<FakeCommonUI*>(object);
    EXPECT_EQ(cache->CheckPermission("sec-Workbench", "Access Files", "Open?", nullptr), 0);
    EXPECT_EQ(cache->CheckPermission("sec-Web Browser", "Modify Files", "Write?", nullptr), 0);   // not "0"
    EXPECT_TRUE(dialogs->shown.empty());
    // The value is "0" and the profile has prompting off, so the user is told and the operation
    // refused. An entry that does not exist, as in the next check, is refused without a message.
    EXPECT_EQ(cache->CheckPermission("sec-Web Browser", "Access Files", "Read?", nullptr), -1);
    EXPECT_EQ(cache->CheckPermission("sec-Web Browser", "Unknown", "Hm?", nullptr), -1);          // silent
    cache->SetPromptForOverride(1);
    dialogs->answer = 0;
    // With prompting on, the question takes the place of the plain message, and the answer 0 turns
    // the refusal into permission.
    EXPECT_EQ(cache->CheckPermission("sec-Web Browser", "Access Files", "Read?", nullptr), 0);
    // This entry was added with flag 0, so even with prompting on it gets the plain message and no
    // chance to override.
    EXPECT_EQ(cache->CheckPermission("sec-OLE", "Access Files", "Flag 0?", nullptr), -1);          // no prompt
    // One entry for each refused check that spoke up: the message before prompting was on, the
    // question after it, and the message for the flag 0 entry. The unknown entry left no trace.
    EXPECT_EQ(dialogs->shown, (std::vector<std::string>{
        "Client Security Violation: Read?",
        "ask Client Security Violation: Read?  Do you want to allow this operation?",
        "Client Security Violation: Flag 0?"}));

    // Unattended nobody answers: a refusal is silent, a question is not asked.
    dialogs->shown.clear();
    // Prompting is still on and `answer` is still 0, so if the question were asked the first check
    // below would succeed. Its -1 and the empty list show that it was not asked.
    ASSERT_EQ(cache->AddPreference("Session", "Unattended", "1", 0), 0);
    EXPECT_EQ(cache->CheckPermission("sec-Web Browser", "Access Files", "Read?", nullptr), -1);
    EXPECT_EQ(cache->CheckPermission("sec-OLE", "Access Files", "Flag 0?", nullptr), -1);
    // Unattended mode silences refusals only; an operation the preferences allow still goes
    // through.
    EXPECT_EQ(cache->CheckPermission("sec-Workbench", "Access Files", "Open?", nullptr), 0);
    EXPECT_TRUE(dialogs->shown.empty());
    object->Release();
}
