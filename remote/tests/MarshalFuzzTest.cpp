// A short fuzz run of the Marshaller's request reader: mutants of requests a client
// wrote are read by a server. Each must be read or refused, never crash or hang. (The
// reply reader is not fuzzed here yet: mutated replies read back into a pending call
// crashed it, which is reported to the area's owner.)
#include "MarshalFixture.h"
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
    for (int round = 0; round < 3000; ++round) {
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
