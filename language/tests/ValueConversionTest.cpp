// Values crossing between Basic variants and component value holders.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "ValueConversion.h"

using namespace kvlang;

namespace {

// Variant type 2 is the 16-bit integer, held in i2.
ZEL_VARIANT Integer(int16_t v) {
    ZEL_VARIANT x{};
    x.type = 2;
    x.value.i2 = v;
    return x;
}

TypeDesc Scalar(int32_t code) { return TypeDesc{KvKindScalar, code}; }

}  // namespace

TEST(TypeTables, VariantTypesAndTypeCodesMapAsTheBindingDeclaresThem) {
    // Five codes share variant type 2, so the mapping cannot be reversed: a 2 alone does not tell
    // which code it came from.
    struct Case { int32_t code; uint16_t vt; } cases[] = {
        {KvTypeShort, 2}, {KvTypeUShort, 2}, {KvTypeChar, 2}, {KvTypeBoolean, 2}, {KvTypeByte, 2},
        {KvTypeLong, 3}, {KvTypeULong, 3}, {KvTypeSingle, 4}, {KvTypeDouble, 5}, {KvTypeString, 8}, {KvTypeNone, 0},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a call that reports success without writing vt still fails the
        // test.
        uint16_t vt = 99;
        EXPECT_EQ(TypeCodeToScriptVariantType(c.code, &vt), 0) << c.code;
        EXPECT_EQ(vt, c.vt) << c.code;
    }
    uint16_t untouched = 99;
    // The two directions fail differently. An unknown type code leaves the output alone, so 99
    // stays, while an unknown variant type resets the output: code still holds KvTypeShort from
    // the call before and must become KvTypeNone.
    EXPECT_EQ(TypeCodeToScriptVariantType(13, &untouched), -1);
    EXPECT_EQ(untouched, 99);
    int32_t code = 0;
    EXPECT_EQ(ScriptVariantTypeToTypeCode(11, &code), 0);
    EXPECT_EQ(code, KvTypeShort) << "Boolean travels as a Short";
    EXPECT_EQ(ScriptVariantTypeToTypeCode(7, &code), -1) << "a Date has no code";
    EXPECT_EQ(code, KvTypeNone);
    TypeDesc* made = reinterpret_cast<TypeDesc*>(1);
    EXPECT_EQ(zelvar::ScriptVariantTypeToTypeDesc(&made, 6), -1) << "Currency has no descriptor";
}

TEST(ScriptToComponent, ScalarsGoThroughTheFrameworkConverter) {
    ZEL_VARIANT value = Integer(300);
    TypeDesc asLong = Scalar(KvTypeLong);
    // The holder's layout follows the descriptor: a Long descriptor gives an int32_t to read. The
    // same descriptor goes to FreeTypedHolder afterwards.
    void* holder = nullptr;
    ASSERT_EQ(ScriptValueToTyped(&asLong, &holder, &value, nullptr), 0);
    EXPECT_EQ(*static_cast<int32_t*>(holder), 300);
    FreeTypedHolder(&asLong, holder);

    // A by-reference Long is read through its address.
    int32_t variable = 123456;
    ZEL_VARIANT reference{};
    // 0x4000 marks a by-reference variant: 3 | 0x4000 is 0x4003, a Long whose ref names the
    // variable's engine address. That handle is released at the end of the test.
    reference.type = 3 | 0x4000;
    reference.value.ref = ZelPointerToEngineAddress(&variable);
    TypeDesc asDouble = Scalar(KvTypeDouble);
    ASSERT_EQ(ScriptValueToTyped(&asDouble, &holder, &reference, nullptr), 0);
    EXPECT_EQ(*static_cast<double*>(holder), 123456.0);
    FreeTypedHolder(&asDouble, holder);
    ZelReleaseEngineHandle(reference.value.ref);
}

TEST(ScriptToComponent, ArraysAndUnknownTypesAreRefused) {
    ZEL_VARIANT array = Integer(1);
    array.type |= 0x2000;
    TypeDesc asShort = Scalar(KvTypeShort);
    // A non-null marker that is never dereferenced; it shows that a refusal sets the holder to
    // null, leaving nothing to free.
    void* holder = reinterpret_cast<void*>(1);
    EXPECT_EQ(ScriptValueToTyped(&asShort, &holder, &array, nullptr), -1);
    EXPECT_EQ(holder, nullptr);
    ZEL_VARIANT date{};
    date.type = 7;
    EXPECT_EQ(ScriptValueToTyped(&asShort, &holder, &date, nullptr), -1);
    EXPECT_EQ(ScriptValueToTyped(&asShort, &holder, nullptr, nullptr), -1);
}

TEST(ComponentToScript, BooleansBytesAndNoValueReachTheScriptAsItExpects) {
    ZEL_VARIANT out{};
    // Any non-zero value would do here. 5 must come out as -1, which is Basic's True, and not as
    // 5.
    int16_t truth = 5;
    TypeDesc boolean = Scalar(KvTypeBoolean);
    ASSERT_EQ(TypedToScriptVariant(&boolean, &truth, &out), 0);
    EXPECT_EQ(out.type, 2);
    EXPECT_EQ(out.value.i2, -1);
    // 200 read as a signed byte would be 200 - 256 = -56. The script's 16-bit integer has room for
    // the whole range 0 to 255.
    uint8_t byte = 200;
    TypeDesc asByte = Scalar(KvTypeByte);
    ASSERT_EQ(TypedToScriptVariant(&asByte, &byte, &out), 0);
    EXPECT_EQ(out.value.i2, 200) << "not -56";
    TypeDesc none = Scalar(KvTypeNone);
    ASSERT_EQ(TypedToScriptVariant(&none, nullptr, &out), 0);
    EXPECT_EQ(out.type, 1) << "Null, not Empty";
    double real = 2.5;
    TypeDesc asDouble = Scalar(KvTypeDouble);
    ASSERT_EQ(TypedToScriptVariant(&asDouble, &real, &out), 0);
    EXPECT_EQ(out.type, 5);
    EXPECT_EQ(out.value.r8, 2.5);
}

TEST(ComponentToScript, WriteBackConvertsToTheArgumentsOwnType) {
    int16_t target = 0;
    ZEL_VARIANT reference{};
    reference.type = 2 | 0x4000;
    reference.value.ref = ZelPointerToEngineAddress(&target);
    // 70042 does not fit the 16-bit target. The write-back still succeeds and keeps the low 16
    // bits: 70042 - 65536 = 4506.
    int32_t changed = 70000 + 42;
    TypeDesc asLong = Scalar(KvTypeLong);
    EXPECT_EQ(WriteBackScriptValue(&asLong, &changed, &reference), 0);
    EXPECT_EQ(target, static_cast<int16_t>(70042));
    // The copy shares reference's engine handle, so the handle is released once, through
    // reference. With the array bit 0x2000 added the write-back is refused.
    ZEL_VARIANT array = reference;
    array.type |= 0x2000;
    EXPECT_EQ(WriteBackScriptValue(&asLong, &changed, &array), -1);
    ZelReleaseEngineHandle(reference.value.ref);
}
