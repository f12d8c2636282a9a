// The OLE value conversions, called directly: tables of codes, VARTYPEs and values,
// refusals included, and the text functions' lengths.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include "ValuesFixture.h"
#include "kv/ArrayInfo.h"
#include "kv/OleConversion.h"

namespace {
// Checks each Kv type code against its VARTYPE. Several codes share one: signed and unsigned
// shorts both become VT_I2, and the byte-sized codes all become VT_UI1, so the way back cannot
// restore the exact code. Codes 13 and 14 mark the edge between accepted and refused values.
TEST(OleConversion, TypeCodeToVarTypeTable) {
    const struct { int32_t code; KvStatus status; VARTYPE vt; } cases[] = {
        {KvTypeShort, 0, VT_I2}, {KvTypeUShort, 0, VT_I2}, {KvTypeChar, 0, VT_UI1}, {KvTypeUChar, 0, VT_UI1},
        {KvTypeWChar, -1, 0}, {KvTypeBoolean, 0, VT_BOOL}, {KvTypeLong, 0, VT_I4}, {KvTypeULong, 0, VT_I4},
        {KvTypeSingle, 0, VT_R4}, {KvTypeDouble, 0, VT_R8}, {KvTypeByte, 0, VT_UI1}, {KvTypeString, 0, VT_BSTR},
        {KvTypeNone, 0, VT_EMPTY}, {13, 0, VT_EMPTY}, {14, -1, 0}, {-1, -1, 0},
    };
    for (const auto& c : cases) {
        // A marker no case expects. A refused code must leave the output at 0x7777 and not
        // overwrite it.
        VARTYPE vt = 0x7777;
        EXPECT_EQ(TypeCodeToVarType(c.code, &vt), c.status) << c.code;
        EXPECT_EQ(vt, c.status == 0 ? c.vt : 0x7777) << c.code;
    }
}

// The opposite direction. VT_UI1 always comes back as KvTypeByte, and the by-reference and array
// flags are ignored, so VT_I4 | VT_ARRAY gives the element type, long. VT_I1 is refused although
// VT_UI1 is accepted.
TEST(OleConversion, VarTypeToTypeDescTable) {
    const struct { VARTYPE vt; KvStatus status; int32_t kind; intptr_t code; } cases[] = {
        {VT_EMPTY, 0, KvKindScalar, KvTypeNone}, {VT_I2, 0, KvKindScalar, KvTypeShort},
        {VT_I4, 0, KvKindScalar, KvTypeLong}, {VT_R4, 0, KvKindScalar, KvTypeSingle},
        {VT_R8, 0, KvKindScalar, KvTypeDouble}, {VT_BSTR, 0, KvKindScalar, KvTypeString},
        {VT_BOOL, 0, KvKindScalar, KvTypeBoolean}, {VT_VARIANT, 0, KvKindVariant, 0},
        {VT_UI1, 0, KvKindScalar, KvTypeByte}, {VT_BSTR | VT_BYREF, 0, KvKindScalar, KvTypeString},
        {VT_I4 | VT_ARRAY, 0, KvKindScalar, KvTypeLong}, {VT_I1, -1, 0, 0}, {VT_DATE, -1, 0, 0},
        {VT_DISPATCH, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // Both fields start at 99, so the checks also show that a refused VARTYPE changes neither.
        TypeDesc desc{99, 99};
        EXPECT_EQ(VarTypeToTypeDesc(c.vt, &desc), c.status) << c.vt;
        EXPECT_EQ(desc.kind, c.status == 0 ? c.kind : 99) << c.vt;
        EXPECT_EQ(desc.value, c.status == 0 ? c.code : 99) << c.vt;
    }
}

// Covers the kinds that need no description, which is why the cache argument can be null.
TEST(OleConversion, TypeDescToVarTypeByKind) {
    const struct { TypeDesc desc; KvStatus status; VARTYPE vt; int32_t code; } cases[] = {
        {{KvKindScalar, KvTypeULong}, 0, VT_I4, KvTypeULong}, {{KvKindScalar, KvTypeWChar}, -1, 0, -5},
        {{KvKindString, 0}, -1, 0, -5}, {{KvKindVariant, 0}, 0, VT_VARIANT, -5},
        {{KvKindNamedText, 0}, 0, VT_DISPATCH, -5}, {{6, 0}, -1, 0, -5},
    };
    for (const auto& c : cases) {
        // The code is written only for an accepted scalar. For variants, named texts and refusals
        // it must still be -5 afterwards.
        int32_t code = -5;
        VARTYPE vt = 0;
        EXPECT_EQ(TypeDescToVarType(&c.desc, &code, &vt, nullptr), c.status) << c.desc.kind;
        // On failure the VARTYPE output is left unchecked; callers should rely on the status
        // first.
        if (c.status == 0) { EXPECT_EQ(vt, c.vt) << c.desc.kind; }
        EXPECT_EQ(code, c.code) << c.desc.kind;
    }
}

// Component descriptors have to be looked up in a description, so this test uses the fixture for
// its class cache. An array description gives its element's VARTYPE plus VT_ARRAY, and another
// class such as "Form" gives VT_DISPATCH.
TEST_F(ValuesTest, TypeDescToVarTypeOfComponents) {
    CompDesc* array = libs.Create<CompDesc>("CompDesc");
    CompDesc* form = libs.Create<CompDesc>("CompDesc");
    ASSERT_TRUE(array && form);
    ArrayInfo shape(&libs.cache);
    shape.elementType = KvTypeLong;
    shape.SetDimensionCount(1);
    shape.upperBounds[0] = 9;
    ASSERT_EQ(shape.WriteToDesc(array), 0);
    form->SetClassText("Form");

    TypeDesc arrayType{KvKindLocalComponent, reinterpret_cast<intptr_t>(array)};
    TypeDesc formType{KvKindLocalComponent, reinterpret_cast<intptr_t>(form)};
    int32_t code = -5;
    VARTYPE vt = 0;
    EXPECT_EQ(TypeDescToVarType(&arrayType, &code, &vt, &libs.cache), 0);
    EXPECT_EQ(vt, VT_I4 | VT_ARRAY);
    EXPECT_EQ(code, KvTypeLong);
    EXPECT_EQ(TypeDescToVarType(&formType, &code, &vt, &libs.cache), 0);
    EXPECT_EQ(vt, VT_DISPATCH);
    // The same array descriptor that succeeded above fails without a cache.
    EXPECT_EQ(TypeDescToVarType(&arrayType, &code, &vt, nullptr), -1);

    // An array of wide characters has no VARTYPE.
    shape.elementType = KvTypeWChar;
    // `arrayType` holds the address of this description, so rewriting the description changes what
    // the descriptor means without building a new one.
    ASSERT_EQ(shape.WriteToDesc(array), 0);
    EXPECT_EQ(TypeDescToVarType(&arrayType, &code, &vt, &libs.cache), -1);
    // This fixture use has no list of owned objects, so both descriptions are released by hand,
    // after the last use of the descriptors that point to them.
    array->Release();
    form->Release();
}

TEST(OleConversion, ValueToVariantDataScalars) {
    // 5 is a deliberate odd truth value: any non-zero boolean has to become VARIANT_TRUE, which is
    // 0xFFFF in 16 bits, while 0 stays 0.
    int16_t shortValue = -7, boolTrue = 5, boolFalse = 0;
    uint8_t byteValue = 200;
    int32_t longValue = -100000;
    float single = 1.5f;
    double real = -2.25;
    const struct { int32_t code; const void* value; KvStatus status; int64_t expected; size_t width; } cases[] = {
        {KvTypeShort, &shortValue, 0, static_cast<uint16_t>(-7), 2}, {KvTypeUShort, &shortValue, 0, static_cast<uint16_t>(-7), 2},
        {KvTypeByte, &byteValue, 0, 200, 1}, {KvTypeChar, &byteValue, 0, 200, 1},
        {KvTypeBoolean, &boolTrue, 0, 0xFFFF, 2}, {KvTypeBoolean, &boolFalse, 0, 0, 2},
        {KvTypeLong, &longValue, 0, static_cast<uint32_t>(-100000), 4}, {KvTypeWChar, &shortValue, -1, 0, 0},
        {KvTypeNone, &shortValue, 0, 0, 0}, {14, &shortValue, -1, 0, 0}, {KvTypeLong, nullptr, -1, 0, 0},
    };
    for (const auto& c : cases) {
        // All 64 bits start at zero and are compared as a whole, so a write wider than the type
        // would show. The short -7 must give 0xFFF9 = 65529 and not a sign-extended value; the
        // long -100000 must give 0xFFFE7960 in the low four bytes.
        int64_t payload = 0;
        EXPECT_EQ(ValueToVariantData(c.code, c.value, &payload), c.status) << c.code;
        EXPECT_EQ(payload, c.expected) << c.code;
    }
    // Floating-point values are checked through the VARIANT's own members, since the integer
    // comparison above would only show their bit patterns.
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(ValueToVariantData(KvTypeSingle, &single, VariantPayload(&v)), 0);
    EXPECT_EQ(V_R4(&v), 1.5f);
    ASSERT_EQ(ValueToVariantData(KvTypeDouble, &real, VariantPayload(&v)), 0);
    EXPECT_EQ(V_R8(&v), -2.25);
}

TEST(OleConversion, ValueToVariantDataTexts) {
    VARIANT v;
    VariantInit(&v);
    // Empty text becomes a real BSTR of length 0, not a null pointer.
    ASSERT_EQ(ValueToVariantData(KvTypeString, "", VariantPayload(&v)), 0);
    ASSERT_NE(V_BSTR(&v), nullptr);
    EXPECT_EQ(SysStringLen(V_BSTR(&v)), 0u);
    // A payload that holds a BSTR already has it reallocated, not replaced by a second.
    ASSERT_EQ(ValueToVariantData(KvTypeString, "h\xe9llo", VariantPayload(&v)), 0);
    // The conversion fills only the payload. The tag is set here so that VariantClear knows it has
    // a BSTR to free.
    V_VT(&v) = VT_BSTR;
    EXPECT_EQ(SysStringLen(V_BSTR(&v)), 5u);
    wchar_t accent = 0;
    // The expected character is worked out with the system's ANSI code page, so the check does not
    // depend on which code page the machine uses.
    MultiByteToWideChar(CP_ACP, 0, "\xe9", 1, &accent, 1);
    EXPECT_EQ(V_BSTR(&v)[1], accent);   // through the ANSI code page
    EXPECT_EQ(V_BSTR(&v)[5], 0);
    VariantClear(&v);
}

TEST(OleConversion, VariantDataToValueTable) {
    VARIANT v;
    VariantInit(&v);
    int64_t out = 0;
    // VARIANT_TRUE is -1 in 16 bits, but the Kv boolean is 1. `out` was zeroed, so comparing all
    // of it also shows that the upper bytes were not touched.
    V_BOOL(&v) = VARIANT_TRUE;
    EXPECT_EQ(VariantDataToValue(VT_BOOL, VariantPayload(&v), &out), 0);
    EXPECT_EQ(out, 1);
    out = 0;
    V_I4(&v) = 123456;
    EXPECT_EQ(VariantDataToValue(VT_I4, VariantPayload(&v), &out), 0);
    EXPECT_EQ(out, 123456);
    out = 0x1111;
    V_UI1(&v) = 9;
    EXPECT_EQ(VariantDataToValue(VT_UI1, VariantPayload(&v), &out), 0);
    EXPECT_EQ(out, 0x1109);   // one byte copied
    // An empty VARIANT converts successfully yet writes nothing, so 42 must remain. Callers cannot
    // take success as proof that the output was filled.
    out = 42;
    EXPECT_EQ(VariantDataToValue(VT_EMPTY, VariantPayload(&v), &out), 0);
    EXPECT_EQ(out, 42);
    for (VARTYPE refused : {VARTYPE(VT_I2 | VT_BYREF), VARTYPE(VT_DATE), VARTYPE(VT_I1), VARTYPE(VT_DISPATCH)})
        EXPECT_EQ(VariantDataToValue(refused, VariantPayload(&v), &out), -1) << refused;
    EXPECT_EQ(VariantDataToValue(VT_I2, nullptr, &out), -1);
    EXPECT_EQ(VariantDataToValue(VT_I2, VariantPayload(&v), nullptr), -1);

    char* text = nullptr;
    // A null BSTR is valid and means empty text: the result is an allocated "" that has to be
    // freed like any other.
    V_BSTR(&v) = nullptr;
    ASSERT_EQ(VariantDataToValue(VT_BSTR, VariantPayload(&v), &text), 0);
    EXPECT_STREQ(text, "");
    free(text);
    V_BSTR(&v) = BstrFromAnsi("abc\xe9");
    ASSERT_EQ(VariantDataToValue(VT_BSTR, VariantPayload(&v), &text), 0);
    EXPECT_STREQ(text, "abc\xe9");
    free(text);
    // The VARTYPE was passed as an argument and the VARIANT's tag never set, so VariantClear would
    // not free this string; it is freed directly.
    SysFreeString(V_BSTR(&v));
}

TEST(OleConversion, TextFunctionsLengths) {
    // Mode 0 returns a BSTR whose stored length includes the terminator: "abc" gives 4, where
    // BstrFromAnsi below gives 3. Code that uses SysStringLen has to know which function made the
    // string.
    BSTR counted = reinterpret_cast<BSTR>(WideFromAnsi("abc", 0));
    ASSERT_NE(counted, nullptr);
    EXPECT_EQ(SysStringLen(counted), 4u);
    EXPECT_EQ(counted[3], 0);
    EXPECT_EQ(counted[0], L'a');
    SysFreeString(counted);
    // Mode 1 allocates with the COM task allocator, so the result goes to CoTaskMemFree and must
    // not go to SysFreeString. Any mode must be matched with its own release call.
    wchar_t* task = WideFromAnsi("abc", 1);
    ASSERT_NE(task, nullptr);
    EXPECT_STREQ(task, L"abc");
    CoTaskMemFree(task);
    // Null text and an unknown mode both give null and not an empty string.
    EXPECT_EQ(WideFromAnsi(nullptr, 0), nullptr);
    EXPECT_EQ(WideFromAnsi("abc", 2), nullptr);

    BSTR plain = BstrFromAnsi("abc");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SysStringLen(plain), 3u);
    // Takes the address of the BSTR because reallocation may move it; the old pointer value must
    // not be used afterwards. The length grows from 3 to 11.
    ASSERT_TRUE(ReallocBstrFromAnsi(&plain, "longer text"));
    EXPECT_STREQ(plain, L"longer text");
    EXPECT_EQ(SysStringLen(plain), 11u);
    char* back = nullptr;
    NewAnsiFromBstr(&back, &plain);
    EXPECT_STREQ(back, "longer text");
    free(back);
    SysFreeString(plain);
    // A null BSTR gives an allocated empty text, so the caller can free the result without a
    // special case.
    BSTR none = nullptr;
    NewAnsiFromBstr(&back, &none);
    EXPECT_STREQ(back, "");
    free(back);
}
}
