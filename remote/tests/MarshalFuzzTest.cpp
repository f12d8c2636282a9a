// Short fuzz runs of the Marshaller's readers: mutants of requests a client wrote are
// read by a server, and mutants of a server's replies are read back into the client's
// own calls, each call used again and again. Each must be read or refused, never crash
// or hang; a reply never reshapes the call it answers.
#include "MarshalFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"

TEST_F(MarshalTest, MutatedRequestsReadOrFailCleanly) {
    Marshaller* client = Client();
    Marshaller* server = Server();
    auto Written = [&](Marshaller* writer, InvokeCmp* inv) {
        Stream* stream = NewStream();
        EXPECT_EQ(writer->MarshalInvoke(inv, stream, target), 0);
        uint32_t length = 0;
        stream->GetLength(&length);
        return Bytes(stream->Data(), stream->Data() + length);
    };
    // Requests: a method call with scalars, one with a component, a create.
    int16_t a = 5;
    int32_t b = 10;
    double result = 0;
    KvPtrList scalars(10);
    scalars.Add(&a);
    scalars.Add(&b);
    InvokeCmp* add = Invocation(0, 0, 3);
    add->SetArgumentList(&scalars);
    add->SetResultObject(&result);
    InvokeCmp* swap = Invocation(0, 2, 3);
    swap->InsertArgumentObject(0, Make<CompDesc>("CompDesc", "Item"));
    swap->SetResultObject(Make<CompDesc>("CompDesc"));
    InvokeCmp* create = Invocation(3);
    KvPtrList createArgs(10);
    createArgs.Add(Text("C:\\p.kvd"));
    createArgs.Add(Text("Calc"));
    createArgs.Add(Word(1));
    createArgs.Add(nullptr);
    createArgs.Add(Make<CompDesc>("CompDesc", "Link"));
    create->SetArgumentList(&createArgs);
    const std::vector<Bytes> requests = {Written(client, add), Written(client, swap), Written(client, create)};

    Mutator mutator(0x3A25);
    int read = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(3000); round < rounds; ++round) {
        size_t before = owned.size();
        KvStatus status;
        status = server->UnmarshalInvoke(Invocation(8), StreamOf(mutator.Mutate(requests[mutator.Below(3)])));
        (status == 0 ? read : refused)++;
        for (size_t i = owned.size(); i > before; --i) owned[i - 1]->Release();
        owned.resize(before);
    }
    add->SetArgumentList(nullptr);
    create->SetArgumentList(nullptr);
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(MarshalTest, MutatedRepliesReadIntoReusedCallsOrFailCleanly) {
    Marshaller* client = Client();
    Marshaller* server = Server();
    // The calls: Add(a, b) as Double, Swap(item) as CompDesc, a create by names.
    int16_t a = 5;
    int32_t b = 10;
    double sum = 0;
    KvPtrList scalars(10);
    scalars.Add(&a);
    scalars.Add(&b);
    InvokeCmp* add = Invocation(0, 0, 3);
    add->SetArgumentList(&scalars);
    add->SetResultObject(&sum);
    InvokeCmp* swap = Invocation(0, 2, 3);
    swap->InsertArgumentObject(0, Make<CompDesc>("CompDesc", "Item"));
    CompDesc* answer = Make<CompDesc>("CompDesc", "Answer");
    swap->SetResultObject(answer);
    InvokeCmp* create = Invocation(3);
    KvPtrList createArgs(10);
    createArgs.Add(Text("C:\\p.kvd"));
    createArgs.Add(Text("Calc"));
    createArgs.Add(Word(1));
    createArgs.Add(Make<CompDesc>("CompDesc", "Received"));
    createArgs.Add(Make<CompDesc>("CompDesc", "Link"));
    create->SetArgumentList(&createArgs);
    InvokeCmp* calls[] = {add, swap, create};

    // Their genuine replies: the server reads each request and answers it.
    auto Answered = [&](InvokeCmp* call, InvokeCmp* served) {
        Stream* request = NewStream();
        EXPECT_EQ(client->MarshalInvoke(call, request, target), 0);
        EXPECT_EQ(server->UnmarshalInvoke(served, request), 0);
        return Send(server, served);
    };
    InvokeCmp* servedAdd = Invocation(8);
    Stream* addRequest = NewStream();
    EXPECT_EQ(client->MarshalInvoke(add, addRequest, target), 0);
    EXPECT_EQ(server->UnmarshalInvoke(servedAdd, addRequest), 0);
    double served = 15.5;
    servedAdd->SetResult(&served, KvTypeDouble);
    InvokeCmp* createReply = Invocation(3, 0, 42);
    KvPtrList replyArgs(10);
    replyArgs.Add(nullptr, 3);
    replyArgs.Add(Make<CompDesc>("CompDesc", "OnServer"));
    createReply->SetArgumentList(&replyArgs);
    const std::vector<Bytes> replies = {Send(server, servedAdd), Answered(swap, Invocation(8)), Send(server, createReply)};
    createReply->SetArgumentList(nullptr);

    // What a reply may not change: the call's kind, member and arguments, and a
    // component result's holder.
    struct Shape {
        int32_t kind;
        int16_t member;
        std::vector<void*> arguments;
    };
    auto ShapeOf = [](InvokeCmp* call) {
        Shape shape{};
        call->GetKind(&shape.kind);
        call->GetMember(&shape.member);
        KvPtrList* args = nullptr;
        call->GetArgumentList(&args);
        for (int16_t i = 0; args && i < args->GetCount(); ++i) shape.arguments.push_back(args->GetAt(i));
        return shape;
    };
    std::vector<Shape> shapes;
    for (InvokeCmp* call : calls) shapes.push_back(ShapeOf(call));

    Mutator mutator(0x5E71);
    int read = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(3000); round < rounds; ++round) {
        size_t k = mutator.Below(3);
        // Half the rounds send the request again first; the others read into the call
        // as the previous read, good or failed, left it. A reply may carry a status (an
        // error reply sets -1); a caller clears it before sending again, since a call with
        // a status is written as an error reply.
        if (mutator.Below(2)) {
            calls[k]->SetStatus(0);
            ASSERT_EQ(client->MarshalInvoke(calls[k], NewStream(), target), 0) << "round " << round;
        }
        size_t before = owned.size();
        KvStatus status = client->UnmarshalInvoke(calls[k], StreamOf(mutator.Mutate(replies[k])));
        (status == 0 ? read : refused)++;
        for (size_t i = owned.size(); i > before; --i) owned[i - 1]->Release();
        owned.resize(before);
        Shape now = ShapeOf(calls[k]);
        ASSERT_EQ(now.kind, shapes[k].kind) << "round " << round;
        ASSERT_EQ(now.member, shapes[k].member) << "round " << round;
        ASSERT_EQ(now.arguments, shapes[k].arguments) << "round " << round;
        ASSERT_EQ(Result(swap), static_cast<void*>(answer)) << "round " << round;
    }
    add->SetArgumentList(nullptr);
    create->SetArgumentList(nullptr);
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
