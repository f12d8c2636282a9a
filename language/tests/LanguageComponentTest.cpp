// The Language as a component: made by class name through the Loader from KvLang.dll,
// and the events of the components it binds.
#include "FakeComponent.h"
#include "ScriptTestSupport.h"
#include "kv/FormManager.h"
#include "kv/KvPtrList.h"
#include "kv/Language.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

// Attach must answer -1 for a null application, and the Language must stay usable afterwards: the
// later calls still succeed and report an unattached state.
TEST(LanguageLibrary, TheLoaderMakesItByClassNameAndItRefusesAHostWithoutScripts) {
    RealEnvironment environment("", {"KvLang.dll"});
    ASSERT_TRUE(environment.Ready());
    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("Language", &object), 0);
    ASSERT_NE(object, nullptr);
    auto* language = static_cast<Language*>(object);
    EXPECT_EQ(language->Attach(nullptr, HostViewer), -1);
    // Starting from -1 makes the expected 0 prove that the call wrote its result; mode starts at 0
    // for the same reason, as 2 is expected.
    int32_t kind = -1;
    EXPECT_EQ(language->GetHostKind(&kind), 0);
    EXPECT_EQ(kind, 0) << "nothing was attached";
    int32_t mode = 0;
    EXPECT_EQ(language->GetMode(&mode), 0);
    EXPECT_EQ(mode, 2);
    object->Release();
}

// Through its slot 54, as another library calls it, the Language gives the environment's
// loaded project of a name, or none.
TEST(LanguageLibrary, ItGivesALoadedProjectByName) {
    RealEnvironment environment("", {"KvLang.dll"});
    ASSERT_TRUE(environment.Ready());
    KvObject* object = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("Language", &object), 0);
    auto* language = static_cast<Language*>(object);
    KvObject* made = nullptr;
    ASSERT_EQ(environment.cache->CreateComponent("Project", &made), 0);
    auto* shop = static_cast<Project*>(made);
    shop->SetName("Shop", 0);
    ASSERT_EQ(environment.cache->AddProject(shop), 0);

    // The address 1 is no real project. It shows that a hit overwrites the out pointer and, on the
    // second use, that a miss sets it to null instead of leaving it alone.
    Project* found = reinterpret_cast<Project*>(1);
    EXPECT_EQ(language->GetProjectByName("Shop", &found), 1);
    EXPECT_EQ(found, shop);
    // A successful lookup hands out a reference of its own, which is given back here. The check
    // keeps a failed lookup from calling Release through the address 1.
    if (found == shop) found->Release();
    found = reinterpret_cast<Project*>(1);
    EXPECT_EQ(language->GetProjectByName("Store", &found), 0);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(language->GetProjectByName(nullptr, &found), 0);
    EXPECT_EQ(found, nullptr);

    // The cache drops its entry while the test's own reference still keeps the project alive.
    environment.cache->RemoveProject(shop);
    shop->Release();
    object->Release();
}

namespace {
// Binds one customer to a fresh Language and holds a reference of its own, so a test can still
// read the customer's counters after the Language has let it go.
struct BoundComponent : LanguageFixture {
    BoundComponent() : LanguageFixture("", HostWorkbench) {}
    void SetUp() override {
        LanguageFixture::SetUp();
        customer = new FakeCustomer(environment_.cache);
        customer->AddRef();
        ASSERT_EQ(language->AddComponent(customer, nullptr, 0), 0);
    }
    void TearDown() override {
        // The base teardown comes first, while the customer is still alive; the fixture's
        // reference goes last.
        LanguageFixture::TearDown();
        customer->Release();
    }
    FakeCustomer* customer = nullptr;
};
}  // namespace

TEST_F(BoundComponent, ItsClassAndObjectAreKnownByName) {
    int32_t classType = 0;
    // Lookup ignores case: "CUSTOMER" finds the class, and GetObjectName then gives the name as
    // "Customer".
    ASSERT_EQ(language->GetClassIdByName(&classType, "CUSTOMER"), 0);
    // Only the low 16 bits are compared, so the upper half may hold anything.
    EXPECT_EQ(classType & 0xFFFF, 0x2008);
    const char* name = nullptr;
    ASSERT_EQ(language->GetObjectName(&name, classType), 0);
    EXPECT_STREQ(name, "Customer");
    void* object = nullptr;
    EXPECT_EQ(language->BindObject("customer", nullptr, &object, &classType), 0);
    EXPECT_NE(object, nullptr);
    EXPECT_EQ(language->BindObject("Supplier", nullptr, &object, &classType), -1);
}

TEST_F(BoundComponent, AComponentThatGoesAwayIsForgottenAndScriptsSeeNothing) {
    KvPtrList args(1);
    args.Add(customer);
    // This call, with the component as its one argument, makes the Language forget it; the same
    // call again finds nothing and gives -1.
    EXPECT_EQ(language->Invoke(-9995, 0, &args, nullptr), 0);
    EXPECT_EQ(language->Invoke(-9995, 0, &args, nullptr), -1) << "nothing left to forget";
    // The class name must still compile in the Dim although its object is gone, and Bind must
    // yield Nothing without an error. True prints as -1 followed by a space.
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim c As Customer\r\n"
                        "    Set c = app.Bind(\"Customer\")\r\n"
                        "    Print c Is Nothing\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText;
    EXPECT_EQ(run.printed, std::vector<std::string>{"-1 "});
}

TEST_F(BoundComponent, DetachDropsClassesMadeOnDemandAndMakesTheGlobalsAgain) {
    ASSERT_EQ(language->Detach(), 0);
    int32_t classType = 0;
    EXPECT_EQ(language->GetClassIdByName(&classType, "Customer"), -1);
    EXPECT_EQ(language->GetClassIdByName(&classType, "Component"), 0) << "built-in classes stay";
    // The count can be read after Detach only because the fixture holds its own reference.
    EXPECT_EQ(customer->deactivations, 1) << "the class made on demand took its objects with it";
}
