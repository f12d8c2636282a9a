// The OleProxy factory: any component of the environment handed out as an automation
// object, with the application object's references following the object's.
#include <gtest/gtest.h>
#include "DispatchHelpers.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

namespace {
using namespace kvoletest;

// Looks up the factory function that the library exports. A missing export gives null, which the
// test reports as a failed assertion.
KvFactory* ProxyFactory(const char* className) {
    auto* entry = ServerFolder::Get().Entry<KvFactory*(const char*)>("GetDllFactory");
    return entry ? entry(className) : nullptr;
}

class Application : public KvObject {};

TEST(OleProxy, WrapsAComponentAsAnAutomationObjectThatMirrorsItsReferences) {
    KvFactory* factory = ProxyFactory("OleProxy");
    ASSERT_NE(factory, nullptr);
    // The factory does not depend on the class name: a null name and an unknown one yield the same
    // object.
    EXPECT_EQ(ProxyFactory(nullptr), factory);
    EXPECT_EQ(ProxyFactory("Anything"), factory);
    IDispatch* host = NewProbeObject();   // keeps the environment running
    ASSERT_NE(host, nullptr);
    ProjectCache* cache = RunningEnvironment();
    ASSERT_NE(cache, nullptr);
    KvFactory* obtained = nullptr;
    ASSERT_EQ(cache->GetFactory("OleProxy", &obtained), 0) << "the class map names KVOLE for OleProxy";
    EXPECT_EQ(obtained, factory);

    auto* application = new Application;
    // This reference belongs to the test and keeps the application alive until the end. The base
    // count is taken after the object is registered, so references held through that registration
    // are already in it.
    application->AddRef();
    ASSERT_EQ(cache->SetSharedObject(ServiceApplication, application), 0);
    const int32_t base = application->GetRefCount();
    KvComponent* probe = nullptr;
    ASSERT_EQ(cache->CreateInstanceByName("OleProbe", &probe, nullptr), 0);

    IDispatch* wrapped = nullptr;
    // The factory's signature speaks of KvObject, but what it stores is an IDispatch pointer. The
    // result may be used only through that interface.
    ASSERT_EQ(obtained->CreateInstance(probe, reinterpret_cast<KvObject**>(&wrapped)), 0);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(application->GetRefCount(), base + 1) << "one for the one reference handed out";
    wrapped->AddRef();
    EXPECT_EQ(application->GetRefCount(), base + 2);

    // The property and the method are called by ids looked up by name, which shows that calls on
    // the wrapper reach the component inside.
    Call put;
    put.named.push_back({DISPID_PROPERTYPUT, Variant(9)});
    ASSERT_EQ(put.Run(wrapped, IdOf(wrapped, L"Count"), DISPATCH_PROPERTYPUT), S_OK);
    Call add;
    add.positional = {Variant(1), Variant(2)};
    ASSERT_EQ(add.Run(wrapped, IdOf(wrapped, L"Add"), DISPATCH_METHOD), S_OK);
    EXPECT_EQ(add.result.Text(), "3:3");

    wrapped->Release();
    // The last release destroys the wrapper, and the application's count falls back with it.
    EXPECT_EQ(wrapped->Release(), 0u);
    EXPECT_EQ(application->GetRefCount(), base);

    EXPECT_NE(obtained->CreateInstance(nullptr, reinterpret_cast<KvObject**>(&wrapped)), 0) << "nothing to wrap";
    // The shared slot is emptied while the test still holds the application, before the references
    // to it and to the environment are given back.
    cache->SetSharedObject(ServiceApplication, nullptr);
    probe->Release();
    obtained->Release();
    application->Release();
    cache->Release();
    host->Release();
    // Unloading is allowed once no object of the library is alive, so a leaked wrapper would show
    // here.
    EXPECT_EQ(CanUnloadNow(), S_OK) << "neither the wrapped nor the refused object is left";
}

}
