// The "Variant" class of KVCORE: stores, reads-as and type changes through the
// converter table, its save format (golden bytes), and refused operations.
#include <cstring>
#include <string>
#include "DescriptionFixture.h"
#include "kv/Variant.h"

namespace {
// Gives each test an empty variant named "v". A failed ASSERT in SetUp keeps the test body from
// running, so the tests use variant without checking it for null.
struct VariantTest : DescriptionTest {
    Variant* variant = nullptr;
    void SetUp() override {
        DescriptionTest::SetUp();
        ASSERT_NE(core.Use("Variant"), nullptr);
        variant = Make<Variant>("Variant", "v");
        ASSERT_NE(variant, nullptr);
    }
    // For KvTypeString, value is the text itself; for other codes it is the address of a variable
    // of the matching width. It uses EXPECT because ASSERT macros cannot be used in a function
    // that returns a value.
    Variant* Holding(int32_t code, const void* value) {
        auto* made = Make<Variant>("Variant", "v");
        TypeDesc type{KvKindScalar, code};
        EXPECT_EQ(made->SetValue(&type, value), 0);
        return made;
    }
    // The raw memory of the double, which is the form the saved value is expected to have.
    static Bytes Double(double v) { Bytes b(8); std::memcpy(b.data(), &v, 8); return b; }
};
}

TEST_F(VariantTest, ANewVariantIsEmpty) {
    TypeDesc* type = nullptr;
    // A non-null start value for the out pointer: the later check that GetValueAs leaves null
    // proves that it was written on failure.
    void* value = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(variant->GetValue(&type, &value), -1);
    // GetValue fails on an empty variant but still hands out its type, a scalar with the code
    // KvTypeNone.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, KvKindScalar);
    EXPECT_EQ(type->value, KvTypeNone);
    TypeDesc wanted{KvKindScalar, KvTypeLong};
    EXPECT_EQ(variant->GetValueAs(&wanted, &value), -1);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(variant->ChangeType(&wanted), -1);
    auto* stream = Make<Stream>("Stream");
    EXPECT_EQ(variant->Save(stream, 0), -1);
    EXPECT_TRUE(Contents(stream).empty());
}

TEST_F(VariantTest, StoresAndReadsAsAnotherType) {
    int32_t five = 5;
    Variant* v = Holding(KvTypeLong, &five);
    five = 6;   // the variant keeps its own copy
    TypeDesc* type = nullptr;
    void* value = nullptr;
    ASSERT_EQ(v->GetValue(&type, &value), 0);
    EXPECT_EQ(type->value, KvTypeLong);
    EXPECT_EQ(*static_cast<int32_t*>(value), 5);

    TypeDesc asText{KvKindScalar, KvTypeString};
    void* text = nullptr;
    ASSERT_EQ(v->GetValueAs(&asText, &text), 0);
    EXPECT_STREQ(static_cast<char*>(text), "5");
    TypeDesc asDouble{KvKindScalar, KvTypeDouble};
    ASSERT_EQ(v->ChangeType(&asDouble), 0);
    // ChangeType converts the stored value itself, so the type and value are fetched again; the
    // pointer from before led to an int32_t.
    ASSERT_EQ(v->GetValue(&type, &value), 0);
    EXPECT_EQ(type->value, KvTypeDouble);
    EXPECT_EQ(*static_cast<double*>(value), 5.0);

    // The conversion to a number skips the leading space and stops at the first character that is
    // not part of the number, giving 42 instead of failing.
    Variant* words = Holding(KvTypeString, " 42 apples");
    TypeDesc asShort{KvKindScalar, KvTypeShort};
    void* number = nullptr;
    ASSERT_EQ(words->GetValueAs(&asShort, &number), 0);
    EXPECT_EQ(*static_cast<int16_t*>(number), 42);
}

TEST_F(VariantTest, RefusedOperationsLeaveTheValueAsItWas) {
    int32_t big = 70000;
    Variant* v = Holding(KvTypeLong, &big);
    struct Case { const char* what; int32_t kind; intptr_t code; };
    // Each row breaks one rule: the first has a usable code under the wrong kind, the others a
    // scalar kind with a code that names no value type. Code 13 lies just above KvTypeNone.
    const Case refused[] = {
        {"another kind", KvKindVariant, KvTypeShort}, {"no value code", KvKindScalar, KvTypeNone},
        {"unknown code", KvKindScalar, 13},
    };
    for (const Case& c : refused) {
        TypeDesc type{c.kind, c.code};
        EXPECT_EQ(v->ChangeType(&type), -1) << c.what;
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(v->GetValueAs(&type, &out), -1) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        // Only the rows with an unusable code are tried on SetValue; the row with another kind is
        // left out.
        if (c.code != KvTypeShort) { EXPECT_EQ(v->SetValue(&type, &big), -1) << c.what; }
    }
    EXPECT_EQ(v->SetValue(nullptr, &big), -1);
    TypeDesc longType{KvKindScalar, KvTypeLong};
    EXPECT_EQ(v->SetValue(&longType, nullptr), -1);
    EXPECT_EQ(v->ChangeType(nullptr), -1);
    TypeDesc* type = nullptr;
    void* value = nullptr;
    // Read after all the refusals together, so one that had changed the type or value before
    // failing would show here.
    ASSERT_EQ(v->GetValue(&type, &value), 0);
    EXPECT_EQ(type->value, KvTypeLong);
    EXPECT_EQ(*static_cast<int32_t*>(value), 70000);

    // A number the wanted type cannot hold is no refusal: it keeps the low 16 bits.
    TypeDesc asShort{KvKindScalar, KvTypeShort};
    ASSERT_EQ(v->GetValueAs(&asShort, &value), 0);
    // 70000 is 0x11170; its low 16 bits are 0x1170, which is 4464.
    EXPECT_EQ(*static_cast<int16_t*>(value), 4464);
}

TEST_F(VariantTest, SavesGoldenBytes) {
    double half = 2.5;
    int16_t minusOne = -1;
    uint32_t large = 0xDEADBEEF;
    struct Case { int32_t code; const void* value; Bytes tail; };
    // Each tail begins with the value tag 0xFF. A char takes a single byte, and 0xDEADBEEF is
    // stored low byte first as EF BE AD DE.
    const Case cases[] = {
        {KvTypeDouble, &half, Cat(B({0xFF}), Double(2.5))},
        {KvTypeString, "hi", Cat(B({0xFF}), Text("hi"))},
        {KvTypeChar, &minusOne, B({0xFF, 0xFF})},
        {KvTypeULong, &large, B({0xFF, 0xEF, 0xBE, 0xAD, 0xDE})},
    };
    for (const Case& c : cases) {
        Variant* v = Holding(c.code, c.value);
        // The parts are joined in stream order: component record, type tag with the scalar kind,
        // two-byte type code, then the tail.
        EXPECT_EQ(Saved(v, 0), Cat(Record("v", 0), B({0xFE, 0, 0}), Short(static_cast<int16_t>(c.code)), c.tail)) << c.code;
    }
}

TEST_F(VariantTest, RoundTripsThroughAStream) {
    int16_t minusOne = -1;
    float third = 1.0f / 3;
    struct Case { int32_t code; const void* value; std::string expected; };
    // The loaded values are compared as text, which lets one table cover texts and numbers. A
    // third therefore appears with six digits, and the -1 stored as a char reads 255.
    const Case cases[] = {
        {KvTypeString, "a saved text", "a saved text"}, {KvTypeString, "", ""},
        {KvTypeSingle, &third, "0.333333"}, {KvTypeBoolean, &minusOne, "-1"},
        {KvTypeChar, &minusOne, "255"},   // one byte on the stream
    };
    for (const Case& c : cases) {
        Variant* original = Holding(c.code, c.value);
        auto* stream = Make<Stream>("Stream");
        ASSERT_EQ(original->Save(stream, 0), 0);
        // Created without a name, so the "v" checked below can only have come from the stream.
        Variant* loaded = Make<Variant>("Variant");
        ASSERT_EQ(loaded->Load(stream, 0), 0) << c.code;
        const char* name = nullptr;
        loaded->GetName(&name, 0);
        EXPECT_STREQ(name, "v");
        TypeDesc asText{KvKindScalar, KvTypeString};
        void* text = nullptr;
        ASSERT_EQ(loaded->GetValueAs(&asText, &text), 0);
        EXPECT_EQ(std::string(static_cast<char*>(text)), c.expected) << c.code;
        TypeDesc* type = nullptr;
        void* value = nullptr;
        loaded->GetValue(&type, &value);
        // The type must be the saved one; matching text alone would also pass if the value had
        // been loaded as a string.
        EXPECT_EQ(type->value, c.code);
    }
}

TEST_F(VariantTest, MalformedStreamsAreRefused) {
    const Bytes good = Cat(Record("v", 0), B({0xFE, 0, 0, 11, 0, 0xFF}), Text("abc"));
    // Tries every length from an empty stream to one byte short, so the data ends once inside each
    // field. The full length is left out because it would load.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Variant* v = Make<Variant>("Variant");
        EXPECT_EQ(v->Load(StreamOf(Bytes(good.begin(), good.begin() + cut)), 0), -1) << "cut at " << cut;
        TypeDesc* type = nullptr;
        void* value = nullptr;
        // A load that fails halfway must leave the variant empty, even when the type had already
        // been read.
        EXPECT_EQ(v->GetValue(&type, &value), -1) << "cut at " << cut;
    }
    // The text claims 0x7FFF = 32767 characters but one follows, so the length has to be checked
    // against what remains.
    const Bytes lying = Cat(Record("v", 0), B({0xFE, 0, 0, 11, 0, 0xFF}), Short(0x7FFF), B({'a'}));
    EXPECT_EQ(Make<Variant>("Variant")->Load(StreamOf(lying), 0), -1) << "a length beyond the stream";
}

TEST_F(VariantTest, TransferValueCopiesIntoTheTarget) {
    Variant* source = Holding(KvTypeString, "moved");
    Variant* target = Make<Variant>("Variant");
    ASSERT_EQ(source->TransferValue(target), 0);
    TypeDesc* type = nullptr;
    void* value = nullptr;
    ASSERT_EQ(target->GetValue(&type, &value), 0);
    EXPECT_STREQ(static_cast<char*>(value), "moved");
    // The source still has its value after the transfer: it is copied, not moved, despite the text
    // used here.
    ASSERT_EQ(source->GetValue(&type, &value), 0);
    EXPECT_NE(value, nullptr);
    EXPECT_EQ(source->TransferValue(nullptr), -1);
    EXPECT_EQ(Make<Variant>("Variant")->TransferValue(target), -1);
}

TEST_F(VariantTest, FactoryDescribesTheClass) {
    KvFactory* factory = core.Use("Variant");
    ASSERT_EQ(factory->Initialize(), 0);
    CompDesc* description = nullptr;
    ASSERT_EQ(factory->GetClassDescription(&description), 0);
    const char* name = nullptr;
    description->GetName(&name, 0);
    EXPECT_STREQ(name, "Variant");
    // Both start at values the checks would reject, so a call that wrote nothing could not pass.
    int16_t flag = 0, attributes = -1;
    description->TestFlag(0x20, &flag);
    description->GetAttributeCount(&attributes);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(attributes, 0);
    // The description is released before the factory is terminated; keep that order.
    description->Release();
    factory->Terminate();
}
