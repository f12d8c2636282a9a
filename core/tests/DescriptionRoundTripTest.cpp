// A rich description saves, reloads and clones byte for byte; truncated, oversized or
// unwritable streams fail instead of passing as good.
#include "DescriptionFixture.h"

namespace {
// A stream that accepts only so many bytes.
class LimitedStream : public Stream {
public:
    explicit LimitedStream(uint32_t budget) : budget_(budget) {}
// Each override charges the budget first and reaches the real stream only if the bytes fit, so
// Size must be what the base call appends.
#define KV_LIMITED(Op, Type, Size) \
    KvStatus Op(Type v) override { return Take(Size) ? Stream::Op(v) : KvStatus(-1); }
    // Covers each typed write, because one left out would reach the base class without being
    // charged here.
    KV_LIMITED(WriteDouble, double, 8)
    KV_LIMITED(WriteFloat, float, 4)
    KV_LIMITED(WriteULong, uint32_t, 4)
    KV_LIMITED(WriteLong, int32_t, 4)
    KV_LIMITED(WriteUShort, uint16_t, 2)
    KV_LIMITED(WriteShort, int16_t, 2)
    KV_LIMITED(WriteUChar, uint8_t, 1)
    KV_LIMITED(WriteChar, int8_t, 1)
#undef KV_LIMITED
    KvStatus WriteString(const char* text) override { return Take(2 + strlen(text)) ? Stream::WriteString(text) : KvStatus(-1); }
    KvStatus Write(const void* data, uint32_t count, uint32_t* moved) override {
        return Take(count) ? Stream::Write(data, count, moved) : KvStatus(-1);
    }
private:
    // A refused write costs nothing, so a smaller one can still succeed later: with 3 bytes left,
    // a long is refused but a following byte goes through. Save therefore has to remember the
    // first failure and not judge by its last write.
    bool Take(size_t n) { if (n > budget_) return false; budget_ -= static_cast<uint32_t>(n); return true; }
    uint32_t budget_;
};
}

struct RichDescriptionTest : DescriptionTest {
    CompDesc* root = nullptr;
    void SetUp() override {
        // The base registers the classes first; without that, the Make calls below have nothing to
        // create from.
        DescriptionTest::SetUp();
        root = Make<CompDesc>("CompDesc", "Root");
        root->SetModuleText("Module");
        root->SetClassText("Form");
        root->SetComment("the root", 4);
        // The second name and the user data fill parts of the component record that Record()
        // writes as zero.
        root->SetName("Alias", 1033);
        root->SetUserData(99);
        AddMembers();
        auto* child = Make<CompDesc>("CompDesc", "Child");
        auto* grandChild = Make<CompDesc>("CompDesc", "GrandChild");
        child->AddComponent(grandChild);
        root->AddComponent(child);
        auto* relation = Make<CompDesc>("CompDesc", "Other");
        relation->SetClassText("Relation");
        root->AddRelation(relation);
        root->AddLink(Make<CompDesc>("CompDesc", "Linked"));
        Stream* data = nullptr;
        ASSERT_EQ(root->GetStream(&data), 0);
        // The values wrap at 256 (the 38th byte is 259 - 256 = 3) and repeat only after 256 bytes,
        // so a lost or shifted byte shows up in a comparison.
        for (int i = 0; i < 700; ++i) data->WriteUChar(static_cast<uint8_t>(i * 7));
        data->Release();
        Saved(root, 0xFFFFFFFF);   // methods reach their steady flag word with their first save
    }
    void AddMembers() {
        auto* size = Make<Attribute>("Attribute", "Size");
        // An attribute with an eight-byte value, next to one below that has none, covers both
        // forms of the attribute record.
        size->SetType(KvTypeDouble);
        double d = 1.25;
        size->SetValue(&d);
        root->AddAttribute(size);
        root->AddAttribute(Make<Attribute>("Attribute", "Caption"));
        auto* method = Make<Method>("Method", "Open");
        // What the value field means depends on the kind: here it is the address of a text, for
        // `local` below the address of a description.
        TypeDesc text{KvKindString, reinterpret_cast<intptr_t>("Result")};
        method->SetReturnType(&text);
        auto* target = Make<Parameter>("Parameter", "Target");
        TypeDesc local{KvKindLocalComponent, reinterpret_cast<intptr_t>(Make<CompDesc>("CompDesc", "Embedded"))};
        target->SetType(&local);
        method->AddParameter(target);
        auto* count = Make<Parameter>("Parameter", "Count");
        int16_t three = 3;
        count->SetDefaultValue(&three);
        method->AddParameter(count);
        root->AddMethod(method);
        auto* event = Make<Event>("Event", "Changed");
        event->AddParameter(Make<Parameter>("Parameter", "Value"));
        root->AddEvent(event);
    }
};

TEST_F(RichDescriptionTest, SaveLoadSaveIsByteIdentical) {
    Bytes first = Saved(root, 0xFFFFFFFF);
    auto* reloaded = Make<CompDesc>("CompDesc");
    ASSERT_EQ(LoadFrom(reloaded, first, 0xFFFFFFFF), 0);
    EXPECT_EQ(Saved(reloaded, 0xFFFFFFFF), first);
    uint32_t format = 0;
    reloaded->GetFormatWord(&format);
    EXPECT_EQ(format, 0x020B0017u);
    // Only Child counts: GrandChild belongs to Child, and the relation and the link are kept in
    // collections of their own.
    int16_t count = 0;
    reloaded->GetComponentCount(&count);
    EXPECT_EQ(count, 1);
}

TEST_F(RichDescriptionTest, CloneCopiesEverythingAndKeepsTheSourceReadPosition) {
    Stream* data = nullptr;
    root->GetStream(&data);
    // Moves the read position off zero, so that a clone which read the source's stream and left it
    // elsewhere would be noticed.
    data->SeekRead(10, Stream::SeekStart, nullptr);
    KvComponent* copy = nullptr;
    KvComponent* copyOfCopy = nullptr;
    ASSERT_EQ(root->Clone(&copy), 0);
    // Clone hands over a reference, which the fixture gives back with the others.
    owned.push_back(copy);
    ASSERT_EQ(copy->Clone(&copyOfCopy), 0);
    owned.push_back(copyOfCopy);
    uint32_t position = 0;
    // Seeking by 0 from the current place reports the position without changing it.
    data->SeekRead(0, Stream::SeekCurrent, &position);
    EXPECT_EQ(position, 10u);
    Stream* copied = nullptr;
    static_cast<CompDesc*>(copy)->GetStream(&copied);
    EXPECT_EQ(Contents(copied), Contents(data));
    copied->Release();
    data->Release();
    // A clone and its members are marked modified: a clone of the clone saves alike,
    // and apart from those marks the clone is the source.
    EXPECT_EQ(Saved(copy, 0xFFFFFFFF), Saved(copyOfCopy, 0xFFFFFFFF));
    // Only the sizes are compared with the source: the modified marks change bits in flag words of
    // fixed width, never the length.
    EXPECT_EQ(Saved(copy, 0xFFFFFFFF).size(), Saved(root, 0xFFFFFFFF).size());
}

TEST_F(RichDescriptionTest, EveryTruncationFailsToLoad) {
    Bytes full = Saved(root, 0xFFFFFFFF);
    // Tries each proper prefix, from no bytes at all to all but the last one, so a cut inside the
    // closing comment has to fail as well.
    for (size_t length = 0; length < full.size(); ++length) {
        auto* target = Make<CompDesc>("CompDesc");
        EXPECT_EQ(LoadFrom(target, Bytes(full.begin(), full.begin() + length), 0xFFFFFFFF), -1) << length;
    }
}

TEST_F(RichDescriptionTest, EveryFailingWriteFailsTheSave) {
    size_t full = Saved(root, 0xFFFFFFFF).size();
    // Steps of 7 keep the run short while the budget still ends at varying places within the
    // records.
    for (uint32_t budget = 0; budget < full; budget += 7) {
        LimitedStream stream(budget);
        // The stream lives on the stack. This reference keeps its count above zero while Save
        // takes and returns references of its own.
        stream.AddRef();
        EXPECT_EQ(root->Save(&stream, 0xFFFFFFFF), -1) << budget;
    }
    // Exactly the saved size must suffice, so a write charged twice would make this save fail.
    LimitedStream enough(static_cast<uint32_t>(full));
    enough.AddRef();
    EXPECT_EQ(root->Save(&enough, 0xFFFFFFFF), 0);
}

TEST_F(DescriptionTest, CountsAndLengthsBeyondTheStreamAreRefused) {
    // A valid beginning for the cases below, so that each refusal comes from its tail.
    Bytes head = Cat(Record("D", 0x1002), B({0xF5}), Long(0x020B0017));
    // The attribute count claims 32767 entries where only the 7 closing bytes follow. The stream
    // length is close to 2^32, so adding it to a position in 32 bits would wrap: 0xFFFFFFF0 + 0x20
    // is 0x10, which looks small enough.
    struct Case { const char* what; Bytes tail; } cases[] = {
        {"attribute count", Cat(B({0xFB}), Short(0x7FFF), End())},
        {"negative count", Cat(B({0xFE}), Short(-1), End())},
        {"stream length", Cat(B({0xF8}), Long(0xFFFFFFF0u), B({1, 2, 3}), End())},
    };
    for (const Case& c : cases) {
        auto* description = Make<CompDesc>("CompDesc");
        EXPECT_EQ(LoadFrom(description, Cat(head, c.tail), 0xFFFFFFFF), -1) << c.what;
    }
    auto* parameter = Make<Parameter>("Parameter");
    // Claims 1000 bytes of stream data, while only 8 bytes follow the length.
    Bytes stream = Cat(Record("P", 0), B({0xF9}), Long(1000), B({1}), End());
    EXPECT_EQ(LoadFrom(parameter, stream, 0), -1);
    auto* method = Make<Method>("Method");
    EXPECT_EQ(LoadFrom(method, Cat(Record("M", 0), B({0xFE}), Short(500), End()), 0x1), -1);
}

TEST_F(DescriptionTest, NestingDeeperThanTheLimitIsRefused) {
    // A description whose child holds a child ... levels deep.
    auto nestedOf = [](int levels) {
        // Built from the inside out. The leaf is 26 bytes and each level wraps 26 more around it,
        // so 40 levels make 1066 bytes.
        Bytes nested = Cat(Record("Leaf", 0), End());
        for (int level = 0; level < levels; ++level) nested = Cat(Record("N", 0), B({0xFE}), Short(1), nested, End());
        return nested;
    };
    // Both inputs are well formed and differ only in depth, so the accepted depth has to lie at 40
    // levels or more and below 100.
    EXPECT_EQ(LoadFrom(Make<CompDesc>("CompDesc"), nestedOf(40), 0xFFFFFFFF), 0);
    EXPECT_EQ(LoadFrom(Make<CompDesc>("CompDesc"), nestedOf(100), 0xFFFFFFFF), -1);
}
