// ZelVariant: values in its own engine variant and in a script's (by value and by
// reference), the refusals, conversions, the shared variant format and engine memory.
#include <cstring>
#include "ZelFixture.h"
#include "kv/ScalarConversion.h"
#include "kv/Variant.h"

namespace {
// Each test starts with a new variant that has no value. Until AttachEngineVariant is called, Set
// works on the variant's own storage; afterwards the same calls read and write the script's
// variable.
struct ZelVariantTest : ZelTest {
    ZelVariant* variant = nullptr;
    void SetUp() override {
        ZelTest::SetUp();
        variant = Make<ZelVariant>("ZelVariant");
        ASSERT_NE(variant, nullptr);
    }
    // For a number, value points to a cell at least as wide as the code needs; for KvTypeString it
    // is the text itself. The descriptor lives only for this call.
    KvStatus Set(int32_t code, const void* value) {
        TypeDesc type{KvKindScalar, code};
        return variant->SetValue(&type, value);
    }
    // The held code and value pointer; -1 code when GetValue fails.
    int32_t Held(void** value) {
        TypeDesc* type = nullptr;
        if (variant->GetValue(&type, value) != KvOk || !type) return -1;
        return static_cast<int32_t>(type->value);
    }
};

// Needs no engine instance, so it is a plain TEST with its own ZelLibraries rather than the
// fixture.
TEST(ZelVarLibrary, FactoriesByNameWithoutCase) {
    ZelLibraries libs;
    ASSERT_TRUE(libs.Loaded());
    auto entry = libs.GetDllFactory();
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry("ZelVariant"), nullptr);
    // Equal pointers show that one factory serves a class however its name is spelled in upper or
    // lower case.
    EXPECT_EQ(entry("zelvariant"), entry("ZelVariant"));
    EXPECT_NE(entry("ZELARRAY"), nullptr);
    EXPECT_NE(entry("ZelArray"), entry("ZelVariant"));
    // Apart from case the match is exact: names served by KVCORE, an empty name and a longer name
    // that starts with a valid one all give null.
    for (const char* other : {"Variant", "Array", "OleVariant", "", "ZelVariants"}) EXPECT_EQ(entry(other), nullptr) << other;
    EXPECT_EQ(entry(nullptr), nullptr);
}

TEST_F(ZelVariantTest, NewVariantHoldsNothing) {
    TypeDesc* type = nullptr;
    void* value = nullptr;
    TypeDesc wanted{KvKindScalar, KvTypeString};
    // A variant that was never set or attached fails every read, conversion and save, rather than
    // reporting a value of type KvTypeNone.
    EXPECT_EQ(variant->GetValue(&type, &value), -1);
    EXPECT_EQ(variant->GetValueAs(&wanted, &value), -1);
    EXPECT_EQ(variant->ChangeType(&wanted), -1);
    EXPECT_EQ(variant->Save(NewStream(), 0), -1);
    EXPECT_EQ(variant->ReservedSlot42(), -1);
    EXPECT_EQ(variant->ReservedSlot45(), -1);
}

// Each value goes into the engine variant type that holds it and reads back unchanged.
TEST_F(ZelVariantTest, ScalarsGoIntoTheEngineTypeThatHoldsThem) {
    ZEL_VARIANT script;
    ZelVariantInit(&script);
    // Attaching makes Set write into script, which lets the test look at the raw engine type word
    // and value directly.
    ASSERT_EQ(variant->AttachEngineVariant(&script, context), 0);
    // The engine types are the Basic ones: 2 is Integer and 3 is Long. Unsigned and narrow codes
    // share them as long as the number fits.
    struct Case { int32_t code; int64_t raw; uint16_t engineType; int32_t engineValue; };
    int16_t minusOne = -1;
    const Case cases[] = {
        {KvTypeShort, -7, 2, -7},      {KvTypeUShort, 300, 2, 300},  {KvTypeChar, minusOne, 2, -1},
        {KvTypeUChar, 255, 2, 255},    {KvTypeBoolean, -1, 2, -1},   {KvTypeByte, 200, 2, 200},
        {KvTypeLong, 70000, 3, 70000}, {KvTypeULong, 2000000000, 3, 2000000000},
    };
    for (const Case& c : cases) {
        // For example, -7 as 64 bits ends in the bytes F9 FF, which read as a two-byte cell are
        // again -7.
        int64_t cell = c.raw;   // little-endian: every narrower cell is the low bytes
        ASSERT_EQ(Set(c.code, &cell), 0) << c.code;
        EXPECT_EQ(script.type, c.engineType) << c.code;
        // Only the union member that matches the type word is meaningful, so an Integer is read
        // through i2 and a Long through i4.
        int32_t stored = c.engineType == 2 ? script.value.i2 : script.value.i4;
        EXPECT_EQ(stored, c.engineValue) << c.code;
        void* value = nullptr;
        // The code that was set comes back, not one derived from the engine type: 300 set as
        // KvTypeUShort is still KvTypeUShort, although type 2 alone would suggest KvTypeShort.
        ASSERT_EQ(Held(&value), c.code);
        // Only the cell's own width is compared, since the higher bytes of the 64-bit cell are
        // just extension of the number.
        EXPECT_EQ(memcmp(value, &cell, ScalarCellWidth(c.code)), 0) << c.code;
    }
    float single = 1.5f;
    ASSERT_EQ(Set(KvTypeSingle, &single), 0);
    EXPECT_EQ(script.type, 4);
    // 1.5 and -2.25 are exact in binary, so plain equality is enough for both floating-point
    // checks.
    EXPECT_EQ(script.value.r4, 1.5f);
    double real = -2.25;
    ASSERT_EQ(Set(KvTypeDouble, &real), 0);
    EXPECT_EQ(script.type, 5);
    EXPECT_EQ(script.value.r8, -2.25);
    ASSERT_EQ(Set(KvTypeString, "text"), 0);
    EXPECT_EQ(script.type, 8);
    // A variant stores its string as a 32-bit engine address, which has to be translated before it
    // can be read as a C pointer.
    EXPECT_STREQ(static_cast<char*>(ZelEngineAddressToPointer(script.value.bstr)), "text");
    // KvTypeNone carries no value, so a null pointer is accepted here, while KvTypeLong with null
    // is refused in the next test.
    ASSERT_EQ(Set(KvTypeNone, nullptr), 0);
    EXPECT_EQ(script.type, 0);
}

// A number the engine type cannot hold is refused, not wrapped, and the value stays.
TEST_F(ZelVariantTest, RefusedValuesLeaveTheValue) {
    int32_t kept = 70000;
    ASSERT_EQ(Set(KvTypeLong, &kept), 0);
    // The limits are those of the signed engine types. 3000000000 exceeds the Long maximum of
    // 2147483647 and would wrap to -1294967296; 40000 exceeds the Integer maximum of 32767 and
    // would wrap to -25536.
    uint32_t huge = 3000000000u;
    uint16_t wide = 40000;
    // Two bad descriptors: one whose kind is not scalar, and one of scalar kind with a code that
    // has no engine type.
    TypeDesc text{KvKindString, 0};
    TypeDesc unknown{KvKindScalar, 13};
    EXPECT_EQ(Set(KvTypeULong, &huge), -1);
    EXPECT_EQ(Set(KvTypeUShort, &wide), -1);
    EXPECT_EQ(variant->SetValue(&text, "x"), -1);
    EXPECT_EQ(variant->SetValue(&unknown, &kept), -1);
    EXPECT_EQ(variant->SetValue(nullptr, &kept), -1);
    EXPECT_EQ(Set(KvTypeLong, nullptr), -1);
    void* value = nullptr;
    // Checked once after all the refusals, so any one of them that cleared or overwrote the value
    // would show up here.
    ASSERT_EQ(Held(&value), KvTypeLong);
    EXPECT_EQ(*static_cast<int32_t*>(value), 70000);
}

TEST_F(ZelVariantTest, TextsAreEngineStringsFreedByTheEngine) {
    ZelFreeString(ZelAllocString("warm"));   // the engine makes its string heap on first use
    // Taken after the warm-up string, or the blocks the heap needs for itself would count as a
    // leak.
    int64_t before = EngineBlocksInUse();
    {
        // Create is used instead of Make because the object has to be gone before the final count,
        // and objects from Make live until TearDown.
        ZelVariant* own = libs.Create<ZelVariant>("ZelVariant");
        ASSERT_NE(own, nullptr);
        TypeDesc type{KvKindScalar, KvTypeString};
        ASSERT_EQ(own->SetValue(&type, "first"), 0);
        // Replacing a text must free the one before it; if "first" were kept, the count at the end
        // would be one block too high.
        ASSERT_EQ(own->SetValue(&type, "second"), 0);
        TypeDesc* held = nullptr;
        void* value = nullptr;
        ASSERT_EQ(own->GetValue(&held, &value), 0);
        EXPECT_EQ(held->value, KvTypeString);
        EXPECT_STREQ(static_cast<char*>(value), "second");
        // An empty text is a value of its own: it reads back as "", not as null and not as a
        // failure.
        ASSERT_EQ(own->SetValue(&type, ""), 0);
        ASSERT_EQ(own->GetValue(&held, &value), 0);
        EXPECT_STREQ(static_cast<char*>(value), "");
        own->Release();
    }
    EXPECT_EQ(EngineBlocksInUse(), before) << "every engine string made was freed";
}

// A by-reference string variable gets the new text; its old string is freed and the
// variant stays a reference.
TEST_F(ZelVariantTest, ByReferenceTextReplacesTheScriptString) {
    // Stands for the script's string variable, which holds the engine address of its text rather
    // than a C pointer.
    uint32_t slot = ZelPointerToEngineAddress(ZelAllocString("old"));
    ZEL_VARIANT script;
    ZelVariantInit(&script);
    script.type = 8 | 0x4000;
    // The reference leads to the variable, not to the string, so there are two steps to the text:
    // ref to slot, then slot to characters. That is what allows the string to be swapped while ref
    // stays the same.
    script.value.ref = ZelPointerToEngineAddress(&slot);
    ASSERT_EQ(variant->AttachEngineVariant(&script, context), 0);
    void* value = nullptr;
    ASSERT_EQ(Held(&value), KvTypeString);
    EXPECT_STREQ(static_cast<char*>(value), "old");
    // Counted after attaching and reading, so that only the replacement itself is measured.
    int64_t before = EngineBlocksInUse();
    ASSERT_EQ(Set(KvTypeString, "new"), 0);
    EXPECT_EQ(EngineBlocksInUse(), before) << "one string made, the old one freed";
    EXPECT_EQ(script.type, 8 | 0x4000);
    EXPECT_STREQ(static_cast<char*>(ZelEngineAddressToPointer(slot)), "new");
    int32_t number = 42;
    ASSERT_EQ(Set(KvTypeLong, &number), 0);
    EXPECT_STREQ(static_cast<char*>(ZelEngineAddressToPointer(slot)), "42") << "converted to the variable's type";
    // The variable owns whatever string it holds at the end, here "42". The earlier texts were
    // freed when they were replaced, so only the current one is freed.
    ZelFreeString(static_cast<ZEL_BSTR>(ZelEngineAddressToPointer(slot)));
    // Gives back the engine address obtained for the local slot, which is about to go out of
    // scope.
    ZelReleaseEngineHandle(script.value.ref);
}

// A by-reference Integer variable has two bytes: values are converted to Integer and
// one that does not fit is refused without touching the variable.
TEST_F(ZelVariantTest, ByReferenceNumberKeepsTheVariableType) {
    int16_t slot[2] = {5, 0x7777};   // the second word must never be written
    ZEL_VARIANT script;
    ZelVariantInit(&script);
    script.type = 2 | 0x4000;
    script.value.ref = ZelPointerToEngineAddress(slot);
    ASSERT_EQ(variant->AttachEngineVariant(&script, context), 0);
    double real = 1234.0;
    ASSERT_EQ(Set(KvTypeDouble, &real), 0);
    EXPECT_EQ(slot[0], 1234);
    int32_t big = 70000;
    // 70000 is above the Integer maximum of 32767, so the variable keeps its 1234.
    EXPECT_EQ(Set(KvTypeLong, &big), -1);
    // Text is converted by its leading number: "12x" gives 12 and is accepted, while "abc" has no
    // digits to start with and is refused below.
    EXPECT_EQ(Set(KvTypeString, "12x"), 0);
    EXPECT_EQ(slot[0], 12);
    EXPECT_EQ(Set(KvTypeString, "abc"), -1);
    EXPECT_EQ(slot[0], 12);
    EXPECT_EQ(slot[1], 0x7777);
    EXPECT_EQ(script.type, 2 | 0x4000);
    void* value = nullptr;
    // Through a reference the reported code follows the variable's type, so it is KvTypeShort even
    // though the last value accepted was a text.
    ASSERT_EQ(Held(&value), KvTypeShort);
    EXPECT_EQ(*static_cast<int16_t*>(value), 12);
    ZelReleaseEngineHandle(script.value.ref);
}

TEST_F(ZelVariantTest, AttachAcceptsValueTypesAndFollowsReferences) {
    // By the constants of ScriptValueTypes.h these are currency, date, object, missing, 13, which
    // has no constant there, and null. Each gets a fresh variant so that one refusal cannot affect
    // the next.
    for (uint16_t refused : {6, 7, 9, 10, 13, 1}) {
        ZEL_VARIANT script;
        ZelVariantInit(&script);
        script.type = refused;
        EXPECT_EQ(variant->AttachEngineVariant(&script, context), -1) << refused;
    }
    EXPECT_EQ(variant->AttachEngineVariant(nullptr, context), -1);

    ZEL_VARIANT target;
    ZelVariantInit(&target);
    target.type = 3;
    target.value.i4 = 5;
    ZEL_VARIANT reference;
    ZelVariantInit(&reference);
    // Type 12 with the by-reference bit is a reference to a whole variant. Attaching goes through
    // it to target, so later reads and writes use target's type and value and leave the reference
    // alone.
    reference.type = 12 | 0x4000;
    reference.value.ref = ZelPointerToEngineAddress(&target);
    ASSERT_EQ(variant->AttachEngineVariant(&reference, context), 0);
    void* value = nullptr;
    ASSERT_EQ(Held(&value), KvTypeLong);
    EXPECT_EQ(*static_cast<int32_t*>(value), 5);
    int32_t six = 6;
    ASSERT_EQ(Set(KvTypeLong, &six), 0);
    EXPECT_EQ(target.value.i4, 6) << "the referenced variant is the one written";
    EXPECT_EQ(reference.type, 12 | 0x4000);
    ZelReleaseEngineHandle(reference.value.ref);
}

// A script that retypes its variable after attaching is not read as the old type.
TEST_F(ZelVariantTest, RetypedScriptVariableIsNotMisread) {
    ZEL_VARIANT script;
    ZelVariantInit(&script);
    script.type = 3;
    script.value.i4 = 9;
    ASSERT_EQ(variant->AttachEngineVariant(&script, context), 0);
    // Only the type word changes and the value is still 9. Read as a string, that 9 would be taken
    // for an engine address, so the read has to fail.
    script.type = 8;
    void* value = nullptr;
    EXPECT_EQ(Held(&value), -1);
}

TEST_F(ZelVariantTest, GetValueAsConvertsOrRefuses) {
    int16_t twelve = 12;
    ASSERT_EQ(Set(KvTypeShort, &twelve), 0);
    TypeDesc asText{KvKindScalar, KvTypeString};
    void* out = nullptr;
    // The result is reached through out and the test does not free it.
    ASSERT_EQ(variant->GetValueAs(&asText, &out), 0);
    EXPECT_STREQ(static_cast<char*>(out), "12");
    TypeDesc asNone{KvKindScalar, KvTypeNone};
    TypeDesc asVariant{KvKindVariant, 0};
    // There is no value to hand out as KvTypeNone, and a descriptor of variant kind names no
    // scalar to convert to, so both are refused.
    EXPECT_EQ(variant->GetValueAs(&asNone, &out), -1);
    EXPECT_EQ(variant->GetValueAs(&asVariant, &out), -1);
    EXPECT_EQ(variant->GetValueAs(nullptr, &out), -1);

    // 1e10 is far outside the 16-bit range up to 32767, so converting it to KvTypeShort must fail
    // rather than cut it down.
    double big = 1e10;
    ASSERT_EQ(Set(KvTypeDouble, &big), 0);
    TypeDesc asShort{KvKindScalar, KvTypeShort};
    EXPECT_EQ(variant->GetValueAs(&asShort, &out), -1) << "overflow is refused";
    ASSERT_EQ(Set(KvTypeString, "2.5"), 0);
    TypeDesc asDouble{KvKindScalar, KvTypeDouble};
    ASSERT_EQ(variant->GetValueAs(&asDouble, &out), 0);
    EXPECT_EQ(*static_cast<double*>(out), 2.5);
    ASSERT_EQ(Set(KvTypeString, "abc"), 0);
    EXPECT_EQ(variant->GetValueAs(&asShort, &out), -1);
}

// The variant format is the one every variant class writes: byte for byte what the
// plain Variant writes for the same value.
TEST_F(ZelVariantTest, SavesTheSharedVariantFormat) {
    Variant* plain = Make<Variant>("Variant");
    ASSERT_NE(plain, nullptr);
    // A case has either a text or a raw number; a null text means the number is used.
    struct Case { int32_t code; int64_t raw; const char* text; };
    const Case cases[] = {{KvTypeLong, 70000, nullptr}, {KvTypeChar, 0xFF, nullptr}, {KvTypeUShort, 30000, nullptr},
                          {KvTypeByte, 200, nullptr},   {KvTypeString, 0, "saved"}};
    for (const Case& c : cases) {
        TypeDesc type{KvKindScalar, c.code};
        int64_t cell = c.raw;
        // SetValue takes the characters themselves for a text but the address of the cell for a
        // number, hence the two forms.
        const void* value = c.text ? static_cast<const void*>(c.text) : &cell;
        ASSERT_EQ(variant->SetValue(&type, value), 0) << c.code;
        ASSERT_EQ(plain->SetValue(&type, value), 0) << c.code;
        Stream* ours = NewStream();
        Stream* theirs = NewStream();
        ASSERT_EQ(variant->Save(ours, 0), 0) << c.code;
        ASSERT_EQ(plain->Save(theirs, 0), 0) << c.code;
        // Comparing whole streams covers the header, type and value together, so a change to
        // either class's Save shows up here.
        EXPECT_EQ(Bytes(ours), Bytes(theirs)) << c.code;

        ZelVariant* loaded = Make<ZelVariant>("ZelVariant");
        ASSERT_EQ(loaded->Load(ours, 0), 0) << c.code;
        TypeDesc* held = nullptr;
        void* got = nullptr;
        ASSERT_EQ(loaded->GetValue(&held, &got), 0);
        // The exact code survives the round trip: KvTypeUShort is not turned into KvTypeShort,
        // although both use the same engine type.
        EXPECT_EQ(held->value, c.code);
        if (c.text) EXPECT_STREQ(static_cast<char*>(got), c.text);
        else EXPECT_EQ(memcmp(got, value, KvTypeElementWidth(c.code)), 0);
    }
}

TEST_F(ZelVariantTest, TruncatedOrMalformedRecordsAreRefused) {
    int32_t value = 0x01020304;
    ASSERT_EQ(Set(KvTypeLong, &value), 0);
    Stream* stream = NewStream();
    ASSERT_EQ(variant->Save(stream, 0), 0);
    std::vector<uint8_t> bytes = Bytes(stream);
    // Tries each proper prefix, from an empty stream up to one byte short, so a cut in any field
    // of the record must be noticed.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // A new variant for each cut keeps a partly read record from influencing the next attempt.
        ZelVariant* fresh = Make<ZelVariant>("ZelVariant");
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        EXPECT_EQ(fresh->Load(StreamOf(part), 0), -1) << "cut at " << cut;
    }
    std::vector<uint8_t> badTag = bytes;
    // The Long takes the last four bytes of the record, which puts its tag fifth from the end.
    badTag[bytes.size() - 5] = 0xFE;   // the value tag
    EXPECT_EQ(Make<ZelVariant>("ZelVariant")->Load(StreamOf(badTag), 0), -1);
}

// TransferValue copies this variant into its argument, whichever library it lives in.
TEST_F(ZelVariantTest, TransferCopiesIntoTheArgument) {
    Variant* plain = Make<Variant>("Variant");
    ASSERT_EQ(Set(KvTypeString, "moved"), 0);
    // The two classes come from different DLLs, so the copy has to work through the interface they
    // share.
    ASSERT_EQ(variant->TransferValue(plain), 0);
    TypeDesc* type = nullptr;
    void* value = nullptr;
    ASSERT_EQ(plain->GetValue(&type, &value), 0);
    EXPECT_EQ(type->value, KvTypeString);
    EXPECT_STREQ(static_cast<char*>(value), "moved");

    // Now the other way round. The target still holds the text "moved", so both its type and its
    // value have to be replaced.
    double real = 0.5;
    TypeDesc doubleType{KvKindScalar, KvTypeDouble};
    ASSERT_EQ(plain->SetValue(&doubleType, &real), 0);
    ASSERT_EQ(plain->TransferValue(variant), 0);
    ASSERT_EQ(variant->GetValue(&type, &value), 0);
    EXPECT_EQ(type->value, KvTypeDouble);
    EXPECT_EQ(*static_cast<double*>(value), 0.5);
    EXPECT_EQ(variant->TransferValue(nullptr), -1);
}
}
