// Dir, Kill, Name, MkDir, RmDir, ChDir, ChDrive, CurDir, FileCopy, FileLen, FileDateTime,
// GetAttr and SetAttr on a temporary folder; MS-DOS times checked against Python's zipfile.
#include <algorithm>
#include "FileFixture.h"
#include "SerialDate.h"

namespace {

struct FileSystemBuiltins : FileFixture {
    // Starts a new search and returns its first name; DirNextString carries on from there. An
    // error is left for the caller to read with Raised.
    std::string Dir(const std::string& pattern, int attributes = 0) {
        ZEL_STRING_DESCR d = Descr(pattern);
        std::string name = Take(DirString(Ctx(), &d, attributes));
        ZelFreeDescr(&d);
        return name;
    }
    // Calls a one-string built-in with the folder's name for the text; the error raised.
    int16_t With(void (*entry)(zelContext*, ZEL_STRING_DESCR*), const std::string& name) {
        // The text is passed on as given, so callers build full paths with folder / name, while ""
        // or "C:" reach the built-in unchanged. The descriptor still belongs to this helper, which
        // frees it after the call.
        ZEL_STRING_DESCR d = Descr(name);
        entry(Ctx(), &d);
        ZelFreeDescr(&d);
        return Raised();
    }
    // Both names are full paths. The descriptors are freed before the error is read, so a failed
    // rename leaks nothing.
    int16_t Rename(const std::string& from, const std::string& to) {
        ZEL_STRING_DESCR a = Descr(from), b = Descr(to);
        NameStatement(Ctx(), &a, &b);
        ZelFreeDescr(&a);
        ZelFreeDescr(&b);
        return Raised();
    }
    int16_t Copy(const std::string& from, const std::string& to) {
        ZEL_STRING_DESCR a = Descr(from), b = Descr(to);
        FileCopyStatement(Ctx(), &a, &b);
        ZelFreeDescr(&a);
        ZelFreeDescr(&b);
        return Raised();
    }
};

TEST_F(FileSystemBuiltins, DirListsNormalFilesThenDirectoriesWithTheMask) {
    folder.Write("a.txt", "1");
    folder.Write("b.txt", "2");
    folder.Write("h.txt", "3");
    SetFileAttributesA((folder / "h.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    CreateDirectoryA((folder / "sub").c_str(), nullptr);
    // The first name comes from Dir, the rest from the loop until an empty string ends it. The
    // list is sorted because the order of the search is not part of the test.
    std::vector<std::string> names{Dir(folder.path)};
    for (std::string n; !(n = Take(DirNextString(Ctx()))).empty();) names.push_back(n);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
    // The empty name that ended the loop also closed the search, so one more call has nothing to
    // continue and raises 5.
    DirNextString(Ctx());
    EXPECT_EQ(Raised(), 5) << "Dir() after the search ended";
    // 16 adds directories and 2 adds hidden files to the normal ones. The checks look for single
    // names, so further entries such as the dot directories do no harm.
    std::vector<std::string> all{Dir(folder.path, 16 | 2)};
    for (std::string n; !(n = Take(DirNextString(Ctx()))).empty();) all.push_back(n);
    EXPECT_NE(std::find(all.begin(), all.end(), "sub"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "h.txt"), all.end());
    EXPECT_EQ(Dir(folder / "*.none"), "");
    // A colon inside the name gives an empty result like a pattern without matches, but raises 64
    // as well.
    EXPECT_EQ(Dir(folder / "a:b"), "");
    EXPECT_EQ(Raised(), 64);
}

TEST_F(FileSystemBuiltins, KillDeletesMatchesButStopsAtAnOpenFile) {
    folder.Write("k1.tmp", "1");
    folder.Write("k2.tmp", "2");
    EXPECT_EQ(With(KillStatement, folder / "k*.tmp"), 0);
    EXPECT_FALSE(folder.Exists("k1.tmp"));
    EXPECT_FALSE(folder.Exists("k2.tmp"));
    // The same pattern now matches nothing, which is error 53 and not a silent success.
    EXPECT_EQ(With(KillStatement, folder / "k*.tmp"), 53);
    EXPECT_EQ(With(KillStatement, ""), 53);
    folder.Write("open.tmp", "x");
    // Mode 1 is Input: even a file open just for reading must survive Kill.
    ASSERT_EQ(Open("open.tmp", 1, 1), 0);
    EXPECT_EQ(With(KillStatement, folder / "open.tmp"), 55);
    EXPECT_TRUE(folder.Exists("open.tmp"));
    folder.Write("hidden.tmp", "x");
    // Kill passes over hidden files, so this one raises 53 as if it were missing.
    SetFileAttributesA((folder / "hidden.tmp").c_str(), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(With(KillStatement, folder / "hidden.tmp"), 53);
}

TEST_F(FileSystemBuiltins, DirectoriesAndTheCurrentOne) {
    EXPECT_EQ(With(MkDirStatement, folder / "d"), 0);
    EXPECT_EQ(With(MkDirStatement, folder / "d"), 0) << "an existing directory";
    folder.Write("f", "x");
    // The name is taken by a file, not a directory, so unlike the repeated MkDir above this is an
    // error. A missing parent gives 76 instead.
    EXPECT_EQ(With(MkDirStatement, folder / "f"), 75);
    EXPECT_EQ(With(MkDirStatement, folder / "no\\such\\d"), 76);
    char previous[MAX_PATH];
    // The current directory belongs to the whole process, so it is saved here and put back before
    // RmDir; Windows does not remove a directory that is still current.
    GetCurrentDirectoryA(MAX_PATH, previous);
    EXPECT_EQ(With(ChDirStatement, folder / "d"), 0);
    std::string expected = folder / "d";
    // A zeroed descriptor names no drive, so CurDir answers for the current one.
    ZEL_STRING_DESCR none{};
    std::string here = Take(CurDirString(Ctx(), &none));
    EXPECT_STRCASEEQ(here.c_str(), expected.c_str());
    // The drive letter is taken from the path just read, so the test does not depend on which
    // drive holds the temporary folder. Lower case must work too.
    std::string lower(1, char(tolower(here[0])));
    EXPECT_STRCASEEQ(Take(CurDirString(Ctx(), &(none = Descr(lower)))).c_str(), expected.c_str());
    ZelFreeDescr(&none);
    // A digit is no drive letter: CurDir raises 68 for it, ChDrive 5.
    none = Descr("1");
    CurDirString(Ctx(), &none);
    EXPECT_EQ(Raised(), 68);
    ZelFreeDescr(&none);
    // A bare drive and an empty text name no directory to change to, and both raise 76.
    EXPECT_EQ(With(ChDirStatement, "C:"), 76);
    EXPECT_EQ(With(ChDirStatement, ""), 76);
    EXPECT_EQ(With(ChDriveStatement, "1"), 5);
    EXPECT_EQ(With(ChDriveStatement, here.substr(0, 1)), 0);
    SetCurrentDirectoryA(previous);
    folder.Write("d\\inside", "x");
    EXPECT_EQ(With(RmDirStatement, folder / "d"), 75) << "not empty";
    // RmDir removes empty directories only, so the file has to go before the next call can
    // succeed.
    DeleteFileA((folder / "d\\inside").c_str());
    EXPECT_EQ(With(RmDirStatement, folder / "d"), 0);
    EXPECT_EQ(With(RmDirStatement, folder / "d"), 76);
}

TEST_F(FileSystemBuiltins, NameRenamesAndReportsOnlyRealFailures) {
    folder.Write("old.txt", "o");
    // Windows file names ignore case, so the target seems to exist already, being the source
    // itself. This must not be taken for the 58 of a real clash below.
    EXPECT_EQ(Rename(folder / "old.txt", folder / "OLD.txt"), 0) << "a case change that succeeded is no error";
    EXPECT_EQ(Rename(folder / "OLD.txt", folder / "new.txt"), 0);
    EXPECT_EQ(folder.Read("new.txt"), "o");
    EXPECT_EQ(Rename(folder / "old.txt", folder / "x.txt"), 53);
    folder.Write("other.txt", "t");
    // The target is another file: the rename is refused and other.txt keeps its "t".
    EXPECT_EQ(Rename(folder / "new.txt", folder / "other.txt"), 58);
    EXPECT_EQ(folder.Read("other.txt"), "t");
}

TEST_F(FileSystemBuiltins, FileCopyLenAttributesAndRefusals) {
    std::string data(10000, 'c');
    folder.Write("src.bin", data);
    EXPECT_EQ(Copy(folder / "src.bin", folder / "dst.bin"), 0);
    EXPECT_EQ(folder.Read("dst.bin"), data);
    // The missing source must be noticed before the target is created.
    EXPECT_EQ(Copy(folder / "missing.bin", folder / "dst2.bin"), 53);
    EXPECT_FALSE(folder.Exists("dst2.bin"));
    EXPECT_EQ(Copy("", folder / "dst2.bin"), 53);
    ZEL_STRING_DESCR name = Descr(folder / "dst.bin");
    EXPECT_EQ(FileLenFunction(Ctx(), &name), 10000);
    // 1 | 32 is 33, read-only and archive, and must be read back without extra bits.
    SetAttrStatement(Ctx(), &name, 1 | 32);
    EXPECT_EQ(GetAttrFunction(Ctx(), &name), 1 | 32);
    // 16 marks a directory, which cannot be set as an attribute, so it raises 5.
    SetAttrStatement(Ctx(), &name, 16);
    EXPECT_EQ(Raised(), 5);
    // Takes the read-only mark off again, since Windows would refuse to delete the file while it
    // is set.
    SetAttrStatement(Ctx(), &name, 0);
    ZelFreeDescr(&name);
    name = Descr(folder / "*.bin");
    FileLenFunction(Ctx(), &name);
    EXPECT_EQ(Raised(), 64);
    ZelFreeDescr(&name);
    // Drops the separator at the end of the folder's path to name the directory itself. The result
    // is masked with 16 because other attributes may be set beside it.
    name = Descr(folder.path.substr(0, folder.path.size() - 1));
    EXPECT_EQ(GetAttrFunction(Ctx(), &name) & 16, 16);
    ZelFreeDescr(&name);

    RefuseChanges();
    folder.Write("keep.bin", "keep");
    // The refusal must come before the target is opened for writing, or keep.bin would already be
    // emptied. For the same reason new.bin must not appear.
    EXPECT_EQ(Copy(folder / "src.bin", folder / "keep.bin"), 70);
    EXPECT_EQ(folder.Read("keep.bin"), "keep");
    EXPECT_EQ(Copy(folder / "src.bin", folder / "new.bin"), 70);
    EXPECT_FALSE(folder.Exists("new.bin"));
}

TEST_F(FileSystemBuiltins, FileDateTimeAgreesWithZipfileDosTimes) {
    folder.Write("t.txt", "t");
    std::string path = folder / "t.txt";
    // Columns 0 to 5 hold the local year, month, day, hour, minute and second; 6 and 7 hold the
    // expected MS-DOS date and time words.
    for (const auto& row : ReadTable("dos-times.txt")) {
        SYSTEMTIME local{};
        local.wYear = WORD(std::stoi(row[0])); local.wMonth = WORD(std::stoi(row[1])); local.wDay = WORD(std::stoi(row[2]));
        local.wHour = WORD(std::stoi(row[3])); local.wMinute = WORD(std::stoi(row[4])); local.wSecond = WORD(std::stoi(row[5]));
        FILETIME localTime, utc;
        ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
        // The table gives local times but SetFileTime takes UTC, so the zone offset is removed
        // first.
        ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
        HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        SetFileTime(h, nullptr, nullptr, &utc);
        // The handle was opened without sharing, so it is closed before the built-ins look at the
        // file.
        CloseHandle(h);
        // The date word goes in the upper half and the time word in the lower: midnight on 1
        // January 1980 has date 0x21 and time 0, which makes 0x00210000.
        uint32_t expected = (uint32_t(std::stoul(row[6])) << 16) | uint32_t(std::stoul(row[7]));
        EXPECT_EQ(ZelFileDateTime(path.c_str()), expected) << row[0] << "-" << row[1] << "-" << row[2];
        ZEL_STRING_DESCR name = Descr(path);
        ZEL_VARIANT when{};
        FileDateTimeFunction(&when, Ctx(), &name);
        ZelFreeDescr(&name);
        double serial = 0;
        // The expected serial is built from the table's own fields, so it does not pass through
        // the file's time stamp.
        BuildDate(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, &serial);
        EXPECT_EQ(when.type, kVtDate);
        EXPECT_DOUBLE_EQ(when.value.r8, serial);
    }
    ZEL_STRING_DESCR missing = Descr(folder / "none.txt");
    ZEL_VARIANT when{};
    FileDateTimeFunction(&when, Ctx(), &missing);
    EXPECT_EQ(Raised(), 53);
    ZelFreeDescr(&missing);
}

}  // namespace
