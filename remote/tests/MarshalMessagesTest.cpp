// Round trips: a client's request read by a server, and the server's reply read back
// into the client's own invocation, arguments and result holders.
#include "MarshalFixture.h"

namespace {
// Holds one marshaller for each end of a call. Tests read on one side what the other side wrote,
// or feed a side hand-built bytes.
struct RoundTripTest : MarshalTest {
    Marshaller* client = nullptr;
    Marshaller* server = nullptr;
    void SetUp() override {
        // The override replaces the base SetUp, so the base fixture has to be prepared explicitly
        // before Client() and Server() are called on it.
        MarshalTest::SetUp();
        client = Client();
        server = Server();
    }
    // Writes with one side and reads into `into` with the other.
    KvStatus Carry(Marshaller* from, InvokeCmp* inv, Marshaller* to, InvokeCmp* into) {
        // Each leg gets its own stream, so the reply cannot pick up leftovers of the request.
        Stream* stream = NewStream();
        // A failed write gives -2, while the read's own status is passed on unchanged, so a
        // failing assertion shows which half went wrong.
        if (from->MarshalInvoke(inv, stream, target) != 0) return -2;
        return to->UnmarshalInvoke(into, stream);
    }
};
}

// Invocation takes kind, member and component id in that order, as the three getters confirm
// below: kind 0, member 0, id 3.
TEST_F(RoundTripTest, MethodCallScalarsFlowBothWays) {
    InvokeCmp* call = Invocation(0, 0, 3);
    int16_t a = 5;
    int32_t b = 10;
    double result = 0;
    // The list holds the addresses of a and b, not copies, so whatever the reply stores through it
    // changes these locals directly.
    KvPtrList args(10);
    args.Add(&a);
    args.Add(&b);
    call->SetArgumentList(&args);
    call->SetResultObject(&result);

    // Starts as kind 8 so that the 0 expected below can come only from the message, not from the
    // value it was built with.
    InvokeCmp* served = Invocation(8);
    ASSERT_EQ(Carry(client, call, server, served), 0);
    int32_t kind = -1, id = 0;
    int16_t member = -1;
    served->GetKind(&kind);
    served->GetComponentId(&id);
    served->GetMember(&member);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(id, 3);
    EXPECT_EQ(member, 0);
    EXPECT_EQ(*static_cast<int16_t*>(At(served, 0)), 5);
    EXPECT_EQ(*static_cast<int32_t*>(At(served, 1)), 10);

    *static_cast<int32_t*>(At(served, 1)) = 15;   // a by-reference result
    // 15.5 has an exact binary form, so the comparison after the trip can be exact instead of
    // approximate.
    double sum = 15.5;
    served->SetResult(&sum, KvTypeDouble);
    ASSERT_EQ(Carry(server, served, client, call), 0);
    // The server changed its own copy from 10 to 15; reading the reply wrote that 15 through the
    // pointer the caller had put in args.
    EXPECT_EQ(b, 15);
    EXPECT_EQ(*static_cast<double*>(Result(call)), 15.5);
    // args lives on this stack frame. Detaching it keeps the invocation from holding a pointer to
    // a destroyed list after the test returns; the other tests with local lists do the same.
    call->SetArgumentList(nullptr);
}

// The reply must change the very objects the caller passed in, so the checks look at name, item
// and answer rather than at new objects in the reply.
TEST_F(RoundTripTest, StringsAndComponentsLandInTheCallersObjects) {
    InvokeCmp* rename = Invocation(0, 1, 3);
    StringValue* name = Text("old");
    rename->InsertArgumentObject(0, name);
    InvokeCmp* served = Invocation(0);
    ASSERT_EQ(Carry(client, rename, server, served), 0);
    EXPECT_EQ(TextOf(At(served, 0)), "old");
    static_cast<KvStringBase*>(At(served, 0))->SetText("new");
    served->SetResult("renamed", KvTypeString);
    ASSERT_EQ(Carry(server, served, client, rename), 0);
    EXPECT_EQ(TextOf(name), "new");
    // No result object was set on this request, yet the reply's string can be read from the
    // caller's invocation afterwards.
    EXPECT_EQ(TextOf(Result(rename)), "renamed");

    InvokeCmp* swap = Invocation(0, 2, 3);
    auto* item = Make<CompDesc>("CompDesc", "Sent");
    // The four names Sent, Empty, Back and Result all differ, so a mix-up of argument and result,
    // or an object left unchanged, shows in the final checks.
    auto* answer = Make<CompDesc>("CompDesc", "Empty");
    swap->InsertArgumentObject(0, item);
    swap->SetResultObject(answer);
    InvokeCmp* servedSwap = Invocation(0);
    ASSERT_EQ(Carry(client, swap, server, servedSwap), 0);
    EXPECT_EQ(NameOf(At(servedSwap, 0)), "Sent");
    ASSERT_NE(Result(servedSwap), nullptr);   // made by class name on the server
    static_cast<KvObject*>(At(servedSwap, 0))->SetName("Back", 0);
    static_cast<KvObject*>(Result(servedSwap))->SetName("Result", 0);
    ASSERT_EQ(Carry(server, servedSwap, client, swap), 0);
    EXPECT_EQ(NameOf(item), "Back");
    EXPECT_EQ(NameOf(answer), "Result");
}

// Replies are built byte by byte here because a server marshaller would have to be given wrong
// types to produce them.
TEST_F(RoundTripTest, RepliesOfAnotherTypeNeverReachTheCallersStorage) {
    InvokeCmp* call = Invocation(0, 0, 3);
    int16_t a = 5;
    int32_t b = 10;
    double result = 0;
    KvPtrList args(10);
    args.Add(&a);
    args.Add(&b);
    call->SetArgumentList(&args);
    call->SetResultObject(&result);
    Stream* request = NewStream();
    // The request is written for real but its stream goes to no server; the reply that follows is
    // the hand-built one.
    ASSERT_EQ(client->MarshalInvoke(call, request, target), 0);
    // A reply whose second argument is a Double where the caller gave a Long.
    Bytes reply = ByteWriter().I16(2).I16(12).U32(3).I16(0).I16(2).I16(1).I16(5).I16(10).U32(0).U32(0x40000000)
                      .I16(10).U32(0).U32(0).bytes;
    // After tag 2, id 3 and member 0 comes the count 2, then tag 1 with 5 and tag 10 with the
    // eight bytes of 2.0. b has room for four bytes, so storing that Double would overrun it; the
    // read must fail before touching b.
    EXPECT_EQ(client->UnmarshalInvoke(call, StreamOf(reply)), -1);
    EXPECT_EQ(b, 10);
    // A result of another type than the one asked for is refused as well.
    ASSERT_EQ(client->MarshalInvoke(call, NewStream(), target), 0);
    // Both arguments fit this time, tag 1 with 5 and tag 7 with 11; just the result item, tag 3
    // with one byte, differs from the double the caller supplied. Whether b already holds 11 when
    // the read fails is left open.
    Bytes wrongResult = ByteWriter().I16(2).I16(12).U32(3).I16(0).I16(2).I16(1).I16(5).I16(7).U32(11).I16(3).U8(1).bytes;
    EXPECT_EQ(client->UnmarshalInvoke(call, StreamOf(wrongResult)), -1);
    call->SetArgumentList(nullptr);
}

// Kind 1 reads a property and returns its value as the result; kind 2 writes one and carries the
// new value as argument 0.
TEST_F(RoundTripTest, PropertiesGetAndSet) {
    InvokeCmp* get = Invocation(1, 2, 4);
    int16_t flag = 0;
    get->SetResultObject(&flag);
    InvokeCmp* served = Invocation(0);
    ASSERT_EQ(Carry(client, get, server, served), 0);
    int16_t on = -1;
    // The Boolean travels as a 16-bit -1 and has to come back as -1, not as 1.
    served->SetResult(&on, KvTypeBoolean);
    ASSERT_EQ(Carry(server, served, client, get), 0);
    EXPECT_EQ(*static_cast<int16_t*>(Result(get)), -1);

    InvokeCmp* set = Invocation(2, 1, 4);
    set->InsertArgumentObject(0, Text("Title text"));
    InvokeCmp* servedSet = Invocation(0);
    ASSERT_EQ(Carry(client, set, server, servedSet), 0);
    int32_t kind = 0;
    servedSet->GetKind(&kind);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(TextOf(At(servedSet, 0)), "Title text");
}

// The caller's list is file, component name, a word, the description to fill and a link. The reply
// must use the same positions, since its description goes into the object at position 3.
TEST_F(RoundTripTest, CreateRequestAndReply) {
    auto* link = Make<CompDesc>("CompDesc", "SecondLink");
    auto* received = Make<CompDesc>("CompDesc");
    InvokeCmp* create = Invocation(3);
    KvPtrList args(10);
    args.Add(Text("C:\\server.kvd"));
    args.Add(Text("Calc"));
    args.Add(Word(1));
    args.Add(received);
    args.Add(link);
    create->SetArgumentList(&args);
    InvokeCmp* served = Invocation(0);
    ASSERT_EQ(Carry(client, create, server, served), 0);
    EXPECT_EQ(TextOf(At(served, 0)), "C:\\server.kvd");
    EXPECT_EQ(TextOf(At(served, 1)), "Calc");
    // Words are compared without a cast or dereference: the slot itself carries the number. Slot 3
    // also arrives as a word, so the empty description is not sent, whereas the link in slot 4
    // arrives as a component.
    EXPECT_EQ(At(served, 2), Word(1));
    EXPECT_EQ(At(served, 3), Word(1));
    EXPECT_EQ(NameOf(At(served, 4)), "SecondLink");

    InvokeCmp* reply = Invocation(3, 0, 42);
    KvPtrList replyArgs(10);
    // Three empty slots push the description to position 3, matching where the caller placed
    // received.
    replyArgs.Add(nullptr, 3);
    replyArgs.Add(Make<CompDesc>("CompDesc", "OnServer"));
    reply->SetArgumentList(&replyArgs);
    ASSERT_EQ(Carry(server, reply, client, create), 0);
    int32_t id = 0;
    create->GetComponentId(&id);
    // The new component's id comes back in the caller's own invocation, which was created without
    // one.
    EXPECT_EQ(id, 42);
    EXPECT_EQ(NameOf(received), "OnServer");
    reply->SetArgumentList(nullptr);
    create->SetArgumentList(nullptr);
}

// Connection and description queries share a tail: the description to fill, then a mode word. The
// request sends mode 1 and a reply that carries a description uses mode 2.
TEST_F(RoundTripTest, DeleteConnectionAndDescription) {
    InvokeCmp* served = Invocation(0);
    ASSERT_EQ(Carry(client, Invocation(4, 0, 12), server, served), 0);
    int32_t id = 0;
    served->GetComponentId(&id);
    EXPECT_EQ(id, 12);

    auto* connection = Make<CompDesc>("CompDesc");
    InvokeCmp* connect = Invocation(5);
    KvPtrList args(10);
    args.Add(Text("P"));
    args.Add(Text("C"));
    args.Add(connection);
    args.Add(Word(1));
    connect->SetArgumentList(&args);
    InvokeCmp* servedConnect = Invocation(0);
    ASSERT_EQ(Carry(client, connect, server, servedConnect), 0);
    EXPECT_EQ(TextOf(At(servedConnect, 1)), "C");
    InvokeCmp* reply = Invocation(5);
    KvPtrList replyArgs(10);
    // Two empty slots stand for the two texts, so the description lands at 2 and the mode word at
    // 3, as in the request.
    replyArgs.Add(nullptr, 2);
    replyArgs.Add(Make<CompDesc>("CompDesc", "ConnectionInfo"));
    replyArgs.Add(Word(2));
    reply->SetArgumentList(&replyArgs);
    ASSERT_EQ(Carry(server, reply, client, connect), 0);
    EXPECT_EQ(NameOf(connection), "ConnectionInfo");
    reply->SetArgumentList(nullptr);
    connect->SetArgumentList(nullptr);

    auto* description = Make<CompDesc>("CompDesc");
    InvokeCmp* describe = Invocation(9);
    KvPtrList texts(10);
    // Four texts fill positions 0 to 3, which moves the description to 4 and the mode word to 5.
    for (const char* text : {"P", "C", "Run", "x"}) texts.Add(Text(text));
    texts.Add(description);
    texts.Add(Word(1));
    describe->SetArgumentList(&texts);
    InvokeCmp* servedDescribe = Invocation(0);
    ASSERT_EQ(Carry(client, describe, server, servedDescribe), 0);
    EXPECT_EQ(TextOf(At(servedDescribe, 2)), "Run");
    EXPECT_EQ(TextOf(At(servedDescribe, 3)), "x");
    InvokeCmp* described = Invocation(9);
    KvPtrList describedArgs(10);
    describedArgs.Add(nullptr, 4);
    describedArgs.Add(Make<CompDesc>("CompDesc", "Described"));
    describedArgs.Add(Word(2));
    described->SetArgumentList(&describedArgs);
    ASSERT_EQ(Carry(server, described, client, describe), 0);
    EXPECT_EQ(NameOf(description), "Described");
    described->SetArgumentList(nullptr);
    describe->SetArgumentList(nullptr);
}

// A connection or description reply with another mode word than 2 describes nothing:
// the caller's invocation is marked failed and its description stays as it was.
TEST_F(RoundTripTest, AReplyWithoutADescriptionFailsTheQuery) {
    for (int32_t kind : {5, 9}) {
        // Position of the description: two texts precede it for kind 5 and four for kind 9.
        int16_t at = kind == 5 ? 2 : 4;
        auto* empty = Make<CompDesc>("CompDesc");
        // Takes the name of a fresh description as the reference, so the test need not assume what
        // an unnamed one returns.
        std::string unfilled = NameOf(empty);
        InvokeCmp* query = Invocation(kind);
        KvPtrList args(10);
        for (int16_t i = 0; i < at; ++i) args.Add(Text("text"));
        args.Add(empty);
        args.Add(Word(1));
        query->SetArgumentList(&args);
        InvokeCmp* reply = Invocation(kind);
        KvPtrList replyArgs(10);
        replyArgs.Add(nullptr, at);
        // The server side does hold a description, but mode 0 follows it, so its name must not
        // turn up at the caller.
        replyArgs.Add(Make<CompDesc>("CompDesc", "NotSent"));
        replyArgs.Add(Word(0));
        reply->SetArgumentList(&replyArgs);
        // The read itself succeeds with 0; the failure is visible solely in the query's status.
        ASSERT_EQ(Carry(server, reply, client, query), 0) << kind;
        int16_t status = 0;
        query->GetStatus(&status);
        EXPECT_NE(status, 0) << kind;
        EXPECT_EQ(NameOf(empty), unfilled) << kind;
        reply->SetArgumentList(nullptr);
        query->SetArgumentList(nullptr);
    }
}

// Nonzero status turns the server's message into an error reply carrying argument 0 as its text.
// Reading it still returns 0, because the reply is well formed; the caller learns of the failure
// from the status and the thread's error.
TEST_F(RoundTripTest, ErrorReplyBecomesTheThreadsErrorAndStatus) {
    InvokeCmp* failed = Invocation(0);
    failed->SetStatus(-1);
    failed->InsertArgumentObject(0, Text("Server says no"));
    // Kind 1 differs from the 0 of the failed invocation, so a kind overwritten by the reply would
    // be noticed.
    InvokeCmp* call = Invocation(1);
    ASSERT_EQ(Carry(server, failed, client, call), 0);
    int16_t status = 0;
    int32_t kind = 0;
    call->GetStatus(&status);
    call->GetKind(&kind);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(kind, 1);   // left as it was
    EXPECT_EQ(LastError(), "0 Server says no Remote");
}

TEST_F(MarshalTest, FailedBodiesNotifyTheEngineWhenItLogs) {
    Marshaller* server = Server(true);
    // Tag 2 whose target header starts with tag 13.
    Bytes badMethod = ByteWriter().I16(2).I16(13).U32(0).bytes;
    EXPECT_EQ(server->UnmarshalInvoke(Invocation(0), StreamOf(badMethod)), -1);
    ASSERT_EQ(engine.notices.size(), 1u);
    // The last number depends on the message that failed: 402 here, 403 for the tag 3 message and
    // 405 for the failed write below.
    EXPECT_EQ(engine.notices[0], (std::vector<intptr_t>{-9979, 0, 1, 0x20, 402}));
    EXPECT_EQ(server->UnmarshalInvoke(Invocation(0), StreamOf(ByteWriter().I16(8).bytes)), -1);
    EXPECT_EQ(engine.notices.size(), 1u);   // no message kind, no notice
    // Level 0 silences the notice but not the error: the read still returns -1.
    engine.level = 0;
    EXPECT_EQ(server->UnmarshalInvoke(Invocation(0), StreamOf(badMethod)), -1);
    engine.level = 1;
    // The notice carries 0x20, and 0x1F & 0x20 is 0, so this mask filters it out even though the
    // level is back at 1. Mask 0x20 below lets it through.
    engine.mask = 0x1F;
    EXPECT_EQ(server->UnmarshalInvoke(Invocation(0), StreamOf(ByteWriter().I16(3).I16(1).bytes)), -1);
    EXPECT_EQ(engine.notices.size(), 1u);
    engine.mask = 0x20;
    EXPECT_EQ(server->UnmarshalInvoke(Invocation(0), StreamOf(ByteWriter().I16(3).I16(1).bytes)), -1);
    ASSERT_EQ(engine.notices.size(), 2u);
    EXPECT_EQ(engine.notices[1].back(), 403);
    // A failing write notifies too.
    EXPECT_EQ(server->MarshalInvoke(Invocation(9), NewStream(), target), -1);
    ASSERT_EQ(engine.notices.size(), 3u);
    EXPECT_EQ(engine.notices[2].back(), 405);
}

// Component items carry a class name of the peer's choice. A server makes only value
// classes (never a path, which would open a project file); a client loads only into
// the objects its request sent, and only from an item of that object's class.
TEST_F(RoundTripTest, ComponentItemsMakeOnlyValueClassesAndLoadOnlyWhatWasSent) {
    Bytes image = ImageOf(Make<CompDesc>("CompDesc", "Item"), 0);
    // Builds a request for member 2 with one component argument and a result named by class alone,
    // without an image. Both class names vary while the image stays the same.
    auto swapRequest = [&](const char* itemClass, const char* resultClass) {
        return ByteWriter().I16(2).I16(12).U32(3).I16(2).I16(1).I16(19).Str(itemClass, 17).Append(image)
            .I16(19).Str(resultClass, 17).bytes;
    };
    // The accepted case comes first: with both names set to CompDesc the same bytes are read, so
    // the refusals below are due to the class name.
    EXPECT_EQ(server->UnmarshalInvoke(Invocation(8), StreamOf(swapRequest("CompDesc", "CompDesc"))), 0);
    for (const char* hostile : {"{C:\\Data\\Demo.kvd}Demo|Main", "Calc", "Remote", "WinSocket"}) {
        // Each name is tried once as the argument and once as the result, since the server creates
        // an object in both places.
        EXPECT_EQ(server->UnmarshalInvoke(Invocation(8), StreamOf(swapRequest(hostile, "CompDesc"))), -1) << hostile;
        EXPECT_EQ(server->UnmarshalInvoke(Invocation(8), StreamOf(swapRequest("CompDesc", hostile))), -1) << hostile;
    }

    // The client sent Rename("old"): a string at 0 and nothing at 1.
    InvokeCmp* rename = Invocation(0, 1, 3);
    rename->InsertArgumentObject(0, Text("old"));
    ASSERT_EQ(client->MarshalInvoke(rename, NewStream(), target), 0);
    auto renameReply = [&](int16_t count, Bytes items) {
        return ByteWriter().I16(2).I16(12).U32(3).I16(1).I16(count).Append(items).I16(13).Str("r", 18).bytes;
    };
    Bytes component = ByteWriter().I16(19).Str("CompDesc", 17).Append(image).bytes;
    Bytes text = ByteWriter().I16(13).Str("new", 18).bytes;
    EXPECT_EQ(client->UnmarshalInvoke(rename, StreamOf(renameReply(1, component))), -1);   // a component for the string
    // The string fits position 0, so reading gets as far as the second item, for which the request
    // had no object.
    EXPECT_EQ(client->UnmarshalInvoke(rename, StreamOf(renameReply(2, ByteWriter().Append(text).Append(component).bytes))), -1);
    KvPtrList* args = nullptr;
    rename->GetArgumentList(&args);
    EXPECT_EQ(args->GetCount(), 1);                        // nothing was made for position 1

    // The client sent Swap(CompDesc): an item of another class does not load into it.
    InvokeCmp* swap = Invocation(0, 2, 3);
    auto* item = Make<CompDesc>("CompDesc", "Sent");
    swap->InsertArgumentObject(0, item);
    swap->SetResultObject(Make<CompDesc>("CompDesc", "Answer"));
    ASSERT_EQ(client->MarshalInvoke(swap, NewStream(), target), 0);
    // Only the argument's class name is wrong; the result item is a proper CompDesc, so it cannot
    // be the cause of the refusal.
    Bytes asVariant = ByteWriter().I16(2).I16(12).U32(3).I16(2).I16(1).I16(19).Str("Variant", 17).Append(image)
                          .I16(19).Str("CompDesc", 17).Append(image).bytes;
    EXPECT_EQ(client->UnmarshalInvoke(swap, StreamOf(asVariant)), -1);
    EXPECT_EQ(NameOf(item), "Sent");
}

// The trust mark of a received description and of the descriptions inside it is
// dropped: only a local permission check grants it.
TEST_F(RoundTripTest, ReceivedDescriptionsLoseTheTrustMark) {
    auto* served = Make<CompDesc>("CompDesc", "Served");
    auto* child = Make<CompDesc>("CompDesc", "Child");
    served->AddComponent(child);
    // Marks parent and child alike before the image is taken, so the received pair can lose the
    // mark only while being read.
    for (KvComponent* description : std::initializer_list<KvComponent*>{served, child})
        description->SetFlag(FlagTrustedRequester, 1);
    // A create reply: tag 1, status 0 under tag 15, id 9 under tag 12, then the description.
    // Unlike the method items above, this tag 19 is followed directly by the image, with no class
    // name.
    Bytes reply = ByteWriter().I16(1).I16(15).I16(0).I16(12).U32(9).I16(19).Append(ImageOf(served, 0xFFFFFFFF)).bytes;

    InvokeCmp* create = Invocation(3, 0, 9);
    auto* received = Make<CompDesc>("CompDesc");
    KvPtrList args(10);
    args.Add(Text("C:\\srv.kvd"));
    args.Add(Text("Calc"));
    args.Add(Word(0));
    args.Add(received);
    create->SetArgumentList(&args);
    ASSERT_EQ(client->UnmarshalInvoke(create, StreamOf(reply)), 0);
    EXPECT_EQ(NameOf(received), "Served");
    // Starts at 1 so that a TestFlag call that stored nothing would fail the check instead of
    // passing it.
    int16_t trusted = 1;
    received->TestFlag(FlagTrustedRequester, &trusted);
    EXPECT_EQ(trusted, 0);
    KvComponent* receivedChild = nullptr;
    ASSERT_EQ(received->GetComponent(0, &receivedChild, 0), 0);
    ASSERT_NE(receivedChild, nullptr);
    trusted = 1;
    receivedChild->TestFlag(FlagTrustedRequester, &trusted);
    EXPECT_EQ(trusted, 0);
    // Gives back the reference that GetComponent handed out.
    receivedChild->Release();
    create->SetArgumentList(nullptr);
}
