// A serving and a calling Remote in one process, talking over loopback through the
// WinSocket library: the server's request queue publishes one component, "Calc" of
// "C:\srv.kvd", and answers its calls.
#pragma once
#include <winsock2.h>
#include "LoopbackPorts.h"
#include "MarshalFixture.h"
#include "kv/CommonUI.h"
#include "kv/Instance.h"
#include "kv/Remote.h"

// The queue of the serving process: carries out Calc's create, Add and Count.
class CalcQueue : public RequestQueue {
public:
    CompDesc* served = nullptr;     // the description sent back with a create
    bool answer = true;             // false: requests are held, not answered
    InvokeCmp* held = nullptr;      // the last request held, with a reference
    int requests = 0;
    void (*onHold)() = nullptr;     // runs when a request is held, during the caller's wait
    int32_t count = 41;
    int32_t nextId = 7;             // each create makes a component of its own

    ~CalcQueue() override { if (held) held->Release(); }
    KvStatus QueueRequest(InvokeCmp* inv) override {
        ++requests;
        if (answer) return Answer(inv);
        if (held) held->Release();
        held = inv;
        held->AddRef();
        if (onHold) onHold();
        return 0;
    }
    // Answers the held request now.
    KvStatus AnswerHeld() {
        InvokeCmp* inv = held;
        held = nullptr;
        KvStatus status = inv ? Answer(inv) : -1;
        if (inv) inv->Release();
        return status;
    }
    KvStatus Answer(InvokeCmp* inv) {
        int32_t kind = -1;
        int16_t member = -1;
        inv->GetKind(&kind);
        inv->GetMember(&member);
        KvPtrList replyArgs(10);
        if (kind == 3) Create(inv, &replyArgs);
        else if (kind == 0) Add(inv);
        else if (kind == 1) inv->SetResult(&count, KvTypeLong);
        KvComponent* remote = nullptr;
        inv->GetRemote(&remote);
        inv->AddRef();   // SendReply takes this reference
        return static_cast<Remote*>(remote)->SendReply(inv, served);
    }
    void Create(InvokeCmp* inv, KvPtrList* replyArgs) {
        void* path = nullptr;
        void* name = nullptr;
        inv->GetArgumentAt(0, &path);
        inv->GetArgumentAt(1, &name);
        if (CoreEnvironmentTest::TextOf(path) != "C:\\srv.kvd" || CoreEnvironmentTest::TextOf(name) != "Calc") {
            KvObject* text = nullptr;
            GetFactoryOf(inv)->CreateComponent("String", &text);
            static_cast<KvStringBase*>(text)->SetText("not published");
            inv->SetStatus(-1);
            inv->InsertArgumentObject(0, static_cast<KvComponent*>(text));
            text->Release();
            return;
        }
        inv->SetComponentId(nextId++);
        replyArgs->Add(nullptr, 3);
        replyArgs->Add(served);
        inv->SetArgumentList(replyArgs);
    }
    // Add(a, b byref) = a + b, and b becomes a * 2.
    static void Add(InvokeCmp* inv) {
        void* a = nullptr;
        void* b = nullptr;
        inv->GetArgumentAt(0, &a);
        inv->GetArgumentAt(1, &b);
        double sum = *static_cast<int16_t*>(a) + *static_cast<int32_t*>(b);
        *static_cast<int32_t*>(b) = *static_cast<int16_t*>(a) * 2;
        inv->SetResult(&sum, KvTypeDouble);
    }
    static KvFactory* GetFactoryOf(KvObject* object) { return object->GetFactory(); }
};

class PortEngine : public FakeEngine {
public:
    int32_t port = 0;
    KvStatus GetPort(int32_t* out) override { *out = port; return 0; }
};

class QuietUI : public CommonUI {
public:
    int cursorOn = 0;
    KvStatus ShowSecurityPreferences(HWND, int16_t) override { return -1; }
    KvStatus InsertComponent(HWND, CompDesc**, int16_t*, Project*, int16_t) override { return -1; }
    KvStatus EditRelations(HWND, CompDesc*) override { return -1; }
    KvStatus ShowLastError(int16_t) override { return -1; }
    KvStatus ErrorBox(const char*) override { return -1; }
    KvStatus MessageBoxFlags(const char*, const char*, int16_t) override { return -1; }
    KvStatus ValidateAction(const char*, const char*) override { return -1; }
    KvStatus MessageBoxPlain(const char*, const char*) override { return -1; }
    KvStatus SetWaitCursor(int16_t on) override { cursorOn += on ? 1 : -1; return 0; }
};

struct RemoteTest : MarshalTest {
    Library resources{"KVRES.dll"};
    Library remoteLibrary{"KVREMOTE.dll"};
    Library sockets{"KVWINSOC.dll"};
    Library crypto{"KVCRYPTO.dll"};
    CalcQueue calc;
    PortEngine portEngine;
    QuietUI ui;
    KvComponent loader;
    Remote* server = nullptr;
    WSADATA wsa{};

    void SetUp() override {
        MarshalTest::SetUp();
        WSAStartup(MAKEWORD(2, 2), &wsa);
        Serve(core.Factory("Instance"), "Instance");
        for (auto [library, name] : {std::pair{&resources, "Resource"}, {&remoteLibrary, "Remote"},
                                     {&sockets, "WinSocket"}, {&crypto, "Crypto"}})
            Serve(library->Factory(name), name);
        remoteLibrary.Factory("Remote")->Initialize();
        for (KvObject* held : std::initializer_list<KvObject*>{&calc, &portEngine, &ui, &loader}) held->AddRef();
        calc.served = target;
        StartServer();
    }
    void TearDown() override {
        if (server) {
            server->ShutdownTransport();
            server->ReleaseTransport();
            server->Release();
        }
        remoteLibrary.Factory("Remote")->Terminate();
        MarshalTest::TearDown();
        WSACleanup();
    }
    // The serving Remote gets its own server-mode Marshaller; the calling side later
    // makes a client-mode one and shares the transport.
    void StartServer() {
        portEngine.port = FreePort();
        cache.shared[ServiceRequestQueue] = &calc;
        cache.shared[ServiceEngine] = &portEngine;
        server = Make<Remote>("Remote");
        owned.pop_back();
        ASSERT_EQ(server->Init(RemoteServerMode), 0);
        ASSERT_EQ(server->StartListening(), 0);
        cache.shared.erase(ServiceRequestQueue);
        cache.shared.erase(ServiceEngine);
        cache.shared.erase(ServiceMarshaller);
        cache.shared[ServiceCommonUI] = &ui;
        cache.shared[ServiceLoader] = &loader;
    }
    // A local description whose "Remote" link points at the port: the component
    // named runs on the server.
    CompDesc* RemoteDescription(int32_t port, const char* component = "Calc", int16_t secure = 0, int32_t timeout = 0) {
        auto* desc = Make<CompDesc>("CompDesc", "CalcHere");
        desc->SetFlag(0x2000, 1);
        auto* link = Make<CompDesc>("CompDesc", "Link");
        link->SetClassText("Remote");
        AddValue(link, "DNSName", KvTypeString, "");
        AddValue(link, "IPAddress", KvTypeString, "127.0.0.1");
        AddValue(link, "ProjectPath", KvTypeString, "C:\\srv.kvd");
        AddValue(link, "ComponentName", KvTypeString, component);
        AddValue(link, "SecureConnection", KvTypeBoolean, &secure);
        AddValue(link, "ServerPort", KvTypeLong, &port);
        AddValue(link, "TimeOut", KvTypeLong, &timeout);
        desc->AddLink(link);
        return desc;
    }
    void AddValue(CompDesc* link, const char* name, int32_t type, const void* value) {
        Attribute* attribute = NewAttribute(name, type);
        attribute->SetValue(value);
        link->AddAttribute(attribute);
    }
    // An Instance of the description, whose Remote implementation asks the server to
    // create the component; the attach status goes to *status.
    Instance* Attach(CompDesc* description, KvStatus* status) {
        auto* instance = Make<Instance>("Instance");
        *status = instance->Attach(description, 0, remoteLibrary.Factory("Remote"));
        return instance;
    }
    static Remote* RemoteOf(Instance* instance) {
        KvComponent* implementation = nullptr;
        instance->GetImplementation(&implementation);
        if (implementation) implementation->Release();
        return static_cast<Remote*>(implementation);
    }
    // Add(a, b) through the instance: b by reference, the sum as the result.
    KvStatus CallAdd(KvComponent* target, int16_t a, int32_t* b, double* sum) {
        KvPtrList args(4);
        args.Add(&a);
        args.Add(b);
        void* result = sum;
        return target->Invoke(0, 0, &args, &result);
    }
};
