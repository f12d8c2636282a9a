// The variant exports and the Like operator.
#include <gtest/gtest.h>
#include "Instance.h"
#include "Variant.h"
#include "VariantHelpers.h"

namespace {

// Gives each test an engine instance of its own; a failed start skips the test body.
struct InstanceFixture : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    void SetUp() override { ASSERT_EQ(ZelInitiateEx(&instance, nullptr, 2), 0); }
    void TearDown() override { EXPECT_EQ(ZelTerminate(instance), 0); }
};

}  // namespace

TEST_F(InstanceFixture, ChangeTypeFollowsTheEmptyNullAndTargetRules) {
    // Each row gives source, target type, status and the type dest ends with. Empty converts to a
    // long or a string, while Null converted to an integer fails with 94 and leaves dest Null.
    // Error 13 leaves dest Empty, as with the by-reference target (0x4000) or an object.
    struct Case { ZEL_VARIANT src; uint16_t vt; int16_t status; uint16_t type; } cases[] = {
        {VEmpty(), kVtLong, 0, kVtLong}, {VEmpty(), kVtString, 0, kVtString}, {VEmpty(), kVtEmpty, 0, kVtEmpty},
        {VNull(), kVtInteger, 94, kVtNull}, {VNull(), kVtNull, 0, kVtNull}, {VInt(4), kVtEmpty, 13, kVtEmpty},
        {VInt(4), kVtNull, 0, kVtNull}, {VInt(4), kVtLong | 0x4000, 13, kVtEmpty}, {VInt(4), kVtObject, 13, kVtEmpty}};
    for (Case& c : cases) {
        ZEL_VARIANT dest{};
        EXPECT_EQ(ZelVariantChangeTypeEx(instance, &dest, &c.src, 0, c.vt), c.status) << c.vt;
        EXPECT_EQ(dest.type, c.type) << c.vt;
        if (c.vt == kVtString) EXPECT_EQ(dest.value.bstr, 0u) << "the empty string has no text";
        ZelVariantClearEx(instance, &dest);
    }
}

TEST_F(InstanceFixture, ChangeTypeConvertsInPlaceAndThroughReferences) {
    ZEL_VARIANT v = VDouble(41.5);
    // Source and destination are the same variant, so the double must be read before the integer
    // overwrites it: 41.5 becomes 42.
    EXPECT_EQ(ZelVariantChangeTypeEx(instance, &v, &v, 0, kVtInteger), 0);
    EXPECT_EQ(v.type, kVtInteger);
    EXPECT_EQ(v.value.i2, 42);
    int32_t target = 77;
    ZEL_VARIANT ref{};
    ref.type = kVtLong | 0x4000;
    // The variant carries the address of target, and the conversion has to read the 77 through it.
    ref.value.ref = engine::AddressOf(&target);
    ZEL_VARIANT out{};
    EXPECT_EQ(ZelVariantChangeTypeEx(instance, &out, &ref, 0, kVtString), 0);
    EXPECT_EQ(TextOf(out), "77");
    ZelVariantClearEx(instance, &out);
    // The address made for target is given back separately, since clearing out frees only the
    // converted text.
    engine::ReleaseHandle(ref.value.ref);
}

TEST_F(InstanceFixture, CopiedStringsAreIndependent) {
    ZEL_VARIANT a = VString("hello"), b{};
    ASSERT_EQ(ZelVariantCopyEx(instance, &b, &a), 0);
    // Different addresses show that b has its own text, which is why it outlives clearing a.
    EXPECT_NE(a.value.bstr, b.value.bstr);
    EXPECT_EQ(ZelVariantClearEx(instance, &a), 0);
    EXPECT_EQ(a.type, kVtEmpty);
    EXPECT_EQ(TextOf(b), "hello");
    EXPECT_EQ(ZelVariantCopyEx(instance, &b, &b), 0) << "a copy onto itself does nothing";
    EXPECT_EQ(TextOf(b), "hello");
    ZelVariantClearEx(instance, &b);
}

TEST(VariantInit, ClearsTheHeaderAndLeavesTheValue) {
    ZEL_VARIANT v;
    // The fill makes untouched bytes visible: the header fields must turn to 0 while the value
    // keeps 0xAB.
    memset(&v, 0xAB, sizeof v);
    EXPECT_EQ(ZelVariantInit(&v), &v);
    EXPECT_EQ(v.type, 0);
    EXPECT_EQ(v.classIndex, 0);
    EXPECT_EQ(v.value.cy, int64_t(0xABABABABABABABABull));
}

TEST(Like, MatchesPatternsBinaryAndText) {
    // -1 is a match, 0 none, and 93 a malformed pattern such as the unclosed bracket in "a[b". The
    // pattern must cover the whole text, so "a*c" fails on "abcd", and * may stand for nothing.
    // Only the text comparison ignores case: "M" fits [a-z] there but not in binary.
    struct Case { const char* text; const char* pattern; int16_t binary, textual; } cases[] = {
        {"abc", "a*c", -1, -1}, {"abc", "a[!b]c", 0, 0}, {"abc", "a[b", 93, 93}, {"ABC", "a?c", 0, -1},
        {"abbbc", "a*b*c", -1, -1}, {"a1", "a#", -1, -1}, {"ax", "a#", 0, 0}, {"", "*", -1, -1}, {"abc", "**", -1, -1},
        {"abcd", "a*c", 0, 0}, {"m", "[a-z]", -1, -1}, {"M", "[a-z]", 0, -1}, {"ab", "a", 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(LikeBinary(nullptr, c.text, c.pattern), c.binary) << c.text << " " << c.pattern;
        EXPECT_EQ(LikeText(nullptr, c.text, c.pattern), c.textual) << c.text << " " << c.pattern;
    }
}
