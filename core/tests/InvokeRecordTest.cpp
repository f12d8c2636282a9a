// The invocation record (argument copies, object arguments, the transport) and the
// ConnectInfo properties behind a "ConnectInfo" description.
#include <cstring>
#include "EnvironmentFixture.h"
#include "kv/ConnectInfo.h"
#include "kv/InvokeCmp.h"
#include "kv/Stream.h"

namespace {
// An "Array" stand-in that records what it loaded.
class FakeArray : public KvComponent {
public:
    // Goes up by one per Load. ObjectArgumentsAreHeldAndLoaded reads it to tell a load into the
    // object already held (1, then 2) from a load into a new object, whose count would start again
    // at 0.
    int loads = 0;
    KvStatus Load(Stream*, uint32_t) override { ++loads; return 0; }
};

// The transport of service 13: remembers what it was given and hands back a value.
class FakeTransport : public core::Transport {
public:
    // One entry per call, in call order, so a single comparison at the end of the transport test
    // checks values, connection and sequence together.
    std::vector<std::string> calls;
    KvStatus PutValue(intptr_t value, int32_t connection) override {
        calls.push_back("put " + std::to_string(value) + " on " + std::to_string(connection));
        return 0;
    }
    // The 99 is fixed so that the test, whose own variable starts at 0, can see that the value
    // came from here through GetFromTarget.
    KvStatus GetValue(intptr_t* out, int32_t connection) override {
        calls.push_back("get on " + std::to_string(connection));
        *out = 99;
        return 0;
    }
};

// Adds one factory to the environment so that records can make "Array" objects. The loader's map
// stores the address of a fixture member, so the factory lives as long as the test object.
struct InvokeRecordTest : EnvironmentTest {
    KvSimpleFactory<FakeArray> arrayFactory{"Array"};
    void SetUp() override {
        EnvironmentTest::SetUp();
        loader.classes["ARRAY"] = &arrayFactory;
    }
    // Make also lists the new object in `owned`. A test that releases the record by hand must
    // first take it out of that list, or it would be released a second time.
    InvokeCmp* Record() { return Make<InvokeCmp>("InvokeCmp"); }
};
}

TEST_F(InvokeRecordTest, ScalarArgumentsAreCopiedInTheirTypesWidth) {
    InvokeCmp* record = Record();
    ASSERT_NE(record, nullptr);
    // Eight different bytes, so a copy that is too short or starts at the wrong place cannot match
    // by chance: KvTypeShort must give 1 2, KvTypeLong 1 2 3 4 and KvTypeDouble all eight.
    const uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case { int32_t type; size_t width; } cases[] = {
        {KvTypeShort, 2}, {KvTypeUShort, 2}, {KvTypeBoolean, 2}, {KvTypeChar, 1}, {KvTypeUChar, 1},
        {KvTypeWChar, 1}, {KvTypeByte, 1}, {KvTypeLong, 4}, {KvTypeULong, 4}, {KvTypeSingle, 4},
        {KvTypeNone, 4}, {KvTypeDouble, 8}};
    for (const Case& c : cases) {
        uint8_t value[8];
        memcpy(value, source, sizeof value);
        // Each insert goes to position 0 and pushes the earlier arguments up, which is why the
        // newest one is then read at 0.
        ASSERT_EQ(record->InsertArgument(0, value, c.type), 0) << c.type;
        memset(value, 0, sizeof value);                    // the record holds its own copy
        void* copy = nullptr;
        record->GetArgumentAt(0, &copy);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(memcmp(copy, source, c.width), 0) << c.type;
    }
    // A string is not kept as a bare character array: what comes back is a KvStringBase, so the
    // text has to be fetched with GetText.
    ASSERT_EQ(record->InsertArgument(0, "hello", KvTypeString), 0);
    void* text = nullptr;
    record->GetArgument(0, &text);
    char* buffer = nullptr;
    static_cast<KvStringBase*>(text)->GetText(&buffer);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(record->InsertArgument(0, source, 13), 0);  // copies nothing, keeps the position
    // Starts as a non-null pointer, so finding nullptr afterwards proves that GetArgument wrote
    // it.
    void* gap = reinterpret_cast<void*>(1);
    record->GetArgument(0, &gap);
    EXPECT_EQ(gap, nullptr);
    KvPtrList* list = nullptr;
    record->GetArgumentList(&list);
    // Twelve scalars from the table, the string and the empty position left by type 13 make 14.
    EXPECT_EQ(list->GetCount(), 14);
    EXPECT_EQ(record->InsertArgument(0, nullptr, KvTypeLong), -1);

    int32_t result = 12345;
    // The result is read back through the pointer the record hands out. The cast to int32_t fits
    // because KvTypeLong is four bytes wide, as in the table above.
    ASSERT_EQ(record->SetResult(&result, KvTypeLong), 0);
    void* resultCopy = nullptr;
    record->GetResultObject(&resultCopy);
    EXPECT_EQ(*static_cast<int32_t*>(resultCopy), 12345);
}

TEST_F(InvokeRecordTest, ObjectArgumentsAreHeldAndLoaded) {
    InvokeCmp* record = Record();
    auto* held = Make<CompDesc>("CompDesc", "Held");
    ASSERT_EQ(record->InsertArgumentObject(0, held), 0);
    // One reference belongs to the fixture, the second to the record.
    EXPECT_EQ(held->GetRefCount(), 2);
    EXPECT_EQ(record->InsertArgumentObject(0, nullptr), -1);

    auto* stream = Make<Stream>("Stream");
    ASSERT_EQ(record->LoadArgumentObject(1, "KVARRAY", stream), 0);   // past the end: a new "Array"
    void* argument = nullptr;
    record->GetArgumentAt(1, &argument);
    auto* array = static_cast<FakeArray*>(argument);
    ASSERT_NE(array, nullptr);
    // The name asked for was "KVARRAY", yet the object comes from the factory registered under
    // "ARRAY".
    EXPECT_EQ(array->GetFactory(), &arrayFactory);
    EXPECT_EQ(array->loads, 1);
    ASSERT_EQ(record->LoadArgumentObject(1, "KVARRAY", stream), 0);   // in place
    // `array` still points at the first object. Its count going from 1 to 2 shows that the second
    // call loaded into that object instead of putting a new one in its place.
    EXPECT_EQ(array->loads, 2);
    int16_t number = 5;
    record->InsertArgument(2, &number, KvTypeShort);
    EXPECT_EQ(record->LoadArgumentObject(2, "KVARRAY", stream), -1);  // a scalar cannot load
    EXPECT_EQ(record->InsertNewArgument(0, "NoSuchClass"), -1);
    ASSERT_EQ(record->NewResultObject("Array"), 0);

    // `other` has a single entry and replaces the list the record has built. Position 1 held the
    // array before and must be empty now. The list is a local that stays alive until after the
    // record is released.
    KvPtrList other(10);
    other.Add(held);
    ASSERT_EQ(record->SetArgumentList(&other), 0);
    ASSERT_EQ(record->GetArgumentAt(0, &argument), 0);
    EXPECT_EQ(argument, held);
    record->GetArgumentAt(1, &argument);
    EXPECT_EQ(argument, nullptr);                          // the set list, not the record's own
    // Taken out of `owned` before the manual Release, which has to return 0 because the fixture
    // held the only reference to the record.
    owned.erase(std::find(owned.begin(), owned.end(), static_cast<KvObject*>(record)));
    EXPECT_EQ(record->Release(), 0);
    EXPECT_EQ(held->GetRefCount(), 1);                     // the record gave its reference back
}

// Class names come from a peer's messages: a component path would open a project file
// and make its described components, so only plain names of factory classes are made.
TEST_F(InvokeRecordTest, ClassNamesArePlainFactoryClassesOnly) {
    // Gives the path a reader, so the project count of 0 at the end is due to the refused names
    // and not to a file that could not be opened.
    disk.readers["C:\\DATA\\DEMO.KVD"] = "DepStorage";
    InvokeCmp* record = Record();
    auto* stream = Make<Stream>("Stream");
    // A full component path, pieces of one, an empty name, and a known class name with a trailing
    // space, which must not be trimmed into a match.
    for (const char* name : {"{C:\\Data\\Demo.kvd}Demo|Main", "Demo|Main", "Main", "Demo.Main", "", "Array "}) {
        EXPECT_EQ(record->LoadArgumentObject(0, name, stream), -1) << name;
        EXPECT_EQ(record->InsertNewArgument(0, name), -1) << name;
        EXPECT_EQ(record->NewResultObject(name), -1) << name;
    }
    // Starts at -1 so that the expected 0 must have been written by the call.
    int16_t projects = -1;
    cache->GetProjectCount(&projects);
    EXPECT_EQ(projects, 0);                                // no file was opened
    EXPECT_EQ(record->LoadArgumentObject(0, nullptr, stream), -1);
    ASSERT_EQ(record->LoadArgumentObject(0, "KVARRAY", stream), 0);   // a factory class still is
}

TEST_F(InvokeRecordTest, TheTransportOfServiceThirteen) {
    // This record is made while no transport is set, so both directions must fail.
    InvokeCmp* plain = Record();
    intptr_t value = 0;
    EXPECT_EQ(plain->PutToTarget(1), -1);
    EXPECT_EQ(plain->GetFromTarget(&value), -1);
    auto* transport = new FakeTransport;
    transport->AddRef();
    ASSERT_EQ(cache->SetSharedObject(ServiceWinSocket, transport), 0);
    InvokeCmp* record = Record();
    // One reference is the test's own, and one more exists once the record is made. The final
    // Release returning 0 shows that the extra one was given back.
    EXPECT_EQ(transport->GetRefCount(), 2);
    record->SetConnection(6);
    EXPECT_EQ(record->PutToTarget(17), 0);
    EXPECT_EQ(record->GetFromTarget(&value), 0);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(transport->calls, (std::vector<std::string>{"put 17 on 6", "get on 6"}));
    // Empties the slot while the transport is still alive, so the cache is not left with a pointer
    // to it after the last Release.
    cache->SetSharedObject(ServiceWinSocket, nullptr);
    // Works only because the record was the last object made with Make; an object made after it
    // would be dropped from the list instead.
    owned.pop_back();
    record->Release();
    EXPECT_EQ(transport->Release(), 0);
}

TEST_F(InvokeRecordTest, ConnectInfoReadsAndWritesAttributesByIndex) {
    // Attributes are addressed by the order they are added in: DNSName is 0, ServerPort 1,
    // SecureConnection 2 and TimeOut 3. In the Invoke calls below the first number is this index
    // and the second the kind of access, 1 to read and 2 to write.
    auto* description = Make<CompDesc>("CompDesc", "Connection");
    description->SetClassText("ConnectInfo");
    int16_t port = 8080;
    description->AddAttribute(MakeAttribute("DNSName", KvTypeString, "server.example"));
    description->AddAttribute(MakeAttribute("ServerPort", KvTypeShort, &port));
    Attribute* secret = MakeAttribute("SecureConnection", KvTypeShort, &port);
    secret->SetFlag(FlagNotReadable, 1);
    description->AddAttribute(secret);
    Attribute* fixed = MakeAttribute("TimeOut", KvTypeLong, &port);
    fixed->SetFlag(FlagNotWritable, 1);
    description->AddAttribute(fixed);
    KvComponent* out = nullptr;
    ASSERT_EQ(cache->CreateInstance(description, &out, nullptr), 0);
    auto* instance = Keep(static_cast<Instance*>(out));

    auto* text = Make<KvStringBase>("String");
    // A text property is delivered into a string object, while the short below is written straight
    // into an int16_t. The result pointer must match the attribute's type, since it is passed
    // without one.
    ASSERT_EQ(instance->Invoke(0, 1, nullptr, text), 0);
    char* buffer = nullptr;
    text->GetText(&buffer);
    EXPECT_STREQ(buffer, "server.example");
    int16_t read = 0;
    ASSERT_EQ(instance->Invoke(1, 1, nullptr, &read), 0);
    EXPECT_EQ(read, 8080);
    int16_t written = 9090;
    KvPtrList params(10);
    // The new value travels as the first entry of the parameter list, as a pointer to the number
    // or, for text, to a string object.
    params.Add(&written);
    ASSERT_EQ(instance->Invoke(1, 2, &params, nullptr), 0);
    ASSERT_EQ(instance->Invoke(1, 1, nullptr, &read), 0);
    EXPECT_EQ(read, 9090);
    text->SetText("other.example");
    KvPtrList textParams(10);
    textParams.Add(text);
    ASSERT_EQ(instance->Invoke(0, 2, &textParams, nullptr), 0);
    // Looks at the description itself and not at the instance: the write must have reached the
    // attribute there, not a private copy.
    const void* value = nullptr;
    KvComponent* attribute = nullptr;
    description->GetAttribute(0, &attribute, 0);
    static_cast<Attribute*>(attribute)->GetValue(&value);
    EXPECT_STREQ(static_cast<const char*>(value), "other.example");
    attribute->Release();

    // Index 2 carries FlagNotReadable and index 3 FlagNotWritable. Each refusal leaves its own
    // code, 5001 for the read and 5002 for the write.
    EXPECT_EQ(instance->Invoke(2, 1, nullptr, &read), -1);
    EXPECT_EQ(LastErrorCode(), 5001);
    EXPECT_EQ(instance->Invoke(3, 2, &params, nullptr), -1);
    EXPECT_EQ(LastErrorCode(), 5002);
    EXPECT_EQ(instance->Invoke(9, 1, nullptr, &read), -1);  // no such attribute
    EXPECT_EQ(instance->Invoke(1, 3, nullptr, &read), -1);  // no such kind

    KvObject* direct = nullptr;                             // only as an instance's implementation
    EXPECT_EQ(core.Factory("ConnectInfo")->CreateInstance(nullptr, &direct), -1);
    EXPECT_EQ(direct, nullptr);
}
