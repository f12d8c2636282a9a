// OleVariant and OleString through their interfaces, on their own VARIANTs and on
// attached caller VARIANTs (by value and by reference).
#include <cstring>
#include "ValuesFixture.h"
#include "kv/OleConversion.h"
#include "kv/OleString.h"
#include "kv/OleVariant.h"
#include "kv/Variant.h"

namespace {
// Fixture with one OleVariant for each test. A test puts values in through Set, then reads them
// back both through GetValue and from the raw VARIANT, which is either the object's own or one
// attached from the caller. TearDown expects the last reference to go, so a test that leaks one
// fails.
struct OleVariantTest : ValuesTest {
    OleVariant* variant = nullptr;
    void SetUp() override {
        ValuesTest::SetUp();
        variant = libs.Create<OleVariant>("OleVariant");
        ASSERT_NE(variant, nullptr);
    }
    void TearDown() override {
        if (variant) { EXPECT_EQ(variant->Release(), 0); }
    }
    // Wraps a scalar code in a descriptor that lives only for this call.
    KvStatus Set(int32_t code, const void* value) {
        TypeDesc type{KvKindScalar, code};
        return variant->SetValue(&type, value);
    }
};

// Even with no value the object returns a usable pointer, to eight zero bytes, together with the
// type code for none.
TEST_F(OleVariantTest, NewVariantIsEmptyAndOwn) {
    TypeDesc* type = nullptr;
    void* value = nullptr;
    ASSERT_EQ(variant->GetValue(&type, &value), 0);
    EXPECT_EQ(type->kind, KvKindScalar);
    EXPECT_EQ(type->value, KvTypeNone);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*static_cast<int64_t*>(value), 0);
    EXPECT_EQ(variant->IsAttached(), 0);
    VARIANT* own = nullptr;
    ASSERT_EQ(variant->GetVariant(&own), 0);
    EXPECT_EQ(V_VT(own), VT_EMPTY);
}

// The code read back comes from the VARTYPE and not from the code that was set: an unsigned long
// returns as KvTypeLong and an unsigned char as KvTypeByte. The bytes themselves are unchanged.
TEST_F(OleVariantTest, ValuesRoundTripThroughOwnVariant) {
    int16_t flag = 1, shortValue = -12;
    int32_t longValue = 70000;
    double real = 3.5;
    uint8_t byte = 250;
    const struct { int32_t code; const void* value; VARTYPE vt; int32_t gotCode; size_t width; } cases[] = {
        {KvTypeBoolean, &flag, VT_BOOL, KvTypeBoolean, 2}, {KvTypeShort, &shortValue, VT_I2, KvTypeShort, 2},
        {KvTypeULong, &longValue, VT_I4, KvTypeLong, 4}, {KvTypeDouble, &real, VT_R8, KvTypeDouble, 8},
        {KvTypeUChar, &byte, VT_UI1, KvTypeByte, 1},
    };
    VARIANT* own = nullptr;
    // Fetched once before the loop: an object's own VARIANT stays at the same address while its
    // value and type change.
    variant->GetVariant(&own);
    for (const auto& c : cases) {
        ASSERT_EQ(Set(c.code, c.value), 0) << c.code;
        EXPECT_EQ(V_VT(own), c.vt) << c.code;
        TypeDesc* type = nullptr;
        void* value = nullptr;
        ASSERT_EQ(variant->GetValue(&type, &value), 0) << c.code;
        EXPECT_EQ(type->value, c.gotCode) << c.code;
        // Compares only as many bytes as the type is wide; what follows them is not part of the
        // value.
        EXPECT_EQ(memcmp(value, c.value, c.width), 0) << c.code;
    }
    // The loop shows that a boolean reads back as 1. This checks the stored form, which must be
    // VARIANT_TRUE for other users of the VARIANT.
    ASSERT_EQ(Set(KvTypeBoolean, &flag), 0);
    EXPECT_EQ(V_BOOL(own), VARIANT_TRUE);
    ASSERT_EQ(Set(KvTypeString, "seven"), 0);
    TypeDesc* type = nullptr;
    void* value = nullptr;
    ASSERT_EQ(variant->GetValue(&type, &value), 0);
    EXPECT_EQ(type->value, KvTypeString);
    EXPECT_STREQ(static_cast<char*>(value), "seven");
}

// A type without a VARTYPE, a null value and a non-scalar descriptor are refused before anything
// is stored, so the VARIANT is still empty at the end.
TEST_F(OleVariantTest, RefusedValuesLeaveVariantAlone) {
    int16_t value = 3;
    EXPECT_EQ(Set(KvTypeWChar, &value), -1);
    EXPECT_EQ(Set(KvTypeShort, nullptr), -1);
    TypeDesc component{KvKindLocalComponent, 0};
    EXPECT_EQ(variant->SetValue(&component, &value), -1);
    VARIANT* own = nullptr;
    variant->GetVariant(&own);
    EXPECT_EQ(V_VT(own), VT_EMPTY);
}

TEST_F(OleVariantTest, GetValueAsAndChangeType) {
    int16_t seven = 7;
    ASSERT_EQ(Set(KvTypeShort, &seven), 0);
    TypeDesc asText{KvKindScalar, KvTypeString};
    TypeDesc asDouble{KvKindScalar, KvTypeDouble};
    void* value = nullptr;
    // GetValueAs hands back a converted value, while ChangeType converts what the VARIANT itself
    // holds, so its tag becomes VT_BSTR below.
    ASSERT_EQ(variant->GetValueAs(&asDouble, &value), 0);
    EXPECT_EQ(*static_cast<double*>(value), 7.0);
    ASSERT_EQ(variant->ChangeType(&asText), 0);
    VARIANT* own = nullptr;
    variant->GetVariant(&own);
    ASSERT_EQ(V_VT(own), VT_BSTR);
    EXPECT_STREQ(V_BSTR(own), L"7");

    // A text that is no number, and a number beyond the wanted type, are refused.
    ASSERT_EQ(Set(KvTypeString, "seven"), 0);
    TypeDesc asLong{KvKindScalar, KvTypeLong};
    EXPECT_EQ(variant->GetValueAs(&asLong, &value), -1);
    EXPECT_EQ(variant->ChangeType(&asLong), -1);
    // 1e12 is far above 32767, the largest short; the conversion must fail and not cut the number
    // down.
    double huge = 1e12;
    ASSERT_EQ(Set(KvTypeDouble, &huge), 0);
    TypeDesc asShort{KvKindScalar, KvTypeShort};
    EXPECT_EQ(variant->GetValueAs(&asShort, &value), -1);
    EXPECT_EQ(variant->ChangeType(&asShort), -1);
}

// Writing through a by-reference VARIANT converts the value to the type of the caller's variable.
// The variable changes, the tag does not, and a value that cannot be converted leaves the variable
// as it was.
TEST_F(OleVariantTest, AttachedByReferenceVariants) {
    short target = 0;
    VARIANT caller;
    VariantInit(&caller);
    V_VT(&caller) = VT_I2 | VT_BYREF;
    V_I2REF(&caller) = &target;
    ASSERT_EQ(variant->AttachVariant(&caller), 0);
    EXPECT_EQ(variant->IsAttached(), 1);
    int32_t five = 5;
    // A long goes into a short: 5 fits, while 100000 below exceeds 32767, so the target keeps its
    // 5.
    ASSERT_EQ(Set(KvTypeLong, &five), 0);
    EXPECT_EQ(target, 5);
    EXPECT_EQ(V_VT(&caller), VT_I2 | VT_BYREF);
    int32_t tooBig = 100000;
    EXPECT_EQ(Set(KvTypeLong, &tooBig), -1);
    EXPECT_EQ(target, 5);
    TypeDesc asLong{KvKindScalar, KvTypeLong};
    // The referenced variable has a fixed type that the object cannot change, so ChangeType is
    // refused even though a long could hold the value.
    EXPECT_EQ(variant->ChangeType(&asLong), -1);

    LONG longTarget = 42;
    // The same VARIANT gets a new tag while it stays attached, with no second AttachVariant. The
    // object therefore has to read the tag at each call and must not remember it.
    V_VT(&caller) = VT_I4 | VT_BYREF;
    V_I4REF(&caller) = &longTarget;
    EXPECT_EQ(Set(KvTypeString, "no number"), -1);
    EXPECT_EQ(longTarget, 42);
    ASSERT_EQ(Set(KvTypeString, "123"), 0);
    EXPECT_EQ(longTarget, 123);

    BSTR text = SysAllocString(L"old");
    V_VT(&caller) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&caller) = &text;
    // The new string takes the place of the old one in the caller's variable, so `text` may point
    // elsewhere after each Set.
    ASSERT_EQ(Set(KvTypeString, "a new text"), 0);
    EXPECT_STREQ(text, L"a new text");
    int16_t twelve = 12;
    ASSERT_EQ(Set(KvTypeShort, &twelve), 0);   // converted, then put in place of the caller's string
    EXPECT_STREQ(text, L"12");
    // Frees only the last string; the earlier ones were replaced by the calls above.
    SysFreeString(text);
}

TEST_F(OleVariantTest, AttachRefusesArraysAndFollowsVariantReferences) {
    VARIANT array;
    VariantInit(&array);
    // Only the tag is set and no array is supplied: the refusal rests on the type, and the object
    // stays unattached.
    V_VT(&array) = VT_ARRAY | VT_I4;
    EXPECT_EQ(variant->AttachVariant(&array), -1);
    EXPECT_EQ(variant->IsAttached(), 0);
    EXPECT_EQ(variant->AttachVariant(nullptr), -1);

    VARIANT inner, outer;
    VariantInit(&inner);
    V_VT(&inner) = VT_I4;
    V_I4(&inner) = 99;
    // A VARIANT that refers to another VARIANT is followed to its target, so the object works on
    // `inner` and GetVariant returns that address.
    V_VT(&outer) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&outer) = &inner;
    ASSERT_EQ(variant->AttachVariant(&outer), 0);
    VARIANT* current = nullptr;
    variant->GetVariant(&current);
    EXPECT_EQ(current, &inner);
    TypeDesc* type = nullptr;
    void* value = nullptr;
    ASSERT_EQ(variant->GetValue(&type, &value), 0);
    EXPECT_EQ(*static_cast<int32_t*>(value), 99);

    VARIANT unknown;
    VariantInit(&unknown);
    V_VT(&unknown) = VT_UNKNOWN;
    // A new attachment simply replaces the one before. Attaching accepts VT_UNKNOWN, and the
    // failure comes only when a value with no Kv type is read.
    ASSERT_EQ(variant->AttachVariant(&unknown), 0);
    variant->GetVariant(&current);
    EXPECT_EQ(current, &unknown);
    EXPECT_EQ(variant->GetValue(&type, &value), -1);

    VARIANT date;
    VariantInit(&date);
    // VT_DATE behaves the same way: it can be attached, but the type conversion has no code for
    // it.
    V_VT(&date) = VT_DATE;
    ASSERT_EQ(variant->AttachVariant(&date), 0);
    EXPECT_EQ(variant->GetValue(&type, &value), -1);
}

TEST_F(OleVariantTest, SaveLoadAndTransferWithVariantFormat) {
    // Four different bytes make the byte order visible: the record ends in 4, 3, 2, 1, low byte
    // first.
    int32_t value = 0x01020304;
    ASSERT_EQ(Set(KvTypeLong, &value), 0);
    variant->SetName("v", 0);
    Stream* stream = libs.Create<Stream>("Stream");
    ASSERT_NE(stream, nullptr);
    ASSERT_EQ(variant->Save(stream, 0), 0);
    uint32_t length = 0;
    stream->GetLength(&length);
    // component record (name "v", no user data or entries, flags 0), FE, kind 0, code 6, FF, value
    const uint8_t golden[] = {10, 1, 0, 'v', 11, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0,
                              0xFE, 0, 0, 6, 0, 0xFF, 4, 3, 2, 1};
    // Exact length first, 16 bytes of component record, 6 of type and 4 of value, so that memcmp
    // cannot read past a shorter stream.
    ASSERT_EQ(length, sizeof golden);
    EXPECT_EQ(memcmp(stream->Data(), golden, sizeof golden), 0);

    OleVariant* loaded = libs.Create<OleVariant>("OleVariant");
    ASSERT_EQ(loaded->Load(stream, 0), 0);
    VARIANT* v = nullptr;
    loaded->GetVariant(&v);
    EXPECT_EQ(V_VT(v), VT_I4);
    EXPECT_EQ(V_I4(v), 0x01020304);

    // TransferValue copies this variant's value into the argument, here a KVCORE Variant.
    Variant* plain = libs.Create<Variant>("Variant");
    ASSERT_EQ(loaded->TransferValue(plain), 0);
    TypeDesc* type = nullptr;
    void* got = nullptr;
    ASSERT_EQ(plain->GetValue(&type, &got), 0);
    EXPECT_EQ(type->value, KvTypeLong);
    EXPECT_EQ(*static_cast<int32_t*>(got), 0x01020304);

    // A truncated record is refused.
    Stream* cut = libs.Create<Stream>("Stream");
    // 24 of the 26 bytes: everything up to the value is complete and only half of the long is
    // there, so Load must notice the missing data at the very end.
    cut->Write(golden, sizeof golden - 2, nullptr);
    OleVariant* fresh = libs.Create<OleVariant>("OleVariant");
    EXPECT_EQ(fresh->Load(cut, 0), -1);
    // The casts give the list a single element type, which a braced range needs. The fixture's
    // `variant` is not in it because TearDown releases that one.
    for (KvObject* object : {static_cast<KvObject*>(stream), static_cast<KvObject*>(cut), static_cast<KvObject*>(loaded),
                             static_cast<KvObject*>(plain), static_cast<KvObject*>(fresh)})
        object->Release();
}

// Fixture for OleString, which has no string of its own here and works on the caller's VARIANT. As
// above, the last reference must go in TearDown.
struct OleStringTest : ValuesTest {
    OleString* text = nullptr;
    void SetUp() override {
        ValuesTest::SetUp();
        text = libs.Create<OleString>("OleString");
        ASSERT_NE(text, nullptr);
    }
    void TearDown() override {
        if (text) { EXPECT_EQ(text->Release(), 0); }
    }
};

TEST_F(OleStringTest, NothingAttached) {
    char* out = nullptr;
    int16_t length = 0;
    EXPECT_EQ(text->GetText(&out), -1);
    EXPECT_EQ(text->GetLength(&length), -1);
    // Setting text with nothing attached reports success, but nothing can be read afterwards:
    // GetText still fails at the end of the test. A status of 0 is therefore no proof that the
    // text was stored.
    EXPECT_EQ(text->SetText("x"), 0);
    VARIANT wrong;
    VariantInit(&wrong);
    // Neither a number nor an array of strings counts as a string, and a refused attachment leaves
    // the object unattached.
    V_VT(&wrong) = VT_I4;
    EXPECT_EQ(text->AttachVariant(&wrong), -1);
    V_VT(&wrong) = VT_ARRAY | VT_BSTR;
    EXPECT_EQ(text->AttachVariant(&wrong), -1);
    EXPECT_EQ(text->GetText(&out), -1);
}

TEST_F(OleStringTest, ByValueAndByReference) {
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    // A by-value VARIANT with a null BSTR reads as empty text, and it is the one by-value state
    // here in which SetText may store a string. Once "abc" is in place, a further SetText is
    // refused.
    V_BSTR(&v) = nullptr;
    ASSERT_EQ(text->AttachVariant(&v), 0);
    char* out = nullptr;
    ASSERT_EQ(text->GetText(&out), 0);
    EXPECT_STREQ(out, "");
    ASSERT_EQ(text->SetText("abc"), 0);
    EXPECT_STREQ(V_BSTR(&v), L"abc");
    int16_t length = 0;
    ASSERT_EQ(text->GetLength(&length), 0);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(text->SetText("other"), -1);   // the caller's string is not replaced
    EXPECT_STREQ(V_BSTR(&v), L"abc");
    // Reading twice in a row must give the same text; the first read may not use up or damage the
    // string.
    char* first = nullptr;
    ASSERT_EQ(text->GetText(&first), 0);
    ASSERT_EQ(text->GetText(&out), 0);
    EXPECT_STREQ(out, "abc");

    BSTR callers = SysAllocString(L"before");
    VARIANT ref;
    VariantInit(&ref);
    V_VT(&ref) = VT_BSTR | VT_BYREF;
    V_BSTRREF(&ref) = &callers;
    // Attached by reference the rule differs: SetText may replace an existing string, because the
    // new pointer can be written back to the caller's variable.
    ASSERT_EQ(text->AttachVariant(&ref), 0);
    ASSERT_EQ(text->SetText("after all"), 0);
    EXPECT_STREQ(callers, L"after all");
    ASSERT_EQ(text->GetText(&out), 0);
    EXPECT_STREQ(out, "after all");
    // `callers` now holds the replacement string, and freeing it is still the caller's task.
    SysFreeString(callers);
    // Frees the "abc" that SetText stored in the by-value VARIANT; the object has been attached to
    // `ref` since then.
    VariantClear(&v);
}
}
