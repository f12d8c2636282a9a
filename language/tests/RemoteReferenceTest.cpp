// A "Reference" component of a loaded project whose server runs in this process over
// loopback: scripts ask the server for the referred component's connection and for the
// description of a remote method's parameter, and go on when the server describes
// nothing, refuses, stays silent or cannot be reached.
#include "LoopbackPorts.h"
#include "FakeComponent.h"
#include "ScriptTestSupport.h"
#include "kv/ErrorList.h"
#include "kv/InvokeCmp.h"
#include "kv/Project.h"
#include "kv/Remote.h"
#include "kv/ServerEngine.h"

namespace {

constexpr const char* kLedgerProject = "C:\\Books\\Ledger.kvp";

std::string TextOf(void* text) {
    char* value = nullptr;
    if (!text || static_cast<KvStringBase*>(text)->GetText(&value) != KvOk || !value) return "<none>";
    return value;
}

// The serving process's request queue: it publishes the component "Ledger" of the
// ledger project, whose connection and whose method Post(entry As Entry) it describes.
class LedgerQueue : public RequestQueue {
public:
    enum class Answer { Describe, NoInformation, Refuse, Hold };
    Answer answer = Answer::Describe;
    CompDesc* connection = nullptr;   // what a connection query receives
    CompDesc* entry = nullptr;        // what a query of Post's parameter receives
    std::vector<std::string> asked;   // "kind: texts" of each request
    InvokeCmp* held = nullptr;

    ~LedgerQueue() override {
        if (held) held->Release();
    }
    KvStatus QueueRequest(InvokeCmp* request) override {
        int32_t kind = -1;
        request->GetKind(&kind);
        int16_t texts = kind == InvokeConnectionInformation ? 2 : 4;
        std::string line = std::to_string(kind) + ":";
        for (int16_t i = 0; i < texts; ++i) {
            void* text = nullptr;
            request->GetArgumentAt(i, &text);
            line += " " + TextOf(text);
        }
        asked.push_back(line);
        if (answer == Answer::Hold) {
            request->AddRef();
            held = request;
            return KvOk;
        }
        return Reply(request, kind);
    }

private:
    KvStatus Reply(InvokeCmp* request, int32_t kind) {
        // The reply's arguments: the description where the request had the caller's
        // empty one, then the mode word (2 carries a description, 0 none).
        int16_t at = kind == InvokeConnectionInformation ? 2 : 4;
        CompDesc* described = Published(kind);
        KvPtrList reply(8);
        reply.Add(nullptr, at);
        reply.Add(described);
        reply.Add(reinterpret_cast<void*>(intptr_t(described ? 2 : 0)));
        if (answer == Answer::Refuse) Refuse(request);
        else request->SetArgumentList(&reply);
        KvComponent* remote = nullptr;
        request->GetRemote(&remote);
        request->AddRef();   // SendReply takes this reference
        return static_cast<Remote*>(remote)->SendReply(request, nullptr);
    }
    // The description the server knows for the request, or null.
    CompDesc* Published(int32_t kind) {
        if (answer != Answer::Describe) return nullptr;
        std::string wanted = kind == InvokeConnectionInformation ? std::string("5: ") + kLedgerProject + " Ledger"
                                                                 : std::string("9: ") + kLedgerProject + " Ledger Post entry";
        return asked.back() == wanted ? (kind == InvokeConnectionInformation ? connection : entry) : nullptr;
    }
    static void Refuse(InvokeCmp* request) {
        KvObject* text = nullptr;
        request->GetFactory()->CreateComponent("String", &text);
        static_cast<KvStringBase*>(text)->SetText("Ledger is closed");
        request->SetStatus(-1);
        request->InsertArgumentObject(0, static_cast<KvComponent*>(text));
        text->Release();
    }
};

class PortEngine : public ServerEngine {
public:
    int32_t port = 0;
    KvStatus GetLogLevel(int16_t* out) override { *out = 0; return KvOk; }
    KvStatus GetLogMask(uint32_t* out) override { *out = 0; return KvOk; }
    KvStatus GetPort(int32_t* out) override { *out = port; return KvOk; }
};

struct RemoteReference : LanguageFixture {
    RemoteReference() : LanguageFixture("", HostWorkbench, {"KVREMOTE.dll", "KVWINSOC.dll", "KVMARSH.dll"}) {}

    void SetUp() override {
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        LanguageFixture::SetUp();
        cache = environment_.cache;
        for (KvObject* held : std::initializer_list<KvObject*>{&queue, &engine}) held->AddRef();
        queue.connection = Description("LedgerConnection", "ConnectInfo");
        AddAttribute(queue.connection, "Host", KvTypeString, "ledger.example");
        int32_t port = 9100;
        AddAttribute(queue.connection, "Port", KvTypeLong, &port);
        queue.entry = EntryDescription();
        StartServer();
        customer = new FakeCustomer(cache);
        customer->AddRef();
        ASSERT_EQ(language->AddComponent(customer, nullptr, 0), 0);
        KvObject* object = nullptr;
        ASSERT_EQ(cache->CreateComponent("Project", &object), 0);
        project = static_cast<Project*>(object);
        project->SetName("Sales", 0);
        ASSERT_EQ(project->NewComponent("Objects"), 0);
        KvComponent* described = nullptr;
        ASSERT_EQ(customer->GetAttached(&described, 0), 0);
        described->SetFlag(FlagLoaded, 1);
        ASSERT_EQ(project->AddComponentDesc("Objects", static_cast<CompDesc*>(described)), 0);
        described->Release();
        ASSERT_EQ(cache->AddProject(project), 0);
    }
    void TearDown() override {
        LanguageFixture::TearDown();
        if (project) {
            cache->RemoveProject(project);
            project->Release();
        }
        if (customer) customer->Release();
        if (server) {
            server->ShutdownTransport();
            server->ReleaseTransport();
            server->Release();
        }
        for (CompDesc* d : {queue.connection, queue.entry})
            if (d) d->Release();
        if (unreachable != INVALID_SOCKET) closesocket(unreachable);
        WSACleanup();
    }

    // The serving Remote takes a server-mode Marshaller; the scripts' Remotes then make
    // a client-mode one of their own and share the transport.
    void StartServer() {
        engine.port = FreePort();
        ASSERT_EQ(cache->SetSharedObject(ServiceRequestQueue, &queue), 0);
        ASSERT_EQ(cache->SetSharedObject(ServiceEngine, &engine), 0);
        KvObject* made = nullptr;
        ASSERT_EQ(cache->CreateComponent("Remote", &made), 0);
        server = static_cast<Remote*>(made);
        ASSERT_EQ(server->Init(RemoteServerMode), 0);
        ASSERT_EQ(server->StartListening(), 0);
        for (int32_t service : {ServiceRequestQueue, ServiceEngine, ServiceMarshaller})
            cache->SetSharedObject(service, nullptr);
    }

    CompDesc* Description(const char* name, const char* classText) {
        KvObject* object = nullptr;
        EXPECT_EQ(cache->CreateComponent("CompDesc", &object), 0);
        auto* description = static_cast<CompDesc*>(object);
        description->SetName(name, 0);
        description->SetClassText(classText);
        return description;
    }
    void AddAttribute(CompDesc* description, const char* name, int32_t type, const void* value) {
        KvObject* object = nullptr;
        ASSERT_EQ(cache->CreateComponent("Attribute", &object), 0);
        auto* attribute = static_cast<Attribute*>(object);
        attribute->SetName(name, 0);
        attribute->SetType(type);
        attribute->SetValue(value);
        description->AddAttribute(attribute);
        attribute->Release();
    }
    // The parameter's type as the server describes it: a component this process can
    // make (a Variant), under the server's own name.
    CompDesc* EntryDescription() {
        KvFactory* factory = nullptr;
        CompDesc* classDescription = nullptr;
        KvComponent* copy = nullptr;
        if (cache->GetFactory("ZelVariant", &factory) != KvOk) return nullptr;
        if (factory->GetClassDescription(&classDescription) == KvOk) classDescription->Clone(&copy);
        if (classDescription) classDescription->Release();
        factory->Release();
        if (copy) copy->SetName("Entry", 0);
        return static_cast<CompDesc*>(copy);
    }
    // "Ledger" of the Sales project: a Reference whose first link names the server at
    // the port, the ledger project and its component.
    CompDesc* AddReference(int32_t port, int32_t timeoutSeconds = 0) {
        CompDesc* reference = Description("Ledger", "Reference");
        reference->SetFlag(FlagLoaded, 1);
        CompDesc* link = Description("LedgerServer", "Remote");
        AddAttribute(link, "DNSName", KvTypeString, "");
        AddAttribute(link, "IPAddress", KvTypeString, "127.0.0.1");
        AddAttribute(link, "ProjectPath", KvTypeString, kLedgerProject);
        AddAttribute(link, "ComponentName", KvTypeString, "Ledger");
        int16_t secure = 0;
        AddAttribute(link, "SecureConnection", KvTypeBoolean, &secure);
        AddAttribute(link, "ServerPort", KvTypeLong, &port);
        AddAttribute(link, "TimeOut", KvTypeLong, &timeoutSeconds);
        reference->AddLink(link);
        link->Release();
        EXPECT_EQ(project->AddComponentDesc("Objects", reference), 0);
        reference->Release();
        return reference;   // the project holds it
    }
    int16_t LinkCount(CompDesc* description) {
        int16_t links = -1;
        description->GetLinkCount(&links);
        return links;
    }
    // A port whose connects are refused: bound by a socket that does not listen.
    int32_t UnreachablePort() {
        int32_t port = 0;
        unreachable = BoundPort(&port);
        return port;
    }

    // The messages of the thread's error list, which is emptied.
    std::string TakeErrors() {
        KvObject* object = nullptr;
        if (cache->GetSharedObject(ServiceErrorInfo, &object) != KvOk || !object) return "<no list>";
        auto* list = static_cast<ErrorList*>(object);
        std::string messages;
        int32_t code = 0;
        KvStringBase* message = nullptr;
        KvStringBase* source = nullptr;
        for (KvStatus at = list->GetFirstError(&code, &message, &source); at == KvOk;
             at = list->GetNextError(&code, &message, &source)) {
            messages += TextOf(message) + "\n";
            for (KvStringBase* text : {message, source})
                if (text) text->Release();
            message = source = nullptr;
        }
        list->Clear();
        object->Release();
        return messages;
    }

    WSADATA wsa{};
    ProjectCache* cache = nullptr;
    LedgerQueue queue;
    PortEngine engine;
    Remote* server = nullptr;
    FakeCustomer* customer = nullptr;
    Project* project = nullptr;
    SOCKET unreachable = INVALID_SOCKET;
};

const char* const kAskBoth = "Sub Start(app As Application)\r\n"
                             "    Dim o As Component, e As Object\r\n"
                             "    Set o = app.CreateConnectObject(\"Ledger\")\r\n"
                             "    Set e = app.CreateParameterObject(\"Ledger\", \"Post\", \"entry\")\r\n"
                             "    Print o Is Nothing; e Is Nothing\r\n"
                             "End Sub\r\n";

}  // namespace

TEST_F(RemoteReference, TheServerDescribesTheConnectionOnceAndTheParameterOnEachAsk) {
    CompDesc* reference = AddReference(engine.port);
    ScriptRun run = Run("Sub Start(app As Application)\r\n"
                        "    Dim o As Component, r As Component, e As Object\r\n"
                        "    Set o = app.CreateConnectObject(\"Ledger\")\r\n"
                        "    Print o.Host; o.Port + 1\r\n"
                        "    Set o = app.CreateConnectObject(\"Ledger\")\r\n"
                        "    Set r = app.CreateRefConnectObject(\"Ledger\")\r\n"
                        "    Print o.Port; r.ComponentName\r\n"
                        "    Set e = app.CreateParameterObject(\"Ledger\", \"Post\", \"entry\")\r\n"
                        "    Print Customer.Owner(e)\r\n"
                        "    Print app.CreateParameterObject(\"Ledger\", \"Post\", \"amount\") Is Nothing\r\n"
                        "End Sub\r\n");
    ASSERT_EQ(run.status, 0) << run.errorCode << " " << run.errorText << g_compileMessages;
    // The parameter object's description is the server's "Entry"; a parameter the server
    // does not describe gives no object.
    EXPECT_EQ(run.printed, (std::vector<std::string>{"ledger.example 9101 ", " 9100 Ledger", "Entry", "-1 "}));
    std::string path = kLedgerProject;
    EXPECT_EQ(queue.asked, (std::vector<std::string>{"5: " + path + " Ledger", "9: " + path + " Ledger Post entry",
                                                     "9: " + path + " Ledger Post amount"}))
        << "the connection is asked once: the Reference keeps it as its second link";
    EXPECT_EQ(LinkCount(reference), 2);
}

// Whatever keeps the server from describing, the script goes on without an object and
// the Reference gains no link; a silent server is given up after the link's time-out.
// What went wrong is in the thread's error list.
TEST_F(RemoteReference, WithoutADescriptionTheScriptGoesOnWithoutAnObject) {
    struct Case {
        const char* what;
        LedgerQueue::Answer answer;
        bool reachable;
        int32_t timeoutSeconds;
        size_t requests;
        const char* reported;   // nullptr: nothing names the failure
    } cases[] = {
        {"no information", LedgerQueue::Answer::NoInformation, true, 0, 2, nullptr},
        {"refused", LedgerQueue::Answer::Refuse, true, 0, 2, "Ledger is closed"},
        {"silent", LedgerQueue::Answer::Hold, true, 1, 2, "The server did not answer in time."},
        {"unreachable", LedgerQueue::Answer::Describe, false, 0, 0, "Could not connect to the server."},
    };
    for (const Case& c : cases) {
        queue.answer = c.answer;
        queue.asked.clear();
        TakeErrors();
        CompDesc* reference = AddReference(c.reachable ? engine.port : UnreachablePort(), c.timeoutSeconds);
        ScriptRun run = Run(kAskBoth);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.errorCode << " " << run.errorText;
        EXPECT_EQ(run.printed, std::vector<std::string>{"-1 -1 "}) << c.what;
        EXPECT_EQ(queue.asked.size(), c.requests) << c.what;
        EXPECT_EQ(LinkCount(reference), 1) << c.what;
        std::string errors = TakeErrors();
        if (c.reported) {
            EXPECT_NE(errors.find(c.reported), std::string::npos) << c.what << ": " << errors;
        }
        ASSERT_EQ(project->RemoveComponentDesc("Ledger"), 0);
    }
}
