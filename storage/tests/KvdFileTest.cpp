/*
 * Writes small .kvd files with KvdWriter into a temporary folder of their own, then checks them as
 * raw bytes and through KvdReader. Sections pass through two streams the fixture shares: plain
 * takes the unpacked bytes and packed is the second buffer handed to reader and writer, so each
 * read or fill replaces what the last one left. A write goes Begin, WriteSection for each section,
 * then Commit. The tests cover layout, name matching, refusal of damaged files, replacement of the
 * target and the limit on open files.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "KvdReader.h"
#include "KvdWriter.h"
#include "Lh4Corpus.h"
#include "lh4/Lh4.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
    // A file that cannot be opened gives an empty vector, the same as an empty file, so callers
    // check the size or compare whole contents.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// There is no bounds check: four bytes must exist from `at` on.
int32_t Int32At(const std::vector<uint8_t>& b, size_t at) { return kvd::GetInt32(b.data() + at); }

void Fill(StorageStream& s, const std::vector<uint8_t>& bytes) {
    // Without the rewind, a stream used again would take the new bytes after the old ones. Write
    // relies on this when 300 bytes of noise follow 3000 of text in the same stream.
    s.SeekWrite(0, Stream::SeekStart, nullptr);
    s.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
}

std::vector<uint8_t> Contents(StorageStream& s) {
    uint32_t n = 0;
    s.GetLength(&n);
    // An empty stream returns early, so Data() is not used when there is nothing to point at.
    return n ? std::vector<uint8_t>(s.Data(), s.Data() + n) : std::vector<uint8_t>{};
}

struct KvdFileTest : ::testing::Test {
    std::string folder;
    StorageStream plain, packed;
    // The two samples reach both storage forms: the text shrinks when coded, while the random
    // noise does not and is stored raw.
    const std::vector<uint8_t> text = lh4test::Text(3000);
    const std::vector<uint8_t> noise = lh4test::RandomBytes(300, 4);

    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id and test name keep runs side by side out of each other's files. The
        // closing backslash lets a file name be appended directly.
        folder = std::string(temp) + "kvdtest" + std::to_string(GetCurrentProcessId()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    void TearDown() override {
        // RemoveDirectoryA takes only an empty folder, so the files go first.
        for (const auto& name : FolderFiles()) DeleteFileA((folder + name).c_str());
        RemoveDirectoryA(folder.c_str());
    }
    std::vector<std::string> FolderFiles() {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            // The search also returns the "." and ".." entries, which this test drops.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
        return names;
    }
    // Stops at the first failure and returns without Commit, so a refused section leaves the
    // target unwritten. Sections are written in the order given, which the layout test uses to
    // predict offsets.
    KvStatus Write(const std::string& path, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& sections) {
        KvdWriter writer;
        if (writer.Begin(path.c_str()) != KvOk) return KvFail;
        for (const auto& [name, bytes] : sections) {
            Fill(plain, bytes);
            if (writer.WriteSection(name.c_str(), plain, packed) != KvOk) return KvFail;
        }
        return writer.Commit();
    }
};

}  // namespace

TEST_F(KvdFileTest, HeaderDirectoryAndSectionsAreLaidOutFieldByField) {
    std::string path = folder + "p.kvd";
    ASSERT_EQ(Write(path, {{"Contents", text}, {"Project1", noise}}), 0);
    std::vector<uint8_t> file = ReadAll(path);
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(Int32At(file, 0), 1);
    int32_t directory = Int32At(file, 4);
    ASSERT_EQ(Int32At(file, 8), 2);
    // The directory comes last, one 80-byte record per section, so its offset plus 160 must be the
    // exact file size.
    ASSERT_EQ(file.size(), static_cast<size_t>(directory) + 2 * 80);

    bool sawContents = false, sawProject = false;
    // The entries are recognised by name because their order in the directory is not part of the
    // check.
    for (int i = 0; i < 2; ++i) {
        size_t at = directory + 80 * i;
        // In a record the unpacked size is at 0, the stored size at 4, the name at 8 in two-byte
        // units, and the section's offset at 76.
        int32_t unpacked = Int32At(file, at), stored = Int32At(file, at + 4), offset = Int32At(file, at + 76);
        std::string name;
        // A zero unit ends the name. Keeping the low byte of each unit is enough for these plain
        // names.
        for (size_t u = at + 8; file[u] || file[u + 1]; u += 2) name += static_cast<char>(file[u]);
        std::vector<uint8_t> section(file.begin() + offset, file.begin() + offset + stored);
        if (name == "Contents") {
            sawContents = true;
            EXPECT_EQ(offset, 12);
            EXPECT_EQ(unpacked, 3000);
            EXPECT_LT(stored, unpacked);   // coded
            std::vector<uint8_t> back(unpacked);
            ASSERT_EQ(lh4::Expand(section.data(), back.data(), unpacked, stored), 0);
            EXPECT_EQ(back, text);
        } else {
            sawProject = name == "Project1";
            // Project1 was written second, so it starts after the 12-byte header and the stored
            // bytes of Contents, whose size is in the other record, 1 - i.
            EXPECT_EQ(offset, 12 + Int32At(file, directory + 80 * (1 - i) + 4));
            EXPECT_EQ(stored, unpacked);   // random bytes are stored raw
            EXPECT_EQ(section, noise);
        }
    }
    EXPECT_TRUE(sawContents && sawProject);
}

TEST_F(KvdFileTest, SectionsReadBackFromFileAndFromImage) {
    std::string path = folder + "p.kvd";
    ASSERT_EQ(Write(path, {{"Contents", text}, {"Project1", noise}, {"Empty", {}}}), 0);
    KvdReader fromFile;
    ASSERT_EQ(fromFile.OpenFile(path.c_str()), 0);
    // Declared before the reader that is given its address, so it is destroyed after that reader.
    StorageStream image;
    Fill(image, ReadAll(path));
    KvdReader fromImage;
    ASSERT_EQ(fromImage.OpenImage(&image), 0);
    for (KvdReader* reader : {&fromFile, &fromImage}) {
        EXPECT_EQ(reader->Sections().Count(), 3u);
        // The section was written as "Contents"; lookup ignores case.
        ASSERT_EQ(reader->ReadSection("contents", plain, packed), 0);
        EXPECT_EQ(Contents(plain), text);
        ASSERT_EQ(reader->ReadSection("Project1", plain, packed), 0);
        EXPECT_EQ(Contents(plain), noise);
        ASSERT_EQ(reader->ReadSection("Empty", plain, packed), 0);
        // plain still held the noise before this read, so an empty section must clear it, not
        // leave it alone.
        EXPECT_TRUE(Contents(plain).empty());
        EXPECT_EQ(reader->ReadSection("Missing", plain, packed), -1);
    }
}

TEST_F(KvdFileTest, NamesKeepHighCharactersAndAlikeNamesShareOneEntry) {
    std::string path = folder + "p.kvd";
    ASSERT_EQ(Write(path, {{"Caf\xE9", text}, {"Form1", {1, 2, 3}}, {"FORM1", {4, 5, 6, 7}}}), 0);
    std::vector<uint8_t> file = ReadAll(path);
    // Three sections were written, but Form1 and FORM1 differ only in case and count as one.
    EXPECT_EQ(Int32At(file, 8), 2);
    KvdReader reader;
    ASSERT_EQ(reader.OpenFile(path.c_str()), 0);
    KvdDirectoryEntry* cafe = reader.Sections().Find("Caf\xE9");
    ASSERT_NE(cafe, nullptr);
    EXPECT_STREQ(cafe->Name(), "Caf\xE9");
    uint8_t record[80];
    cafe->ToRecord(record);
    // The fourth character sits at 8 + 2 * 3 = 14. As a signed char 0xE9 is -23, which widens to
    // 0xFFE9 and is stored low byte first as E9 FF.
    EXPECT_EQ(record[8 + 6], 0xE9);
    EXPECT_EQ(record[9 + 6], 0xFF);   // sign-extended unit
    ASSERT_EQ(reader.ReadSection("form1", plain, packed), 0);
    EXPECT_EQ(Contents(plain), (std::vector<uint8_t>{4, 5, 6, 7}));   // the later one written

    KvdWriter writer;
    ASSERT_EQ(writer.Begin((folder + "q.kvd").c_str()), 0);
    Fill(plain, text);
    // The name field runs from 8 to 76, which is 68 bytes or 34 units. One is needed for the
    // closing zero, so 33 characters fit and 34 do not. The refusal leaves the writer able to take
    // the next section.
    EXPECT_EQ(writer.WriteSection(std::string(34, 'n').c_str(), plain, packed), -1);   // no room for the name
    EXPECT_EQ(writer.WriteSection(std::string(33, 'n').c_str(), plain, packed), 0);
}

TEST_F(KvdFileTest, DamagedFilesAreRefused) {
    std::string path = folder + "good.kvd";
    ASSERT_EQ(Write(path, {{"Contents", text}, {"Project1", noise}}), 0);
    const std::vector<uint8_t> good = ReadAll(path);
    const int32_t directory = Int32At(good, 4);
    // The damage functions are plain pointers, so their lambdas cannot capture and get the
    // directory offset as an argument.
    struct Case { const char* what; void (*damage)(std::vector<uint8_t>&, int32_t); };
    // Each case breaks one rule. For example, 0x7FFFFFF0 plus 160 bytes of directory exceeds the
    // int32 range, so a check that adds in 32 bits would wrap. An offset of d - 2 leaves two bytes
    // before the directory, fewer than the section's stored size.
    Case cases[] = {
        {"version 2", [](std::vector<uint8_t>& f, int32_t) { kvd::PutInt32(f.data(), 2); }},
        {"shorter than a header", [](std::vector<uint8_t>& f, int32_t) { f.resize(11); }},
        {"directory cut short", [](std::vector<uint8_t>& f, int32_t) { f.resize(f.size() - 1); }},
        {"directory past the end", [](std::vector<uint8_t>& f, int32_t) { kvd::PutInt32(f.data() + 4, 0x7FFFFFF0); }},
        {"negative entry count", [](std::vector<uint8_t>& f, int32_t) { kvd::PutInt32(f.data() + 8, -1); }},
        {"section beyond the directory",
         [](std::vector<uint8_t>& f, int32_t d) { kvd::PutInt32(f.data() + d + 76, d - 2); }},
        {"negative stored size", [](std::vector<uint8_t>& f, int32_t d) { kvd::PutInt32(f.data() + d + 4, -5); }},
        {"absurd unpacked size", [](std::vector<uint8_t>& f, int32_t d) { kvd::PutInt32(f.data() + d, 0x7FFFFFFF); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy, so damage does not add up.
        std::vector<uint8_t> bad = good;
        c.damage(bad, directory);
        WriteAll(folder + "bad.kvd", bad);
        KvdReader reader;
        EXPECT_EQ(reader.OpenFile((folder + "bad.kvd").c_str()), -1);
        EXPECT_FALSE(reader.IsOpen());
    }
    KvdReader missing;
    EXPECT_EQ(missing.OpenFile((folder + "none.kvd").c_str()), -1);

    // A coded section that no longer decodes opens, but cannot be read.
    std::vector<uint8_t> bad = good;
    // Contents starts at 12, right after the header, so this changes coded data only. The header
    // and directory still agree, which is why the file opens and Project1 still reads.
    for (int i = 12; i < 40; ++i) bad[i] ^= 0x5A;
    WriteAll(folder + "bad.kvd", bad);
    KvdReader reader;
    ASSERT_EQ(reader.OpenFile((folder + "bad.kvd").c_str()), 0);
    EXPECT_EQ(reader.ReadSection("Contents", plain, packed), -1);
    EXPECT_EQ(reader.ReadSection("Project1", plain, packed), 0);
}

TEST_F(KvdFileTest, TargetIsReplacedOnlyByACompleteWrite) {
    std::string path = folder + "p.kvd";
    ASSERT_EQ(Write(path, {{"Contents", text}}), 0);
    const std::vector<uint8_t> before = ReadAll(path);
    {
        KvdWriter writer;
        ASSERT_EQ(writer.Begin(path.c_str()), 0);
        Fill(plain, noise);
        ASSERT_EQ(writer.WriteSection("Contents", plain, packed), 0);
        EXPECT_EQ(ReadAll(path), before);   // nothing reaches the target before Commit
        writer.Abandon();
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"p.kvd"});   // no temporary file left

    // A target that cannot be replaced fails the commit and keeps its bytes.
    HANDLE locked = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Write(path, {{"Contents", noise}}), -1);
    // The handle shares nothing, so ReadAll could not open the file until it is closed.
    CloseHandle(locked);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"p.kvd"});

    // Saving over the file a project was opened from: its sections are still read from
    // the open file while the new one is written, which replaces it once it is closed.
    KvdReader reader;
    ASSERT_EQ(reader.OpenFile(path.c_str()), 0);
    KvdWriter writer;
    ASSERT_EQ(writer.Begin(path.c_str()), 0);
    ASSERT_EQ(reader.ReadSection("Contents", plain, packed), 0);
    // plain now holds the old text just read, which goes into the new file as "Old" before noise
    // takes its place in the buffer.
    ASSERT_EQ(writer.WriteSection("Old", plain, packed), 0);
    Fill(plain, noise);
    ASSERT_EQ(writer.WriteSection("Contents", plain, packed), 0);
    reader.Close();
    ASSERT_EQ(writer.Commit(), 0);
    KvdReader again;
    ASSERT_EQ(again.OpenFile(path.c_str()), 0);
    ASSERT_EQ(again.ReadSection("Contents", plain, packed), 0);
    EXPECT_EQ(Contents(plain), noise);
    ASSERT_EQ(again.ReadSection("Old", plain, packed), 0);
    EXPECT_EQ(Contents(plain), text);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"p.kvd"});
}

TEST_F(KvdFileTest, StoredSectionsCopyUnchanged) {
    std::string from = folder + "a.kvd", to = folder + "b.kvd";
    ASSERT_EQ(Write(from, {{"Member", text}}), 0);
    KvdReader reader;
    ASSERT_EQ(reader.OpenFile(from.c_str()), 0);
    KvdDirectoryEntry* entry = reader.Sections().Find("Member");
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(reader.ReadStored(*entry, packed), 0);
    KvdWriter writer;
    ASSERT_EQ(writer.Begin(to.c_str()), 0);
    // The unpacked size is passed along with the stored bytes because lh4::Expand has to be told
    // how much to produce.
    ASSERT_EQ(writer.WriteStoredSection("Member", entry->UnpackedSize(), packed), 0);
    ASSERT_EQ(writer.Commit(), 0);
    KvdReader copy;
    ASSERT_EQ(copy.OpenFile(to.c_str()), 0);
    ASSERT_EQ(copy.ReadSection("Member", plain, packed), 0);
    EXPECT_EQ(Contents(plain), text);
}

TEST_F(KvdFileTest, AtMostTwentyFilesAreOpenAtOnce) {
    std::string path = folder + "p.kvd";
    ASSERT_EQ(Write(path, {{"Contents", text}}), 0);
    // The count is shared by all readers and writers, so a file left open by an earlier test would
    // spoil the limit below.
    ASSERT_EQ(KvdFile::OpenCount(), 0);
    std::vector<std::unique_ptr<KvdReader>> readers;
    for (int i = 0; i < KvdFile::MaxOpenFiles; ++i) {
        readers.push_back(std::make_unique<KvdReader>());
        ASSERT_EQ(readers.back()->OpenFile(path.c_str()), 0);
    }
    KvdReader extra;
    EXPECT_EQ(extra.OpenFile(path.c_str()), -1);
    KvdWriter writer;
    // A writer takes a place under the same limit as the readers.
    EXPECT_EQ(writer.Begin((folder + "q.kvd").c_str()), -1);
    // Destroying one reader frees its place, and extra can be used again after its failed open.
    readers.pop_back();
    EXPECT_EQ(extra.OpenFile(path.c_str()), 0);
}
