// The COM server side: class objects by CLSID, the live-object count behind
// DllCanUnloadNow, aggregation, and the engine every object starts or joins.
#include <ocidl.h>
#include <gtest/gtest.h>
#include "DispatchHelpers.h"
#include "kv/Loader.h"

namespace {
using namespace kvoletest;

// The class ids of objects are made through IUnknown and must answer IID_IKvOle as well, while
// those of property pages are asked straight for IPropertyPage2. The requests between the two
// loops must fail, each with its own code.
TEST(ServerObjects, ClassObjectsAreHandedOutForTheRowsOfTheTable) {
    for (const GUID* clsid : {&kvole::CLSID_Component, &kvole::CLSID_KvOle, &kvole::CLSID_Autoobject}) {
        IUnknown* object = nullptr;
        // ASSERT rather than EXPECT, because the pointer is dereferenced right after; a failed
        // creation ends the test here instead of crashing it.
        ASSERT_EQ(NewObject(*clsid, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
        void* own = nullptr;
        EXPECT_EQ(object->QueryInterface(kvole::IID_IKvOle, &own), S_OK);
        if (own) static_cast<IUnknown*>(own)->Release();
        object->Release();
    }
    void* out = nullptr;
    // A library id is a well-formed GUID that names no class, so the lookup itself fails, and the
    // out pointer must read null afterwards.
    EXPECT_EQ(GetClassObject(kvole::LIBID_KvOleObjects, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    // Here the class is known and only the interface is wrong, which is why the code differs from
    // the one for an unknown class.
    EXPECT_EQ(GetClassObject(kvole::CLSID_Autoobject, IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(GetClassObject(kvole::CLSID_Autoobject, IID_IClassFactory, nullptr), E_INVALIDARG);
    for (const GUID* clsid : {&kvole::CLSID_GeneralPage, &kvole::CLSID_AttributesPage, &kvole::CLSID_MethodsPage}) {
        IUnknown* page = nullptr;
        ASSERT_EQ(NewObject(*clsid, IID_IPropertyPage2, reinterpret_cast<void**>(&page)), S_OK);
        page->Release();
    }
}

// The answer follows one count through the test: 0 with only the factory held, 1 under the lock, 0
// again, 1 with the object, 0 at the end. An object left alive by an earlier test in the process
// would already fail the first check.
TEST(ServerObjects, TheLibraryStaysLoadedWhileAnObjectLivesOrTheServerIsLocked) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(GetClassObject(kvole::CLSID_Autoobject, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_OK) << "a class object is no live object";
    factory->LockServer(TRUE);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(CanUnloadNow(), S_OK);

    IDispatch* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    // The creation reference is the first one, so AddRef answers 2 and the two releases answer 1
    // and 0.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(object->Release(), 0u) << "the call that answers 0 destroyed the object";
    EXPECT_EQ(CanUnloadNow(), S_OK);
    factory->Release();
}

// A minimal outer object: it answers IUnknown itself and hands everything else to the
// inner object it aggregates.
struct Outer : IUnknown {
    IUnknown* inner = nullptr;
    // Starts at 1 for the test's own hold. The object lives on the stack, so Release only counts
    // and deletes nothing.
    LONG count = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (IsEqualIID(riid, IID_IUnknown)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        // The inner object finds the interface, but the reference it adds must land on this
        // object's count.
        return inner->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
};

TEST(ServerObjects, AnAggregatedObjectAnswersThroughItsOuterObject) {
    Outer outer;
    void* refused = nullptr;
    // COM lets an aggregating caller ask for IUnknown only, since that is how the outer object
    // gets hold of the inner one's own unknown. Any other interface is refused.
    EXPECT_EQ(NewObject(kvole::CLSID_Autoobject, IID_IDispatch, &refused, &outer), E_INVALIDARG);
    EXPECT_EQ(CanUnloadNow(), S_OK) << "no object was made for the refused request";

    ASSERT_EQ(NewObject(kvole::CLSID_Autoobject, IID_IUnknown, reinterpret_cast<void**>(&outer.inner), &outer), S_OK);
    IDispatch* dispatch = nullptr;
    // Traces the outer count: 1 at the start, 2 with the dispatch interface, 3 with the identity
    // pointer, then back to 1 through the two releases.
    ASSERT_EQ(outer.inner->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    EXPECT_EQ(outer.count, 2) << "the interface counts on the outer object";
    IUnknown* identity = nullptr;
    ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer)) << "the object's identity is the outer object's";
    identity->Release();
    dispatch->Release();
    EXPECT_EQ(outer.count, 1);
    // This pointer is the inner object's own unknown, counted apart from the outer object, so its
    // single release ends the inner object.
    EXPECT_EQ(outer.inner->Release(), 0u);
    EXPECT_EQ(CanUnloadNow(), S_OK);
}

// The engine comes from the loader beside KVOLE, and starting it leaves the container's
// current directory as it was. The first object starts the environment, later ones join
// it, and it stops with the last of them.
TEST(ServerObjects, TheEngineStartsOnceFromTheLibrarysFolderAndStopsWithTheLastObject) {
    char before[MAX_PATH] = "", after[MAX_PATH] = "";
    GetCurrentDirectoryA(MAX_PATH, before);
    IDispatch* first = NewProbeObject();
    ASSERT_NE(first, nullptr);
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, before);
    EXPECT_NE(GetModuleHandleA(ServerFolder::Get().Path("KVLOADER.dll").c_str()), nullptr)
        << "the loader beside KVOLE is the one loaded";
    ProjectCache* started = RunningEnvironment();
    ASSERT_NE(started, nullptr);
    IDispatch* second = NewProbeObject();
    ASSERT_NE(second, nullptr);
    ProjectCache* joined = RunningEnvironment();
    EXPECT_EQ(joined, started) << "the second object joined the first one's environment";
    // Both environment references go back before the first object does, so that from then on only
    // the second object can be what keeps the environment running.
    if (joined) joined->Release();
    started->Release();
    first->Release();
    ProjectCache* still = RunningEnvironment();
    EXPECT_NE(still, nullptr) << "the second object keeps it running";
    if (still) still->Release();
    second->Release();
    EXPECT_EQ(RunningEnvironment(), nullptr) << "gone with the last object";
}

// An environment another host of the process started is the one the objects join.
TEST(ServerObjects, ObjectsJoinAnEnvironmentAnotherHostStarted) {
    // The test plays the other host: it makes and initialises a loader itself and holds the
    // project cache before any KVOLE object exists.
    KvObject* made = nullptr;
    ASSERT_EQ(LoaderFactory()->CreateInstance(nullptr, &made), 0);
    auto* loader = static_cast<Loader*>(made);
    ASSERT_EQ(loader->Init(0, 0), 0);
    KvComponent* hostCache = nullptr;
    ASSERT_EQ(loader->GetProjectCache(&hostCache), 0);
    IDispatch* object = NewProbeObject();
    ASSERT_NE(object, nullptr);
    ProjectCache* seen = RunningEnvironment();
    // Both sides are compared as KvComponent pointers. A null answer stays null through the cast
    // and fails the comparison without a crash.
    EXPECT_EQ(static_cast<KvComponent*>(seen), hostCache);
    if (seen) seen->Release();
    object->Release();
    seen = RunningEnvironment();
    EXPECT_EQ(static_cast<KvComponent*>(seen), hostCache) << "the host's environment outlives the object";
    if (seen) seen->Release();
    // With the object already gone, the host's two references are the last, and the environment
    // must end with them.
    hostCache->Release();
    loader->Release();
    EXPECT_EQ(RunningEnvironment(), nullptr);
}

}
