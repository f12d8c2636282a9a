// The Marshaller served from KVMARSH beside KVCORE's classes, in client and in server
// mode, with a description of a remote component to marshal against.
#pragma once
#include "RemoteTestSupport.h"
#include "kv/Marshaller.h"
#include "kv/ServerEngine.h"

// The server engine: logging settings and the notices it received.
class FakeEngine : public ServerEngine {
public:
    int16_t level = 1;
    uint32_t mask = 0x20;
    std::vector<std::vector<intptr_t>> notices;
    KvStatus GetLogLevel(int16_t* out) override { *out = level; return 0; }
    KvStatus GetLogMask(uint32_t* out) override { *out = mask; return 0; }
    KvStatus GetPort(int32_t* out) override { *out = 0; return 0; }
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void*) override {
        std::vector<intptr_t> notice{member, kind};
        for (int16_t i = 0; params && i < params->GetCount(); ++i) notice.push_back(reinterpret_cast<intptr_t>(params->GetAt(i)));
        notices.push_back(notice);
        return 0;
    }
};

struct MarshalTest : CoreEnvironmentTest {
    Library marsh{"KVMARSH.dll"};
    KvComponent queue;   // stands for the request queue of a serving process
    FakeEngine engine;
    CompDesc* target = nullptr;

    void SetUp() override {
        CoreEnvironmentTest::SetUp();
        ASSERT_TRUE(marsh.Loaded());
        Serve(marsh.Factory("Marshaller"), "Marshaller");
        queue.AddRef();
        engine.AddRef();
        target = Describe();
    }
    Marshaller* Client() { return Make<Marshaller>("Marshaller"); }
    // A serving process's Marshaller: the request queue (and an engine) are registered
    // when it is made.
    Marshaller* Server(bool withEngine = false) {
        cache.shared[ServiceRequestQueue] = &queue;
        if (withEngine) cache.shared[ServiceEngine] = &engine;
        Marshaller* made = Make<Marshaller>("Marshaller");
        cache.shared.erase(ServiceRequestQueue);
        cache.shared.erase(ServiceEngine);
        return made;
    }
    InvokeCmp* Invocation(int32_t kind, int16_t member = 0, int32_t componentId = 0) {
        auto* inv = Make<InvokeCmp>("InvokeCmp");
        inv->SetKind(kind);
        inv->SetMember(member);
        inv->SetComponentId(componentId);
        return inv;
    }
    static void* Word(uint32_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
    static void* At(InvokeCmp* inv, int16_t index) {
        void* out = nullptr;
        inv->GetArgumentAt(index, &out);
        return out;
    }
    static void* Result(InvokeCmp* inv) {
        void* out = nullptr;
        inv->GetResultObject(&out);
        return out;
    }
    static std::string NameOf(void* component) {
        const char* name = nullptr;
        if (!component || static_cast<KvObject*>(component)->GetName(&name, 0) != 0 || !name) return "<none>";
        return name;
    }
    // Attributes: 0 Count (Long), 1 Title (String), 2 Flag (Boolean).
    // Methods: 0 Add(a Short in, b Long by reference) as Double;
    //          1 Rename(name String in) as String;
    //          2 Swap(item CompDesc) as CompDesc;
    //          3 Ping(tag None in) as None.
    CompDesc* Describe() {
        auto* desc = Make<CompDesc>("CompDesc", "Calc");
        desc->SetClassText("Calc");
        desc->AddAttribute(NewAttribute("Count", KvTypeLong));
        desc->AddAttribute(NewAttribute("Title", KvTypeString));
        desc->AddAttribute(NewAttribute("Flag", KvTypeBoolean));
        auto* held = Make<CompDesc>("CompDesc", "Held");
        TypeDesc component{KvKindLocalComponent, reinterpret_cast<intptr_t>(static_cast<KvComponent*>(held))};
        AddMethod(desc, "Add", {KvKindScalar, KvTypeDouble},
                  {NewParameter("a", {KvKindScalar, KvTypeShort}, 1, 0), NewParameter("b", {KvKindScalar, KvTypeLong}, 0, 1)});
        AddMethod(desc, "Rename", {KvKindScalar, KvTypeString}, {NewParameter("name", {KvKindScalar, KvTypeString}, 1, 0)});
        AddMethod(desc, "Swap", component, {NewParameter("item", component, 1, 1)});
        AddMethod(desc, "Ping", {KvKindScalar, KvTypeNone}, {NewParameter("tag", {KvKindScalar, KvTypeNone}, 1, 0)});
        return desc;
    }
    void AddMethod(CompDesc* desc, const char* name, TypeDesc returns, std::vector<Parameter*> parameters) {
        auto* method = Make<Method>("Method", name);
        method->SetReturnType(&returns);
        for (Parameter* parameter : parameters) method->AddParameter(parameter);
        desc->AddMethod(method);
    }
    // Writes inv with one Marshaller and reads it into a fresh invocation with another.
    Bytes Send(Marshaller* writer, InvokeCmp* inv, CompDesc* desc = nullptr) {
        Stream* stream = NewStream();
        EXPECT_EQ(writer->MarshalInvoke(inv, stream, desc ? desc : target), 0);
        return Written(stream);
    }
};
