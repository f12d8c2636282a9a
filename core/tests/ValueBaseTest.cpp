// The value bases shared by every library: the variant format and copy, and the array
// copy and linear element order, driven through small concrete classes of the test.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "kv/KvValue.h"
#include "kv/Stream.h"

namespace {
// The value sits in one of two places chosen by the type code: text for KvTypeString, cell for the
// other codes. A new object has the code KvTypeNone, which means empty. The base class knows none
// of these members, so its Save, Load and TransferValue have to work through the virtual methods
// below.
class TestVariant : public KvVariantBase {
public:
    TypeDesc type{KvKindScalar, KvTypeNone};
    // Eight bytes hold the widest scalar, a double, and the alignment lets callers read the value
    // through a typed pointer.
    alignas(8) unsigned char cell[8] = {};
    std::string text;

    // Checks everything before it changes anything, so a refused call leaves the old type and
    // value in place. For a string, value is the address of the characters themselves; for other
    // codes it must point to at least Size(code) readable bytes, since that many are copied.
    KvStatus SetValue(const TypeDesc* t, const void* value) override {
        if (!t || !value || t->kind != KvKindScalar || t->value < 0 || t->value >= KvTypeNone) return -1;
        type = *t;
        if (t->value == KvTypeString) text = static_cast<const char*>(value);
        else std::memcpy(cell, value, Size(t->value));
        return 0;
    }
    // Fills both out pointers even when it returns -1 for an empty variant, so a caller can still
    // look at the type. The pointers lead into this object: the next SetValue overwrites what they
    // show, and a new text may move the characters.
    KvStatus GetValue(TypeDesc** t, void** value) override {
        *t = &type;
        *value = type.value == KvTypeString ? static_cast<void*>(text.data()) : cell;
        return type.value == KvTypeNone ? -1 : 0;
    }
    // Conversions are refused here, so the base operations that pass in these tests cannot depend
    // on one succeeding.
    KvStatus GetValueAs(const TypeDesc*, void**) override { return -1; }
    KvStatus ChangeType(const TypeDesc*) override { return -1; }
    // Width of a value in cell, not on the stream: one-byte codes such as KvTypeChar still take
    // two bytes here. The 4-byte test relies on the codes from KvTypeLong to KvTypeSingle being
    // consecutive.
    static size_t Size(intptr_t code) { return code == KvTypeDouble ? 8 : code >= KvTypeLong && code <= KvTypeSingle ? 4 : 2; }
};

// Copies what the stream holds through Data() instead of reading it, so a test can check the bytes
// and still call Load on the same stream afterwards.
std::vector<uint8_t> Bytes(Stream& stream) {
    uint32_t length = 0;
    stream.GetLength(&length);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + length);
}

// The caller owns the stream and deletes it. Empty input skips the write, because data() of an
// empty vector may be null.
Stream* StreamOf(const std::vector<uint8_t>& bytes) {
    auto* stream = new Stream;
    uint32_t moved = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &moved);
    return stream;
}

// The component record of a component named "v" with no user data, entries or flags.
const std::vector<uint8_t> record = {10, 1, 0, 'v', 11, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0};

// Takes the first part by value, so appending to it leaves the shared record unchanged for the
// next case.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}

// After the component record come the tag 0xFE, the kind and the type code as two bytes each, the
// tag 0xFF and then the value, low byte first. KvTypeLong with 0x01020304 therefore ends in 4, 3,
// 2, 1, while KvTypeByte keeps only the low byte 0x34 of 0x1234.
TEST(VariantBaseTest, SavesTheSharedFormatByTypeCode) {
    struct Case { int32_t code; int64_t value; std::vector<uint8_t> tail; };
    const Case cases[] = {
        {KvTypeShort, -2, {0xFE, 0, 0, 0, 0, 0xFF, 0xFE, 0xFF}},
        {KvTypeUShort, 0xBEEF, {0xFE, 0, 0, 1, 0, 0xFF, 0xEF, 0xBE}},
        {KvTypeChar, -1, {0xFE, 0, 0, 2, 0, 0xFF, 0xFF}},
        {KvTypeByte, 0x1234, {0xFE, 0, 0, 10, 0, 0xFF, 0x34}},
        {KvTypeBoolean, -1, {0xFE, 0, 0, 5, 0, 0xFF, 0xFF, 0xFF}},
        {KvTypeLong, 0x01020304, {0xFE, 0, 0, 6, 0, 0xFF, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        TestVariant variant;
        variant.SetName("v", 0);
        int16_t small = static_cast<int16_t>(c.value);
        int32_t large = static_cast<int32_t>(c.value);
        TypeDesc type{KvKindScalar, c.code};
        // SetValue copies four bytes for KvTypeLong and two for the other codes in this table, so
        // the pointer has to lead to a variable of that width; small would be read past its end
        // for a long.
        ASSERT_EQ(variant.SetValue(&type, c.code == KvTypeLong ? static_cast<void*>(&large) : &small), 0);
        Stream stream;
        ASSERT_EQ(variant.Save(&stream, 0), 0) << c.code;
        EXPECT_EQ(Bytes(stream), Concat(record, c.tail)) << "code " << c.code;
    }
}

// Loads straight after saving, with no repositioning in between, so Load has to begin at the first
// byte Save wrote.
TEST(VariantBaseTest, RoundTripsEveryScalarCode) {
    struct Case { int32_t code; double number; const char* text; };
    const Case cases[] = {
        {KvTypeShort, -300, nullptr}, {KvTypeUShort, 65000, nullptr}, {KvTypeUChar, 200, nullptr},
        {KvTypeWChar, 65, nullptr}, {KvTypeLong, -70000, nullptr}, {KvTypeULong, 4000000000.0, nullptr},
        {KvTypeSingle, 2.5, nullptr}, {KvTypeDouble, -1.0e300, nullptr}, {KvTypeString, 0, "a text value"},
        {KvTypeString, 0, ""},
    };
    for (const Case& c : cases) {
        TestVariant original;
        alignas(8) unsigned char cell[8] = {};
        switch (c.code) {
        case KvTypeLong: *reinterpret_cast<int32_t*>(cell) = static_cast<int32_t>(c.number); break;
        case KvTypeULong: *reinterpret_cast<uint32_t*>(cell) = static_cast<uint32_t>(c.number); break;
        case KvTypeSingle: *reinterpret_cast<float*>(cell) = static_cast<float>(c.number); break;
        case KvTypeDouble: *reinterpret_cast<double*>(cell) = c.number; break;
        // The step through int32_t matters for KvTypeUShort: 65000 does not fit an int16_t, and
        // converting the double directly would be undefined. As an int32_t it is 0xFDE8, and
        // narrowing keeps those 16 bits.
        default: *reinterpret_cast<int16_t*>(cell) = static_cast<int16_t>(static_cast<int32_t>(c.number));
        }
        TypeDesc type{KvKindScalar, c.code};
        ASSERT_EQ(original.SetValue(&type, c.text ? static_cast<const void*>(c.text) : cell), 0);
        Stream stream;
        ASSERT_EQ(original.Save(&stream, 0), 0);
        TestVariant loaded;
        ASSERT_EQ(loaded.Load(&stream, 0), 0) << "code " << c.code;
        EXPECT_EQ(loaded.type.value, c.code);
        // Numbers are compared as raw bytes over the width of their code, so a double such as
        // -1.0e300 must come back bit for bit.
        if (c.text) EXPECT_EQ(loaded.text, c.text);
        else EXPECT_EQ(std::memcmp(loaded.cell, cell, TestVariant::Size(c.code)), 0) << "code " << c.code;
    }
}

// The stream keeps one byte of a char, 0xFF for -1, and loading widens it with a zero high byte.
// The cell then holds 0x00FF, which is 255, so the sign does not survive the trip.
TEST(VariantBaseTest, ACharOfMinusOneLoadsBackAs255) {
    TestVariant variant;
    int16_t minusOne = -1;
    TypeDesc type{KvKindScalar, KvTypeChar};
    variant.SetValue(&type, &minusOne);
    Stream stream;
    ASSERT_EQ(variant.Save(&stream, 0), 0);
    EXPECT_EQ(Bytes(stream).back(), 0xFF);
    TestVariant loaded;
    ASSERT_EQ(loaded.Load(&stream, 0), 0);
    int16_t value = 0;
    std::memcpy(&value, loaded.cell, 2);
    EXPECT_EQ(value, 255);
}

TEST(VariantBaseTest, RefusesEmptyVariantsAndMalformedStreams) {
    TestVariant empty;
    Stream nothing;
    // The refusal has to come before the component record is written; otherwise the stream would
    // hold a record with no value behind it.
    EXPECT_EQ(empty.Save(&nothing, 0), -1);
    EXPECT_TRUE(Bytes(nothing).empty());

    struct Case { const char* what; std::vector<uint8_t> tail; KvStatus status; };
    const Case cases[] = {
        {"wrong type tag", {0xFD, 0, 0, 6, 0, 0xFF, 1, 0, 0, 0}, -1},
        {"wrong value tag", {0xFE, 0, 0, 6, 0, 0xFE, 1, 0, 0, 0}, -1},
        {"truncated value", {0xFE, 0, 0, 6, 0, 0xFF, 1, 0}, -1},
        {"truncated kind", {0xFE, 0}, -1},
        {"kind 2 holds no scalar", {0xFE, 2, 0, 0xFF}, -1},
        {"kind 4", {0xFE, 4, 0, 0xFF}, -1},
        {"code above none", {0xFE, 0, 0, 13, 0, 0xFF}, -1},
        {"text longer than what remains", {0xFE, 0, 0, 11, 0, 0xFF, 0x10, 0, 'a'}, -1},
        {"code none stays empty", {0xFE, 0, 0, 12, 0, 0xFF}, 0},
    };
    // Each stream starts with a valid component record, so the outcome is decided by the tail
    // alone. The text case announces 16 characters (0x10, 0) with one left. Code 12 is KvTypeNone
    // itself and loads with status 0, while 13 lies above it and fails. In each case the variant
    // must still be empty afterwards.
    for (const Case& c : cases) {
        Stream* stream = StreamOf(Concat(record, c.tail));
        TestVariant variant;
        EXPECT_EQ(variant.Load(stream, 0), c.status) << c.what;
        EXPECT_EQ(variant.type.value, KvTypeNone) << c.what;
        delete stream;
    }
}

TEST(VariantBaseTest, KindsWithoutAFormWriteNothing) {
    for (int32_t kind : {1, 3, 4, 5, 6}) {
        TestVariant variant;
        // Set directly, because SetValue accepts scalar kinds only. Value 0 is the code of
        // KvTypeShort, so the refusal comes from the kind and not from an empty type.
        variant.type = {kind, 0};
        Stream stream;
        EXPECT_EQ(variant.Save(&stream, 0), -1) << kind;
        EXPECT_TRUE(Bytes(stream).empty()) << "kind " << kind;
    }
    TestVariant component;
    component.SetName("v", 0);
    component.type = {KvKindLocalComponent, 0};
    Stream stream;
    EXPECT_EQ(component.Save(&stream, 0), 0);
    EXPECT_EQ(Bytes(stream), Concat(record, {0xFE, 2, 0, 0xFF})) << "kind 2 carries no value";
}

// The copy runs from the object the method is called on into the argument. A null target and an
// empty source are both refused.
TEST(VariantBaseTest, TransferValueCopiesIntoTheArgument) {
    TestVariant source, target;
    int32_t five = 5;
    TypeDesc type{KvKindScalar, KvTypeLong};
    source.SetValue(&type, &five);
    EXPECT_EQ(source.TransferValue(&target), 0);
    EXPECT_EQ(target.type.value, KvTypeLong);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(target.cell), 5);
    EXPECT_EQ(target.TransferValue(nullptr), -1);
    TestVariant empty;
    EXPECT_EQ(empty.TransferValue(&target), -1);
}

namespace {
// An array of KvTypeLong or KvTypeString elements with the base's linear order.
class TestArray : public KvArrayBase {
public:
    TypeDesc type{KvKindScalar, KvTypeLong};
    std::vector<std::pair<int32_t, int32_t>> bounds;   // {lBound, uBound}
    // Allocate and RedimLast size both vectors alike whatever the element type; the type only
    // decides which one GetElement and PutElement use.
    std::vector<int32_t> longs;
    std::vector<std::string> texts;
    bool allocated = false;
    // Counts RedimLast calls, which lets a test tell a resize from a refusal that never touched
    // the target.
    int redims = 0;

    int16_t IsAllocated() override { return allocated ? 1 : 0; }
    KvStatus GetElementType(TypeDesc** out) override { *out = &type; return 0; }
    KvStatus SetElementType(const TypeDesc* t) override { type = *t; return 0; }
    KvStatus SetBounds(uint16_t dim, int32_t l, int32_t u) override {
        if (dim < 1 || dim > bounds.size()) return -1;
        bounds[dim - 1] = {l, u};
        return 0;
    }
    // The count follows from the bounds, so they must be set first. Existing elements are
    // overwritten with zeros and empty texts.
    KvStatus Allocate() override {
        int64_t count = ElementCount();
        longs.assign(count, 0);
        texts.assign(count, "");
        allocated = true;
        return 0;
    }
    // With locking refused, the base has no direct way to the data and must copy element by
    // element.
    KvStatus LockData(void**) override { return -1; }
    KvStatus UnlockData() override { return -1; }
    int16_t GetDimensionCount() override { return static_cast<int16_t>(bounds.size()); }
    KvStatus SetDimensionCount(uint16_t n) override { bounds.assign(n, {0, 0}); return 0; }
    // Only the last bounds change, and the last dimension has the largest stride, so resizing the
    // vectors leaves kept elements at their index. Growing {0,1},{1,2} to {0,1},{1,3} goes from 4
    // to 6 elements, and (1,2) stays at index 3. At least one dimension must exist.
    KvStatus RedimLast(int32_t l, int32_t u) override {
        ++redims;
        bounds.back() = {l, u};
        longs.resize(ElementCount());
        texts.resize(ElementCount());
        return 0;
    }
    KvStatus GetLBound(uint16_t dim, int32_t* out) override { return Bound(dim, out, true); }
    KvStatus GetUBound(uint16_t dim, int32_t* out) override { return Bound(dim, out, false); }
    KvStatus GetElement(uint16_t n, int32_t* s, void* out) override {
        int64_t i = Linear(n, s);
        if (i < 0) return -1;
        if (type.value == KvTypeString) *static_cast<const char**>(out) = texts[i].c_str();
        else *static_cast<int32_t*>(out) = longs[i];
        return 0;
    }
    // For strings, value is the address of a character pointer, the same convention GetElement
    // uses for its result, and unlike TestVariant::SetValue, which takes the characters directly.
    KvStatus PutElement(uint16_t n, int32_t* s, const void* value) override {
        int64_t i = Linear(n, s);
        if (i < 0) return -1;
        if (type.value == KvTypeString) texts[i] = *static_cast<const char* const*>(value);
        else longs[i] = *static_cast<const int32_t*>(value);
        return 0;
    }
    KvStatus GetElementSize(uint16_t, int32_t*, int16_t*) override { return -1; }

    // Linear index with the first dimension fastest.
    int64_t Linear(uint16_t n, const int32_t* s) {
        if (!allocated || n != bounds.size()) return -1;
        int64_t index = 0, stride = 1;
        for (size_t d = 0; d < bounds.size(); ++d) {
            if (s[d] < bounds[d].first || s[d] > bounds[d].second) return -1;
            // With bounds {0,1},{1,3}, subscripts (1,3) give (1-0)*1 + (3-1)*2 = 5, the last of
            // six elements.
            index += (s[d] - bounds[d].first) * stride;
            stride *= bounds[d].second - bounds[d].first + 1;
        }
        return index;
    }

private:
    KvStatus Bound(uint16_t dim, int32_t* out, bool lower) {
        *out = 0;
        if (dim < 1 || dim > bounds.size()) return -1;
        *out = lower ? bounds[dim - 1].first : bounds[dim - 1].second;
        return 0;
    }
};

// The caller deletes the array. Allocate must come after the bounds, since the loop writes six
// elements. Both vectors are filled, longs with 10 to 15 and texts with t0 to t5, so one helper
// serves either type.
TestArray* TwoByThree(int32_t code) {
    auto* array = new TestArray;
    array->type = {KvKindScalar, code};
    array->bounds = {{0, 1}, {1, 3}};
    array->Allocate();
    for (int i = 0; i < 6; ++i) {
        array->longs[i] = 10 + i;
        array->texts[i] = "t" + std::to_string(i);
    }
    return array;
}
}

TEST(ArrayBaseTest, LinearNumbersMapToSubscriptsFirstDimensionFastest) {
    TestArray* array = TwoByThree(KvTypeLong);
    EXPECT_EQ(array->ElementCount(), 6);
    struct Case { int64_t number; int32_t first, second; };
    const Case cases[] = {{0, 0, 1}, {1, 1, 1}, {2, 0, 2}, {5, 1, 3}};
    for (const Case& c : cases) {
        // -9 lies outside both dimensions, so a subscript that SubscriptsOf failed to write would
        // show up. Number 5 splits into 1 + 2*2, which with lower bounds 0 and 1 gives (1,3).
        int32_t s[2] = {-9, -9};
        ASSERT_EQ(array->SubscriptsOf(c.number, s), 0);
        EXPECT_EQ(s[0], c.first) << c.number;
        EXPECT_EQ(s[1], c.second) << c.number;
        EXPECT_EQ(array->Linear(2, s), c.number);
    }
    int32_t s[2];
    EXPECT_EQ(array->SubscriptsOf(6, s), -1) << "past the last element";
    // An upper bound below the lower one would give 1-3+1 = -1 elements; the count must come out
    // as 0 instead of negative.
    array->bounds[1] = {3, 1};
    EXPECT_EQ(array->ElementCount(), 0) << "an empty dimension";
    delete array;

    TestArray cube;
    // Lower bounds of 1, 0 and -1 with sizes 2, 3 and 2 make 12 elements. Twelve numbers landing
    // on twelve distinct indexes means that none is skipped.
    cube.bounds = {{1, 2}, {0, 2}, {-1, 0}};
    cube.Allocate();
    std::vector<bool> seen(12, false);
    for (int64_t n = 0; n < cube.ElementCount(); ++n) {
        int32_t sub[3];
        ASSERT_EQ(cube.SubscriptsOf(n, sub), 0);
        int64_t index = cube.Linear(3, sub);
        ASSERT_GE(index, 0);
        EXPECT_FALSE(seen[index]) << "every element at a distinct index";
        seen[index] = true;
    }
}

TEST(ArrayBaseTest, TransferIntoAnUnallocatedTargetGivesItTheShape) {
    // A new TestArray already has type KvTypeLong, so only the string pass shows that the element
    // type is carried over.
    for (int32_t code : {KvTypeLong, KvTypeString}) {
        TestArray* source = TwoByThree(code);
        TestArray target;
        ASSERT_EQ(source->TransferValue(&target), 0);
        EXPECT_TRUE(target.allocated);
        EXPECT_EQ(target.type.value, code);
        EXPECT_EQ(target.bounds, source->bounds);
        if (code == KvTypeLong) EXPECT_EQ(target.longs, source->longs);
        else EXPECT_EQ(target.texts, source->texts);
        delete source;
    }
}

TEST(ArrayBaseTest, TransferIntoAnAllocatedTargetResizesOnlyItsLastDimension) {
    TestArray* source = TwoByThree(KvTypeLong);
    TestArray* target = TwoByThree(KvTypeLong);
    // The target becomes 2 by 2 while the source is 2 by 3, so the transfer has to stretch the
    // last dimension once before the sixth element fits.
    target->bounds[1] = {1, 2};
    target->longs.resize(4);
    ASSERT_EQ(source->TransferValue(target), 0);
    EXPECT_EQ(target->redims, 1);
    EXPECT_EQ(target->longs, source->longs);

    struct Case { const char* what; void (*change)(TestArray&); };
    const Case refused[] = {
        {"first dimension differs", [](TestArray& t) { t.bounds[0] = {0, 2}; }},
        {"element type differs", [](TestArray& t) { t.type.value = KvTypeShort; }},
        {"dimension count differs", [](TestArray& t) { t.bounds.push_back({0, 0}); }},
    };
    for (const Case& c : refused) {
        TestArray* other = TwoByThree(KvTypeLong);
        c.change(*other);
        EXPECT_EQ(source->TransferValue(other), -1) << c.what;
        // A refusal must be decided before any resizing, so that a mismatched target keeps its
        // bounds.
        EXPECT_EQ(other->redims, 0) << c.what;
        delete other;
    }
    EXPECT_EQ(source->TransferValue(nullptr), -1);
    delete source;
    delete target;
}

TEST(ArrayBaseTest, WithoutADescriptionNothingIsSavedOrLoaded) {
    TestArray array;
    // The address is never followed; it only shows that GetArrayDesc replaces the pointer with
    // null when it fails.
    CompDesc* description = reinterpret_cast<CompDesc*>(0x1);
    EXPECT_EQ(array.GetArrayDesc(&description), -1);
    EXPECT_EQ(description, nullptr);
    EXPECT_EQ(array.SetArrayDesc(nullptr), -1);
    Stream stream;
    EXPECT_EQ(array.Save(&stream, 0), -1);
    EXPECT_TRUE(Bytes(stream).empty());
    EXPECT_EQ(array.Load(&stream, 0), -1);
}
