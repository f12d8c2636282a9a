// Get and Put on Binary and Random files; the bytes are checked against the layouts
// Python's struct writes (tests/data/make_file_fixtures.py).
#include <cstring>
#include "FileFixture.h"

namespace {

// Values go out and come back through the runtime's Put and Get entry points on file number 1, and
// Raised then gives the error code they left, 0 for none. Layouts are checked by closing the file
// and comparing all its bytes with a stored fixture; reading back then checks values, type tags
// and what lies past the end. The last test covers refusals: a wrong mode, an oversized length and
// a refused change.
constexpr int kInput = 1, kBinary = 4, kRandom = 5, kRead = 0x10;

struct RecordIo : FileFixture {
    std::string Fixture(const std::string& name) { return TempFolder::ReadFile(std::string(KVVB_TEST_DATA) + "/" + name); }
    // The template argument sets the width in the file, since sizeof value is passed on:
    // Put<int16_t>(-2) writes two bytes, Put<int32_t>(100000) four.
    template <class T> void Put(T value) { PutBytes(Ctx(), sizeof value, &value, 1, 1); }
    template <class T> T Get() { T value{}; GetBytes(Ctx(), sizeof value, &value, 1, 1); return value; }
};

TEST_F(RecordIo, BinaryPutOfEveryTypeIsWhatStructPacks) {
    ASSERT_EQ(Open("b.bin", kBinary, 1), 0);
    Put<int16_t>(-2); Put<int32_t>(100000); Put<float>(1.5f); Put<double>(-0.125); Put<int64_t>(123456);
    ZEL_STRING_DESCR abc = Descr("abc");
    PutString(Ctx(), 0, &abc, 1);
    ZEL_VARIANT values[] = {VLong(7), VString("hi"), VDouble(2.5), VDate(36526.5)};
    for (auto& v : values) PutVariant(Ctx(), &v, 1);
    PutRecordEnd(Ctx(), 1);
    ASSERT_EQ(Raised(), 0);
    CloseStatement(Ctx(), 1);
    EXPECT_EQ(folder.Read("b.bin"), Fixture("put-binary.bin"));

    ASSERT_EQ(Open("b.bin", kBinary | kRead, 1), 0);
    EXPECT_EQ(Get<int16_t>(), -2); EXPECT_EQ(Get<int32_t>(), 100000); EXPECT_EQ(Get<float>(), 1.5f);
    EXPECT_EQ(Get<double>(), -0.125); EXPECT_EQ(Get<int64_t>(), 123456);
    GetString(Ctx(), 0, &abc, 1);   // reads as many bytes as the string holds
    EXPECT_EQ(std::string(TextOf(&abc)), "abc");
    ZEL_VARIANT got[4] = {};
    for (auto& v : got) GetVariant(Ctx(), &v, 1);
    GetRecordEnd(Ctx(), 1);
    ASSERT_EQ(Raised(), 0);
    EXPECT_EQ(got[0].type, kVtLong); EXPECT_EQ(got[0].value.i4, 7);
    EXPECT_EQ(got[1].type, kVtString); EXPECT_EQ(TextOf(got[1]), "hi");
    EXPECT_EQ(got[2].type, kVtDouble); EXPECT_EQ(got[2].value.r8, 2.5);
    EXPECT_EQ(got[3].type, kVtDate); EXPECT_EQ(got[3].value.r8, 36526.5);
    EXPECT_EQ(Get<int32_t>(), 0) << "past the end reads zeros";
    EXPECT_EQ(Raised(), 0);
    PutVariant(Ctx(), &values[0], 1);
    EXPECT_EQ(Raised(), 54) << "Put on a file opened with Access Read";
    // Just the two string Variants need clearing; the others hold plain numbers.
    for (auto* v : {&values[1], &got[1]}) ClearValue(Ctx(), v);
    ZelFreeDescr(&abc);
}

TEST_F(RecordIo, RandomRecordsKeepLengthPrefixesAndTheBufferOfTheLastRecord) {
    ASSERT_EQ(Open("r.bin", kRandom, 1, 16), 0);
    ZEL_STRING_DESCR hello = Descr("hello world");
    SeekStatement(Ctx(), 1, 1);
    PutString(Ctx(), 0, &hello, 1);
    PutRecordEnd(Ctx(), 1);
    // Record 2 is never written, so the fixture also pins what the gap between records 1 and 3
    // holds.
    SeekStatement(Ctx(), 1, 3);
    Put<int32_t>(7);
    Put<int16_t>(9);
    PutRecordEnd(Ctx(), 1);
    ASSERT_EQ(Raised(), 0);
    CloseStatement(Ctx(), 1);
    EXPECT_EQ(folder.Read("r.bin"), Fixture("put-random.bin"));

    ASSERT_EQ(Open("r.bin", kRandom, 1, 8), 0);
    SeekStatement(Ctx(), 1, 9);
    EXPECT_EQ(Get<int32_t>(), 0) << "a record beyond the end reads as zeros";
    GetRecordEnd(Ctx(), 1);
    // Records count from 1, so with length 8 record 5 starts at (5 - 1) * 8 = 32, the byte where
    // record 3 began with length 16. The Long 7 stored there is little-endian, so its first two
    // bytes read as the Integer 7.
    SeekStatement(Ctx(), 1, 5);
    EXPECT_EQ(Get<int16_t>(), 7);
    Get<double>();
    EXPECT_EQ(Raised(), 59) << "an Integer and a Double do not fit in 8 bytes";
    ZEL_VARIANT empty{};
    PutVariant(Ctx(), &empty, 1);
    EXPECT_EQ(Raised(), 51);
    ZelFreeDescr(&hello);
}

TEST_F(RecordIo, ModesLengthsAndRefusedChanges) {
    folder.Write("t.txt", "text");
    ASSERT_EQ(Open("t.txt", kInput, 1), 0);
    Get<int16_t>();
    EXPECT_EQ(Raised(), 54);
    Put<int16_t>(1);
    EXPECT_EQ(Raised(), 54);
    ResetStatement(Ctx());

    std::string big = "\xFF\xFF" + std::string(10, 'x');
    folder.Write("big.bin", big);
    ASSERT_EQ(Open("big.bin", kBinary, 1), 0);
    ZEL_STRING_DESCR s{};
    // The 1 makes GetString take a two-byte length from the file first, even in Binary mode: FF FF
    // is 65535.
    GetString(Ctx(), 1, &s, 1);
    EXPECT_EQ(Raised(), 59) << "a length above 32767 in the file";
    ResetStatement(Ctx());

    ASSERT_EQ(Open("big.bin", kBinary, 1), 0);
    RefuseChanges();
    // Had this been written, the file would begin with AAAA instead of FF FF.
    Put<int32_t>(0x41414141);
    EXPECT_EQ(Raised(), 70);
    CloseStatement(Ctx(), 1);
    EXPECT_EQ(folder.Read("big.bin"), big) << "a refused Put changes nothing";
}

}  // namespace
