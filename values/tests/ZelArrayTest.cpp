// ZelArray: own dynamic engine arrays, attached script arrays (resizable or not),
// element storage by element type, texts on engine heaps, the shared array format and
// the copy into another array.
#include <cstring>
#include "ZelFixture.h"
#include "kv/ArrayInfo.h"
#include "kv/ArrayValue.h"

namespace {
// The engine's own element type codes, used when a script array is made. The tests read elements
// of the first as 32-bit values and of the second as 16-bit values.
constexpr ZEL_DT EngineLong = 129;
constexpr ZEL_DT EngineInteger = 128;

// Tests one ZelArray per case against the engine's own view of the same memory. Script arrays
// belong to the fixture even while a ZelArray is attached to them.
struct ZelArrayTest : ZelTest {
    ZelArray* array = nullptr;
    std::vector<ZEL_ARRAY_DESCR*> scriptArrays;
    void SetUp() override {
        ZelTest::SetUp();
        array = Make<ZelArray>("ZelArray");
        ASSERT_NE(array, nullptr);
    }
    void TearDown() override {
        // Done before the base class cleans up, because freeing a script array still needs the
        // engine instance.
        for (ZEL_ARRAY_DESCR* d : scriptArrays) ZelFreeDynArrayParameter(instance, d);
        ZelTest::TearDown();
    }
    // An own one-dimensional array of `code` with bounds lower..upper.
    void MakeOwn(ZelArray* target, int32_t code, int32_t lower, int32_t upper) {
        TypeDesc type{KvKindScalar, code};
        ASSERT_EQ(target->SetElementType(&type), 0);
        ASSERT_EQ(target->SetBounds(1, lower, upper), 0);
        // The context has to be there before Allocate, which fails without one.
        ASSERT_EQ(target->SetContext(context), 0);
        ASSERT_EQ(target->Allocate(), 0);
    }
    // A script's dynamic array; bounds lower..upper unless lower > upper (then empty).
    ZEL_ARRAY_DESCR* ScriptArray(ZEL_DT type, int16_t lower, int16_t upper) {
        ZEL_ARRAY_DESCR* d = nullptr;
        EXPECT_EQ(ZelAllocDynArrayParameter(instance, type, &d), 0);
        if (!d) return nullptr;
        // Recorded before the bounds are set, so the array is freed even when that step fails.
        scriptArrays.push_back(d);
        const int16_t bounds[2] = {lower, upper};
        if (lower <= upper) {
            EXPECT_EQ(ZelRedim(instance, d, bounds, 1, 0), 0);
        }
        return d;
    }
    // Dimensions count from 1. A failed call leaves -99 in the pair, which no test expects as a
    // bound.
    std::pair<int32_t, int32_t> Bounds(KvArrayBase* target, uint16_t dim) {
        int32_t lower = -99, upper = -99;
        EXPECT_EQ(target->GetLBound(dim, &lower), 0);
        EXPECT_EQ(target->GetUBound(dim, &upper), 0);
        return {lower, upper};
    }
    // Builds a one-dimensional shape and writes it into a description, the form in which
    // SetArrayDesc takes element type and bounds.
    CompDesc* Description(int32_t code, int16_t lower, int16_t upper) {
        CompDesc* description = Make<CompDesc>("CompDesc");
        ArrayInfo shape(&libs.cache);
        shape.elementType = code;
        shape.SetDimensionCount(1);
        shape.lowerBounds[0] = lower;
        shape.upperBounds[0] = upper;
        EXPECT_EQ(shape.WriteToDesc(description), 0);
        return description;
    }
};

TEST_F(ZelArrayTest, NewArrayIsEmptyAndNamedArray) {
    EXPECT_EQ(array->IsAllocated(), 0);
    EXPECT_EQ(array->GetDimensionCount(), 0);
    const char* name = nullptr;
    ASSERT_EQ(array->GetName(&name, 0), 0);
    EXPECT_STREQ(name, "Array");
    ZEL_ARRAY_DESCR* engineArray = nullptr;
    zelContext* kept = nullptr;
    EXPECT_EQ(array->GetEngineArray(&engineArray), -1);
    EXPECT_EQ(array->GetContext(&kept), -1);
    EXPECT_EQ(array->SetContext(nullptr), -1);
    // Neither a context nor bounds have been set, and the refused null above did not count as a
    // context.
    EXPECT_EQ(array->Allocate(), -1) << "no Basic context";
    int32_t value = 0, lower = 0;
    EXPECT_EQ(array->GetLBound(1, &lower), -1);
    EXPECT_EQ(array->GetElement(1, &lower, &value), -1);
}

// Writes through the ZelArray and reads the element back through the engine, then tries subscripts
// that must be refused, and finally growth.
TEST_F(ZelArrayTest, OwnLongArrayLivesInTheEngine) {
    MakeOwn(array, KvTypeLong, 1, 10);
    EXPECT_EQ(array->IsAllocated(), 1);
    EXPECT_EQ(array->GetDimensionCount(), 1);
    EXPECT_EQ(Bounds(array, 1), std::make_pair(1, 10));
    int32_t ten = 10, value = 123456;
    ASSERT_EQ(array->PutElement(1, &ten, &value), 0);
    int32_t read = 0;
    ASSERT_EQ(array->GetElement(1, &ten, &read), 0);
    EXPECT_EQ(read, 123456);

    ZEL_ARRAY_DESCR* engineArray = nullptr;
    ASSERT_EQ(array->GetEngineArray(&engineArray), 0);
    // The engine takes the same subscript as PutElement, 10 and not an offset from the lower
    // bound, but in 16 bits.
    const int16_t engineIndex = 10;
    void* element = nullptr;
    ASSERT_EQ(ZelGetArrayElement(engineArray, &engineIndex, 1, &element), 0);
    EXPECT_EQ(*static_cast<int32_t*>(element), 123456);

    // Outside the bounds, beyond 16 bits (65546 would wrap to 10) or with the wrong
    // number of subscripts: refused.
    int32_t eleven = 11, wrapping = 65546, two[2] = {10, 1};
    EXPECT_EQ(array->GetElement(1, &eleven, &read), -1);
    EXPECT_EQ(array->PutElement(1, &wrapping, &value), -1);
    EXPECT_EQ(array->GetElement(2, two, &read), -1);
    EXPECT_EQ(array->GetLBound(2, &read), -1);
    void* data = nullptr;
    ASSERT_EQ(array->LockData(&data), 0);
    // The locked data is a plain block starting at the lower bound, so element 10 of 1 to 10 has
    // offset 9.
    EXPECT_EQ(static_cast<int32_t*>(data)[9], 123456);
    EXPECT_EQ(array->UnlockData(), 0);

    // An own array is dynamic: it grows keeping its elements.
    ASSERT_EQ(array->RedimLast(1, 20), 0);
    EXPECT_EQ(Bounds(array, 1), std::make_pair(1, 20));
    ASSERT_EQ(array->GetElement(1, &ten, &read), 0);
    EXPECT_EQ(read, 123456);
    // The engine's bounds are 16-bit and end at 32767, so 40000 is refused.
    EXPECT_EQ(array->RedimLast(1, 40000), -1);
}

// The first SetBounds names dimension 2, which makes the array two-dimensional. Dimension 1 can
// still be given its bounds later, but 3 and 0 are out of range from then on.
TEST_F(ZelArrayTest, FirstSetBoundsFixesTheDimensionCount) {
    ASSERT_EQ(array->SetBounds(2, 0, 5), 0);
    EXPECT_EQ(array->GetDimensionCount(), 2);
    EXPECT_EQ(array->SetBounds(3, 0, 5), -1);
    EXPECT_EQ(array->SetBounds(0, 0, 5), -1);
    EXPECT_EQ(array->SetBounds(1, 0, 32768), -1) << "the engine's bounds are 16-bit";
    ASSERT_EQ(array->SetBounds(1, -1, 1), 0);
    TypeDesc type{KvKindScalar, KvTypeDouble};
    ASSERT_EQ(array->SetElementType(&type), 0);
    ASSERT_EQ(array->SetContext(context), 0);
    ASSERT_EQ(array->Allocate(), 0);
    EXPECT_EQ(Bounds(array, 1), std::make_pair(-1, 1));
    EXPECT_EQ(Bounds(array, 2), std::make_pair(0, 5));
    // The upper corner of both dimensions, -1 to 1 and 0 to 5, so the last of 3 * 6 = 18 elements
    // is used.
    int32_t at[2] = {1, 5};
    double value = 2.5, read = 0;
    ASSERT_EQ(array->PutElement(2, at, &value), 0);
    ASSERT_EQ(array->GetElement(2, at, &read), 0);
    EXPECT_EQ(read, 2.5);
}

TEST_F(ZelArrayTest, AttachedFixedArrayIsNotResized) {
    ZEL_ARRAY_DESCR* script = ScriptArray(EngineLong, 1, 10);
    TypeDesc type{KvKindScalar, KvTypeLong};
    ASSERT_EQ(array->SetElementType(&type), 0);
    ASSERT_EQ(array->AttachEngineArray(script, context, 0), 0);
    EXPECT_EQ(array->RedimLast(1, 20), -1);
    // Asking for fewer elements than the array has counts as a success but changes nothing, as the
    // bounds on the next line show. Only real growth is refused for a fixed array.
    EXPECT_EQ(array->RedimLast(1, 5), 0);
    EXPECT_EQ(Bounds(array, 1), std::make_pair(1, 10));
    EXPECT_EQ(array->AttachEngineArray(ScriptArray(EngineLong, 0, 1), context, 0), -1) << "attached once for good";
}

// Growth is carried out on the script's own array, so the script sees the new bounds, and elements
// written before it are kept.
TEST_F(ZelArrayTest, AttachedResizableArrayGrowsKeepingElements) {
    ZEL_ARRAY_DESCR* script = ScriptArray(EngineLong, 1, 10);
    TypeDesc type{KvKindScalar, KvTypeLong};
    ASSERT_EQ(array->SetElementType(&type), 0);
    ASSERT_EQ(array->AttachEngineArray(script, context, 1), 0);
    int32_t three = 3, value = 33;
    ASSERT_EQ(array->PutElement(1, &three, &value), 0);
    ASSERT_EQ(array->RedimLast(1, 20), 0);
    EXPECT_EQ(Bounds(array, 1), std::make_pair(1, 20));
    int16_t engineBounds[2] = {};
    // Asks the engine through the original descriptor, not through the ZelArray. The second number
    // of the pair is the upper bound.
    ASSERT_EQ(ZelGetArrayBounds(script, engineBounds, 1), 0);
    EXPECT_EQ(engineBounds[1], 20);
    int32_t read = 0;
    ASSERT_EQ(array->GetElement(1, &three, &read), 0);
    EXPECT_EQ(read, 33);
}

TEST_F(ZelArrayTest, AttachingAnEmptyArray) {
    // A lower bound above the upper one makes the helper skip the sizing step, which leaves the
    // array without elements.
    ZEL_ARRAY_DESCR* empty = ScriptArray(EngineLong, 1, 0);
    EXPECT_EQ(array->AttachEngineArray(empty, context, 0), -1) << "a fixed array without elements";
    EXPECT_EQ(array->IsAllocated(), 0) << "a failed attachment leaves nothing attached";
    // The same object can be attached after the failed try. Being resizable, the empty array gets
    // one element with bounds 0 to 0.
    ASSERT_EQ(array->AttachEngineArray(empty, context, 1), 0);
    EXPECT_EQ(array->IsAllocated(), 1);
    EXPECT_EQ(Bounds(array, 1), std::make_pair(0, 0));
    EXPECT_EQ(array->AttachEngineArray(nullptr, context, 1), -1);
}

TEST_F(ZelArrayTest, TextElementsAreEngineDescriptors) {
    int64_t before = EngineBlocksInUse();
    // Created without Make, so this test holds the only reference and its own Release destroys the
    // array before the blocks are counted again.
    ZelArray* texts = libs.Create<ZelArray>("ZelArray");
    ASSERT_NE(texts, nullptr);
    MakeOwn(texts, KvTypeString, 0, 2);
    int32_t at = 1;
    const char* hello = "hello";
    // A text element is passed as the address of a char pointer, and GetElement writes a char
    // pointer back in the same way.
    ASSERT_EQ(texts->PutElement(1, &at, &hello), 0);
    char* read = nullptr;
    ASSERT_EQ(texts->GetElement(1, &at, &read), 0);
    EXPECT_STREQ(read, "hello");
    int16_t size = 0;
    ASSERT_EQ(texts->GetElementSize(1, &at, &size), 0);
    // The length of the text without its terminating zero.
    EXPECT_EQ(size, 5);
    const char* empty = "";
    ASSERT_EQ(texts->PutElement(1, &at, &empty), 0);
    ASSERT_EQ(texts->GetElement(1, &at, &read), 0);
    EXPECT_STREQ(read, "");
    ASSERT_EQ(texts->GetElementSize(1, &at, &size), 0);
    EXPECT_EQ(size, 0);
    const char* other = "again";
    // Texts of the same element are replaced several times. If the old one were not given back on
    // a replacement, the block count at the end would be higher than before.
    ASSERT_EQ(texts->PutElement(1, &at, &other), 0);
    ASSERT_EQ(texts->PutElement(1, &at, &hello), 0);
    // One character more than 32767, the largest length a signed 16-bit size can hold.
    std::string tooLong(32768, 'x');
    const char* longText = tooLong.c_str();
    EXPECT_EQ(texts->PutElement(1, &at, &longText), -1);
    ASSERT_EQ(texts->GetElement(1, &at, &read), 0);
    EXPECT_STREQ(read, "hello") << "a refused write keeps the old text";
    EXPECT_EQ(texts->Release(), 0);
    EXPECT_EQ(EngineBlocksInUse(), before) << "the array and its texts went back to the engine";
}

// Bytes go into 16-bit elements: a Char sign-extended, a Byte as 0 to 255.
TEST_F(ZelArrayTest, ElementStorageByElementType) {
    ZEL_ARRAY_DESCR* script = ScriptArray(EngineInteger, 0, 3);
    ASSERT_EQ(array->AttachEngineArray(script, context, 0), 0);
    // The value put in, the 16-bit element the engine then holds, and the value read back into a
    // zeroed 64-bit variable. For Short, -300 is read as 0xFED4 because only two bytes are written
    // and the upper six stay zero.
    struct Case { int32_t code; int64_t put; int16_t element; int64_t read; };
    const Case cases[] = {
        {KvTypeChar, 0xFF, -1, 0xFF}, {KvTypeByte, 200, 200, 200}, {KvTypeShort, -300, -300, 0xFED4}, {KvTypeUShort, 30000, 30000, 30000},
    };
    for (const Case& c : cases) {
        TypeDesc type{KvKindScalar, c.code};
        // The element type can change while the array stays attached, so one script array serves
        // every case.
        ASSERT_EQ(array->SetElementType(&type), 0);
        int32_t at = 2;
        int64_t put = c.put;
        ASSERT_EQ(array->PutElement(1, &at, &put), 0) << c.code;
        const int16_t index = 2;
        void* element = nullptr;
        ASSERT_EQ(ZelGetArrayElement(script, &index, 1, &element), 0);
        EXPECT_EQ(*static_cast<int16_t*>(element), c.element) << c.code;
        int64_t read = 0;
        ASSERT_EQ(array->GetElement(1, &at, &read), 0);
        EXPECT_EQ(read, c.read) << c.code;
    }
    int32_t at = 0;
    int64_t value = 0;
    // Setting these types succeeds, and the refusal comes only when an element is read or written.
    // A Double, for one, does not fit a 16-bit element.
    for (TypeDesc refused : {TypeDesc{KvKindScalar, KvTypeBoolean}, TypeDesc{KvKindScalar, KvTypeUChar},
                             TypeDesc{KvKindScalar, KvTypeNone}, TypeDesc{KvKindVariant, 0},
                             TypeDesc{KvKindScalar, KvTypeDouble}}) {
        ASSERT_EQ(array->SetElementType(&refused), 0);
        EXPECT_EQ(array->GetElement(1, &at, &value), -1) << refused.kind << "/" << refused.value;
        EXPECT_EQ(array->PutElement(1, &at, &value), -1) << refused.kind << "/" << refused.value;
    }
}

// The array format is the one every array class writes: byte for byte what the plain
// Array writes for the same description, bounds and elements.
TEST_F(ZelArrayTest, SavesTheSharedArrayFormat) {
    // Runs once for a fixed-size type and once for texts, whose saved size depends on their
    // contents.
    for (int32_t code : {KvTypeLong, KvTypeString}) {
        ZelArray* ours = Make<ZelArray>("ZelArray");
        ArrayValue* plain = Make<ArrayValue>("Array");
        ASSERT_EQ(ours->SetArrayDesc(Description(code, 1, 3)), 0);
        ASSERT_EQ(plain->SetArrayDesc(Description(code, 1, 3)), 0);
        ASSERT_EQ(plain->SetName("Array", 0), 0);   // the component record carries the name
        MakeOwn(ours, code, 1, 3);
        ASSERT_EQ(plain->SetBounds(1, 1, 3), 0);
        ASSERT_EQ(plain->Allocate(), 0);
        // The empty text in the middle makes sure that an element without characters is saved and
        // loaded in its place.
        const char* texts[] = {"one", "", "three"};
        for (int32_t i = 1; i <= 3; ++i) {
            int32_t number = i * 1000;
            // For texts this is the address of the char pointer, for numbers the address of the
            // number itself.
            const void* value = code == KvTypeString ? static_cast<const void*>(&texts[i - 1]) : &number;
            ASSERT_EQ(ours->PutElement(1, &i, value), 0);
            ASSERT_EQ(plain->PutElement(1, &i, value), 0);
        }
        Stream* saved = NewStream();
        Stream* reference = NewStream();
        ASSERT_EQ(ours->Save(saved, 0), 0) << code;
        ASSERT_EQ(plain->Save(reference, 0), 0) << code;
        std::vector<uint8_t> bytes = Bytes(saved);
        EXPECT_EQ(bytes, Bytes(reference)) << code;

        ZelArray* loaded = Make<ZelArray>("ZelArray");
        TypeDesc type{KvKindScalar, code};
        // The loading array is given its element type, context and dimension count beforehand. The
        // bounds 1 to 3 come from the stream.
        ASSERT_EQ(loaded->SetElementType(&type), 0);
        ASSERT_EQ(loaded->SetContext(context), 0);
        ASSERT_EQ(loaded->SetDimensionCount(1), 0);
        ASSERT_EQ(loaded->Load(StreamOf(bytes), 0), 0) << code;
        EXPECT_EQ(Bounds(loaded, 1), std::make_pair(1, 3));
        for (int32_t i = 1; i <= 3; ++i) {
            // Large enough for either a char pointer or an int32_t.
            alignas(8) unsigned char cell[8] = {};
            ASSERT_EQ(loaded->GetElement(1, &i, cell), 0);
            if (code == KvTypeString) EXPECT_STREQ(*reinterpret_cast<char**>(cell), texts[i - 1]);
            else EXPECT_EQ(*reinterpret_cast<int32_t*>(cell), i * 1000);
        }
        // Every third length from 0 up, always shorter than the whole stream, must be refused.
        // Each try uses a new array, so one failed load cannot affect the next.
        for (size_t cut = 0; cut < bytes.size(); cut += 3) {
            ZelArray* fresh = Make<ZelArray>("ZelArray");
            fresh->SetElementType(&type);
            fresh->SetContext(context);
            fresh->SetDimensionCount(1);
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
            EXPECT_EQ(fresh->Load(StreamOf(part), 0), -1) << code << " cut at " << cut;
        }
    }
}

// TransferValue copies this array into its argument, whichever library it lives in.
TEST_F(ZelArrayTest, TransferCopiesIntoTheArgument) {
    MakeOwn(array, KvTypeLong, 0, 4);
    ASSERT_EQ(array->SetArrayDesc(Description(KvTypeLong, 0, 4)), 0);
    for (int32_t i = 0; i <= 4; ++i) {
        // Squares differ from their subscripts, so 16 at subscript 4 shows that the element's
        // value was copied and not its position.
        int32_t value = i * i;
        ASSERT_EQ(array->PutElement(1, &i, &value), 0);
    }
    // The target has no type, bounds or storage set here, so the transfer has to bring all of
    // them.
    ArrayValue* plain = Make<ArrayValue>("Array");
    ASSERT_EQ(array->TransferValue(plain), 0);
    EXPECT_EQ(Bounds(plain, 1), std::make_pair(0, 4));
    int32_t four = 4, read = 0;
    ASSERT_EQ(plain->GetElement(1, &four, &read), 0);
    EXPECT_EQ(read, 16);

    // Back into an unallocated ZelArray, which makes an engine array for it.
    ZelArray* copy = Make<ZelArray>("ZelArray");
    // Only the context is supplied, because an engine array cannot be allocated without it. Type
    // and bounds come from the source.
    ASSERT_EQ(copy->SetContext(context), 0);
    ASSERT_EQ(plain->TransferValue(copy), 0);
    EXPECT_EQ(Bounds(copy, 1), std::make_pair(0, 4));
    ASSERT_EQ(copy->GetElement(1, &four, &read), 0);
    EXPECT_EQ(read, 16);
    EXPECT_EQ(array->TransferValue(nullptr), -1);
}
}
