// The "Array" class of KVCORE: element layout, bounds and resizing, its description,
// and the array save format (golden bytes, round trips, refused streams).
#include <cstring>
#include <memory>
#include <string>
#include "DescriptionFixture.h"
#include "kv/ArrayInfo.h"
#include "kv/ArrayValue.h"

namespace {
// Exercises arrays from shaping to saving, using a description as the source of element type and
// dimension count. Allocated runs the order a new array needs: description, bounds, then memory;
// after that the shape is locked until Free. Elements are reached by subscripts, one per
// dimension, and each test compares values, addresses or saved bytes with ones worked out by hand.
// Streams are built both by Save and byte by byte, so that single fields can be made wrong.
struct ArrayTest : DescriptionTest {
    void SetUp() override {
        DescriptionTest::SetUp();
        // Runs after the base SetUp, which prepares the fixture's core; a failed ASSERT here keeps
        // the test body from running.
        ASSERT_NE(core.Use("Array"), nullptr);
    }
    // A fixed description of the element type with the given (lower, upper) bounds.
    CompDesc* Description(int32_t code, std::vector<std::pair<int16_t, int16_t>> bounds) {
        ArrayInfo shape(&core.cache);
        shape.elementType = code;
        // This sizes both bound vectors, so it has to come before the loop that indexes them.
        shape.SetDimensionCount(static_cast<int16_t>(bounds.size()));
        for (size_t i = 0; i < bounds.size(); ++i) {
            shape.lowerBounds[i] = bounds[i].first;
            shape.upperBounds[i] = bounds[i].second;
        }
        auto* description = Make<CompDesc>("CompDesc", "shape");
        EXPECT_EQ(shape.WriteToDesc(description), 0);
        return description;
    }
    // An allocated array shaped by its description's bounds.
    ArrayValue* Allocated(int32_t code, std::vector<std::pair<int16_t, int16_t>> bounds, const char* name = "a") {
        auto* array = Make<ArrayValue>("Array", name);
        EXPECT_EQ(array->SetArrayDesc(Description(code, bounds)), 0);
        // Dimensions are numbered from 1 in SetBounds, while the vector counts from 0. The bounds
        // must be set before Allocate, because an allocated array refuses them.
        for (uint16_t d = 0; d < bounds.size(); ++d) EXPECT_EQ(array->SetBounds(d + 1, bounds[d].first, bounds[d].second), 0);
        EXPECT_EQ(array->Allocate(), 0);
        return array;
    }
    ArrayValue* TwoByThree(int32_t code) { return Allocated(code, {{0, 1}, {1, 3}}); }
    static int32_t LongAt(ArrayValue* array, int32_t first, int32_t second) {
        // The start value -999 is stored by no test, so a GetElement that reports success without
        // writing is noticed.
        int32_t s[2] = {first, second}, value = -999;
        EXPECT_EQ(array->GetElement(2, s, &value), 0);
        return value;
    }
    static void PutLong(ArrayValue* array, int32_t first, int32_t second, int32_t value) {
        int32_t s[2] = {first, second};
        EXPECT_EQ(array->PutElement(2, s, &value), 0);
    }
    // The raw memory bytes of the double, for comparison with saved elements.
    static Bytes Double(double v) { Bytes b(8); std::memcpy(b.data(), &v, 8); return b; }
};
}

TEST_F(ArrayTest, ElementsLieInLinearOrderFirstDimensionFastest) {
    ArrayValue* array = TwoByThree(KvTypeLong);
    void* base = nullptr;
    ASSERT_EQ(array->LockData(&base), 0);
    struct Case { int32_t first, second; ptrdiff_t index; };
    // The index is (first - 0) + (second - 1) * 2, as the first dimension has two elements.
    // Subscripts (1, 3) give 1 + 2 * 2 = 5, which is byte offset 20 for 4-byte elements.
    for (const Case& c : {Case{0, 1, 0}, Case{1, 1, 1}, Case{0, 2, 2}, Case{1, 3, 5}}) {
        int32_t s[2] = {c.first, c.second};
        void* cell = nullptr;
        ASSERT_EQ(array->GetElementAddress(2, s, &cell), 0);
        EXPECT_EQ(static_cast<char*>(cell) - static_cast<char*>(base), c.index * 4) << c.first << "," << c.second;
    }
    EXPECT_EQ(array->UnlockData(), 0);

    // Three dimensions of lengths 2, 3 and 2 hold 12 elements, with lower bounds of 1, 0 and -1 to
    // cover positive, zero and negative starts.
    ArrayValue* cube = Allocated(KvTypeDouble, {{1, 2}, {0, 2}, {-1, 0}});
    std::vector<bool> seen(12, false);
    cube->LockData(&base);
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 0; j <= 2; ++j)
            for (int32_t k = -1; k <= 0; ++k) {
                int32_t s[3] = {i, j, k};
                void* cell = nullptr;
                ASSERT_EQ(cube->GetElementAddress(3, s, &cell), 0);
                ptrdiff_t index = (static_cast<char*>(cell) - static_cast<char*>(base)) / 8;
                ASSERT_TRUE(index >= 0 && index < 12);
                // Twelve subscript sets landing on twelve distinct indexes within 0..11 must fill
                // the block without gaps or overlaps.
                EXPECT_FALSE(seen[index]) << "every element at a distinct index";
                seen[index] = true;
            }
}

TEST_F(ArrayTest, ElementsOfEachWidthAndTexts) {
    ArrayValue* chars = Allocated(KvTypeChar, {{0, 3}});
    int32_t at2[1] = {2};
    // Char elements pass through an int16_t although they are stored in one byte: -1 is cut to
    // 0xFF and comes back zero-extended as 255, not as -1.
    int16_t minusOne = -1, size = 0;
    ASSERT_EQ(chars->PutElement(1, at2, &minusOne), 0);
    int16_t read = 0;
    ASSERT_EQ(chars->GetElement(1, at2, &read), 0);
    EXPECT_EQ(read, 0xFF) << "one byte per element";
    ASSERT_EQ(chars->GetElementSize(1, at2, &size), 0);
    EXPECT_EQ(size, 1);

    ArrayValue* texts = Allocated(KvTypeString, {{1, 2}});
    int32_t at1[1] = {1};
    const char* text = "elements own their texts";
    // For texts the argument is the address of a char pointer, not the text itself.
    ASSERT_EQ(texts->PutElement(1, at1, &text), 0);
    char* back = nullptr;
    ASSERT_EQ(texts->GetElement(1, at1, &back), 0);
    EXPECT_STREQ(back, text);
    // A different address with equal contents proves that the array made its own copy of the text.
    EXPECT_NE(back, text);
    ASSERT_EQ(texts->GetElementSize(1, at1, &size), 0);
    // The size of a text element is its length without the terminator, 24 here, not the size of a
    // pointer.
    EXPECT_EQ(size, static_cast<int16_t>(strlen(text)));
    void* address = nullptr;
    ASSERT_EQ(texts->GetElementAddress(1, at1, &address), 0);
    // GetElement and GetElementAddress both give the array's own text, so the pointer read above
    // is not a copy made for the caller.
    EXPECT_EQ(address, back);
}

TEST_F(ArrayTest, SubscriptsOutsideTheBoundsAreRefused) {
    ArrayValue* array = TwoByThree(KvTypeLong);
    int32_t value = 7;
    struct Case { const char* what; uint16_t count; int32_t s[3]; };
    // The valid subscripts are 0..1 and 1..3. In the first case only the first subscript is wrong,
    // in the second only the second, so both dimensions have to be checked; the other two cases
    // have a count that differs from the array's two dimensions.
    const Case cases[] = {
        {"one above the upper bound", 2, {2, 1}}, {"below the lower bound", 2, {0, 0}},
        {"too few subscripts", 1, {0}}, {"too many subscripts", 3, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        int32_t s[3] = {c.s[0], c.s[1], c.s[2]};
        // A non-null start value makes it visible that a refused GetElementAddress sets its output
        // to null.
        void* address = reinterpret_cast<void*>(0x1);
        int16_t size = 0;
        EXPECT_EQ(array->GetElement(c.count, s, &value), -1) << c.what;
        EXPECT_EQ(array->PutElement(c.count, s, &value), -1) << c.what;
        EXPECT_EQ(array->GetElementSize(c.count, s, &size), -1) << c.what;
        EXPECT_EQ(array->GetElementAddress(c.count, s, &address), -1) << c.what;
        EXPECT_EQ(address, nullptr) << c.what;
    }
    int32_t s[2] = {0, 1};
    // The subscripts are valid here, so the missing output pointer is the sole reason to refuse.
    EXPECT_EQ(array->GetElement(2, s, nullptr), -1);
    int32_t bound = -1;
    // The array has two dimensions; asking for a third fails and also overwrites the bound with 0.
    EXPECT_EQ(array->GetUBound(3, &bound), -1);
    EXPECT_EQ(bound, 0);
}

TEST_F(ArrayTest, RedimLastKeepsTheElements) {
    ArrayValue* array = TwoByThree(KvTypeLong);
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 0; i <= 1; ++i) PutLong(array, i, j, 10 * i + j);
    // The last dimension varies slowest, so a fourth column lies behind the existing six elements,
    // and their indexes do not change. The other dimensions could not grow this way without moving
    // elements.
    ASSERT_EQ(array->RedimLast(1, 4), 0);
    int32_t upper = 0;
    array->GetUBound(2, &upper);
    EXPECT_EQ(upper, 4);
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 0; i <= 1; ++i) EXPECT_EQ(LongAt(array, i, j), 10 * i + j);
    // Elements added by growth read as zero.
    EXPECT_EQ(LongAt(array, 0, 4), 0);
    EXPECT_EQ(LongAt(array, 1, 4), 0);
    ASSERT_EQ(array->RedimLast(1, 1), 0) << "shrinking keeps the first elements";
    EXPECT_EQ(LongAt(array, 1, 1), 11);
    // The length is upper - lower + 1, here 3 - 5 + 1 = -1.
    EXPECT_EQ(array->RedimLast(5, 3), -1) << "a negative length";
}

TEST_F(ArrayTest, TheShapeOfAnAllocatedArrayStaysUntilFreed) {
    ArrayValue* array = TwoByThree(KvTypeLong);
    TypeDesc doubles{KvKindScalar, KvTypeDouble};
    // Each call that would change the layout of existing elements is refused while memory is held,
    // and the dimension count checked below stays at 2.
    EXPECT_EQ(array->SetDimensionCount(3), -1);
    EXPECT_EQ(array->SetBounds(1, 0, 5), -1);
    EXPECT_EQ(array->SetElementType(&doubles), -1);
    EXPECT_EQ(array->Initialize(2, &doubles), -1);
    EXPECT_EQ(array->GetDimensionCount(), 2);
    ASSERT_EQ(array->Free(), 0);
    EXPECT_EQ(array->IsAllocated(), 0);
    int32_t bound = 0;
    EXPECT_EQ(array->GetLBound(1, &bound), -1) << "Free drops the bounds";
    EXPECT_EQ(array->SetDimensionCount(3), 0);
    // Succeeds because the description outlives Free; an array without a description refuses this
    // call, as the next test shows.
    EXPECT_EQ(array->SetElementType(&doubles), 0);
}

TEST_F(ArrayTest, TheDescriptionGivesShapeTypeAndName) {
    auto* bare = Make<ArrayValue>("Array", "bare");
    TypeDesc longs{KvKindScalar, KvTypeLong};
    EXPECT_EQ(bare->SetElementType(&longs), -1) << "no description to keep the type in";
    EXPECT_EQ(bare->Allocate(), -1) << "no bounds";
    // The non-null start value shows that a refused LockData clears its output.
    void* data = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(bare->LockData(&data), -1);
    EXPECT_EQ(data, nullptr);

    CompDesc* description = Description(KvTypeUShort, {{0, 4}, {0, 1}, {2, 3}});
    // One call brings both the element type and the dimension count, with no SetBounds or Allocate
    // needed to query them.
    ASSERT_EQ(bare->SetArrayDesc(description), 0);
    TypeDesc* type = nullptr;
    bare->GetElementType(&type);
    EXPECT_EQ(type->value, KvTypeUShort);
    EXPECT_EQ(bare->GetDimensionCount(), 3);
    ASSERT_EQ(bare->SetElementType(&longs), 0);
    KvComponent* member = nullptr;
    // SetElementType writes through to the shared description. The attribute is found by exactly
    // this spelling and holds the type code as an int16_t.
    ASSERT_EQ(description->GetAttributeByName("ArraySaclarType", &member, 0), 0);
    const void* value = nullptr;
    static_cast<Attribute*>(member)->GetValue(&value);
    EXPECT_EQ(*static_cast<const int16_t*>(value), KvTypeLong);
    member->Release();

    char* name = nullptr;
    // The name travels both ways: SyncName takes it from the description, and SetName passes the
    // new one on to it.
    ASSERT_EQ(bare->SyncName(&name), 0);
    EXPECT_STREQ(name, "shape") << "the description's name";
    ASSERT_EQ(bare->SetName("renamed"), 0);
    const char* descriptionName = nullptr;
    description->GetName(&descriptionName, 0);
    EXPECT_STREQ(descriptionName, "renamed");

    ArrayInfo constrained(&core.cache);
    constrained.constrained = 1;
    constrained.SetDimensionCount(2);
    auto* other = Make<CompDesc>("CompDesc", "c");
    constrained.WriteToDesc(other);
    auto* array = Make<ArrayValue>("Array");
    ASSERT_EQ(array->SetArrayDesc(other), 0);
    // The description was written with two dimensions, yet the array starts with one.
    EXPECT_EQ(array->GetDimensionCount(), 1) << "a constrained shape has one dimension";
    other->SetClassText("Form");
    EXPECT_EQ(Make<ArrayValue>("Array")->SetArrayDesc(other), -1);
}

TEST_F(ArrayTest, SavesGoldenBytes) {
    ArrayValue* array = Allocated(KvTypeShort, {{0, 1}});
    int32_t s[1] = {0};
    int16_t one = 1, minusTwo = -2;
    array->PutElement(1, s, &one);
    s[0] = 1;
    array->PutElement(1, s, &minusTwo);
    CompDesc* description = nullptr;
    ASSERT_EQ(array->GetArrayDesc(&description), 0);
    // The description is saved on its own, so the expected bytes cover the array's layout and not
    // the description's. GetArrayDesc hands out a reference, released as soon as the bytes are
    // taken.
    Bytes descriptionBytes = Saved(description, 0xFFFFFFFF);
    description->Release();
    // The order is the record, 0xFD and the description, 0xFE and the bounds, then 0xFF and the
    // elements. The bounds part starts with the dimension count and holds one 32-bit lower and
    // upper pair per dimension.
    EXPECT_EQ(Saved(array, 0), Cat(Record("a", 0), B({0xFD}), descriptionBytes, B({0xFE}), Short(1), Long(0), Long(1),
                                   B({0xFF}), Short(1), Short(-2)));

    ArrayValue* doubles = Allocated(KvTypeDouble, {{1, 1}, {-1, 0}}, "d");
    // With bounds 1..1 and -1..0 the index is (1 - 1) + (0 + 1) * 1 = 1, so 0.5 is saved second,
    // after an element that was never set and is saved as 0.
    int32_t s2[2] = {1, 0};
    double half = 0.5;
    doubles->PutElement(2, s2, &half);
    ASSERT_EQ(doubles->GetArrayDesc(&description), 0);
    descriptionBytes = Saved(description, 0xFFFFFFFF);
    description->Release();
    EXPECT_EQ(Saved(doubles, 0), Cat(Record("d", 0), B({0xFD}), descriptionBytes, B({0xFE}), Short(2), Long(1), Long(1),
                                     Long(static_cast<uint32_t>(-1)), Long(0), B({0xFF}), Double(0), Double(0.5)));
}

TEST_F(ArrayTest, RoundTripsThroughAStream) {
    ArrayValue* texts = Allocated(KvTypeString, {{0, 1}, {1, 2}});
    // The loops store these in linear order: (0, 1) gets "alpha", (1, 1) the empty text, (0, 2)
    // "gamma delta" and (1, 2) "e". The empty text in the middle would shift the later ones if it
    // were skipped.
    const char* words[] = {"alpha", "", "gamma delta", "e"};
    int n = 0;
    for (int32_t j = 1; j <= 2; ++j)
        for (int32_t i = 0; i <= 1; ++i) {
            int32_t s[2] = {i, j};
            texts->PutElement(2, s, &words[n++]);
        }
    auto* stream = Make<Stream>("Stream");
    ASSERT_EQ(texts->Save(stream, 0), 0);
    // The target gets neither description nor bounds beforehand; Load takes both from the stream
    // and allocates.
    auto* loaded = Make<ArrayValue>("Array");
    ASSERT_EQ(loaded->Load(stream, 0), 0);
    EXPECT_EQ(loaded->IsAllocated(), 1);
    n = 0;
    for (int32_t j = 1; j <= 2; ++j)
        for (int32_t i = 0; i <= 1; ++i) {
            int32_t s[2] = {i, j};
            char* text = nullptr;
            ASSERT_EQ(loaded->GetElement(2, s, &text), 0);
            EXPECT_STREQ(text, words[n++]);
        }
    char* name = nullptr;
    loaded->SyncName(&name);
    // The name comes from the description, which was saved along with the array.
    EXPECT_STREQ(name, "shape");

    ArrayValue* chars = Allocated(KvTypeChar, {{0, 0}});
    int32_t s[1] = {0};
    int16_t minusOne = -1;
    chars->PutElement(1, s, &minusOne);
    stream = Make<Stream>("Stream");
    ASSERT_EQ(chars->Save(stream, 0), 0);
    auto* charsBack = Make<ArrayValue>("Array");
    ASSERT_EQ(charsBack->Load(stream, 0), 0);
    int16_t value = 0;
    ASSERT_EQ(charsBack->GetElement(1, s, &value), 0);
    // The single stored byte stays unsigned through saving and loading.
    EXPECT_EQ(value, 255);
}

TEST_F(ArrayTest, LoadIntoAnAllocatedArrayChangesOnlyTheLastDimension) {
    ArrayValue* source = TwoByThree(KvTypeLong);
    PutLong(source, 1, 3, 42);
    auto* stream = Make<Stream>("Stream");
    ASSERT_EQ(source->Save(stream, 0), 0);
    // Keeping the bytes lets each target load from a stream of its own, starting at the first
    // byte.
    Bytes saved = Contents(stream);

    ArrayValue* shorter = Allocated(KvTypeLong, {{0, 1}, {1, 2}});
    ASSERT_EQ(shorter->Load(StreamOf(saved), 0), 0);
    // The target was allocated with 1..2 as its last dimension, so subscript 3 is valid only
    // because Load resized it.
    EXPECT_EQ(LongAt(shorter, 1, 3), 42);

    ArrayValue* wider = Allocated(KvTypeLong, {{0, 2}, {1, 3}});
    EXPECT_EQ(wider->Load(StreamOf(saved), 0), -1) << "the first dimension differs";
}

TEST_F(ArrayTest, MalformedStreamsAreRefused) {
    ArrayValue* source = TwoByThree(KvTypeString);
    auto* stream = Make<Stream>("Stream");
    ASSERT_EQ(source->Save(stream, 0), 0);
    Bytes good = Contents(stream);
    // Cuts the stream at every third byte, from an empty stream up to just short of the full
    // length, so the end falls inside many different fields.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        EXPECT_EQ(Make<ArrayValue>("Array")->Load(StreamOf(Bytes(good.begin(), good.begin() + cut)), 0), -1) << "cut at " << cut;

    // Bounds that promise far more elements than the stream holds are refused before
    // any block is made.
    CompDesc* description = nullptr;
    source->GetArrayDesc(&description);
    Bytes descriptionBytes = Saved(description, 0xFFFFFFFF);
    description->Release();
    // Bounds 0..40000 in two dimensions mean 40001 * 40001 = 1,600,080,001 texts, while a single
    // one follows.
    Bytes huge = Cat(Record("a", 0), B({0xFD}), descriptionBytes, B({0xFE}), Short(2), Long(0), Long(40000), Long(0),
                     Long(40000), B({0xFF}), Text("x"));
    auto* array = Make<ArrayValue>("Array");
    EXPECT_EQ(array->Load(StreamOf(huge), 0), -1);
    EXPECT_EQ(array->IsAllocated(), 0);

    struct Case { const char* what; Bytes bytes; };
    // Apart from the field named in each case, the leading parts are valid. The case with three
    // dimensions supplies all six bounds, so it cannot fail merely for want of bounds; in the last
    // one, 5..0 is a length of -4.
    const Case cases[] = {
        {"wrong description tag", Cat(Record("a", 0), B({0xFE}), descriptionBytes)},
        {"wrong bounds tag", Cat(Record("a", 0), B({0xFD}), descriptionBytes, B({0xFF}), Short(2))},
        {"dimension count differs from the description", Cat(Record("a", 0), B({0xFD}), descriptionBytes, B({0xFE}), Short(3),
                                                            Long(0), Long(0), Long(0), Long(0), Long(0), Long(0), B({0xFF}))},
        {"negative length", Cat(Record("a", 0), B({0xFD}), descriptionBytes, B({0xFE}), Short(2), Long(5), Long(0), Long(0),
                                Long(0), B({0xFF}))},
    };
    for (const Case& c : cases) EXPECT_EQ(Make<ArrayValue>("Array")->Load(StreamOf(c.bytes), 0), -1) << c.what;

    auto* bare = Make<ArrayValue>("Array");
    auto* nothing = Make<Stream>("Stream");
    EXPECT_EQ(bare->Save(nothing, 0), -1) << "no description";
    // The refusal comes before anything is written, so the stream is not left with half a record.
    EXPECT_TRUE(Contents(nothing).empty());
}

TEST_F(ArrayTest, TransferValueCopiesShapeAndElementsIntoTheTarget) {
    ArrayValue* source = TwoByThree(KvTypeLong);
    PutLong(source, 0, 2, 5);
    PutLong(source, 1, 3, 6);
    // The target starts without description, bounds or memory; the transfer supplies all three.
    auto* target = Make<ArrayValue>("Array");
    ASSERT_EQ(source->TransferValue(target), 0);
    EXPECT_EQ(target->IsAllocated(), 1);
    EXPECT_EQ(LongAt(target, 0, 2), 5);
    EXPECT_EQ(LongAt(target, 1, 3), 6);
    CompDesc* a = nullptr;
    CompDesc* b = nullptr;
    source->GetArrayDesc(&a);
    target->GetArrayDesc(&b);
    // The same pointer, not an equal copy: a later change to the description is seen by both
    // arrays. Each GetArrayDesc added a reference, hence the two releases.
    EXPECT_EQ(a, b) << "the target shares the description";
    a->Release();
    b->Release();
    // The bounds match the source, leaving the element type as the only reason to refuse.
    ArrayValue* doubles = Allocated(KvTypeDouble, {{0, 1}, {1, 3}});
    EXPECT_EQ(source->TransferValue(doubles), -1) << "another element type";
}
