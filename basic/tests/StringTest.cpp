/*
 * Checks the engine's strings at three levels: the exported descriptor calls, the internal helpers
 * that report errors to a sink, and the counted strings with their own heap. The descriptor tests
 * take an instance and a thread from the fixture, while the comparison and counted-string tests
 * need neither. Descriptors and strings are created, compared by value and then freed by hand, so
 * a test that changes a descriptor's kind has to put it back before the free.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "BasicStrings.h"
#include "EngineFixture.h"
#include "kvvb.h"

namespace {

// Collects codes in order instead of raising them, so a test can go on after an error and inspect
// it. The overrides do not touch the inherited failed flag; a test that reads it checks what the
// base class and the helpers do.
struct RecordingSink : zelErrorSink {
    std::vector<int32_t> codes;
    void* GetInstance() override { return nullptr; }
    void RaiseError(int32_t code, uint32_t) override { codes.push_back(code); }
    void RaiseErrorText(int32_t code, const char*) override { codes.push_back(code); }
};

// Builds the string from the stored length, so embedded zero bytes survive. An empty descriptor
// has text 0 and is answered without looking up an address.
std::string Text(const ZEL_STRING_DESCR& d) { return d.length ? std::string(ZelDescrText(d), d.length) : std::string(); }

using StringDescrTest = EngineFixture;

}  // namespace

TEST_F(StringDescrTest, CreateGivesACopyOrTheEmptyDescriptor) {
    // Only 5 of the 11 source characters are taken. The byte after them must be a terminator,
    // which the length does not count.
    ZEL_STRING_DESCR d = ZelCreateStringDescr(thread, "hello world", 5);
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(Text(d), "hello");
    EXPECT_EQ(ZelDescrText(d)[5], 0);
    ZEL_HEAP owner = nullptr;
    ZelQueryHeap(ZelDescrText(d), &owner);
    EXPECT_EQ(owner, instance->GetHeap()) << "text lives on the thread's instance heap";
    ZelFreeDescr(&d);
    int notAThread[16] = {};
    // The rows are a zero length, no thread, plain memory, an instance in place of a thread, and a
    // length of 32768, one more than a signed 16-bit number holds. That last row must be refused
    // before any copying, because its source has only four bytes.
    struct { void* thread; const char* text; uint16_t length; } empty[] = {
        {thread, "abc", 0}, {nullptr, "abc", 3}, {notAThread, "abc", 3}, {instance, "abc", 3}, {thread, "abc", 32768}};
    for (auto c : empty) {
        ZEL_STRING_DESCR e = ZelCreateStringDescr(c.thread, c.text, c.length);
        EXPECT_TRUE(e.kind == 0 && e.length == 0 && e.text == 0) << c.length;
    }
    // A null source with a length asks for that many zero bytes, whereas a null source for
    // ZelCreateSzDescr gives the empty descriptor.
    ZEL_STRING_DESCR zeros = ZelCreateStringDescr(thread, nullptr, 3);
    EXPECT_EQ(Text(zeros), std::string(3, '\0'));
    ZelFreeDescr(&zeros);
    ZEL_STRING_DESCR sz = ZelCreateSzDescr(thread, "text");
    EXPECT_EQ(Text(sz), "text");
    ZelFreeDescr(&sz);
    EXPECT_EQ(ZelCreateSzDescr(thread, nullptr).length, 0);
}

TEST_F(StringDescrTest, SetResizesFreesAndRefusesOleGlobals) {
    ZEL_STRING_DESCR d = {0, 0, 0};
    EXPECT_EQ(ZelSetStringDescr(thread, &d, "first", 5), 0);
    EXPECT_EQ(Text(d), "first");
    EXPECT_EQ(ZelSetStringDescr(thread, &d, "a longer second text", 20), 0);
    EXPECT_EQ(Text(d), "a longer second text");
    // A length of 0 empties the descriptor even though a text is passed, so d needs no free
    // afterwards.
    EXPECT_EQ(ZelSetStringDescr(thread, &d, "x", 0), 0);
    EXPECT_TRUE(d.length == 0 && d.text == 0);
    ZEL_STRING_DESCR ole = ZelCreateSzDescr(thread, "shared");
    // The kind is set by hand on an ordinary string. The refusal must come back as the result 1201
    // and leave every byte of the descriptor as it was, which the memcmp against the copy proves.
    ole.kind = ZEL_DESCR_OLE_GLOBAL;
    ZEL_STRING_DESCR copy = ole;
    EXPECT_EQ(ZelSetStringDescr(thread, &ole, "new", 3), 1201);
    EXPECT_EQ(memcmp(&ole, &copy, sizeof ole), 0);
    // Back to kind 0, since ZelFreeDescr leaves the text of an OLE global in place.
    ole.kind = 0;
    ZelFreeDescr(&ole);
}

TEST_F(StringDescrTest, FreeHonoursBorrowedAndOleGlobalKinds) {
    char host[] = "host text";
    // The text is a local array that no engine heap owns, so the free may only clear the
    // descriptor.
    ZEL_STRING_DESCR borrowed = {ZEL_DESCR_BORROWED_A, 9, ZelPointerToEngineAddress(host)};
    EXPECT_EQ(ZelFreeDescr(&borrowed), 0);
    EXPECT_TRUE(borrowed.kind == 0 && borrowed.length == 0 && borrowed.text == 0);
    EXPECT_STREQ(host, "host text");

    // A string of a running OLE call: 1201 goes to the current Basic thread, the text stays.
    engine::SetCurrent(instance, thread);
    ZEL_STRING_DESCR ole = ZelCreateSzDescr(thread, "in use");
    ole.kind = ZEL_DESCR_OLE_GLOBAL;
    char* text = ZelDescrText(ole);
    // The result is 0 even here; the error shows up only as the thread's pendingError, which is
    // why a current thread had to be set first.
    EXPECT_EQ(ZelFreeDescr(&ole), 0);
    EXPECT_EQ(thread->pendingError, 1201);
    EXPECT_EQ(ole.kind, ZEL_DESCR_OLE_GLOBAL);
    // 16 is the size of the block, not of the text, which needs 7 bytes with its terminator.
    EXPECT_EQ(ZelMemSize(text), 16u) << "the text was not freed";
    EXPECT_STREQ(text, "in use");
    ole.kind = 0;
    ZelFreeDescr(&ole);
}

TEST_F(StringDescrTest, InternalAssignConcatAndCompare) {
    RecordingSink sink;
    ZEL_STRING_DESCR a = MakeStringDescr(instance, "abc", 3);
    ZEL_STRING_DESCR b = MakeStringDescr(instance, "ABC", 3);
    EXPECT_EQ(CompareDescrText(&sink, &a, &b), 0);
    EXPECT_NE(CompareDescrBinary(&sink, &a, &b), 0);
    ZEL_STRING_DESCR joined = {0, 0, 0};
    ConcatStringDescr(&joined, &a, &b, instance, &sink);
    EXPECT_EQ(Text(joined), "abcABC");
    AssignStringDescr(instance, &sink, &joined, "xy", 2);
    EXPECT_EQ(Text(joined), "xy");
    EXPECT_TRUE(sink.codes.empty());

    // 20000 + 20000 = 40000 characters is too long for one descriptor string, although each half
    // is accepted alone.
    std::string big(20000, 'q');
    ZEL_STRING_DESCR c = MakeStringDescr(instance, big.c_str(), 20000);
    ConcatStringDescr(&joined, &c, &c, instance, &sink);
    ASSERT_EQ(sink.codes.size(), 1u);
    EXPECT_EQ(sink.codes[0], 14) << "Out of string space";
    EXPECT_TRUE(sink.failed);
    EXPECT_EQ(Text(joined), "xy") << "the destination is unchanged";

    // The sink still holds the earlier 14, so the new code is looked for at the end of the list.
    a.kind = ZEL_DESCR_OLE_GLOBAL;
    EXPECT_EQ(CompareDescrText(&sink, &a, &b), 0) << "the comparison still runs";
    EXPECT_EQ(sink.codes.back(), 1201);
    a.kind = 0;
    for (ZEL_STRING_DESCR* d : {&a, &b, &c, &joined}) ZelFreeDescr(d);
}

// The piece-by-piece order with strcmp and the binary order of the bytes agree.
TEST(StringCompare, PiecesAroundEmbeddedNuls) {
    // Null counts as empty whatever length comes with it, so null with 2 equals null with 1. Bytes
    // compare unsigned: 0xC8 is 200 and sorts after 'd', which is 100, where a signed char would
    // put it before. The first differing byte outweighs the length, so "b" sorts after "abc".
    struct { const char* a; uint32_t la; const char* b; uint32_t lb; int sign; } cases[] = {
        {"a", 1, "a\0b", 3, -1}, {"a\0b", 3, "a", 1, 1}, {"a\0b", 3, "a\0b", 3, 0},
        {"a\0b", 3, "a\0c", 3, -1}, {"", 0, "", 0, 0}, {nullptr, 2, nullptr, 1, 0},
        {nullptr, 1, "x", 1, -1}, {"x", 1, nullptr, 1, 1}, {"\xC8", 1, "d", 1, 1},
        {"ab", 2, "abc", 3, -1}, {"b", 1, "abc", 3, 1}, {"a\0", 2, "a", 1, 1}};
    for (auto c : cases) {
        int order = CompareCountedText(c.a, c.la, c.b, c.lb, strcmp);
        // strcmp promises only a sign, so the order is reduced to -1, 0 or 1. CompareCountedBytes
        // must return exactly those values.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.la << " vs " << c.lb;
        EXPECT_EQ(CompareCountedBytes(c.a, c.la, c.b, c.lb), c.sign) << c.la << " vs " << c.lb;
    }
}

TEST(CountedString, LengthsLimitsAndContents) {
    ZEL_BSTR zeros = ZelAllocStringLen(nullptr, 10);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(ZelStringLen(zeros), 10u);
    // Reading 11 characters takes in the terminator after the 10 zeros.
    EXPECT_EQ(std::string(zeros, 11), std::string(11, '\0'));
    ZEL_HEAP heap = nullptr;
    ZelQueryHeap(zeros - 4, &heap);
    EXPECT_EQ(heap, ZelGetBstrHeap());
    {
        ZEL_HEAP cursor = nullptr;
        char name[32] = "";
        // The walk starts from a null cursor and stops at the string heap or when the cursor turns
        // null again; name then belongs to the last heap visited.
        do MMMalHeap(&cursor, nullptr, nullptr, nullptr, name); while (cursor && cursor != heap);
        EXPECT_STREQ(name, "BStr");
    }
    std::string longest(65000, 'z');
    ZEL_BSTR max = ZelAllocStringLen(longest.c_str(), 65000);
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(ZelStringLen(max), 65000u);
    EXPECT_EQ(max[65000], 0);
    // 65001 is the first refused length. The source could supply it, counting its terminator, so
    // only the limit can be the reason.
    EXPECT_EQ(ZelAllocStringLen(longest.c_str(), 65001), nullptr);
    EXPECT_EQ(ZelAllocString(nullptr), nullptr);
    EXPECT_EQ(ZelStringLen(nullptr), 0u);
    ZelFreeString(nullptr);
    ZEL_BSTR abc = ZelAllocString("abc");
    ZEL_BSTR upper = ZelAllocString("ABC");
    EXPECT_EQ(CompareStringsText(abc, upper), 0);
    EXPECT_NE(CompareStringsBinary(abc, upper), 0);
    // A null operand counts as an empty string, but the result is a new string that needs its own
    // free.
    ZEL_BSTR joined = ConcatStrings(abc, nullptr);
    EXPECT_STREQ(joined, "abc");
    EXPECT_EQ(ConcatStrings(max, abc), nullptr) << "above 65000 characters";
    ZEL_BSTR dup = DuplicateString(upper);
    EXPECT_STREQ(dup, "ABC");
    EXPECT_NE(dup, upper);
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    for (ZEL_BSTR s : {zeros, max, abc, upper, joined, dup}) ZelFreeString(s);
}
