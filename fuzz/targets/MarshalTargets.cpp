#include <vector>
#include "FuzzClasses.h"
#include "FuzzTargets.h"
#include "kv/Attribute.h"
#include "kv/CompDesc.h"
#include "kv/InvokeCmp.h"
#include "kv/KvPtrList.h"
#include "kv/Marshaller.h"
#include "kv/Method.h"
#include "kv/Parameter.h"
#include "kv/Stream.h"
#include "kv/TypeDesc.h"

namespace fuzz {
namespace {
Parameter* NewParameter(const char* name, TypeDesc type, int16_t in, int16_t byReference) {
    auto* parameter = Make<Parameter>("Parameter", name);
    parameter->SetType(&type);
    parameter->SetPassing(in, byReference);
    return parameter;
}

void AddMethod(CompDesc* desc, const char* name, TypeDesc returns, std::initializer_list<Parameter*> parameters) {
    auto* method = Make<Method>("Method", name);
    method->SetReturnType(&returns);
    for (Parameter* parameter : parameters) method->AddParameter(parameter);
    desc->AddMethod(method);
}

Stream* StreamOf(const uint8_t* data, size_t size) {
    auto* stream = Make<Stream>("Stream");
    uint32_t moved = 0;
    if (size) stream->Write(data, static_cast<uint32_t>(size), &moved);
    return stream;
}

// A serving process's Marshaller: the request queue is registered when it is made.
Marshaller* NewServer() {
    static KvComponent* queue = [] {
        auto* made = new KvComponent();
        made->AddRef();
        return made;
    }();
    Classes().shared[ServiceRequestQueue] = queue;
    auto* server = Make<Marshaller>("Marshaller");
    Classes().shared.erase(ServiceRequestQueue);
    return server;
}
}  // namespace

// Attributes: 0 Count (Long), 1 Title (String), 2 Flag (Boolean). Methods: 0 Add(a Short
// in, b Long by reference) as Double; 1 Rename(name String in) as String; 2 Swap(item a
// component, by reference) as the component.
CompDesc* CalcDescription() {
    static CompDesc* desc = [] {
        auto* made = Make<CompDesc>("CompDesc", "Calc");
        made->SetClassText("Calc");
        for (auto [name, type] : {std::pair{"Count", KvTypeLong}, {"Title", KvTypeString}, {"Flag", KvTypeBoolean}}) {
            auto* attribute = Make<Attribute>("Attribute", name);
            attribute->SetType(type);
            made->AddAttribute(attribute);
        }
        auto* held = Make<CompDesc>("CompDesc", "Held");
        TypeDesc component{KvKindLocalComponent, reinterpret_cast<intptr_t>(static_cast<KvComponent*>(held))};
        AddMethod(made, "Add", {KvKindScalar, KvTypeDouble},
                  {NewParameter("a", {KvKindScalar, KvTypeShort}, 1, 0), NewParameter("b", {KvKindScalar, KvTypeLong}, 0, 1)});
        AddMethod(made, "Rename", {KvKindScalar, KvTypeString}, {NewParameter("name", {KvKindScalar, KvTypeString}, 1, 0)});
        AddMethod(made, "Swap", component, {NewParameter("item", component, 1, 1)});
        return made;
    }();
    return desc;
}

// The first byte picks the side: even, a server reads a request and answers it; odd, a
// client that sent Add(5, 10) reads the reply into its call.
int Marshal(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        Marshaller* server = NewServer();
        auto* served = Make<InvokeCmp>("InvokeCmp");
        served->SetKind(8);
        Stream* request = StreamOf(data + 1, size - 1);
        if (server->UnmarshalInvoke(served, request) == KvOk) {
            Stream* reply = Make<Stream>("Stream");
            server->MarshalInvoke(served, reply, CalcDescription());
            reply->Release();
        }
        request->Release();
        served->Release();
        server->Release();
        return 0;
    }
    auto* client = Make<Marshaller>("Marshaller");
    int16_t a = 5;
    int32_t b = 10;
    double sum = 0;
    KvPtrList arguments(10);
    arguments.Add(&a);
    arguments.Add(&b);
    auto* call = Make<InvokeCmp>("InvokeCmp");
    call->SetMember(0);
    call->SetComponentId(3);
    call->SetArgumentList(&arguments);
    call->SetResultObject(&sum);
    Stream* request = Make<Stream>("Stream");
    FuzzCheck(client->MarshalInvoke(call, request, CalcDescription()) == KvOk);
    Stream* reply = StreamOf(data + 1, size - 1);
    client->UnmarshalInvoke(call, reply);
    // A reply never reshapes the call it answers.
    KvPtrList* after = nullptr;
    call->GetArgumentList(&after);
    FuzzCheck(after && after->GetCount() == 2 && after->GetAt(0) == &a && after->GetAt(1) == &b);
    call->SetArgumentList(nullptr);
    reply->Release();
    request->Release();
    call->Release();
    client->Release();
    return 0;
}
}  // namespace fuzz
