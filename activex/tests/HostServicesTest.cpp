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

// A container's bind host that makes the control's monikers itself. Its moniker binds as
// the platform's URL monikers do: it takes the bind-status callback registered in the bind
// context, asks it for its bind information, and hands it the data.
struct RecordingBindHost : IBindHost, IMoniker {
    // Both bases derive from IUnknown, so the object carries two method tables and the cast
    // decides which one a caller gets. IPersistStream and IPersist are answered with the IMoniker
    // pointer, since IMoniker extends them. A request for IUnknown gets the IBindHost side
    // whichever pointer it came through, as COM's identity rule requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(riid, IID_IBindHost)) *out = static_cast<IBindHost*>(this);
        else if (IsEqualIID(riid, IID_IMoniker) || IsEqualIID(riid, IID_IPersistStream) || IsEqualIID(riid, IID_IPersist))
            *out = static_cast<IMoniker*>(this);
        else if (IsEqualIID(riid, IID_IUnknown)) *out = static_cast<IBindHost*>(this);
        if (!*out) return E_NOINTERFACE;
        // Whichever table was chosen, it begins with the IUnknown methods, so the untyped pointer
        // can be used as an IUnknown to count the reference being handed out.
        static_cast<IUnknown*>(*out)->AddRef();
        return S_OK;
    }
    // The object lives inside the test fixture, so the count is just a number: reaching zero in
    // Release deletes nothing.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    // IBindHost
    HRESULT STDMETHODCALLTYPE CreateMoniker(LPOLESTR name, IBindCtx*, IMoniker** out, DWORD) override {
        // The address is noted for the test to compare, and the same object then comes back as the
        // moniker. The reference counted by QueryInterface belongs to the caller.
        urls.push_back(Narrow(name));
        return QueryInterface(IID_IMoniker, reinterpret_cast<void**>(out));
    }
    // Both ways of binding through the host are refused, so the data can reach the control only
    // through BindToStorage below.
    HRESULT STDMETHODCALLTYPE MonikerBindToStorage(IMoniker*, IBindCtx*, IBindStatusCallback*, REFIID, void**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE MonikerBindToObject(IMoniker*, IBindCtx*, IBindStatusCallback*, REFIID, void**) override {
        return E_NOTIMPL;
    }
    // IMoniker: only binding to storage does anything.
    HRESULT STDMETHODCALLTYPE BindToStorage(IBindCtx* context, IMoniker*, REFIID, void** out) override {
        *out = nullptr;
        // The URL monikers' RegisterBindStatusCallback keeps the callback in the bind context
        // under this parameter name. The holder found there is queried for the callback interface
        // and released at once; from then on the reference in callback keeps the object usable.
        IUnknown* holder = nullptr;
        IBindStatusCallback* callback = nullptr;
        if (FAILED(context->GetObjectParam(const_cast<LPOLESTR>(L"_BSCB_Holder_"), &holder)) || !holder) return E_FAIL;
        HRESULT result = holder->QueryInterface(IID_IBindStatusCallback, reinterpret_cast<void**>(&callback));
        holder->Release();
        if (FAILED(result)) return result;
        // The structure goes in with its size and a verb that a plain download would not choose.
        // If GetBindInfo wrote its own verb, cleared the size or set extra information, the
        // comparison afterwards would leave infoUntouched false.
        BINDINFO info = {};
        info.cbSize = sizeof info;
        info.dwBindVerb = BINDVERB_CUSTOM;
        bindInfoAnswer = callback->GetBindInfo(&bindFlags, &info);
        infoUntouched = info.cbSize == sizeof info && info.dwBindVerb == BINDVERB_CUSTOM && !info.szExtraInfo;
        IStream* stream = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        stream->Write(data.data(), ULONG(data.size()), nullptr);
        // Writing leaves the stream's position at the end. Without going back to the start, the
        // callback would read no bytes.
        stream->Seek({}, STREAM_SEEK_SET, nullptr);
        callback->OnStartBinding(0, nullptr);
        // The medium lends the stream to the callback for the length of the call. The stream's
        // creating reference is kept here and passes to the caller through the out parameter at
        // the end.
        FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
        STGMEDIUM medium = {};
        medium.tymed = TYMED_ISTREAM;
        medium.pstm = stream;
        // First and last flags together mean that the whole content comes in one notification. It
        // is delivered inside BindToStorage, so the data has been handed over before the bind
        // returns.
        callback->OnDataAvailable(BSCF_FIRSTDATANOTIFICATION | BSCF_LASTDATANOTIFICATION, ULONG(data.size()), &format,
                                  &medium);
        callback->OnStopBinding(S_OK, nullptr);
        callback->Release();
        *out = stream;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE BindToObject(IBindCtx*, IMoniker*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reduce(IBindCtx*, DWORD, IMoniker**, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ComposeWith(IMoniker*, BOOL, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Enum(BOOL, IEnumMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsEqual(IMoniker*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Hash(DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsRunning(IBindCtx*, IMoniker*, IMoniker*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetTimeOfLastChange(IBindCtx*, IMoniker*, FILETIME*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Inverse(IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CommonPrefixWith(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RelativePathTo(IMoniker*, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDisplayName(IBindCtx*, IMoniker*, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ParseDisplayName(IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**) override {
        return E_NOTIMPL;
    }
    // The comma expression first stores the kind, then yields S_FALSE as the method's result.
    HRESULT STDMETHODCALLTYPE IsSystemMoniker(DWORD* kind) override { return (*kind = MKSYS_NONE), S_FALSE; }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Save(IStream*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

    LONG references = 0;
    std::string data;
    std::vector<std::string> urls;
    DWORD bindFlags = 0;
    // Starts as a failure, so a test in which no binding took place cannot pass the check for
    // S_OK.
    HRESULT bindInfoAnswer = E_FAIL;
    bool infoUntouched = false;
};

// Brings a control to the state where it runs a form in place, then takes from its environment the
// host services and the form's description. The three pointers each own a reference, which
// TearDown gives back.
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
        // The project is loaded and the site set before activation. The environment asked for next
        // must be the one this control runs, so these steps cannot be put after it.
        ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &container, 0, container.window, nullptr), S_OK);
        environment = RunningEnvironment();
        ASSERT_NE(environment, nullptr);
        KvObject* services = nullptr;
        ASSERT_EQ(environment->GetSharedObject(ServiceHostServices, &services), KvOk);
        // The environment returns its shared objects as plain KvObject pointers. The cast relies
        // on the service number: this slot has to hold a HostServices.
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
        // The process id in the name keeps test programs running side by side from writing to one
        // another's file.
        localFile = std::string(temp) + "kvole-fetch-" + std::to_string(GetCurrentProcessId()) + ".txt";
    }
    // An assertion that fails in SetUp leaves the later pointers null, hence the tests before each
    // Release. The base class tears down its control last, after the references into the
    // environment are gone.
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
    // Declared before the container, which holds a plain pointer to it. Members are destroyed in
    // reverse order, so the bind host outlives that pointer.
    RecordingBindHost bindHost;
    TestContainer container;
};

TEST_F(HostServicesTest, FetchURLStoresTheDataOfALoopbackServerInTheLocalFile) {
    // The body is 29 + 5000 + 2 + 3 = 5034 bytes, with CR LF pairs inside and no line end at its
    // close. A transfer that translated line ends or stopped after a first small block would show
    // in the comparison.
    const std::string body = "Forty-two lines of nothing.\r\n" + std::string(5000, 'x') + "\r\nend";
    LoopbackServer server(LoopbackServer::Always(body));
    ASSERT_EQ(hostServices->FetchURL(shownForm, server.Url("data.txt").c_str(), localFile.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(localFile), body);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"GET /data.txt"});

    // A form this host does not show, and a file that cannot be made, are refused.
    EXPECT_EQ(hostServices->FetchURL(reinterpret_cast<KvComponent*>(environment), server.Url("x").c_str(),
                                     localFile.c_str()),
              -1);
    // The name lies in a folder that does not exist, for example
    // "kvole-fetch-1234.txt.missing\inside.txt", so creating the file has to fail. The check after
    // it shows that the refused fetch did not create the path either.
    const std::string nowhere = localFile + ".missing\\inside.txt";
    EXPECT_EQ(hostServices->FetchURL(shownForm, server.Url("data.txt").c_str(), nowhere.c_str()), -1);
    EXPECT_EQ(GetFileAttributesA(nowhere.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A container with a bind host of its own gets the control's fetch: the control's
// callback asks for a binding that pulls the data and delivers it before the fetch
// returns (no asynchronous flags), and leaves the container's bind information alone.
TEST_F(HostServicesTest, FetchURLGoesThroughTheContainersBindHostAndAsksForASynchronousPull) {
    bindHost.data = "held by the container\r\n" + std::string(3000, 'y');
    container.bindHost = &bindHost;
    // Names under "invalid" are reserved and never resolve, so a successful fetch proves that the
    // 3023 bytes came from the bind host and not over the network.
    ASSERT_EQ(hostServices->FetchURL(shownForm, "http://example.invalid/data.txt", localFile.c_str()), 0);
    EXPECT_EQ(bindHost.urls, std::vector<std::string>{"http://example.invalid/data.txt"});
    EXPECT_EQ(bindHost.bindInfoAnswer, S_OK);
    // Compared for equality, not for one bit: an asynchronous flag beside the pull flag would fail
    // here.
    EXPECT_EQ(bindHost.bindFlags, DWORD(BINDF_PULLDATA));
    EXPECT_TRUE(bindHost.infoUntouched);
    EXPECT_EQ(ReadFileBytes(localFile), bindHost.data);
}

TEST_F(HostServicesTest, NavigateURLShowsTheAddressThroughTheContainersHyperlinkFrame) {
    container.offerHyperlinkFrame = true;
    EXPECT_EQ(hostServices->NavigateURL(shownForm, "http://127.0.0.1/page.html", nullptr), 0);
    // The target is written in capitals, so this call also shows that its letter case does not
    // matter. The recorded entries start with 0 for no target and 2 for the new window.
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
    // The mask serves as both the options to change and their new values, so each call asks for
    // that one option to be switched on. Scripting is accepted for IDispatch and data loading for
    // IPersistStreamInit; the reverse option and the storage interface are refused.
    for (const auto& c : cases) EXPECT_EQ(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.mask), c.expected);
    // The value 9 is not an answer the control should give, so a supported mask left unwritten
    // fails the comparison.
    DWORD supported = 9, enabled = 9;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistStreamInit, &supported, &enabled), S_OK);
    EXPECT_EQ(supported, static_cast<DWORD>(INTERFACESAFE_FOR_UNTRUSTED_DATA));
    safety->Release();
}

}
