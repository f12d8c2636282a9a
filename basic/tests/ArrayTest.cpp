// Dynamic-array parameters, Redim and element access.
#include <gtest/gtest.h>
#include <cstring>
#include "Arrays.h"
#include "EngineHeap.h"
#include "Instance.h"
#include "VariantHelpers.h"

namespace {

// Each test starts with a fresh instance and at most one array descriptor in d, which Make fills
// and Long reads. TearDown gives the array back before it ends the instance that allocated it.
struct ArrayFixture : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    ZEL_ARRAY_DESCR* d = nullptr;
    void SetUp() override { ASSERT_EQ(ZelInitiateEx(&instance, nullptr, 0), 0); }
    void TearDown() override {
        // A test that never calls Make leaves d null, and the free is skipped.
        if (d) EXPECT_EQ(ZelFreeDynArrayParameter(instance, d), 0);
        EXPECT_EQ(ZelTerminate(instance), 0);
    }
    void Make(uint32_t type) { ASSERT_EQ(ZelAllocDynArrayParameter(instance, type, &d), 0); }
    // Works on one-dimensional Long arrays, since it passes one index and casts to int32_t. A
    // refused index is recorded as a failure, but the test runs on with whatever p holds. The
    // tests fetch the address again after a Redim instead of keeping it.
    int32_t* Long(int16_t i) {
        void* p = nullptr;
        EXPECT_EQ(ZelGetArrayElement(d, &i, 1, &p), 0);
        return static_cast<int32_t*>(p);
    }
};

}  // namespace

TEST_F(ArrayFixture, NewParameterIsAnEmptyDynamicArray) {
    Make(kDtInteger);
    // The static descriptor in the last test has 0x4200 and is refused by free and Redim; the two
    // values differ in the lowest two bits.
    EXPECT_EQ(d->flags, 0x4203);
    EXPECT_EQ(d->count, 0);
    ZEL_ARRAY_INFO info{};
    EXPECT_EQ(ZelGetArrayInfo(d, &info, 10), 0);
    EXPECT_EQ(info.dimensions, 0);
    EXPECT_EQ(info.elementSize, 4) << "Integer elements of host arrays take 4 bytes";
    // The size argument is checked: 10 is accepted above, 12 is refused.
    EXPECT_EQ(ZelGetArrayInfo(d, &info, 12), -1076);
    ZEL_ARRAY_DESCR* other = nullptr;
    EXPECT_EQ(ZelAllocDynArrayParameter(instance, kDtObject, &other), 13);
}

TEST_F(ArrayFixture, InfoFillsTenBytesAndNothingBeyond) {
    Make(kDtLong);
    int16_t bounds[] = {1, 5};
    ASSERT_EQ(ZelRedim(instance, d, bounds, 1, 0), 0);
    unsigned char buffer[16];
    memset(buffer, 0xCC, sizeof buffer);
    ASSERT_EQ(ZelGetArrayInfo(d, reinterpret_cast<ZEL_ARRAY_INFO*>(buffer), 10), 0);
    for (size_t i = 10; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xCC) << "guard byte " << i;
    // Reads a 16-bit field low byte first: bytes 05 00 at offset 2 give 5. The result is unsigned
    // 32-bit, so shifting the address's high word by 16 stays unsigned.
    auto word = [&](size_t at) { return uint32_t(buffer[at] | buffer[at + 1] << 8); };
    EXPECT_EQ(word(0), 1u) << "dimensions";
    EXPECT_EQ(word(2), 5u) << "count";
    EXPECT_EQ(word(4), 4u) << "element size";
    uint32_t first = word(6) | word(8) << 16;
    EXPECT_EQ(ZelEngineAddressToPointer(first), Long(1)) << "the first element's engine address";
}

TEST_F(ArrayFixture, RedimZeroesAndPreserveKeeps) {
    Make(kDtLong);
    // Bounds are inclusive pairs of lower and upper, so 0 To 9 makes ten elements.
    int16_t ten[] = {0, 9};
    ASSERT_EQ(ZelRedim(instance, d, ten, 1, 0), 0);
    EXPECT_EQ(d->count, 10);
    // New elements must read zero before each gets a value of its own, such as 33 for index 3,
    // that later checks can recognise.
    for (int16_t i = 0; i < 10; ++i) { EXPECT_EQ(*Long(i), 0); *Long(i) = i * 11; }
    int16_t twenty[] = {0, 19};
    ASSERT_EQ(ZelRedim(instance, d, twenty, 1, 1), 0);
    for (int16_t i = 0; i < 10; ++i) EXPECT_EQ(*Long(i), i * 11);
    for (int16_t i = 10; i < 20; ++i) EXPECT_EQ(*Long(i), 0);
    int16_t moved[] = {1, 19};
    EXPECT_EQ(ZelRedim(instance, d, moved, 1, 1), 9) << "Preserve keeps the lower bound";
    // The bounds 0 To 9 return without Preserve; index 3 held 33 until now, so a zero there proves
    // that the old content was dropped.
    ASSERT_EQ(ZelRedim(instance, d, ten, 1, 0), 0);
    EXPECT_EQ(*Long(3), 0) << "without Preserve the elements start at zero";
}

TEST_F(ArrayFixture, RedimRefusesBadBounds) {
    Make(kDtLong);
    // The limit lies between the second and third case: -32768 To 32766 would be 65535 elements
    // and is refused, -32768 To 32765 is 65534 and passes. That one success also fixes the
    // dimension count at one, which the two-dimensional Redim below depends on.
    struct Case { int16_t bounds[4]; uint16_t dims; int16_t status; } cases[] = {
        {{1, 0}, 1, 9}, {{-32768, 32766}, 1, 9}, {{-32768, 32765}, 1, 0}, {{0, 1}, 0, 9}};
    for (const Case& c : cases) EXPECT_EQ(ZelRedim(instance, d, c.bounds, c.dims, 0), c.status) << c.bounds[0];
    int16_t two[] = {0, 1, 0, 2};
    EXPECT_EQ(ZelRedim(instance, d, two, 2, 0), 9) << "the dimension count stays once set";
}

// The argument array of a call without extra arguments has one empty dimension (0 To -1):
// only that flag allows it, and only an upper bound right below the lower one.
TEST_F(ArrayFixture, RedimMakesAnEmptyDimensionOnlyWhenAsked) {
    Make(kDtVariant);
    int16_t empty[] = {0, -1}, below[] = {0, -2};
    EXPECT_EQ(ZelRedim(instance, d, empty, 1, 0), 9);
    EXPECT_EQ(ZelRedim(instance, d, below, 1, kRedimAllowEmpty), 9);
    ASSERT_EQ(ZelRedim(instance, d, empty, 1, kRedimAllowEmpty), 0);
    EXPECT_EQ(d->count, 0);
    ZEL_ARRAY_INFO info{};
    ASSERT_EQ(ZelGetArrayInfo(d, &info, 10), 0);
    // The count is zero as for a new array, but a new array reports no dimensions and this one
    // reports one.
    EXPECT_EQ(info.dimensions, 1);
}

TEST_F(ArrayFixture, TwoDimensionsRunFirstIndexFastest) {
    Make(kDtLong);
    // The pairs mean 0 To 1 and 0 To 2, so 2 times 3 gives the six elements checked below.
    int16_t bounds[] = {0, 1, 0, 2};
    ZelFreeDynArrayParameter(instance, d);
    ASSERT_EQ(ZelAllocDynArrayParameter(instance, kDtLong, &d), 0);
    ASSERT_EQ(ZelRedim(instance, d, bounds, 2, 0), 0);
    EXPECT_EQ(d->count, 6);
    void *a, *b;
    int16_t first[] = {0, 0}, next[] = {1, 0}, out[] = {2, 0};
    ASSERT_EQ(ZelGetArrayElement(d, first, 2, &a), 0);
    ASSERT_EQ(ZelGetArrayElement(d, next, 2, &b), 0);
    // Raising the first index by one moves a single 4-byte Long, so the first index varies
    // fastest.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 4);
    EXPECT_EQ(ZelGetArrayElement(d, out, 2, &a), 9);
    // The same indexes give 9 when the count is right but a value is out of range, and -2367 when
    // the number of indexes differs from the number of dimensions.
    EXPECT_EQ(ZelGetArrayElement(d, out, 1, &a), -2367);
    int16_t got[4];
    EXPECT_EQ(ZelGetArrayBounds(d, got, 1), -2367);
    EXPECT_EQ(ZelGetArrayBounds(d, got, 2), 0);
    EXPECT_EQ(got[3], 2);
}

TEST_F(ArrayFixture, StringAndVariantElementsAreFreed) {
    Make(kDtVariant);
    int16_t three[] = {1, 3};
    ASSERT_EQ(ZelRedim(instance, d, three, 1, 0), 0);
    int16_t i = 2;
    void* p;
    ASSERT_EQ(ZelGetArrayElement(d, &i, 1, &p), 0);
    *static_cast<ZEL_VARIANT*>(p) = VString("kept until freed");
    // The text's address is taken now because element 2 will be gone at the end. Its heap block
    // begins four bytes before the text, hence text - 4 in the checks.
    char* text = static_cast<char*>(engine::PointerAt(static_cast<ZEL_VARIANT*>(p)->value.bstr));
    uint32_t usable;
    ASSERT_TRUE(engine::IsLiveBlock(text - 4, &usable));
    // Going from 1 To 3 to 1 To 2 drops element 3 and keeps the string in element 2; 1 To 1 then
    // drops that one as well.
    int16_t two[] = {1, 2};
    ASSERT_EQ(ZelRedim(instance, d, two, 1, 1), 0);
    EXPECT_TRUE(engine::IsLiveBlock(text - 4, &usable)) << "a kept element keeps its string";
    int16_t one[] = {1, 1};
    ASSERT_EQ(ZelRedim(instance, d, one, 1, 1), 0);
    EXPECT_FALSE(engine::IsLiveBlock(text - 4, &usable)) << "shrinking frees the element that goes";
}

// An element that borrows its text (a shared one-character text, a host's string) is
// cleared when it goes, its text never freed.
TEST_F(ArrayFixture, BorrowedStringElementsLeaveTheirTextAlone) {
    Make(kDtString);
    int16_t two[] = {1, 2};
    ASSERT_EQ(ZelRedim(instance, d, two, 1, 0), 0);
    ZEL_BSTR host = ZelAllocString("host text");
    int16_t i = 2;
    void* p;
    ASSERT_EQ(ZelGetArrayElement(d, &i, 1, &p), 0);
    *static_cast<ZEL_STRING_DESCR*>(p) = {ZEL_DESCR_BORROWED_A, 9, engine::AddressOf(host)};
    int16_t one[] = {1, 1};
    ASSERT_EQ(ZelRedim(instance, d, one, 1, 1), 0);
    uint32_t usable;
    EXPECT_TRUE(engine::IsLiveBlock(host - 4, &usable)) << "the host's string is still its own";
    EXPECT_STREQ(host, "host text");
    // The array did not take the string over, so the test still has to free it.
    ZelFreeString(host);
}

TEST_F(ArrayFixture, FreeingAStaticArrayIsRefused) {
    // This descriptor lives on the stack and d stays null, so TearDown has nothing to free.
    ZEL_ARRAY_DESCR fixed{0x4200, 0, 0};
    EXPECT_EQ(ZelFreeDynArrayParameter(instance, &fixed), 10);
    EXPECT_EQ(ZelRedim(instance, &fixed, nullptr, 1, 0), 10);
}
