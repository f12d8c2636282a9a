// The connect and parameter objects of a component of class "Reference", whose server
// runs in this process on a loopback port: a serving Remote hands its requests to the
// queue below, which answers connection (kind 5) and description (kind 9) queries.
#include <winsock2.h>
#include <gtest/gtest.h>
#include "LoopbackPorts.h"
#include "ServerFixture.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/InvokeCmp.h"
#include "kv/KvValue.h"
#include "kv/Project.h"
#include "kv/Remote.h"
#include "kv/ServerEngine.h"

namespace {
using namespace kvapplictest;

// Fatal assertions return from the function they stand in, so this helper returns void, and a
// failed creation ends only the helper while the caller carries on. The value pointer is untyped
// and must match the type: characters for KvTypeString, an int32_t for KvTypeLong, an int16_t for
// KvTypeBoolean.
void AddValue(ProjectCache* environment, CompDesc* description, const char* name, int32_t type, const void* value) {
    KvObject* made = nullptr;
    ASSERT_EQ(environment->CreateComponent("Attribute", &made), 0);
    auto* attribute = static_cast<Attribute*>(made);
    attribute->SetName(name, 0);
    attribute->SetType(type);
    attribute->SetValue(value);
    attribute->SetFlag20(1);   // offered to automation
    description->AddAttribute(attribute);
    // Drops the reference from CreateComponent; from here the attribute lives by the description's
    // hold on it.
    attribute->Release();
}

void AddText(ProjectCache* environment, CompDesc* description, const char* name, const char* text) {
    AddValue(environment, description, name, KvTypeString, text);
}

void AddLong(ProjectCache* environment, CompDesc* description, const char* name, int32_t value) {
    AddValue(environment, description, name, KvTypeLong, &value);
}

// The caller owns the returned reference and releases it once the description is linked, added to
// a project or sent. Null means the component could not be created.
CompDesc* NewDescription(ProjectCache* environment, const char* name, const char* classText) {
    KvObject* made = nullptr;
    if (environment->CreateComponent("CompDesc", &made) != 0) return nullptr;
    auto* description = static_cast<CompDesc*>(made);
    description->SetName(name, 0);
    description->SetClassText(classText);
    return description;
}

// The serving process's queue: a connection query of "Calc" gets a description with the
// user and port it names, a description query of Run's parameter "x" one with its text;
// any other query is refused with the server's text.
class QueryQueue : public RequestQueue {
public:
    ProjectCache* environment = nullptr;
    std::vector<std::string> asked;   // "kind: texts..." of every query

    // Answers within the call instead of storing the query: it records the query as one line of
    // text, chooses the reply by comparing that whole line, and sends it through the query's own
    // Remote. The returned status is that of the sending, so a refused query still returns success
    // when its refusal went out.
    KvStatus QueueRequest(InvokeCmp* query) override {
        int32_t kind = -1;
        query->GetKind(&kind);
        // A connection query is read as project path and component, any other kind as path,
        // component, member and parameter. Kind 9 for Run's x therefore gives "9: C:\srv.kvd Calc
        // Run x".
        int16_t texts = kind == 5 ? 2 : 4;
        std::string line = std::to_string(kind) + ":";
        for (int16_t i = 0; i < texts; ++i) {
            void* text = nullptr;
            char* chars = nullptr;
            query->GetArgumentAt(i, &text);
            // A missing or unreadable argument adds nothing, not even a blank, so the recorded
            // line is then shorter and matches neither answer below.
            if (text && static_cast<KvStringBase*>(text)->GetText(&chars) == 0 && chars) line += std::string(" ") + chars;
        }
        asked.push_back(line);
        CompDesc* answer = nullptr;
        if (line == "5: C:\\srv.kvd Calc") {
            answer = NewDescription(environment, "CalcConnection", "ConnectInfo");
            AddText(environment, answer, "UserName", "guest");
            AddLong(environment, answer, "Sessions", 3);
        } else if (line == "9: C:\\srv.kvd Calc Run x") {
            answer = NewDescription(environment, "RunX", "ConnectInfo");
            AddText(environment, answer, "Meaning", "the x of Run");
        }
        KvPtrList reply(10);
        if (answer) {
            reply.Add(nullptr, int16_t(texts));
            reply.Add(answer);
            // This entry is the number 2 carried in a pointer slot, not an address, and must not
            // be dereferenced.
            reply.Add(reinterpret_cast<void*>(intptr_t(2)));
            query->SetArgumentList(&reply);
        } else {
            KvObject* text = nullptr;
            environment->CreateComponent("String", &text);
            static_cast<KvStringBase*>(text)->SetText("not served here");
            // A refusal travels as a negative status with its text as argument 0; the last test
            // expects that same text as the exception's description.
            query->SetStatus(-1);
            query->InsertArgumentObject(0, static_cast<KvComponent*>(text));
            text->Release();
        }
        KvComponent* remote = nullptr;
        query->GetRemote(&remote);
        query->AddRef();   // SendReply takes this reference
        KvStatus sent = static_cast<Remote*>(remote)->SendReply(query, nullptr);
        if (answer) {
            // The list is local to this call, so the query is parted from it before it goes out of
            // scope, but only after SendReply has used it. The description's creation reference is
            // dropped last.
            query->SetArgumentList(nullptr);
            answer->Release();
        }
        return sent;
    }
};

// Supplies the listening port, which AddReferenceProject also writes into the link as ServerPort,
// so both sides meet on the same number.
class PortEngine : public ServerEngine {
public:
    int32_t port = 0;
    KvStatus GetLogLevel(int16_t* out) override { *out = 0; return 0; }
    KvStatus GetLogMask(uint32_t* out) override { *out = 0; return 0; }
    KvStatus GetPort(int32_t* out) override { *out = port; return 0; }
};

struct RemoteObjects : ::testing::Test {
    ProjectCache* environment = Host::Get().Environment();
    QueryQueue queue;
    PortEngine engine;
    Remote* server = nullptr;
    KvComponent* project = nullptr;
    IDispatch* application = nullptr;
    WSADATA wsa{};

    // The order matters: queue and engine are shared before the serving Remote is created, the
    // server listens before anything can call it, and the project is built after the port is
    // chosen because its link stores that port.
    void SetUp() override {
        ASSERT_NE(environment, nullptr);
        WSAStartup(MAKEWORD(2, 2), &wsa);
        // Queue and engine are members of the fixture, not heap objects; the fixture's own
        // reference keeps releases by others from taking the count to zero.
        queue.AddRef();
        engine.AddRef();
        queue.environment = environment;
        engine.port = FreePort();
        environment->SetSharedObject(ServiceRequestQueue, &queue);
        environment->SetSharedObject(ServiceEngine, &engine);
        KvObject* made = nullptr;
        ASSERT_EQ(environment->CreateComponent("Remote", &made), 0);
        server = static_cast<Remote*>(made);
        ASSERT_EQ(server->Init(RemoteServerMode), 0);
        ASSERT_EQ(server->StartListening(), 0);
        // The calling side makes its own Marshaller and shares the transport.
        environment->SetSharedObject(ServiceRequestQueue, nullptr);
        environment->SetSharedObject(ServiceEngine, nullptr);
        environment->SetSharedObject(ServiceMarshaller, nullptr);
        AddReferenceProject();
        application = Host::Get().NewApplication();
        ASSERT_NE(application, nullptr);
    }
    // GoogleTest runs this even after a fatal failure in SetUp, hence the null checks. The
    // application goes before the project it reads, the transport is shut down before it is
    // released, and Winsock is closed last.
    void TearDown() override {
        if (application) application->Release();
        if (project) {
            environment->RemoveProject(project);
            project->Release();
        }
        if (server) {
            server->ShutdownTransport();
            server->ReleaseTransport();
            server->Release();
        }
        WSACleanup();
    }
    // Project "RemoteBook" with the component "Calc" of class "Reference", whose link 0
    // names "Calc" of "C:\srv.kvd" on the loopback server; and "Local", whose link 0 is
    // its connection description as it stands.
    void AddReferenceProject() {
        KvObject* made = nullptr;
        ASSERT_EQ(environment->CreateComponent("Project", &made), 0);
        // The creation reference stays in the fixture's member until TearDown, which first removes
        // the project from the environment.
        project = static_cast<KvComponent*>(made);
        auto* book = static_cast<Project*>(made);
        book->SetName("RemoteBook", 0);
        book->NewComponent("Servers");
        ASSERT_EQ(environment->AddProject(project), 0);
        CompDesc* calc = NewDescription(environment, "Calc", "Reference");
        CompDesc* link = NewDescription(environment, "Link", "Remote");
        AddText(environment, link, "DNSName", "");
        AddText(environment, link, "IPAddress", "127.0.0.1");
        AddText(environment, link, "ProjectPath", "C:\\srv.kvd");
        AddText(environment, link, "ComponentName", "Calc");
        const int16_t plain = 0;
        AddValue(environment, link, "SecureConnection", KvTypeBoolean, &plain);
        AddLong(environment, link, "ServerPort", engine.port);
        AddLong(environment, link, "TimeOut", 0);
        calc->AddLink(link);
        link->Release();
        ASSERT_EQ(book->AddComponentDesc("Servers", calc), 0);
        calc->Release();
        CompDesc* local = NewDescription(environment, "Local", "Table");
        // This link has the class "ConnectInfo", like the queue's answers, where Calc's has
        // "Remote"; it already is the connection description.
        CompDesc* connection = NewDescription(environment, "LocalConnection", "ConnectInfo");
        AddText(environment, connection, "UserName", "local user");
        local->AddLink(connection);
        connection->Release();
        ASSERT_EQ(book->AddComponentDesc("Servers", local), 0);
        local->Release();
    }
    // A text property of an automation object, "<error>" when it cannot be read.
    static std::string Property(IDispatch* object, const wchar_t* name) {
        Call get;
        // A null object gives a readable mismatch in the comparison instead of a crash.
        if (!object) return "<none>";
        HRESULT answer = CallMember(get, object, name, DISPATCH_PROPERTYGET);
        if (answer != S_OK) return "<error " + std::to_string(answer) + " " + get.Description() + ">";
        // The text is the variant's type number, a colon and the value: a string (VT_BSTR, 8)
        // reads "8:guest", a long (VT_I4, 3) with value 3 reads "3:3".
        return get.result.Text();
    }
    struct Answer {
        HRESULT answer;
        IDispatch* object = nullptr;
        std::string description;
        WORD code = 0;
    };
    Answer Ask(const wchar_t* member, std::vector<const wchar_t*> arguments) {
        Call call;
        for (const wchar_t* argument : arguments) call.positional.push_back(Variant(argument));
        Answer answer{CallMember(call, application, member)};
        // Only a non-null object result is taken, so a failed call leaves the object null. The
        // added reference lets it outlive the local call, and the test must release it.
        if (V_VT(&call.result.v) == VT_DISPATCH && V_DISPATCH(&call.result.v)) {
            answer.object = V_DISPATCH(&call.result.v);
            answer.object->AddRef();
        }
        answer.description = call.Description();
        answer.code = call.exception.wCode;
        return answer;
    }
};

TEST_F(RemoteObjects, AReferencesConnectionIsAskedOfItsServerOnceAndKeptAsItsSecondLink) {
    for (int time = 0; time < 2; ++time) {
        Answer connect = Ask(L"CreateConnectObject", {L"RemoteBook|Calc"});
        ASSERT_EQ(connect.answer, S_OK) << time << " " << connect.description;
        ASSERT_NE(connect.object, nullptr);
        EXPECT_EQ(Property(connect.object, L"UserName"), "8:guest");
        EXPECT_EQ(Property(connect.object, L"Sessions"), "3:3");
        connect.object->Release();
    }
    // Checked after both rounds: the second CreateConnectObject succeeded without a second query,
    // so it was served from the link kept by the first.
    EXPECT_EQ(queue.asked, std::vector<std::string>{"5: C:\\srv.kvd Calc"});
    Answer local = Ask(L"CreateRefConnectObject", {L"RemoteBook|Local"});
    ASSERT_EQ(local.answer, S_OK) << local.description;
    EXPECT_EQ(Property(local.object, L"UserName"), "8:local user");
    local.object->Release();
}

TEST_F(RemoteObjects, AParameterOfAReferenceIsDescribedByItsServer) {
    // Path and component of the query come from Calc's link, "C:\srv.kvd" and "Calc", while "Run"
    // and "x" are passed on from these arguments.
    Answer parameter = Ask(L"CreateParameterObject", {L"RemoteBook|Calc", L"Run", L"x"});
    ASSERT_EQ(parameter.answer, S_OK) << parameter.description;
    ASSERT_NE(parameter.object, nullptr);
    EXPECT_EQ(Property(parameter.object, L"Meaning"), "8:the x of Run");
    parameter.object->Release();
    EXPECT_EQ(queue.asked, std::vector<std::string>{"9: C:\\srv.kvd Calc Run x"});
}

// A query the server refuses is the member's failure: no unfilled description is
// wrapped and handed out.
TEST_F(RemoteObjects, AQueryTheServerRefusesRaisesTheServersText) {
    // The recorded line "9: C:\srv.kvd Calc Stop y" equals neither line the queue answers, so it
    // takes the refusal branch.
    Answer parameter = Ask(L"CreateParameterObject", {L"RemoteBook|Calc", L"Stop", L"y"});
    EXPECT_EQ(parameter.answer, DISP_E_EXCEPTION);
    EXPECT_EQ(parameter.object, nullptr);
    EXPECT_EQ(parameter.description, "not served here");
    // One entry also shows that the refused query was not sent again.
    EXPECT_EQ(queue.asked, std::vector<std::string>{"9: C:\\srv.kvd Calc Stop y"});
}

}
