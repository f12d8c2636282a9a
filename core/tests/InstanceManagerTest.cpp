/*
 * Drives an InstanceManager made by the core library against a user manager and an engine that
 * record what they are told. A test first arranges services and factories in core.cache and then
 * calls Make, because the manager looks for them there. Plain registrations leave the user manager
 * alone; those for a requester ask it first, and a requester it did not know is announced to the
 * engine. Return codes, recorded calls and reference counts are then compared.
 */
#include <string>
#include <thread>
#include <vector>
#include "CoreLibraryFixture.h"
#include "TestFiles.h"
#include "kv/InstanceManager.h"
#include "kv/KvValue.h"
#include "kv/UsrManager.h"

namespace {
// The user manager lies outside the system: this one knows the keys it is given and
// records what it is told.
class FakeUsrManager : public UsrManager {
public:
    std::vector<int32_t> known;
    std::vector<int32_t> queried, released;
    bool failQuery = false, failRelease = false;
    // Only a new requester gets an answer, 0; for a known one the status is also 0 but *answer
    // keeps the caller's value, so the caller must set it beforehand. A new key is known from then
    // on.
    KvStatus QueryRequester(int32_t requester, int16_t* answer) override {
        queried.push_back(requester);
        if (failQuery) return -1;
        bool isKnown = false;
        for (int32_t k : known) isKnown = isKnown || k == requester;
        if (!isKnown) { *answer = 0; known.push_back(requester); }
        return 0;
    }
    KvStatus ReleaseRequester(int32_t requester) override {
        released.push_back(requester);
        return failRelease ? -1 : 0;
    }
};

// The host's engine object: records the events it receives.
class EngineSink : public KvComponent {
public:
    struct Received { int16_t member; std::vector<intptr_t> numbers; };
    std::vector<Received> received;
    // The parameters are numbers carried in pointer slots: they are turned back into integers and
    // never dereferenced. A null list gives no numbers.
    KvStatus Invoke(int16_t member, int16_t, KvPtrList* params, void*) override {
        Received r{member, {}};
        for (int16_t i = 0; params && i < params->GetCount(); ++i) r.numbers.push_back(reinterpret_cast<intptr_t>(params->GetAt(i)));
        received.push_back(r);
        return 0;
    }
};

class Plain : public KvComponent {};

KvSimpleFactory<FakeUsrManager> usrManagerFactory("UsrManager");

struct InstanceManagerTest : ::testing::Test {
    CoreLibrary core;
    InstanceManager* manager = nullptr;
    FakeUsrManager* users = nullptr;
    EngineSink engine;
    Plain a, b, c;

    void SetUp() override {
        ASSERT_TRUE(core.Loaded());
        // engine is a member, not a heap object. This reference keeps its count from reaching 0
        // when the manager lets go, and gives TearDown a count of 1 to compare with.
        engine.AddRef();
        core.cache.factories["USRMANAGER"] = &usrManagerFactory;
    }
    void TearDown() override {
        if (manager) EXPECT_EQ(manager->Release(), 0);
        EXPECT_EQ(engine.GetRefCount(), 1) << "the manager gave its engine reference back";
    }
    // Kept out of SetUp so that a test can add or remove services before the manager exists. users
    // takes no reference, and is null when no user manager was made.
    void Make() {
        manager = core.Create<InstanceManager>("InstanceManager");
        ASSERT_NE(manager, nullptr);
        users = static_cast<FakeUsrManager*>(core.cache.shared[ServiceUserManager]);
    }
};
}

TEST_F(InstanceManagerTest, FactoryNamesItsMessageModuleAndMakesTheUserManager) {
    KvFactory* factory = core.Factory("instancemanager");
    ASSERT_NE(factory, nullptr);
    const char* alternate = nullptr;
    ASSERT_EQ(factory->GetName(&alternate, 1033), 0);
    EXPECT_STREQ(alternate, "ERUSRMGR.US0");
    Make();
    ASSERT_NE(users, nullptr) << "the new user manager becomes service 17";
    EXPECT_EQ(users->GetRefCount(), 1);
}

// Instance a gets one entry in Form and one in Table. Unregister removes just the Form one, so a
// is still registered, FORM then fails and TABLE succeeds. The case of the class name does not
// matter.
TEST_F(InstanceManagerTest, RegisterUnregisterAndTwiceRegisteredInstances) {
    Make();
    struct Step { const char* op; Plain* instance; const char* className; KvStatus expected; };
    const Step steps[] = {
        {"is", &a, nullptr, -1},
        {"register", &a, "Form", 0}, {"register", &a, "Table", 0}, {"register", &b, "form", 0},
        {"is", &a, nullptr, 0}, {"is", &b, nullptr, 0},
        {"unregister", &a, nullptr, 0}, {"is", &a, nullptr, 0},
        {"unregisterIn", &a, "FORM", -1}, {"unregisterIn", &a, "TABLE", 0}, {"is", &a, nullptr, -1},
        {"unregister", &a, nullptr, -1},
        {"unregisterIn", &b, "Form", 0}, {"is", &b, nullptr, -1},
        {"register", nullptr, "Form", -1},
    };
    for (const Step& s : steps) {
        std::string op(s.op);
        KvStatus status = op == "is" ? manager->IsRegistered(s.instance)
                        : op == "register" ? manager->Register(s.className, s.instance)
                        : op == "unregister" ? manager->Unregister(s.instance)
                        : manager->UnregisterInClass(s.className, s.instance);
        EXPECT_EQ(status, s.expected) << op << " " << (s.className ? s.className : "");
    }
    EXPECT_TRUE(users->queried.empty()) << "plain registrations leave the user manager alone";
}

TEST_F(InstanceManagerTest, NewRequestersAreAnnouncedToTheEngine) {
    core.cache.shared[ServiceEngine] = &engine;
    Make();
    // One reference is the fixture's and one the manager's.
    EXPECT_EQ(engine.GetRefCount(), 2);
    users->known = {4};
    EXPECT_EQ(manager->RegisterFor("Form", &a, 4), 0);
    EXPECT_TRUE(engine.received.empty()) << "a known requester is not announced";
    EXPECT_EQ(manager->RegisterFor("Form", &b, 8), 0);
    ASSERT_EQ(engine.received.size(), 1u);
    EXPECT_EQ(engine.received[0].member, EventNewRequester);
    // The requester key 8 is not among the numbers; the next test gets the same 0x8006 for
    // requester 2.
    EXPECT_EQ(engine.received[0].numbers, (std::vector<intptr_t>{-1, -1, 0x8006}));
    EXPECT_EQ(users->queried, (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(manager->IsRegistered(&b), 0);
}

TEST_F(InstanceManagerTest, AnEngineThatAppearsLaterIsFoundAtTheNextNewRequester) {
    Make();
    // Requester 1 is new, but with no engine present the registration still succeeds and its event
    // is dropped, not saved: later just one event arrives.
    EXPECT_EQ(manager->RegisterFor("Form", &a, 1), 0);
    core.cache.shared[ServiceEngine] = &engine;
    EXPECT_EQ(manager->RegisterFor("Form", &b, 2), 0);
    ASSERT_EQ(engine.received.size(), 1u);
    EXPECT_EQ(engine.received[0].numbers[2], 0x8006);
}

TEST_F(InstanceManagerTest, WithoutAUserManagerRequesterOperationsFail) {
    core.cache.factories.erase("USRMANAGER");
    Make();
    EXPECT_EQ(users, nullptr);
    // A refused RegisterFor leaves no entry, while the plain Register below works without a user
    // manager.
    EXPECT_EQ(manager->RegisterFor("Form", &a, 3), -1);
    EXPECT_EQ(manager->IsRegistered(&a), -1);
    manager->Register("Form", &a);
    EXPECT_EQ(manager->UnregisterFor(&a, 3), -1);
    EXPECT_EQ(manager->UnregisterRequester(3), -1);
    EXPECT_EQ(manager->IsRegistered(&a), 0);

    // One registered later as service 17 is taken up.
    FakeUsrManager* late = new FakeUsrManager;
    late->AddRef();
    core.cache.shared[ServiceUserManager] = late;
    EXPECT_EQ(manager->RegisterFor("Form", &b, 3), 0);
    // These are the test's reference and the one the manager took.
    EXPECT_EQ(late->GetRefCount(), 2);
    EXPECT_EQ(late->Release(), 1);
}

TEST_F(InstanceManagerTest, AFailingUserManagerStopsRegistration) {
    Make();
    users->failQuery = true;
    EXPECT_EQ(manager->RegisterFor("Form", &a, 3), -1);
    EXPECT_EQ(manager->IsRegistered(&a), -1);
}

TEST_F(InstanceManagerTest, UnregisterRequesterRemovesEveryEntryOfTheKey) {
    Make();
    manager->RegisterFor("Form", &a, 5);
    manager->RegisterFor("Form", &b, 5);
    manager->RegisterFor("Table", &c, 6);
    manager->Register("Table", &a);
    EXPECT_EQ(manager->UnregisterRequester(5), 0);
    // One ReleaseRequester call is made for each entry removed, here those of a and b.
    EXPECT_EQ(users->released, (std::vector<int32_t>{5, 5}));
    EXPECT_EQ(manager->IsRegistered(&b), -1);
    EXPECT_EQ(manager->IsRegistered(&a), 0) << "its plain entry stays";
    EXPECT_EQ(manager->IsRegistered(&c), 0);
    EXPECT_EQ(manager->UnregisterRequester(5), 0) << "no entry left is no failure";
    users->failRelease = true;
    EXPECT_EQ(manager->UnregisterRequester(6), -1);
}

TEST_F(InstanceManagerTest, UnregisterForTellsTheUserManagerOnlyForRegisteredInstances) {
    Make();
    manager->RegisterFor("Form", &a, 5);
    manager->RegisterFor("Form", &a, 6);
    EXPECT_EQ(manager->UnregisterFor(&b, 5), -1);
    EXPECT_TRUE(users->released.empty());
    EXPECT_EQ(manager->UnregisterFor(&a, 6), 0);
    EXPECT_EQ(users->released, (std::vector<int32_t>{6}));
    EXPECT_EQ(manager->UnregisterRequester(6), 0);
    EXPECT_EQ(users->released.size(), 1u) << "key 6's entry went with UnregisterFor";
    users->failRelease = true;
    // When the user manager refuses, the entry stays as well.
    EXPECT_EQ(manager->UnregisterFor(&a, 5), -1);
    EXPECT_EQ(manager->IsRegistered(&a), 0);
}

TEST_F(InstanceManagerTest, ReleasedComponentsLeaveTheRegistry) {
    Make();
    // A component's last Release finds the manager through this slot. The slot has to be cleared
    // at the end, because TearDown releases the manager while core is still alive.
    core.cache.shared[ServiceInstanceManager] = manager;
    StringValue* text = core.Create<StringValue>("String");
    ASSERT_EQ(manager->Register("String", text), 0);
    text->AddRef();
    text->Release();
    EXPECT_EQ(manager->IsRegistered(text), 0);
    text->Release();
    // The object is gone by now, so text may no longer be dereferenced.
    EXPECT_EQ(manager->IsRegistered(text), -1);
    core.cache.shared.erase(ServiceInstanceManager);
}

TEST_F(InstanceManagerTest, DumpToFileWritesNothing) {
    Make();
    TestFiles files;
    std::string path = files.Fresh("kvdebug.txt");
    manager->Register("Form", &a);
    EXPECT_EQ(manager->DumpToFile(path.c_str()), 0);
    EXPECT_FALSE(TestFiles::Exists(path));
}

TEST_F(InstanceManagerTest, ThreadsRegisterAndUnregisterConcurrently) {
    Make();
    constexpr int PerThread = 300;
    // Sized once, so the addresses handed to the manager stay put. Each thread works on its own
    // 300 objects, and only the manager is shared.
    std::vector<Plain> objects(4 * PerThread);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Odd threads say Form and even ones FORM, so all four work on the same class.
            for (int i = 0; i < PerThread; ++i) manager->Register(t % 2 ? "Form" : "FORM", &objects[t * PerThread + i]);
            for (int i = 0; i < PerThread; i += 2) manager->Unregister(&objects[t * PerThread + i]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    // PerThread is even, so i has the same parity as the index within its thread's block, where
    // the even ones were unregistered.
    for (size_t i = 0; i < objects.size(); ++i)
        ASSERT_EQ(manager->IsRegistered(&objects[i]), i % 2 ? 0 : -1) << i;
}
