// Malformed and truncated messages are refused with -1: every count and length is
// checked against the bytes that remain before anything is made from it.
#include "MarshalFixture.h"

namespace {
struct MalformedTest : MarshalTest {
    // Every proper prefix of a good message must be refused.
    void ExpectEveryTruncationRefused(Marshaller* reader, const Bytes& message, const char* what) {
        for (size_t length = 0; length < message.size(); ++length) {
            Bytes cut(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(length));
            EXPECT_EQ(reader->UnmarshalInvoke(Invocation(8), StreamOf(cut)), -1) << what << " cut at " << length;
        }
        EXPECT_EQ(reader->UnmarshalInvoke(Invocation(8), StreamOf(message)), 0) << what;
    }
};
}

TEST_F(MalformedTest, TruncatedRequestsAreRefused) {
    Marshaller* client = Client();
    Marshaller* server = Server();
    auto* link = Make<CompDesc>("CompDesc", "Link");
    InvokeCmp* create = Invocation(3);
    KvPtrList args(10);
    args.Add(Text("C:\\p.kvd"));
    args.Add(Text("Calc"));
    args.Add(Word(1));
    args.Add(nullptr);
    args.Add(link);
    create->SetArgumentList(&args);
    ExpectEveryTruncationRefused(server, Send(client, create), "create");
    create->SetArgumentList(nullptr);

    InvokeCmp* swap = Invocation(0, 2, 3);
    swap->InsertArgumentObject(0, Make<CompDesc>("CompDesc", "Item"));
    swap->SetResultObject(Make<CompDesc>("CompDesc"));
    ExpectEveryTruncationRefused(server, Send(client, swap), "method");

    InvokeCmp* describe = Invocation(9);
    KvPtrList texts(10);
    for (const char* text : {"P", "C", "M", "x"}) texts.Add(Text(text));
    texts.Add(nullptr);
    texts.Add(Word(1));
    describe->SetArgumentList(&texts);
    ExpectEveryTruncationRefused(server, Send(client, describe), "description");
    describe->SetArgumentList(nullptr);
}

TEST_F(MalformedTest, StringItemsThatLieAreRefused) {
    Marshaller* m = Server();
    struct Case { const char* what; Bytes item; } cases[] = {
        {"longer than the stream", ByteWriter().I16(30000).I16(18).Raw("abc", 3).bytes},
        {"negative length", ByteWriter().I16(-5).I16(18).Raw("abcdef", 6).bytes},
        {"zero length", ByteWriter().I16(0).I16(18).U8(0).bytes},
        {"unknown kind", ByteWriter().I16(2).I16(16).Raw("a", 2).bytes},
        {"no terminator", ByteWriter().I16(3).I16(18).Raw("abc", 3).bytes},
        {"header only", ByteWriter().I16(4).bytes},
    };
    for (const Case& c : cases) {
        char* text = reinterpret_cast<char*>(1);
        EXPECT_EQ(m->ReadString(&text, nullptr, StreamOf(c.item)), -1) << c.what;
        EXPECT_EQ(text, nullptr) << c.what;
        // The same item where a request expects its first text.
        Bytes request = ByteWriter().I16(1).I16(13).Append(c.item).bytes;
        EXPECT_EQ(m->UnmarshalInvoke(Invocation(8), StreamOf(request)), -1) << c.what;
    }
}

TEST_F(MalformedTest, TagsAndCountsOutsideTheFormatAreRefused) {
    Marshaller* server = Server();
    Marshaller* client = Client();
    struct Case { const char* what; Bytes message; } cases[] = {
        {"empty", {}},
        {"first tag 8", ByteWriter().I16(8).bytes},
        {"first tag 0", ByteWriter().I16(0).bytes},
        {"first tag 17", ByteWriter().I16(17).bytes},
        {"create without 13 or 15", ByteWriter().I16(1).I16(12).U32(0).bytes},
        {"delete without 12 or 15", ByteWriter().I16(3).I16(13).bytes},
        {"negative parameter count", ByteWriter().I16(2).I16(12).U32(1).I16(0).I16(-1).I16(20).bytes},
        {"parameter count beyond the stream", ByteWriter().I16(2).I16(12).U32(1).I16(0).I16(32000).I16(20).bytes},
        {"parameter tag 14", ByteWriter().I16(4).I16(12).U32(1).I16(1).I16(14).U32(0).bytes},
        {"parameter tag 20", ByteWriter().I16(4).I16(12).U32(1).I16(1).I16(20).bytes},
        {"value tag 16", ByteWriter().I16(5).I16(12).U32(1).I16(0).I16(16).bytes},
        {"value tag 21", ByteWriter().I16(5).I16(12).U32(1).I16(0).I16(21).bytes},
        {"create link flagged but missing", ByteWriter().I16(1).I16(13).Str("p", 18).I16(13).Str("c", 18).I16(12).U32(1).bytes},
        {"connection request missing its second text", ByteWriter().I16(6).I16(12).U32(1).I16(13).Str("p", 18).bytes},
        {"component image that is not one", ByteWriter().I16(4).I16(12).U32(1).I16(1).I16(19).Str("CompDesc", 17).U8(0xEE).bytes},
    };
    for (const Case& c : cases) EXPECT_EQ(server->UnmarshalInvoke(Invocation(8), StreamOf(c.message)), -1) << c.what;
    // A client has nothing to load a reply's image into unless it sent the object.
    Bytes reply = ByteWriter().I16(1).I16(15).I16(0).I16(12).U32(5).I16(19).bytes;
    EXPECT_EQ(client->UnmarshalInvoke(Invocation(3), StreamOf(reply)), -1);
}

TEST_F(MalformedTest, GoodTagsWithTheirValuesStillRead) {
    Marshaller* server = Server();
    InvokeCmp* inv = Invocation(8);
    Bytes setNone = ByteWriter().I16(4).I16(12).U32(1).I16(2).I16(12).U32(0xDEADBEEF).bytes;
    ASSERT_EQ(server->UnmarshalInvoke(inv, StreamOf(setNone)), 0);
    EXPECT_EQ(*static_cast<uint32_t*>(At(inv, 0)), 0xDEADBEEFu);
    InvokeCmp* get = Invocation(8);
    Bytes getId = ByteWriter().I16(5).I16(12).U32(1).I16(0).I16(12).U32(77).bytes;
    ASSERT_EQ(server->UnmarshalInvoke(get, StreamOf(getId)), 0);
    EXPECT_EQ(*static_cast<uint32_t*>(Result(get)), 77u);
}

// A reply comes from a server that may be hostile: one that does not answer the call
// (another kind, another member, a request's form, an id word for a component result)
// is refused and leaves the call as it was, so the call can be used again.
TEST_F(MalformedTest, RepliesThatDoNotAnswerTheCallLeaveItAsItWas) {
    Marshaller* client = Client();
    Marshaller* server = Server();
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
    for (void* argument : {static_cast<void*>(Text("C:\\p.kvd")), static_cast<void*>(Text("Calc")), Word(0),
                           static_cast<void*>(Make<CompDesc>("CompDesc"))})
        createArgs.Add(argument);
    create->SetArgumentList(&createArgs);
    InvokeCmp* connect = Invocation(5);
    KvPtrList connectArgs(10);
    for (void* argument : {static_cast<void*>(Text("P")), static_cast<void*>(Text("C")),
                           static_cast<void*>(Make<CompDesc>("CompDesc")), Word(1)})
        connectArgs.Add(argument);
    connect->SetArgumentList(&connectArgs);
    InvokeCmp* describe = Invocation(9);
    KvPtrList describeArgs(10);
    for (const char* text : {"P", "C", "M", "x"}) describeArgs.Add(Text(text));
    describeArgs.Add(Make<CompDesc>("CompDesc"));
    describeArgs.Add(Word(1));
    describe->SetArgumentList(&describeArgs);

    const Bytes two = ByteWriter().U32(0).U32(0x40000000).bytes;   // the Double 2.0
    struct Case { const char* what; InvokeCmp* call; Bytes reply; } cases[] = {
        {"an id word for a component result", swap, ByteWriter().I16(2).I16(12).U32(3).I16(2).I16(0).I16(12).U32(7).bytes},
        {"a create reply to a method call", add, ByteWriter().I16(1).I16(15).I16(0).I16(12).U32(5).I16(19).bytes},
        {"another member's reply", add,
         ByteWriter().I16(2).I16(12).U32(3).I16(3).I16(2).I16(1).I16(5).I16(7).U32(15).I16(10).Append(two).bytes},
        {"a create request", create, ByteWriter().I16(1).I16(13).Str("p", 18).I16(13).Str("c", 18).I16(12).U32(0).bytes},
        {"a connection request", connect, ByteWriter().I16(6).I16(12).U32(1).I16(13).Str("p", 18).I16(13).Str("c", 18).bytes},
        {"a description request", describe,
         ByteWriter().I16(7).I16(12).U32(1).I16(13).Str("p", 18).I16(13).Str("c", 18).I16(13).Str("m", 18)
             .I16(13).Str("x", 18).bytes},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(client->MarshalInvoke(c.call, NewStream(), target), 0) << c.what;
        int32_t kindBefore = 0, kindAfter = -1;
        int16_t memberBefore = 0, memberAfter = -1;
        KvPtrList* args = nullptr;
        c.call->GetKind(&kindBefore);
        c.call->GetMember(&memberBefore);
        c.call->GetArgumentList(&args);
        std::vector<void*> before;
        for (int16_t i = 0; i < args->GetCount(); ++i) before.push_back(args->GetAt(i));
        void* result = Result(c.call);

        EXPECT_EQ(client->UnmarshalInvoke(c.call, StreamOf(c.reply)), -1) << c.what;
        c.call->GetKind(&kindAfter);
        c.call->GetMember(&memberAfter);
        std::vector<void*> after;
        for (int16_t i = 0; i < args->GetCount(); ++i) after.push_back(args->GetAt(i));
        EXPECT_EQ(kindAfter, kindBefore) << c.what;
        EXPECT_EQ(memberAfter, memberBefore) << c.what;
        EXPECT_EQ(after, before) << c.what;
        EXPECT_EQ(Result(c.call), result) << c.what;
    }
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 10);

    // The refused swap call is sent again and takes its genuine reply into the caller's result.
    Stream* request = NewStream();
    ASSERT_EQ(client->MarshalInvoke(swap, request, target), 0);
    InvokeCmp* served = Invocation(8);
    ASSERT_EQ(server->UnmarshalInvoke(served, request), 0);
    static_cast<KvObject*>(Result(served))->SetName("FromServer", 0);
    EXPECT_EQ(client->UnmarshalInvoke(swap, StreamOf(Send(server, served))), 0);
    EXPECT_EQ(NameOf(answer), "FromServer");
    add->SetArgumentList(nullptr);
    create->SetArgumentList(nullptr);
    connect->SetArgumentList(nullptr);
    describe->SetArgumentList(nullptr);
}

// A server writes its reply by its own description. A request whose values have other
// types (written by a client with another description) must not make the reply read
// them by those types: a text result as a Double, a number as a component, a text as a
// Long property. The result counts as missing; an argument the reply cannot write fails
// the reply.
TEST_F(MalformedTest, RequestValuesOfOtherTypesAreNeverWrittenByTheServersTypes) {
    Marshaller* client = Client();
    Marshaller* server = Server();
    auto* other = Make<CompDesc>("CompDesc", "Calc");
    other->SetClassText("Calc");
    AddMethod(other, "Add", {KvKindScalar, KvTypeString},
              {NewParameter("a", {KvKindScalar, KvTypeShort}, 1, 0), NewParameter("b", {KvKindScalar, KvTypeLong}, 0, 1)});
    AddMethod(other, "Rename", {KvKindScalar, KvTypeString}, {NewParameter("name", {KvKindScalar, KvTypeString}, 1, 0)});
    AddMethod(other, "Swap", {KvKindScalar, KvTypeLong}, {NewParameter("item", {KvKindScalar, KvTypeLong}, 1, 1)});

    // Add with a text result: the reply carries no Double made of the text object's bytes.
    int16_t a = 5;
    int32_t b = 10;
    KvPtrList addArgs(10);
    addArgs.Add(&a);
    addArgs.Add(&b);
    InvokeCmp* add = Invocation(0, 0, 3);
    add->SetArgumentList(&addArgs);
    add->SetResultObject(Text("not a number"));
    InvokeCmp* served = Invocation(8);
    ASSERT_EQ(server->UnmarshalInvoke(served, StreamOf(Send(client, add, other))), 0);
    add->SetArgumentList(nullptr);
    Bytes reply = Send(server, served);
    double sum = 0;
    KvPtrList callArgs(10);
    callArgs.Add(&a);
    callArgs.Add(&b);
    InvokeCmp* call = Invocation(0, 0, 3);
    call->SetArgumentList(&callArgs);
    call->SetResultObject(&sum);
    Send(client, call);
    ASSERT_EQ(client->UnmarshalInvoke(call, StreamOf(reply)), 0);
    ASSERT_NE(Result(call), nullptr);
    EXPECT_EQ(*static_cast<double*>(Result(call)), 0.0);
    call->SetArgumentList(nullptr);

    // Swap with numbers where the server's description has components: no reply.
    int32_t item = 7, held = 8;
    KvPtrList swapArgs(10);
    swapArgs.Add(&item);
    InvokeCmp* swap = Invocation(0, 2, 3);
    swap->SetArgumentList(&swapArgs);
    swap->SetResultObject(&held);
    InvokeCmp* servedSwap = Invocation(8);
    ASSERT_EQ(server->UnmarshalInvoke(servedSwap, StreamOf(Send(client, swap, other))), 0);
    swap->SetArgumentList(nullptr);
    EXPECT_EQ(server->MarshalInvoke(servedSwap, NewStream(), target), -1);

    // A property set with a text where the server's Count is a Long: no reply.
    other->AddAttribute(NewAttribute("Count", KvTypeString));
    InvokeCmp* set = Invocation(2, 0, 3);
    set->InsertArgumentObject(0, Text("not a count"));
    InvokeCmp* servedSet = Invocation(8);
    ASSERT_EQ(server->UnmarshalInvoke(servedSet, StreamOf(Send(client, set, other))), 0);
    EXPECT_EQ(server->MarshalInvoke(servedSet, NewStream(), target), -1);

    // What the serving code puts in place of a read value is written by its type.
    InvokeCmp* answered = Invocation(8);
    add->SetArgumentList(&addArgs);
    ASSERT_EQ(server->UnmarshalInvoke(answered, StreamOf(Send(client, add, other))), 0);
    add->SetArgumentList(nullptr);
    double answer = 15.5;
    answered->SetResult(&answer, KvTypeDouble);
    call->SetArgumentList(&callArgs);
    Send(client, call);
    ASSERT_EQ(client->UnmarshalInvoke(call, StreamOf(Send(server, answered))), 0);
    ASSERT_NE(Result(call), nullptr);
    EXPECT_EQ(*static_cast<double*>(Result(call)), 15.5);
    call->SetArgumentList(nullptr);
}
