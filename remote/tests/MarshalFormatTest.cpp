// The marshal item format byte by byte: string, value, parameter and component items
// and the layout of every message kind.
#include "MarshalFixture.h"

// A string item is a 16-bit count, a 16-bit kind and then the text with its terminator, numbers
// low byte first. The count includes the terminator, so "abc" gives 4 and the empty text gives 1,
// not 0.
TEST_F(MarshalTest, StringItemsCountTheTerminatorAndRefuseUnknownKinds) {
    Marshaller* m = Client();
    Stream* stream = NewStream();
    ASSERT_EQ(m->WriteString("abc", StringKindPlain, stream), 0);
    ASSERT_EQ(m->WriteString("", StringKindMarked, stream), 0);
    EXPECT_EQ(Written(stream), (Bytes{4, 0, 18, 0, 'a', 'b', 'c', 0, 1, 0, 17, 0, 0}));
    EXPECT_EQ(m->WriteString("abc", 16, stream), -1);
    EXPECT_EQ(m->WriteString(nullptr, StringKindPlain, stream), -1);
    // 32767 characters plus the terminator make 32768, one more than a signed 16-bit count can
    // hold, so the writer must refuse the text instead of letting the count wrap to a negative
    // number.
    std::string tooLong(32767, 'x');
    EXPECT_EQ(m->WriteString(tooLong.c_str(), StringKindPlain, stream), -1);
    EXPECT_EQ(Written(stream).size(), 13u);   // refused items leave nothing behind

    char* text = nullptr;
    int16_t marked = -1;
    // ReadString hands over a buffer that the caller releases with free. Its second output tells
    // the two kinds apart: 0 for an item of kind 18, 1 for kind 17.
    ASSERT_EQ(m->ReadString(&text, &marked, stream), 0);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(marked, 0);
    free(text);
    ASSERT_EQ(m->ReadString(&text, &marked, stream), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(marked, 1);
    free(text);
}

TEST_F(MarshalTest, ScalarResultsTravelInTheirTypesWidth) {
    Marshaller* m = Server();
    // The expected bytes are the 16-bit tag followed by the value, so a Short of -2 becomes 1, 0,
    // FE, FF. A None result is tag 20 with no value bytes, unlike a None parameter, which is tag
    // 12 with a four-byte word.
    struct Case { int32_t type; Bytes value; Bytes expected; } cases[] = {
        {KvTypeShort, {0xFE, 0xFF}, {1, 0, 0xFE, 0xFF}},
        {KvTypeUShort, {0x34, 0x12}, {2, 0, 0x34, 0x12}},
        {KvTypeChar, {0x41}, {3, 0, 0x41}},
        {KvTypeUChar, {0xC8}, {4, 0, 0xC8}},
        {KvTypeWChar, {0x57}, {5, 0, 0x57}},             // one byte, not two
        {KvTypeBoolean, {0xFF, 0xFF}, {6, 0, 0xFF, 0xFF}}, // two bytes
        {KvTypeLong, {1, 2, 3, 4}, {7, 0, 1, 2, 3, 4}},
        {KvTypeULong, {4, 3, 2, 1}, {8, 0, 4, 3, 2, 1}},
        {KvTypeSingle, {0, 0, 0x80, 0x3F}, {9, 0, 0, 0, 0x80, 0x3F}},
        {KvTypeDouble, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, {10, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {KvTypeByte, {7}, {11, 0, 7}},
        {KvTypeNone, {}, {20, 0}},
    };
    for (const Case& c : cases) {
        InvokeCmp* inv = Invocation(0);
        // Eight bytes hold the widest value here, the Double. WriteValue gets only this address,
        // so the type it is given decides how many bytes are taken from it.
        uint8_t storage[8] = {};
        memcpy(storage, c.value.data(), c.value.size());
        inv->SetResultObject(storage);
        Stream* stream = NewStream();
        TypeDesc type{KvKindScalar, c.type};
        ASSERT_EQ(m->WriteValueTag(&type, stream), 0) << c.type;
        ASSERT_EQ(m->WriteValue(&type, inv, stream), 0) << c.type;
        EXPECT_EQ(Written(stream), c.expected) << c.type;

        inv->SetResultObject(nullptr);   // no result: zero of the width
        Stream* zero = NewStream();
        m->WriteValueTag(&type, zero);
        m->WriteValue(&type, inv, zero);
        // The tag must survive when the value is missing. Each tag here fits in one byte, so
        // copying the first byte restores it: a missing Long is expected as 7, 0, 0, 0, 0, 0.
        Bytes zeros(c.expected.size(), 0);
        zeros[0] = c.expected[0];
        EXPECT_EQ(Written(zero), zeros) << c.type;
    }
}

TEST_F(MarshalTest, StringAndComponentResults) {
    InvokeCmp* inv = Invocation(0);
    TypeDesc text{KvKindScalar, KvTypeString};
    Stream* stream = NewStream();
    Marshaller* client = Client();
    ASSERT_EQ(client->WriteValueTag(&text, stream), 0);
    ASSERT_EQ(client->WriteValue(&text, inv, stream), 0);   // no String yet: the empty text
    inv->SetResultObject(Text("done"));
    client->WriteValueTag(&text, stream);
    client->WriteValue(&text, inv, stream);
    EXPECT_EQ(Written(stream), ByteWriter().I16(13).Str("", 18).I16(13).Str("done", 18).bytes);

    auto* result = Make<CompDesc>("CompDesc", "Answer");
    inv->SetResultObject(result);
    TypeDesc component{KvKindLocalComponent, 0};
    Stream* fromClient = NewStream();
    client->WriteValueTag(&component, fromClient);
    ASSERT_EQ(client->WriteValue(&component, inv, fromClient), 0);
    EXPECT_EQ(Written(fromClient), ByteWriter().I16(19).Str("CompDesc", 17).bytes);   // a client sends the class alone

    // A server follows the class name with the object's image, because the client needs the state
    // as well as the class to fill its own result object.
    Marshaller* server = Server();
    Stream* fromServer = NewStream();
    server->WriteValueTag(&component, fromServer);
    ASSERT_EQ(server->WriteValue(&component, inv, fromServer), 0);
    EXPECT_EQ(Written(fromServer), ByteWriter().I16(19).Str("CompDesc", 17).Append(ImageOf(result, 0)).bytes);
}

TEST_F(MarshalTest, ParameterItems) {
    Marshaller* m = Client();
    KvPtrList args(10);
    uint32_t none = 0xA1B2C3D4;
    int16_t small = -2;
    args.Add(&none);
    args.Add(Text("hi"));
    args.Add(&small);
    Stream* stream = NewStream();
    // The arguments are the type, the index in the list, the stream, the list, and a flag that
    // picks the string kind: 1 writes kind 17, 0 writes kind 18. The None argument is passed by
    // address, and the four bytes found there are sent.
    ASSERT_EQ(m->WriteParameterValue(KvTypeNone, 0, stream, &args, 0), 0);
    ASSERT_EQ(m->WriteParameterValue(KvTypeString, 1, stream, &args, 1), 0);
    ASSERT_EQ(m->WriteParameterValue(KvTypeString, 1, stream, &args, 0), 0);
    ASSERT_EQ(m->WriteParameterValue(KvTypeShort, 2, stream, &args, 0), 0);
    EXPECT_EQ(Written(stream), ByteWriter().I16(12).U32(0xA1B2C3D4).I16(13).Str("hi", 17).I16(13).Str("hi", 18)
                                   .I16(1).I16(-2).bytes);
    // Type codes outside the known range are refused at both ends, as is index 5 in a list of
    // three.
    EXPECT_EQ(m->WriteParameterValue(13, 0, stream, &args, 0), -1);
    EXPECT_EQ(m->WriteParameterValue(-1, 0, stream, &args, 0), -1);
    EXPECT_EQ(m->WriteParameterValue(KvTypeShort, 5, stream, &args, 0), -1);   // absent argument
}

TEST_F(MarshalTest, ErrorReplyWithTheDefaultText) {
    InvokeCmp* inv = Invocation(0);
    // A failed status replaces the whole message: tag 16 and a text go out instead of the method
    // layout, and nothing of the call follows.
    inv->SetStatus(-1);
    Bytes bytes = Send(Server(), inv);
    EXPECT_EQ(bytes, ByteWriter().I16(16).Str("Error occurred but no error string was specified.", 18).bytes);
    // The text has 49 characters and its terminator makes 50, found right after the two-byte tag.
    EXPECT_EQ(bytes[2], 50);

    InvokeCmp* withText = Invocation(3);
    withText->SetStatus(-1);
    // For a failed call, argument 0 supplies the error text.
    withText->InsertArgumentObject(0, Text("No such component"));
    EXPECT_EQ(Send(Server(), withText), ByteWriter().I16(16).Str("No such component", 18).bytes);
}

TEST_F(MarshalTest, CreateRequestCarriesTheLinkOnlyWhenFlagged) {
    auto* link = Make<CompDesc>("CompDesc", "Link2");
    auto* received = Make<CompDesc>("CompDesc");
    // Argument 2 is the flag itself stored in the pointer, not an address. Argument 4 is the link
    // and travels only for flag 1; argument 3 receives the reply and is never part of the request.
    for (uint32_t flag : {0u, 1u}) {
        InvokeCmp* inv = Invocation(3);
        KvPtrList args(10);
        args.Add(Text("C:\\p.kvd"));
        args.Add(Text("Calc"));
        args.Add(Word(flag));
        args.Add(received);
        args.Add(link);
        inv->SetArgumentList(&args);
        ByteWriter expected;
        expected.I16(1).I16(13).Str("C:\\p.kvd", 18).I16(13).Str("Calc", 18).I16(12).U32(flag);
        if (flag) expected.I16(19).Append(ImageOf(link, 0xFFFFFFFF));
        EXPECT_EQ(Send(Client(), inv), expected.bytes) << flag;
        // The list is local to this pass, so the invocation must let go of it before it is
        // destroyed.
        inv->SetArgumentList(nullptr);
    }
}

TEST_F(MarshalTest, CreateReplyAndDeleteForms) {
    InvokeCmp* reply = Invocation(3, 0, 77);
    auto* created = Make<CompDesc>("CompDesc", "Created");
    KvPtrList args(10);
    // Three empty entries put the created component at index 3, the place where the caller's list
    // keeps the object that receives the reply.
    args.Add(nullptr, 3);
    args.Add(created);
    reply->SetArgumentList(&args);
    EXPECT_EQ(Send(Server(), reply),
              ByteWriter().I16(1).I16(15).I16(0).I16(12).U32(77).I16(19).Append(ImageOf(created, 0xFFFFFFFF)).bytes);
    reply->SetArgumentList(nullptr);

    EXPECT_EQ(Send(Client(), Invocation(4, 0, 5)), ByteWriter().I16(3).I16(12).U32(5).bytes);
    // With id 5 the message is 3, 12 and the id. With 0 or -1 there is no id to name, and the
    // reply form 3, 15, 0 is written.
    for (int32_t id : {0, -1}) {
        InvokeCmp* done = Invocation(4, 0, id);
        done->SetStatus(0);
        EXPECT_EQ(Send(Server(), done), ByteWriter().I16(3).I16(15).I16(0).bytes) << id;
    }
}

// Message tags are not the invocation kinds: a get is kind 1 but tag 5, a set is kind 2 but tag 4.
// The value's type comes from the description, where attribute 0 is a Long and attribute 1 a
// String.
TEST_F(MarshalTest, PropertyMessages) {
    InvokeCmp* get = Invocation(1, 0, 9);
    int32_t count = 0x01020304;
    get->SetResultObject(&count);
    EXPECT_EQ(Send(Server(), get), ByteWriter().I16(5).I16(12).U32(9).I16(0).I16(7).U32(0x01020304).bytes);
    int16_t type = 0;
    // Writing the get also records the described type in the invocation.
    get->GetResultType(&type);
    EXPECT_EQ(type, KvTypeLong);

    InvokeCmp* set = Invocation(2, 1, 9);
    set->InsertArgumentObject(0, Text("Hello"));
    EXPECT_EQ(Send(Client(), set), ByteWriter().I16(4).I16(12).U32(9).I16(1).I16(13).Str("Hello", 17).bytes);

    InvokeCmp* unknown = Invocation(1, 7, 9);   // no attribute 7
    Stream* stream = NewStream();
    EXPECT_EQ(Client()->MarshalInvoke(unknown, stream, target), -1);
}

// After tag, id and member come the parameter count, each parameter with its tag, and last the
// result. The result slot travels in the request too, here as a Double of eight zero bytes.
TEST_F(MarshalTest, MethodCallLaysOutParametersAndResult) {
    InvokeCmp* inv = Invocation(0, 0, 3);
    int16_t a = 5;
    int32_t b = -1;
    double result = 0;
    inv->SetResultObject(&result);
    KvPtrList args(10);
    args.Add(&a);
    args.Add(&b);
    inv->SetArgumentList(&args);
    EXPECT_EQ(Send(Client(), inv), ByteWriter().I16(2).I16(12).U32(3).I16(0).I16(2).I16(1).I16(5).I16(7).U32(0xFFFFFFFF)
                                       .I16(10).U32(0).U32(0).bytes);
    inv->SetArgumentList(nullptr);

    InvokeCmp* swap = Invocation(0, 2, 3);
    auto* item = Make<CompDesc>("CompDesc", "Item");
    swap->InsertArgumentObject(0, item);
    swap->SetResultObject(Make<CompDesc>("CompDesc"));
    // The component argument carries its class and image, while the result from the same client
    // carries only its class.
    EXPECT_EQ(Send(Client(), swap), ByteWriter().I16(2).I16(12).U32(3).I16(2).I16(1).I16(19).Str("CompDesc", 17)
                                        .Append(ImageOf(item, 0)).I16(19).Str("CompDesc", 17).bytes);
    int16_t type = 0;
    swap->GetResultType(&type);
    // A component has no scalar type, so the recorded result type is -1.
    EXPECT_EQ(type, -1);

    // The description, not the argument list, sets how many parameters are written, so a list that
    // is too short fails the message.
    InvokeCmp* missing = Invocation(0, 0, 3);   // Add needs two arguments
    missing->InsertArgument(0, &a, KvTypeShort);
    Stream* stream = NewStream();
    EXPECT_EQ(Client()->MarshalInvoke(missing, stream, target), -1);
}

TEST_F(MarshalTest, ConnectionAndDescriptionRequests) {
    InvokeCmp* connect = Invocation(5);
    KvPtrList args(10);
    args.Add(Text("P"));
    args.Add(Text("C"));
    args.Add(nullptr);
    args.Add(Word(1));
    // The mode is argument 3 but is written first, ahead of the two texts. Removing and adding at
    // the end below puts the new mode back at index 3.
    connect->SetArgumentList(&args);
    EXPECT_EQ(Send(Client(), connect), ByteWriter().I16(6).I16(12).U32(1).I16(13).Str("P", 18).I16(13).Str("C", 18).bytes);
    args.RemoveAt(3);
    args.Add(Word(7));   // an unknown mode ends the message after its word
    EXPECT_EQ(Send(Client(), connect), ByteWriter().I16(6).I16(12).U32(7).bytes);
    connect->SetArgumentList(nullptr);

    InvokeCmp* describe = Invocation(9);
    KvPtrList texts(10);
    for (const char* text : {"P", "C", "", ""}) texts.Add(Text(text));
    // The mode is argument 5 here and again leads the message. The entry at index 4 is not sent,
    // while the two empty texts still take a full item each.
    texts.Add(nullptr);
    texts.Add(Word(1));
    describe->SetArgumentList(&texts);
    EXPECT_EQ(Send(Client(), describe), ByteWriter().I16(7).I16(12).U32(1).I16(13).Str("P", 18).I16(13).Str("C", 18)
                                            .I16(13).Str("", 18).I16(13).Str("", 18).bytes);
    describe->SetArgumentList(nullptr);
}

TEST_F(MarshalTest, KindsWithoutAMessageWriteNothing) {
    // These kinds must be refused before the first byte is written, or the stream would be left
    // with a partial message.
    for (int32_t kind : {6, 7, 8, 10}) {
        Stream* stream = NewStream();
        EXPECT_EQ(Client()->MarshalInvoke(Invocation(kind), stream, target), -1) << kind;
        EXPECT_TRUE(Written(stream).empty()) << kind;
    }
}
