// Open, Close, FreeFile, Eof, Lof, Loc, Seek, FileAttr, Width and Lock on real files.
#include "FileFixture.h"

namespace {

// The mode sits in the low digit and the access bits are added to it, so kBinary | kRead is 0x14.
constexpr int kInput = 1, kOutput = 2, kAppend = 3, kBinary = 4, kRandom = 5;
constexpr int kRead = 0x10, kWrite = 0x20;

struct FileStatements : FileFixture {};

TEST_F(FileStatements, InputOfAMissingFileRaises53AndCreatesNothing) {
    EXPECT_EQ(Open("missing.txt", kInput, 1), 53);
    EXPECT_FALSE(folder.Exists("missing.txt"));
    EXPECT_EQ(Open("missing.txt", kInput | kRead, 1), 53);
    EXPECT_FALSE(folder.Exists("missing.txt"));
    // Had a failed Open kept its slot, FreeFile would answer 2 here.
    EXPECT_EQ(FreeFile(Ctx()), 1) << "a failed Open leaves the number free";
    EXPECT_EQ(Open("made.bin", kBinary, 1), 0) << "Binary without Access reads and writes, and creates";
    EXPECT_TRUE(folder.Exists("made.bin"));
    // No access bits were passed, so the record must have filled in both: 0x30.
    EXPECT_EQ(File(1)->Access(), kRead | kWrite);
}

TEST_F(FileStatements, OutputTruncatesAppendKeepsAndLofEofFollow) {
    folder.Write("a.txt", "hello");
    ASSERT_EQ(Open("a.txt", kAppend, 1), 0);
    EXPECT_EQ(LofFunction(Ctx(), 1), 5);
    // Seek positions count from 1: after five bytes the next one is number 6.
    EXPECT_EQ(SeekFunction(Ctx(), 1), 6) << "Append starts after the data";
    EXPECT_EQ(FileAttrFunction(Ctx(), 1, 1), 8);
    // The returned value is ignored because the error raised is what counts.
    EofFunction(Ctx(), 1);
    EXPECT_EQ(Raised(), 54) << "Eof of an Append file";
    CloseStatement(Ctx(), 1);
    EXPECT_EQ(folder.Read("a.txt"), "hello");
    ASSERT_EQ(Open("a.txt", kOutput, 1), 0);
    CloseStatement(Ctx(), 1);
    EXPECT_EQ(folder.Read("a.txt"), "") << "Output truncates";
    folder.Write("b.txt", "xy");
    ASSERT_EQ(Open("b.txt", kInput, 2), 0);
    EXPECT_EQ(EofFunction(Ctx(), 2), 0);
    // The file has two bytes, so position 3 is just past the last one and Eof turns to -1, Basic's
    // True.
    SeekStatement(Ctx(), 2, 3);
    EXPECT_EQ(EofFunction(Ctx(), 2), -1);
    EXPECT_EQ(FileAttrFunction(Ctx(), 2, 1), 1);
}

// Of the pairs listed, two Inputs may share a file, and so may Binary and Random in either order.
// The others raise 55.
TEST_F(FileStatements, TheSharingMatrixOfOneFileUnderTwoNumbers) {
    folder.Write("s.txt", "data");
    struct Case { int first, second; int16_t error; } cases[] = {
        {kInput, kInput, 0}, {kInput, kOutput, 55}, {kInput, kBinary, 55}, {kOutput, kInput, 55},
        {kAppend, kAppend, 55}, {kRandom, kBinary, 0}, {kBinary, kRandom, 0}, {kBinary, kInput, 55},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Open("s.txt", c.first, 1), 0);
        EXPECT_EQ(Open("s.txt", c.second, 2), c.error) << c.first << " then " << c.second;
        // Closes both numbers so that the next row can use them again. The file is then rewritten
        // because a row with Output empties it.
        ResetStatement(Ctx());
        folder.Write("s.txt", "data");
    }
    ASSERT_EQ(Open("s.txt", kInput, 1), 0);
    // The file differs this time, so the 55 comes from the number alone.
    EXPECT_EQ(Open("other.txt", kOutput, 1), 55) << "a number in use";
}

TEST_F(FileStatements, BadNumbersAndNames) {
    EXPECT_EQ(Open("x.txt", kOutput, 0), 52);
    // Numbers run from 1 to 255, so 0 and 256 are the nearest values outside.
    EXPECT_EQ(Open("x.txt", kOutput, 256), 52);
    EXPECT_EQ(Open("x*.txt", kOutput, 1), 64);
    EXPECT_EQ(Open("x:y.txt", kOutput, 1), 64);
    // A zeroed descriptor stands for no name at all and raises 52, not the 64 of a malformed name.
    ZEL_STRING_DESCR empty{};
    OpenStatement(Ctx(), &empty, kOutput, 1, 0);
    EXPECT_EQ(Raised(), 52);
    // The record length is refused before the file is touched, as the check for x.txt shows.
    EXPECT_EQ(Open("x.txt", kRandom, 1, 40000), 5);
    EXPECT_FALSE(folder.Exists("x.txt"));
    EXPECT_EQ(Open("no\\such\\dir\\x.txt", kOutput, 1), 76);
    CloseStatement(Ctx(), 300);
    CloseStatement(Ctx(), 9);
    EXPECT_EQ(Raised(), 0) << "Close of 300 or of a free number does nothing";
    // Unlike Close, Eof needs an open file and raises 52 for a free number.
    EofFunction(Ctx(), 9);
    EXPECT_EQ(Raised(), 52);
}

TEST_F(FileStatements, ARefusedChangeOpensNothingAndCreatesNothing) {
    RefuseChanges();
    EXPECT_EQ(Open("new.txt", kOutput, 1), 70);
    // Binary without access bits also asks to write, so it counts as a change; with kRead alone,
    // further down, it passes.
    EXPECT_EQ(Open("new.bin", kBinary, 1), 70);
    EXPECT_EQ(Open("new.txt", kAppend, 1), 70);
    EXPECT_FALSE(folder.Exists("new.txt"));
    EXPECT_FALSE(folder.Exists("new.bin"));
    folder.Write("old.bin", "keep");
    EXPECT_EQ(Open("old.bin", kBinary | kRead, 1), 0) << "reading only is not a change";
    EXPECT_EQ(folder.Read("old.bin"), "keep");
}

TEST_F(FileStatements, RecordLengthsSeekAndLocArithmetic) {
    folder.Write("r.dat", std::string(1000, 'r'));
    // A record length given for Binary is dropped and stored as 0, while Random without one gets
    // 512.
    ASSERT_EQ(Open("r.dat", kBinary, 1, 100), 0);
    EXPECT_EQ(File(1)->recordLength, 0);
    ASSERT_EQ(Open("r.dat", kRandom, 2), 0);
    EXPECT_EQ(File(2)->recordLength, 512);
    ResetStatement(Ctx());
    ASSERT_EQ(Open("r.dat", kRandom, 1, 100), 0);
    // Offset 250 lies in the third record of 100 bytes: 250 / 100 = 2 records are complete, so Loc
    // gives 2 and Seek gives 3.
    MoveFilePosition(*File(1), 250);
    EXPECT_EQ(SeekFunction(Ctx(), 1), 3);
    EXPECT_EQ(LocFunction(Ctx(), 1), 2);
    // Record 4 starts at (4 - 1) * 100 = 300. Record 0 does not exist and raises 63.
    SeekStatement(Ctx(), 1, 4);
    EXPECT_EQ(FilePosition(*File(1)), 300);
    SeekStatement(Ctx(), 1, 0);
    EXPECT_EQ(Raised(), 63);
    EXPECT_EQ(FileAttrFunction(Ctx(), 1, 1), 0);
    FileAttrFunction(Ctx(), 1, 3);
    EXPECT_EQ(Raised(), 5);
    CloseStatement(Ctx(), 1);
    ASSERT_EQ(Open("r.dat", kInput, 2), 0);
    // An Input file has no records, so Seek gives the byte, 300 + 1. Loc counts blocks of 128
    // bytes: 300 / 128 = 2.
    MoveFilePosition(*File(2), 300);
    EXPECT_EQ(SeekFunction(Ctx(), 2), 301);
    EXPECT_EQ(LocFunction(Ctx(), 2), 2);
}

TEST_F(FileStatements, FreeFileWidthAndLockRanges) {
    // Takes all 255 numbers, so FreeFile has none left and answers 0. Once 7 is closed it is the
    // one found.
    for (int n = 1; n <= 255; ++n) ASSERT_EQ(Open("f" + std::to_string(n), kOutput, n), 0);
    EXPECT_EQ(FreeFile(Ctx()), 0);
    CloseStatement(Ctx(), 7);
    EXPECT_EQ(FreeFile(Ctx()), 7);
    WidthStatement(Ctx(), 257, 1);
    EXPECT_EQ(Raised(), 5);
    WidthStatement(Ctx(), 10, 1);
    EXPECT_EQ(File(1)->width, 10);
    ResetStatement(Ctx());

    folder.Write("l.dat", std::string(100, 'l'));
    ASSERT_EQ(Open("l.dat", kRandom, 1, 10), 0);
    ASSERT_EQ(Open("l.dat", kBinary, 2), 0);
    // The last record comes before the first in the arguments. Flag 4 means Lock rather than
    // Unlock, and 2 means that no last record is given.
    FileLockStatement(Ctx(), 2 | 4, 0, 0, 1);   // Lock #1, 0: first record 0, no last
    EXPECT_EQ(Raised(), 63);
    // Records 2 to 3 of 10 bytes cover offsets 10 up to, but not including, 30. Number 2 counts
    // bytes from 1, so its byte 25 is offset 24, inside, and byte 31 is offset 30, the first one
    // outside.
    FileLockStatement(Ctx(), 4, 3, 2, 1);       // Lock #1, 2 To 3: bytes 10 to 30
    EXPECT_EQ(Raised(), 0);
    FileLockStatement(Ctx(), 2 | 4, 0, 25, 2);  // byte 25 of the same file under number 2
    EXPECT_EQ(Raised(), 70);
    FileLockStatement(Ctx(), 2 | 4, 0, 31, 2);  // byte 31 is outside the region
    EXPECT_EQ(Raised(), 0);
    // Names the same range as the Lock, after which the byte refused before can be locked under
    // number 2.
    FileLockStatement(Ctx(), 0, 3, 2, 1);       // Unlock #1, 2 To 3
    FileLockStatement(Ctx(), 2 | 4, 0, 25, 2);
    EXPECT_EQ(Raised(), 0);
}

TEST_F(FileStatements, AResetInstanceClosesEveryFileNumber) {
    ASSERT_EQ(Open("one.txt", kOutput, 1), 0);
    ASSERT_EQ(Open("two.bin", kBinary, 200), 0);
    EXPECT_EQ(ZelReset(handle), 0);
    EXPECT_EQ(FreeFile(Ctx()), 1);
    EXPECT_EQ(File(200), nullptr);
    // Windows refuses the deletion while a handle without delete sharing is open, so success shows
    // more than an emptied slot.
    EXPECT_TRUE(DeleteFileA((folder / "two.bin").c_str())) << "the handle was closed";
}

}  // namespace
