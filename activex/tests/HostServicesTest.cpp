// The host services the project control offers its forms (the environment's service 15):
// a URL fetched into a file from a small HTTP server on the loopback interface that the
// test runs, and a URL shown through the container's hyperlink frame, a recording stand-in
// for the browser. Also the safety answers a web page's container asks for.
#include <objsafe.h>
#include "ControlFixture.h"
#include "LoopbackServer.h"
#include "kv/HostServices.h"
#include "kv/Project.h"

namespace {
using namespace kvoletest;

struct HostServicesTest : ControlTest {
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_FALSE(SampleProject::Get().Image().empty());
        IStream* stream = StreamOf(SampleProject::Get().Image());
        IPersistStreamInit* persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
        ASSERT_EQ(persist->Load(stream), S_OK);
        persist->Release();
        stream->Release();
        ASSERT_EQ(control->SetClientSite(&container), S_OK);
        ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, nullptr), S_OK);
        environment = RunningEnvironment();
        ASSERT_NE(environment, nullptr);
        KvObject* services = nullptr;
        ASSERT_EQ(environment->GetSharedObject(ServiceHostServices, &services), KvOk);
        hostServices = static_cast<HostServices*>(services);
        // The description of the form the control shows: the project's default form.
        KvComponent* project = nullptr;
        ASSERT_EQ(environment->GetProject(0, &project), KvOk);
        const char* defaultForm = nullptr;
        ASSERT_EQ(static_cast<Project*>(project)->GetDefaultForm(&defaultForm), KvOk);
        ASSERT_EQ(static_cast<Project*>(project)->FindByPath(defaultForm, &shownForm, 1), KvOk);
        project->Release();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        localFile = std::string(temp) + "kvole-fetch-" + std::to_string(GetCurrentProcessId()) + ".txt";
    }
    void TearDown() override {
        if (shownForm) shownForm->Release();
        if (hostServices) hostServices->Release();
        if (environment) environment->Release();
        DeleteFileA(localFile.c_str());
        ControlTest::TearDown();
    }
    ProjectCache* environment = nullptr;
    HostServices* hostServices = nullptr;
    KvComponent* shownForm = nullptr;
    std::string localFile;
    TestContainer container;
};

TEST_F(HostServicesTest, FetchURLStoresTheDataOfALoopbackServerInTheLocalFile) {
    const std::string body = "Forty-two lines of nothing.\r\n" + std::string(5000, 'x') + "\r\nend";
    LoopbackServer server(LoopbackServer::Always(body));
    ASSERT_EQ(hostServices->FetchURL(shownForm, server.Url("data.txt").c_str(), localFile.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(localFile), body);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /data.txt"});

    // A form this host does not show, and a file that cannot be made, are refused.
    EXPECT_EQ(hostServices->FetchURL(reinterpret_cast<KvComponent*>(environment), server.Url("x").c_str(),
                                     localFile.c_str()),
              -1);
    const std::string nowhere = localFile + ".missing\\inside.txt";
    EXPECT_EQ(hostServices->FetchURL(shownForm, server.Url("data.txt").c_str(), nowhere.c_str()), -1);
    EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(HostServicesTest, NavigateURLShowsTheAddressThroughTheContainersHyperlinkFrame) {
    container.offerHyperlinkFrame = true;
    EXPECT_EQ(hostServices->NavigateURL(shownForm, "http://127.0.0.1/page.html", nullptr), 0);
    EXPECT_EQ(hostServices->NavigateURL(shownForm, "http://127.0.0.1/other.html", "_BLANK"), 0);
    EXPECT_EQ(container.hyperlinkFrame.navigations,
              (std::vector<std::string>{"0 http://127.0.0.1/page.html", "2 http://127.0.0.1/other.html"}))
        << "a new window for the target _blank";
    EXPECT_EQ(hostServices->NavigateURL(reinterpret_cast<KvComponent*>(environment), "http://127.0.0.1/", nullptr), -1);
}

TEST_F(HostServicesTest, OnlyScriptingAndStreamLoadingAreDeclaredSafe) {
    IObjectSafety* safety = As<IObjectSafety>(IID_IObjectSafety);
    struct {
        const IID* iid;
        DWORD mask;
        HRESULT expected;
    } cases[] = {
        {&IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, S_OK},
        {&IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_DATA, E_NOINTERFACE},
        {&IID_IPersistStreamInit, INTERFACESAFE_FOR_UNTRUSTED_DATA, S_OK},
        {&IID_IPersistStorage, INTERFACESAFE_FOR_UNTRUSTED_DATA, E_NOINTERFACE},
    };
    for (const auto& c : cases) EXPECT_EQ(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.mask), c.expected);
    DWORD supported = 9, enabled = 9;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistStreamInit, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, static_cast<DWORD>(INTERFACESAFE_FOR_UNTRUSTED_DATA));
    safety->Release();
}

}
