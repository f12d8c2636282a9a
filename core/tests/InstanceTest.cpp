// Instances made by the project cache: the implementation built from the description,
// forwarding, the visual protocol, links, requesters and the remote start.
#include "EnvironmentFixture.h"
#include "kv/InstanceManager.h"

namespace {
// Builds descriptions whose class text picks the implementation, and creates instances from them
// through the project cache.
struct InstanceTest : EnvironmentTest {
    CompDesc* Described(const char* name, const char* classText) {
        auto* description = Make<CompDesc>("CompDesc", name);
        description->SetClassText(classText);
        return description;
    }
    // Gives null when creation fails. The instance goes to Keep, so a test does not release it
    // itself.
    Instance* Create(KvComponent* description, KvComponent* link = nullptr) {
        KvComponent* out = nullptr;
        if (cache->CreateInstance(description, &out, link) != 0) return nullptr;
        return Keep(static_cast<Instance*>(out));
    }
    // The reference is given back at once, so the pointer is good only while the instance lives.
    // The cast is valid only for instances implemented by Widget.
    static Widget* ImplementationOf(Instance* instance) {
        KvComponent* implementation = nullptr;
        if (instance->GetImplementation(&implementation) != 0) return nullptr;
        implementation->Release();
        return static_cast<Widget*>(implementation);
    }
    // A remote description: flag 0x2000 and a "Remote" link naming the server's component.
    CompDesc* RemoteDescription(int16_t localInstance, bool withPath = true) {
        // The class text stays Widget: with LocalInstance 1 that class runs here, with 0 Remote
        // takes its place. A negative localInstance leaves the attribute out.
        CompDesc* description = Described("Far", "Widget");
        description->SetFlag(0x2000, 1);
        CompDesc* link = Described("Server", "Remote");
        if (withPath) link->AddAttribute(MakeAttribute("ProjectPath", KvTypeString, "C:\\Server\\Demo.kvd"));
        link->AddAttribute(MakeAttribute("ComponentName", KvTypeString, "Main"));
        if (localInstance >= 0) link->AddAttribute(MakeAttribute("LocalInstance", KvTypeShort, &localInstance));
        description->AddLink(link);
        return description;
    }
};

// Records the registrations made for requesters and may refuse them.
class RecordingManager : public FakeInstanceManager {
public:
    std::vector<std::string> log;
    KvStatus answer = 0;
    // The call is logged before the answer is given, so a refused registration shows in log as
    // well.
    KvStatus RegisterFor(const char* name, KvObject*, int32_t key) override {
        log.push_back(std::string("register ") + name + " " + std::to_string(key));
        return answer;
    }
    KvStatus UnregisterFor(KvObject*, int32_t key) override {
        log.push_back("unregister " + std::to_string(key));
        return 0;
    }
};
}

TEST_F(InstanceTest, BuildsTheImplementationFromTheClassTextAndForwards) {
    CompDesc* description = Described("Main", "Widget");
    Instance* instance = Create(description);
    ASSERT_NE(instance, nullptr);
    Widget* widget = ImplementationOf(instance);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widgetFactory.lastOuter, instance);           // made with the instance as first argument
    EXPECT_EQ(Name(widget), "Main");
    const char* text = nullptr;
    ASSERT_EQ(instance->GetImplementationClass(&text), 0);
    EXPECT_STREQ(text, "Widget");
    ASSERT_EQ(instance->GetClassText(&text), 0);
    EXPECT_STREQ(text, "Widget");
    // Index 0 is the description and index 1 the link, which this instance does not have.
    KvComponent* attached = nullptr;
    ASSERT_EQ(instance->GetAttached(&attached, 0), 0);
    EXPECT_EQ(attached, description);
    attached->Release();
    EXPECT_EQ(instance->GetAttached(&attached, 1), -1);     // no link
    EXPECT_EQ(instance->GetAttached(&attached, 2), -1);
    EXPECT_EQ(instance->Invoke(3, 1, nullptr, nullptr), 0);
    EXPECT_EQ(widget->calls, std::vector<std::string>{"Invoke 3 1"});

    // The non-null start value lets the test see that a failed creation sets out to null.
    KvComponent* out = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(cache->CreateInstance(Described("Odd", "NoSuchClass"), &out, nullptr), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(cache->CreateInstance(nullptr, &out, nullptr), -1);
}

// Activate and Deactivate are each called twice in a row, but calls holds a single Open and a
// single Close, because a repeat in the same state does not reach the widget. The calls made
// before Activate leave no trace in it either.
TEST_F(InstanceTest, VisualProtocolFollowsTheActiveState) {
    Instance* instance = Create(Described("Main", "Widget"));
    ASSERT_NE(instance, nullptr);
    Widget* widget = ImplementationOf(instance);
    RECT rect{};
    EXPECT_EQ(instance->Deactivate(), 0);                    // inactive: no Close
    EXPECT_EQ(instance->SetParentWindow(nullptr), -1);
    EXPECT_EQ(instance->Hide(), -1);
    EXPECT_EQ(instance->SetRect(&rect), -1);
    EXPECT_EQ(instance->GetDesignSize(&rect), -1);
    EXPECT_EQ(instance->Paint(nullptr, &rect), -1);
    void* member = nullptr;
    EXPECT_EQ(instance->GetMember("Caption", &member), 0);   // not bound to the active state
    ASSERT_EQ(instance->Activate(HostViewer, 0), 0);
    ASSERT_EQ(instance->Activate(HostViewer, 0), 0);
    ASSERT_EQ(instance->GetDesignSize(&rect), 0);
    EXPECT_EQ(rect.right, 40);
    EXPECT_EQ(instance->SetParentWindow(nullptr), 0);
    // Render fails: the class picture is drawn, asked for once.
    EXPECT_EQ(instance->Paint(nullptr, &rect), 0);
    // Each Paint tries Render first and then falls back; the picture is loaded once and drawn for
    // both calls.
    EXPECT_EQ(instance->Paint(nullptr, &rect), 0);
    EXPECT_EQ(widgetFactory.pictureLoads, 1);
    ASSERT_NE(widgetFactory.picture, nullptr);
    EXPECT_EQ(widgetFactory.picture->draws, 2);
    ASSERT_EQ(instance->Deactivate(), 0);
    ASSERT_EQ(instance->Deactivate(), 0);
    EXPECT_EQ(widget->calls, (std::vector<std::string>{"Open 3", "ShowIn", "Render", "Render", "Close"}));
}

// A null class text means the held link, or the first link when none is held. Asking by class text
// makes the match the held one: null yields plain before the request for "Remote" and remote after
// it.
TEST_F(InstanceTest, LinksByClassText) {
    CompDesc* description = Described("Main", "Widget");
    CompDesc* plain = Described("Other", "Widget");
    CompDesc* remote = Described("Server", "Remote");
    description->AddLink(plain);
    description->AddLink(remote);
    Instance* instance = Create(description);
    ASSERT_NE(instance, nullptr);
    CompDesc* link = nullptr;
    ASSERT_EQ(instance->GetLink(&link, nullptr), 0);         // the first link, not kept
    EXPECT_EQ(link, plain);
    link->Release();
    EXPECT_EQ(instance->GetLink(&link, "remote"), -1);       // class text compared with case
    ASSERT_EQ(instance->GetLink(&link, "Remote"), 0);
    EXPECT_EQ(link, remote);
    link->Release();
    ASSERT_EQ(instance->GetLink(&link, nullptr), 0);         // now the held one
    EXPECT_EQ(link, remote);
    link->Release();
    KvComponent* attached = nullptr;
    ASSERT_EQ(instance->GetAttached(&attached, 1), 0);
    EXPECT_EQ(attached, remote);
    attached->Release();

    // A link passed at creation is held from the start, though the description itself has none.
    Instance* linked = Create(Described("Second", "Widget"), plain);
    ASSERT_NE(linked, nullptr);
    ASSERT_EQ(linked->GetAttached(&attached, 1), 0);
    EXPECT_EQ(attached, plain);
    attached->Release();
}

TEST_F(InstanceTest, RequestersAreRecordedAndRegistered) {
    KvComponent* out = nullptr;
    // Without a manager the creation still succeeds and the key is just stored in the instance.
    ASSERT_EQ(cache->CreateInstanceFor(Described("Main", "Widget"), &out, 42, nullptr), 0);   // no manager
    int32_t key = 0;
    static_cast<Instance*>(out)->GetRequesterKey(&key);
    EXPECT_EQ(key, 42);
    out->Release();

    auto* manager = new RecordingManager;
    manager->AddRef();
    ASSERT_EQ(cache->SetSharedObject(ServiceInstanceManager, manager), 0);
    ASSERT_EQ(cache->CreateInstanceFor(Described("Main2", "Widget"), &out, 7, nullptr), 0);
    // The second reference shows that the answer is not the count: Release gives 0 while one
    // reference is left.
    out->AddRef();
    EXPECT_EQ(out->Release(), 0);                            // every release unregisters and answers 0
    EXPECT_EQ(out->GetRefCount(), 1);
    out->Release();
    ASSERT_EQ(cache->CreateInstanceByNameFor("Widget", &out, 8, nullptr), 0);
    out->Release();
    // A refused registration undoes the creation: the new instance is released, which logs
    // "unregister 9" after "register Instance 9".
    manager->answer = -1;
    out = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(cache->CreateInstanceFor(Described("Main3", "Widget"), &out, 9, nullptr), -1);
    EXPECT_EQ(out, nullptr);
    // The name logged is Instance when a description was given and Widget when a class name was.
    // Key 7 is unregistered twice because its instance saw two releases.
    EXPECT_EQ(manager->log, (std::vector<std::string>{"register Instance 7", "unregister 7", "unregister 7",
                                                       "register Widget 8", "unregister 8", "register Instance 9",
                                                       "unregister 9"}));
    // The slot is emptied first; then the test gives back its own reference from AddRef.
    cache->SetSharedObject(ServiceInstanceManager, nullptr);
    manager->Release();
}

TEST_F(InstanceTest, ByClassNameUsesACopyOfTheClassDescription) {
    KvComponent* out = nullptr;
    ASSERT_EQ(cache->CreateInstanceByName("widget", &out, nullptr), 0);
    auto* instance = Keep(static_cast<Instance*>(out));
    KvComponent* attached = nullptr;
    ASSERT_EQ(instance->GetAttached(&attached, 0), 0);
    CompDesc* classDescription = nullptr;
    ASSERT_EQ(widgetFactory.GetClassDescription(&classDescription), 0);
    EXPECT_NE(attached, classDescription);                  // a clone
    // The lookup ignores case: widget was asked for, and the description carries the name Widget.
    EXPECT_EQ(Name(attached), "Widget");
    // The attributes were copied along with the description.
    KvComponent* caption = nullptr;
    ASSERT_EQ(static_cast<CompDesc*>(attached)->GetAttributeByName("Caption", &caption, 0), 0);
    caption->Release();
    classDescription->Release();
    attached->Release();
    EXPECT_EQ(widgetFactory.lastOuter, instance);
    // This overwrites out, which still held the earlier instance; Keep was given that one, so no
    // reference is lost.
    EXPECT_EQ(cache->CreateInstanceByName("Nothing", &out, nullptr), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(InstanceTest, RemoteDescriptionsNeedALinkAndTheRemoteClass) {
    CompDesc* description = Described("Far", "Widget");
    description->SetFlag(0x2000, 1);
    KvComponent* out = reinterpret_cast<KvComponent*>(1);
    EXPECT_EQ(cache->CreateInstance(description, &out, nullptr), -1);   // no "Remote" link
    EXPECT_EQ(out, nullptr);
    // Now the link is there, and it is the missing class that makes creation fail.
    loader.classes.erase("REMOTE");
    EXPECT_EQ(cache->CreateInstance(RemoteDescription(-1), &out, nullptr), -1);   // no Remote library
    EXPECT_EQ(out, nullptr);
}

TEST_F(InstanceTest, RemoteStartCreatesTheComponentOnTheServer) {
    // LocalInstance 0 makes the component run on the server: Remote gets an Init, then an Invoke 3
    // with the path and the component name from the link.
    CompDesc* description = RemoteDescription(0);
    description->AddLink(Described("Extra", "Widget"));
    Instance* instance = Create(description);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(FakeRemote::requests, (std::vector<std::string>{
        "Init 0", "Invoke 3 C:\\Server\\Demo.kvd Main 1 params 5"}));
    KvComponent* attached = nullptr;
    ASSERT_EQ(instance->GetAttached(&attached, 0), 0);
    EXPECT_EQ(Name(attached), "OnServer");                  // the server's description replaces ours
    // Starts at 1, so the check below fails if TestFlag does not write the value.
    int16_t trusted = 1;
    attached->TestFlag(FlagTrustedRequester, &trusted);
    EXPECT_EQ(trusted, 0);                                   // the server's trust mark is dropped
    attached->Release();
    const char* implementationClass = nullptr;
    instance->GetImplementationClass(&implementationClass);
    EXPECT_STREQ(implementationClass, "Remote");

    FakeRemote::initStatus = -1;
    KvComponent* out = nullptr;
    EXPECT_EQ(cache->CreateInstance(RemoteDescription(0), &out, nullptr), -1);
    // initStatus is static, so it has to be reset: the next creation should fail for want of
    // ProjectPath and not because of Init.
    FakeRemote::initStatus = 0;
    EXPECT_EQ(cache->CreateInstance(RemoteDescription(0, false), &out, nullptr), -1);   // no ProjectPath
    EXPECT_EQ(out, nullptr);
}

TEST_F(InstanceTest, LocalInstanceFetchesTheDescriptionAndRunsHere) {
    // LocalInstance 1 only fetches the description, with Invoke 9. The instance then drops the
    // link and runs a Widget of this process under the fetched description.
    Instance* instance = Create(RemoteDescription(1));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(FakeRemote::requests.back(), "Invoke 9 C:\\Server\\Demo.kvd Main params 7");
    Widget* widget = ImplementationOf(instance);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->GetFactory(), &widgetFactory);
    KvComponent* attached = nullptr;
    ASSERT_EQ(instance->GetAttached(&attached, 0), 0);
    EXPECT_EQ(Name(attached), "Fetched");
    int16_t trusted = 1;
    attached->TestFlag(FlagTrustedRequester, &trusted);
    EXPECT_EQ(trusted, 0);                                   // belongs to no trusted project
    attached->Release();
    EXPECT_EQ(instance->GetAttached(&attached, 1), -1);      // the link is gone

    // A description of a project whose path is a trusted host gets the trust mark.
    Project* project = Make<Project>("Project");
    // Here the description belongs to a project; in the first half of the test it had none, and
    // the flag came out 0.
    project->SetPath("c:\\trusted");
    project->NewComponent("Remote");
    CompDesc* description = RemoteDescription(1);
    ASSERT_EQ(project->AddComponentDesc("Remote", description), 0);
    Instance* trustedInstance = Create(description);
    ASSERT_NE(trustedInstance, nullptr);
    ASSERT_EQ(trustedInstance->GetAttached(&attached, 0), 0);
    // The variable is still 0 from the check above, so the 1 expected below must be written by
    // this call.
    attached->TestFlag(FlagTrustedRequester, &trusted);
    EXPECT_EQ(trusted, 1);
    attached->Release();

    // A failed fetch fails the whole creation; there is no fallback to the local description.
    FakeRemote::invokeStatus = -1;
    KvComponent* out = nullptr;
    EXPECT_EQ(cache->CreateInstance(RemoteDescription(1), &out, nullptr), -1);
    EXPECT_EQ(out, nullptr);
}
