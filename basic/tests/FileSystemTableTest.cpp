// The host file-system table, the file search and the buffered file layer, against real
// files and against a host table that counts its calls or serves a module or a source from memory.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "BufferedFile.h"
#include "ImageFixtures.h"
#include "ModuleImage.h"
#include "TempFolder.h"
#include "kvvb.h"

namespace {

// A host table over the engine's defaults that records the sizes of its read calls.
ZEL_FILE_SYSTEM_EX defaults;
// Kept at file level because a host table holds plain function pointers, so CountingRead has no
// fixture to reach. SetUp empties it, and a test that counts twice clears it in between.
std::vector<uint16_t> readCalls;
// Logs the count asked for, not the count delivered, then forwards to the engine's own read. It
// relies on SetUp having filled defaults first; a read past the end of a file would still log its
// full request.
uint16_t CountingRead(ZEL_INSTANCE i, uint16_t h, void* b, uint16_t n) {
    readCalls.push_back(n);
    return defaults.read(i, h, b, n);
}

// Gives each test a fresh instance and a folder of its own. The engine's table is copied into
// defaults before a test can replace it, so defaults serves both as the thing to reinstall and as
// the reference to compare with.
struct FileSystemTableTest : ::testing::Test {
    ZEL_INSTANCE instance = nullptr;
    TempFolder folder{"fstable"};
    void SetUp() override {
        ASSERT_EQ(ZelInitiate(&instance, nullptr), 0);
        ASSERT_EQ(ZelGetFileSystemEx(instance, &defaults, ZEL_FILE_SYSTEM_SIZE), 0);
        readCalls.clear();
    }
    void TearDown() override { ZelTerminate(instance); }
    // Replaces one routine in a copy of the defaults, so the files still come from disk and the
    // other routines stay the engine's own. Tests call it after writing their data, just before
    // the calls they count.
    void InstallCounting() {
        ZEL_FILE_SYSTEM_EX table = defaults;
        table.read = CountingRead;
        ASSERT_EQ(ZelSetFileSystemEx(instance, &table, ZEL_FILE_SYSTEM_SIZE), 0);
    }
    // Byte i is the low 8 bits of i * 7 + i / 251. The first term alone repeats every 256 bytes;
    // the second shifts each repeat, so data from a wrong offset shows up. Byte 0 is 0, byte 256
    // is 1792 + 1, stored as 1, and byte 2048 is stored as 8.
    std::string Pattern(size_t n) {
        std::string s(n, 0);
        for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
        return s;
    }
};

// The form installed last decides which getter answers. Before anything is installed both do;
// after a plain table the Ex getter fails with -1071, and after an Ex table the plain getter does.
TEST_F(FileSystemTableTest, TableSizesAndWhichFormIsReturned) {
    ZEL_FILE_SYSTEM plain{};
    ASSERT_EQ(ZelGetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE), 0);
    EXPECT_NE(plain.open, nullptr);
    EXPECT_EQ(ZelGetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE - 2), -1071);
    EXPECT_EQ(ZelSetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE - 2), -1071);
    folder.Write("dated.txt", "x");
    std::string dated = folder / "dated.txt";
    EXPECT_NE(ZelFSFileDateTime(instance, dated.c_str()), 0u);
    // The same struct goes in, still holding its date routine; only the smaller size tells the
    // engine to leave that routine out.
    ASSERT_EQ(ZelSetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE_NO_DATE), 0);
    EXPECT_EQ(ZelFSFileDateTime(instance, dated.c_str()), 0u) << "a seven-routine table has no date/time routine";
    ZEL_FILE_SYSTEM_EX ex{};
    EXPECT_EQ(ZelGetFileSystemEx(instance, &ex, ZEL_FILE_SYSTEM_SIZE), -1071) << "a plain host table is installed";
    ASSERT_EQ(ZelSetFileSystemEx(instance, &defaults, ZEL_FILE_SYSTEM_SIZE), 0);
    EXPECT_EQ(ZelGetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE), -1071);
    ASSERT_EQ(ZelGetFileSystemEx(instance, &ex, ZEL_FILE_SYSTEM_SIZE), 0);
    EXPECT_EQ(ex.read, defaults.read);
}

TEST_F(FileSystemTableTest, InstanceInfoTellsWhetherTheHostReplacedARoutine) {
    auto replaced = [this] {
        // The 9s show up as 0x09090909 if the call writes nothing, and the 0xEE bytes after them
        // reveal a write past the record.
        uint8_t info[6] = {9, 9, 9, 9, 0xEE, 0xEE};
        EXPECT_EQ(ZelGetInstanceInfo(instance, info, sizeof info), 0);
        EXPECT_EQ(info[4], 0xEE) << "no more than the record's 4 bytes";
        return uint32_t(info[0]) | uint32_t(info[1]) << 8 | uint32_t(info[2]) << 16 | uint32_t(info[3]) << 24;
    };
    EXPECT_EQ(replaced(), 0u) << "the engine's own table";
    ZEL_FILE_SYSTEM plain{};
    ASSERT_EQ(ZelGetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE), 0);
    ASSERT_EQ(ZelSetFileSystem(instance, &plain, ZEL_FILE_SYSTEM_SIZE), 0);
    EXPECT_EQ(replaced(), 0u) << "the defaults installed again";
    ASSERT_EQ(ZelSetFileSystemEx(instance, &defaults, ZEL_FILE_SYSTEM_SIZE), 0);
    EXPECT_EQ(replaced(), 0u);
    // One differing pointer is enough to turn the value from 0 to 1; reinstalling identical
    // pointers above was not.
    InstallCounting();
    EXPECT_EQ(replaced(), 1u);
    uint8_t first = 0xEE;
    EXPECT_EQ(ZelGetInstanceInfo(instance, &first, 1), 0);
    EXPECT_EQ(first, 1) << "a smaller buffer gets the first bytes";
    EXPECT_EQ(ZelGetInstanceHeap(instance), ZelGetInstanceHeap(instance));
    EXPECT_NE(ZelGetInstanceHeap(instance), nullptr);
    void* thread = nullptr;
    ASSERT_EQ(ZelCreateThread(instance, &thread), 0);
    EXPECT_EQ(ZelGetInstanceHeap(thread), ZelGetInstanceHeap(instance)) << "a thread's instance heap";
    ZelKillThread(thread);
}

TEST_F(FileSystemTableTest, SearchFindsByDirectoryCurrentFolderAndPathList) {
    folder.Write("lib.zel", "source");
    char out[256];
    std::string withDirectory = folder / "lib";
    // The extension is passed without its dot and appended in the caller's spelling. The result
    // therefore ends in lib.ZEL while the file on disk is lib.zel, hence the comparison without
    // case.
    const char* ext[] = {"ZEL"};
    ASSERT_EQ(ZelSearchPath(0, nullptr, withDirectory.c_str(), 1, ext, out, sizeof out), 0);
    EXPECT_STRCASEEQ(out, (folder / "lib.ZEL").c_str());
    EXPECT_EQ(ZelSearchPath(1, nullptr, "lib", 1, ext, out, sizeof out), 53) << "not in the current folder";
    // The file is in the second entry, so the search has to go on after the first one fails.
    std::string list = "C:\\nowhere;" + folder.path;
    EXPECT_EQ(ZelSearchPath(2, list.c_str(), "lib", 1, ext, out, sizeof out), 0);
    char previous[MAX_PATH];
    // The current folder belongs to the whole process, so it is put back before the next case. The
    // check in between is an EXPECT, which lets the restoring call run even when it fails.
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(folder.path.c_str());
    EXPECT_EQ(ZelSearchPath(1, nullptr, "lib", 1, ext, out, sizeof out), 0);
    SetCurrentDirectoryA(previous);
    // A malformed name and an overlong one give 64, which keeps them apart from the 53 of a
    // well-formed name that is not found.
    EXPECT_EQ(ZelSearchPath(1, nullptr, "dir\\na:me", 0, nullptr, out, sizeof out), 64);
    EXPECT_EQ(ZelSearchPath(1, nullptr, std::string(300, 'n').c_str(), 0, nullptr, out, sizeof out), 64);
    EXPECT_EQ(ZelSearchPath(0, nullptr, withDirectory.c_str(), 1, ext, out, 10), 53) << "result longer than the buffer";
}

TEST_F(FileSystemTableTest, WholeBlocksBypassTheBufferAndSmallReadsFillIt) {
    // The length is not a multiple of 2048, so the file ends in a partial block: 6000 is two full
    // blocks and 1904 bytes.
    std::string data = Pattern(6000);
    folder.Write("data.bin", data);
    InstallCounting();
    std::string path = folder / "data.bin";
    ZEL_FS_FILE f = ZelFSOpenFile(instance, path.c_str(), OF_READ);
    ASSERT_NE(f, nullptr);
    std::string got(4096, 0);
    EXPECT_EQ(ZelFSReadFile(f, got.data(), 4096), 4096);
    EXPECT_EQ(got, data.substr(0, 4096));
    // 4096 bytes are two whole 2048-byte blocks. They arrive in a single host call, and the record
    // has not even allocated a buffer afterwards.
    EXPECT_EQ(readCalls, std::vector<uint16_t>{4096});
    EXPECT_EQ(f->buffer, nullptr);
    EXPECT_EQ(ZelFSCloseFile(f), 0);
    EXPECT_EQ(ZelFSCloseFile(f), 52) << "a closed record";

    readCalls.clear();
    f = ZelFSOpenFile(instance, path.c_str(), OF_READ);
    char ten[10];
    EXPECT_EQ(ZelFSReadFile(f, ten, 10), 10);
    EXPECT_EQ(std::string(ten, 10), data.substr(0, 10));
    // A request for 10 bytes fetches a full block, so offsets 0 to 2047 are then in memory. That
    // is why the seek to 1000 below needs no further host call.
    EXPECT_EQ(readCalls, std::vector<uint16_t>{2048});
    EXPECT_EQ(ZelFSLseekFile(f, 1000, 0), 1000);
    EXPECT_EQ(ZelFSReadFile(f, ten, 10), 10);
    EXPECT_EQ(std::string(ten, 10), data.substr(1000, 10));
    EXPECT_EQ(readCalls.size(), 1u) << "a seek inside the buffered block reads nothing";
    EXPECT_EQ(ZelFSLseekFile(f, 0, 1), 1010) << "origin 1, offset 0 reports the position";
    // Origin 2 counts from the end: 6000 - 10 = 5990. The next read takes the last ten bytes, and
    // the one after it returns 0 and sets the end flag.
    EXPECT_EQ(ZelFSLseekFile(f, -10, 2), 5990);
    EXPECT_EQ(ZelFSReadFile(f, ten, 10), 10);
    EXPECT_EQ(std::string(ten, 10), data.substr(5990));
    EXPECT_EQ(ZelFSReadFile(f, ten, 10), 0);
    EXPECT_TRUE(f->mode & kBufferedAtEnd);
    EXPECT_EQ(ZelFSWriteFile(f, "x", 1), 0) << "a reading record cannot write";
    EXPECT_TRUE(f->mode & kBufferedError);
    EXPECT_EQ(ZelFSCloseFile(f), 0);
    EXPECT_EQ(folder.Read("data.bin"), data);
}

// Takes one record through writes, a position query and a seek back. The file's content is
// compared only after the close, because written bytes may wait in the buffer until then.
TEST_F(FileSystemTableTest, BufferedWritesReachTheFileOnSeekAndClose) {
    std::string path = folder / "out.bin";
    ZEL_FS_FILE f = ZelFSCreatFile(instance, path.c_str(), 0, 0);
    ASSERT_NE(f, nullptr);
    std::string data = Pattern(5000);
    EXPECT_EQ(ZelFSWriteFile(f, data.data(), 3000), 3000);
    EXPECT_EQ(ZelFSLseekFile(f, 0, 1), 3000);
    EXPECT_EQ(ZelFSWriteFile(f, data.data() + 3000, 2000), 2000);
    // Goes back into data already written: bytes 10 to 12 are replaced and the length stays 5000.
    // The refused read that follows must not disturb them.
    EXPECT_EQ(ZelFSLseekFile(f, 10, 0), 10);
    EXPECT_EQ(ZelFSWriteFile(f, "ABC", 3), 3);
    char one;
    EXPECT_EQ(ZelFSReadFile(f, &one, 1), 0) << "a writing record cannot read";
    EXPECT_EQ(ZelFSCloseFile(f), 0);
    data.replace(10, 3, "ABC");
    EXPECT_EQ(folder.Read("out.bin"), data);
}

// A host table that serves one module image from memory under any name.
std::vector<uint8_t> servedImage;
// One position shared by open, seek and read, which ignore the file handle, so only one served
// file can be open at a time.
size_t servedAt = 0;
// Knows the single name "memory" and answers with the name MemoryOpen accepts. Its 53 for other
// names is what ZelLoad and ZelCompile are expected to return.
int16_t MemorySearch(ZEL_INSTANCE, uint16_t, const char*, const char* name, uint16_t, const char**, char* out,
                     uint16_t size) {
    if (strcmp(name, "memory") != 0) return 53;
    snprintf(out, size, "memory.zex");
    return 0;
}
// Rewinds on each open, so a second open reads from the start again. The result is 0xFFFF for an
// unknown name; 7 is an arbitrary handle.
uint16_t MemoryOpen(ZEL_INSTANCE, const char* name, int16_t) { servedAt = 0; return strcmp(name, "memory.zex") ? 0xFFFF : 7; }
uint16_t MemoryClose(ZEL_INSTANCE, uint16_t) { return 0; }
// Origin 0 counts from the start, 1 from the current position and other values from the end. With
// 500 bytes served, offset -10 from the end gives 490, which is also the return value.
int32_t MemorySeek(ZEL_INSTANCE, uint16_t, int32_t offset, int16_t origin) {
    int32_t base = origin == 0 ? 0 : origin == 1 ? int32_t(servedAt) : int32_t(servedImage.size());
    servedAt = size_t(base + offset);
    return int32_t(servedAt);
}
// Delivers what is left when less than n remains: with 5000 bytes served and the position at 4096,
// a request for 2048 returns 904. At the end it returns 0.
uint16_t MemoryRead(ZEL_INSTANCE, uint16_t, void* buffer, uint16_t n) {
    size_t part = std::min<size_t>(n, servedImage.size() - std::min(servedAt, servedImage.size()));
    memcpy(buffer, servedImage.data() + servedAt, part);
    servedAt += part;
    return uint16_t(part);
}

TEST_F(FileSystemTableTest, LoadFindsAndReadsAModuleThroughTheHostTable) {
    ASSERT_EQ(image::WriteModuleImage(fixtures::SmallModule(), &servedImage), 0);
    // The null entries are routines a load has to do without; search, open, close, seek and read
    // must be enough.
    ZEL_FILE_SYSTEM_EX table = {MemorySearch, MemoryOpen, nullptr, MemoryClose, MemorySeek, MemoryRead, nullptr, nullptr};
    ASSERT_EQ(ZelSetFileSystemEx(instance, &table, ZEL_FILE_SYSTEM_SIZE), 0);
    uint32_t handle = 0;
    ASSERT_EQ(ZelLoad(instance, "memory", &handle), 0);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(ZelLoad(instance, "elsewhere", &handle), 53);
}

}  // namespace

namespace {

TEST_F(FileSystemTableTest, CompileFindsAndReadsItsSourceThroughTheHostTable) {
    const std::string source = "Sub Main\r\n    Print \"served\"\r\nEnd Sub\r\n";
    // Replaces whatever image an earlier test left behind. The text is served as "memory.zex" too,
    // so the compiler has to accept it whatever the extension.
    servedImage.assign(source.begin(), source.end());
    ZEL_FILE_SYSTEM_EX table = {MemorySearch, MemoryOpen, nullptr, MemoryClose, MemorySeek, MemoryRead, nullptr, nullptr};
    ASSERT_EQ(ZelSetFileSystemEx(instance, &table, ZEL_FILE_SYSTEM_SIZE), 0);
    // The output is looked for in the real folder: the table has no routine that could write it,
    // so only the source passes through the host.
    std::string output = folder / "served.zex";
    EXPECT_EQ(ZelCompile(instance, "memory", output.c_str(), nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(folder.Exists("served.zex")) << "the module compiled from the served text";
    // The failed search must end the compile before an output file is created.
    EXPECT_EQ(ZelCompile(instance, "elsewhere", (folder / "none.zex").c_str(), nullptr, nullptr, nullptr, nullptr), 53);
    EXPECT_FALSE(folder.Exists("none.zex"));
}

}  // namespace
