// OleArray: arrays in its own VARIANT, string elements, attached caller arrays checked
// against a declared shape, and the shared array format.
#include <cstring>
#include "ValuesFixture.h"
#include "kv/ArrayInfo.h"
#include "kv/ArrayValue.h"
#include "kv/OleArray.h"

namespace {
// Fixture for arrays held in a VARIANT. `array` is the object under test, and `owned` takes the
// helpers' descriptions and the further objects a test creates. Tests either shape an array of its
// own through MakeOwn, or attach a caller's VARIANT, often with a shape from Declared, and then
// compare what the object reports with what the SafeArray functions see.
struct OleArrayTest : ValuesTest {
    OleArray* array = nullptr;
    std::vector<KvObject*> owned;
    void SetUp() override {
        ValuesTest::SetUp();
        array = libs.Create<OleArray>("OleArray");
        ASSERT_NE(array, nullptr);
    }
    // Helpers go first, then the array, whose Release must return 0: a reference kept anywhere
    // else would fail the test here. The null check matters because gtest runs TearDown even when
    // SetUp failed.
    void TearDown() override {
        for (KvObject* object : owned) object->Release();
        if (array) { EXPECT_EQ(array->Release(), 0); }
    }
    // An own one-dimensional array of `code` with bounds lower..upper.
    void MakeOwn(int32_t code, int32_t lower, int32_t upper) {
        TypeDesc type{KvKindScalar, code};
        ASSERT_EQ(array->SetElementType(&type), 0);
        ASSERT_EQ(array->SetDimensionCount(1), 0);
        ASSERT_EQ(array->SetBounds(1, lower, upper), 0);
        ASSERT_EQ(array->Allocate(), 0);
    }
    // An array description of a fixed shape.
    CompDesc* Declared(int32_t code, std::vector<std::pair<int16_t, int16_t>> bounds) {
        CompDesc* description = libs.Create<CompDesc>("CompDesc");
        ArrayInfo shape(&libs.cache);
        shape.elementType = code;
        shape.SetDimensionCount(static_cast<int16_t>(bounds.size()));
        for (size_t i = 0; i < bounds.size(); ++i) {
            shape.lowerBounds[i] = bounds[i].first;
            shape.upperBounds[i] = bounds[i].second;
        }
        EXPECT_EQ(shape.WriteToDesc(description), 0);
        owned.push_back(description);
        return description;
    }
    // Takes a count, not an upper bound: a lower bound of 1 and a count of 3 give indexes 1 to 3.
    // SAFEARRAYBOUND lists the count before the lower bound.
    static SAFEARRAY* Vector(VARTYPE vt, LONG lower, ULONG count) {
        SAFEARRAYBOUND bound{count, lower};
        return SafeArrayCreate(vt, 1, &bound);
    }
};

TEST_F(OleArrayTest, OwnLongArray) {
    MakeOwn(KvTypeLong, 0, 9);
    VARIANT* v = nullptr;
    ASSERT_EQ(array->GetVariant(&v), 0);
    EXPECT_EQ(V_VT(v), VT_I4 | VT_ARRAY);
    EXPECT_EQ(array->IsAllocated(), 1);
    EXPECT_EQ(array->GetDimensionCount(), 1);
    int32_t lower = -1, upper = -1;
    ASSERT_EQ(array->GetLBound(1, &lower), 0);
    ASSERT_EQ(array->GetUBound(1, &upper), 0);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 9);
    for (int32_t i = 0; i <= 9; ++i) ASSERT_EQ(array->PutElement(1, &i, &i), 0);
    // Growing from ten to twenty elements must keep 0 to 9 and fill the new places with zero.
    ASSERT_EQ(array->RedimLast(0, 19), 0);
    ASSERT_EQ(array->GetUBound(1, &upper), 0);
    EXPECT_EQ(upper, 19);
    for (int32_t i = 0; i <= 19; ++i) {
        // Starts at -1, so a zero read for elements 10 to 19 really came from the array.
        int32_t value = -1;
        ASSERT_EQ(array->GetElement(1, &i, &value), 0);
        EXPECT_EQ(value, i <= 9 ? i : 0) << i;
    }
    ASSERT_EQ(array->RedimLast(0, 19), 0);   // the same bounds change nothing
    // 20 is one past the last valid index after the resize, and `two` supplies one subscript too
    // many.
    int32_t outside = 20, two[2] = {0, 0};
    int32_t value = 0;
    EXPECT_EQ(array->GetElement(1, &outside, &value), -1);
    EXPECT_EQ(array->GetElement(2, two, &value), -1);   // one subscript per dimension, no more
    EXPECT_EQ(array->GetElementSize(1, two, reinterpret_cast<int16_t*>(&value)), -1);   // not a text array
    TypeDesc* type = nullptr;
    ASSERT_EQ(array->GetElementType(&type), 0);
    EXPECT_EQ(type->value, KvTypeLong);
}

TEST_F(OleArrayTest, ShapeRefusals) {
    EXPECT_EQ(array->IsAllocated(), 0);
    // Before any shape exists, asking for the array is an error. With zero dimensions, further
    // down, the same call succeeds and returns null.
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(array->GetSafeArray(&none), -1);
    VARIANT* v = nullptr;
    EXPECT_EQ(array->GetVariant(&v), -1);
    TypeDesc type{KvKindScalar, KvTypeLong};
    ASSERT_EQ(array->SetElementType(&type), 0);
    ASSERT_EQ(array->SetDimensionCount(1), 0);
    // Dimensions are numbered from 1, so with a count of 1 both 0 and 2 are out of range.
    EXPECT_EQ(array->SetBounds(0, 0, 9), -1);
    EXPECT_EQ(array->SetBounds(2, 0, 9), -1);
    // Length is upper - lower + 1, here 3 - 5 + 1 = -1.
    EXPECT_EQ(array->SetBounds(1, 5, 3), -1);   // a negative length
    // Zero dimensions is a valid shape: Allocate reports success but creates nothing, so
    // IsAllocated stays 0.
    ASSERT_EQ(array->SetDimensionCount(0), 0);
    ASSERT_EQ(array->Allocate(), 0);
    EXPECT_EQ(array->IsAllocated(), 0);
    EXPECT_EQ(array->GetSafeArray(&none), 0);
    EXPECT_EQ(none, nullptr);
    // Wide characters have no VARTYPE in the type conversion, so they cannot be an element type.
    TypeDesc wide{KvKindScalar, KvTypeWChar};
    EXPECT_EQ(array->SetElementType(&wide), -1);
}

TEST_F(OleArrayTest, StringElements) {
    MakeOwn(KvTypeString, 0, 9);
    int32_t at = 4, unwritten = 5, outside = 10;
    const char* abc = "abc";
    // A text element is passed as the address of a char pointer, both in and out. The array
    // converts between that ANSI text and the BSTR it stores.
    ASSERT_EQ(array->PutElement(1, &at, &abc), 0);
    char* out = nullptr;
    ASSERT_EQ(array->GetElement(1, &at, &out), 0);
    EXPECT_STREQ(out, "abc");
    int16_t size = 0;
    ASSERT_EQ(array->GetElementSize(1, &at, &size), 0);
    // The size counts characters without the terminator.
    EXPECT_EQ(size, 3);
    // A string element that was never written is a null BSTR in the SAFEARRAY; it must read as
    // empty text and not fail.
    ASSERT_EQ(array->GetElement(1, &unwritten, &out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(array->GetElement(1, &outside, &out), -1);
    SAFEARRAY* safeArray = nullptr;
    ASSERT_EQ(array->GetSafeArray(&safeArray), 0);
    BSTR stored = nullptr;
    // SafeArrayGetElement returns a copy of the BSTR, which the test has to free. The cast works
    // because LONG and int32_t are both 32 bits wide.
    ASSERT_EQ(SafeArrayGetElement(safeArray, reinterpret_cast<LONG*>(&at), &stored), S_OK);
    EXPECT_STREQ(stored, L"abc");
    SysFreeString(stored);
}

TEST_F(OleArrayTest, InconsistentVariantIsRefused) {
    // A VARIANT that calls an array of numbers an array of strings.
    VARIANT lying;
    VariantInit(&lying);
    V_VT(&lying) = VT_ARRAY | VT_BSTR;
    V_ARRAY(&lying) = Vector(VT_I4, 0, 3);
    // Attaching succeeds; the contradiction is found at element access. Without that check a
    // stored number would be used as a string pointer.
    ASSERT_EQ(array->AttachVariant(&lying, VT_BSTR, nullptr), 0);
    int32_t at = 1;
    char* out = nullptr;
    EXPECT_EQ(array->GetElement(1, &at, &out), -1);
    const char* text = "x";
    EXPECT_EQ(array->PutElement(1, &at, &text), -1);
    // The tag is put back to the real element type before VariantClear destroys the array.
    V_VT(&lying) = VT_ARRAY | VT_I4;
    VariantClear(&lying);
}

TEST_F(OleArrayTest, DeclaredFixedShapeResizesLastDimension) {
    CompDesc* declared = Declared(KvTypeLong, {{1, 5}});
    // A component descriptor carries the description's address in its value field.
    TypeDesc type{KvKindLocalComponent, reinterpret_cast<intptr_t>(declared)};
    VARIANT caller;
    VariantInit(&caller);
    V_VT(&caller) = VT_ARRAY | VT_I4;
    V_ARRAY(&caller) = Vector(VT_I4, 1, 3);
    // The caller's array has bounds 1 to 3 and the declaration says 1 to 5. The lower bounds
    // agree, so attaching resizes the caller's own array to an upper bound of 5.
    ASSERT_EQ(array->AttachVariant(&caller, VT_I4, &type), 0);
    EXPECT_EQ(array->IsAttached(), 1);
    LONG upper = 0;
    SafeArrayGetUBound(V_ARRAY(&caller), 1, &upper);
    EXPECT_EQ(upper, 5);

    OleArray* second = libs.Create<OleArray>("OleArray");
    owned.push_back(second);
    SafeArrayDestroy(V_ARRAY(&caller));
    // Five elements as declared, but indexed 0 to 4. The lower bound differs, so equal length is
    // not enough and attaching fails with the mismatch flag set.
    V_ARRAY(&caller) = Vector(VT_I4, 0, 5);
    EXPECT_EQ(second->AttachVariant(&caller, VT_I4, &type), -1);
    EXPECT_EQ(second->IsShapeMismatch(), 1);

    OleArray* third = libs.Create<OleArray>("OleArray");
    owned.push_back(third);
    SafeArrayDestroy(V_ARRAY(&caller));
    // Each entry is a count and a lower bound: 1 to 5 by 1 to 2. One dimension was declared, so
    // two are a mismatch.
    SAFEARRAYBOUND twoDims[2] = {{5, 1}, {2, 1}};
    V_ARRAY(&caller) = SafeArrayCreate(VT_I4, 2, twoDims);
    EXPECT_EQ(third->AttachVariant(&caller, VT_I4, &type), -1);
    EXPECT_EQ(third->IsShapeMismatch(), 1);
    VariantClear(&caller);

    // A descriptor that names no array is refused.
    CompDesc* form = libs.Create<CompDesc>("CompDesc");
    owned.push_back(form);
    form->SetClassText("Form");
    TypeDesc notArray{KvKindLocalComponent, reinterpret_cast<intptr_t>(form)};
    VARIANT empty;
    VariantInit(&empty);
    OleArray* fourth = libs.Create<OleArray>("OleArray");
    owned.push_back(fourth);
    // This refusal concerns the descriptor, not the shape, so IsShapeMismatch stays 0 and a caller
    // can tell the two failures apart.
    EXPECT_EQ(fourth->AttachVariant(&empty, VT_I4, &notArray), -1);
    EXPECT_EQ(fourth->IsShapeMismatch(), 0);
}

TEST_F(OleArrayTest, DeclaredShapeCreatesArrayInEmptyVariant) {
    CompDesc* declared = Declared(KvTypeString, {{0, 2}});
    TypeDesc type{KvKindLocalComponent, reinterpret_cast<intptr_t>(declared)};
    VARIANT caller;
    VariantInit(&caller);
    // An empty VARIANT has nothing to compare with the declaration, so the array is created from
    // it, and both the type tag and the array pointer land in the caller's VARIANT.
    ASSERT_EQ(array->AttachVariant(&caller, VT_BSTR, &type), 0);
    EXPECT_EQ(V_VT(&caller), VT_BSTR | VT_ARRAY);
    ASSERT_NE(V_ARRAY(&caller), nullptr);
    // Index 2 is the last one of the declared 0 to 2, so a successful write also confirms the
    // upper bound.
    int32_t at = 2;
    const char* text = "last";
    ASSERT_EQ(array->PutElement(1, &at, &text), 0);
    BSTR stored = nullptr;
    ASSERT_EQ(SafeArrayGetElement(V_ARRAY(&caller), reinterpret_cast<LONG*>(&at), &stored), S_OK);
    EXPECT_STREQ(stored, L"last");
    SysFreeString(stored);
    VariantClear(&caller);   // the caller's array stays the caller's to destroy
}

TEST_F(OleArrayTest, ByReferenceNonArrayIsRefused) {
    LONG number = 7;
    VARIANT caller;
    VariantInit(&caller);
    V_VT(&caller) = VT_I4 | VT_BYREF;
    V_I4REF(&caller) = &number;
    // A reference to a single number is no array; the refusal must leave both the tag and the
    // number as they were.
    EXPECT_EQ(array->AttachVariant(&caller, VT_I4, nullptr), -1);
    EXPECT_EQ(V_VT(&caller), VT_I4 | VT_BYREF);
    EXPECT_EQ(number, 7);

    SAFEARRAY* referenced = Vector(VT_I4, 0, 2);
    V_VT(&caller) = VT_I4 | VT_ARRAY | VT_BYREF;
    // The VARIANT holds the address of the caller's SAFEARRAY pointer, so changes made through the
    // object must show in `referenced`.
    V_ARRAYREF(&caller) = &referenced;
    ASSERT_EQ(array->AttachVariant(&caller, VT_I4, nullptr), 0);
    int32_t at = 1, value = 31;
    ASSERT_EQ(array->PutElement(1, &at, &value), 0);
    // Grows the caller's array from 0..2 to 0..4; the 31 stored at index 1 has to survive.
    ASSERT_EQ(array->RedimLast(0, 4), 0);
    LONG upper = 0;
    SafeArrayGetUBound(referenced, 1, &upper);
    EXPECT_EQ(upper, 4);
    value = 0;
    ASSERT_EQ(array->GetElement(1, &at, &value), 0);
    EXPECT_EQ(value, 31);
    // The object was only attached, so destroying the array is left to the caller.
    SafeArrayDestroy(referenced);
}

TEST_F(OleArrayTest, SaveLoadAndTransfer) {
    CompDesc* description = Declared(KvTypeLong, {{0, 2}});
    ASSERT_EQ(array->SetArrayDesc(description), 0);
    ASSERT_EQ(array->SetBounds(1, 0, 2), 0);
    ASSERT_EQ(array->Allocate(), 0);
    for (int32_t i = 0; i <= 2; ++i) {
        int32_t value = 100 + i;
        ASSERT_EQ(array->PutElement(1, &i, &value), 0);
    }
    Stream* stream = libs.Create<Stream>("Stream");
    owned.push_back(stream);
    ASSERT_EQ(array->Save(stream, 0), 0);
    uint32_t length = 0;
    stream->GetLength(&length);
    // The tail: FE, one dimension 0..2, FF, three longs.
    const uint8_t tail[] = {0xFE, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0xFF, 100, 0, 0, 0, 101, 0, 0, 0, 102, 0, 0, 0};
    // The length check comes first because `length - sizeof tail` is unsigned and would wrap on a
    // short stream. Only the last 24 bytes are compared: 12 of shape with its two marks, then
    // three longs, low byte first. What precedes them is not fixed here.
    ASSERT_GT(length, sizeof tail);
    EXPECT_EQ(memcmp(stream->Data() + length - sizeof tail, tail, sizeof tail), 0);

    OleArray* loaded = libs.Create<OleArray>("OleArray");
    owned.push_back(loaded);
    ASSERT_EQ(loaded->Load(stream, 0), 0);
    int32_t at = 2, value = 0;
    ASSERT_EQ(loaded->GetElement(1, &at, &value), 0);
    EXPECT_EQ(value, 102);

    // Into a KVCORE array, element by element.
    ArrayValue* plain = libs.Create<ArrayValue>("Array");
    owned.push_back(plain);
    // The receiver is the source and the argument is the target.
    ASSERT_EQ(loaded->TransferValue(plain), 0);
    ASSERT_EQ(plain->GetElement(1, &at, &value), 0);
    EXPECT_EQ(value, 102);

    // A stream cut inside the elements loads nothing whole.
    Stream* cut = libs.Create<Stream>("Stream");
    owned.push_back(cut);
    // Three bytes less leaves a single byte of the last four-byte long, so the shape can be read
    // but the elements cannot, and Load must fail.
    cut->Write(stream->Data(), length - 3, nullptr);
    OleArray* fresh = libs.Create<OleArray>("OleArray");
    owned.push_back(fresh);
    EXPECT_EQ(fresh->Load(cut, 0), -1);
}
}
