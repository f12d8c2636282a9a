// Damaged files fail cleanly, and saves that cannot complete leave the old file as it was.
#include <objbase.h>
#include "DepStorageFixture.h"
#include "KvdFormat.h"

struct DepStorageDamageTest : DepStorageTest {
    std::string path;
    Bytes good;
    void SetUp() override {
        DepStorageTest::SetUp();
        path = PathOf("demo.kvd");
        ASSERT_EQ(SaveProject(path, BuildProject(600)), KvOk);
        good = ReadFileBytes(path);
    }
    // Opens the bytes as a project and reads every member; answers whether all of it
    // worked. Whatever the bytes, this must come back. Images come through a memory
    // stream (the same reader as files, without a file per attempt); fromFile goes
    // through a file.
    bool ReadsCompletely(const Bytes& bytes, bool fromFile = false) {
        ProjectStorage* storage = NewStorage();
        CompDesc* root = nullptr;
        if (Open(storage, bytes, fromFile, &root) != KvOk) {
            EXPECT_EQ(root, nullptr);
            return false;
        }
        Own(root);
        bool all = true;
        for (const char* name : {"Form1", "Form2"}) {
            CompDesc* member = Member(root, "Forms", name);
            all = all && member && storage->LoadComponent(member) == KvOk;
        }
        CompDesc* module1 = Member(root, "Modules", "Module1");
        return all && module1 && storage->LoadComponent(module1) == KvOk;
    }
    KvStatus Open(ProjectStorage* storage, const Bytes& bytes, bool fromFile, CompDesc** root) {
        if (fromFile) {
            WriteFileBytes(path, bytes);
            return storage->Load(path.c_str(), root);
        }
        return OpenImage(storage, bytes, root);
    }
    // Frees what the last attempts made, so thousands of attempts stay small.
    void Sweep() {
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        owned.clear();
    }
};

TEST_F(DepStorageDamageTest, GoodImageReadsCompletely) {
    EXPECT_TRUE(ReadsCompletely(good, true));
    Sweep();
    EXPECT_TRUE(ReadsCompletely(good, false));
}

TEST_F(DepStorageDamageTest, EveryTruncationIsRefused) {
    for (size_t length = 0; length < good.size(); ++length) {
        EXPECT_FALSE(ReadsCompletely(Bytes(good.begin(), good.begin() + length))) << length;
        Sweep();
    }
    for (size_t length : {size_t{0}, size_t{11}, good.size() / 2, good.size() - 1}) {
        EXPECT_FALSE(ReadsCompletely(Bytes(good.begin(), good.begin() + length), true)) << length;
        Sweep();
    }
}

TEST_F(DepStorageDamageTest, OtherVersionsAreRefused) {
    for (int32_t version : {0, 2, -1, 0x100}) {
        Bytes bytes = good;
        kvd::PutInt32(bytes.data(), version);
        EXPECT_FALSE(ReadsCompletely(bytes, true)) << version;
        Sweep();
    }
}

// A flipped bit in the header, the directory's sizes and offsets or a coded section is
// caught; one inside bytes stored raw, or in the unused units of a directory name, cannot
// be told from data (the format has no checksum). No flip may crash or overread.
TEST_F(DepStorageDamageTest, FlippedBitsNeverCrash) {
    for (size_t at = 0; at < good.size(); ++at) {
        Bytes bytes = good;
        bytes[at] ^= static_cast<uint8_t>(1u << (at % 8));
        bool read = ReadsCompletely(bytes);
        if (at < 12) EXPECT_FALSE(read) << at;
        Sweep();
    }
}

TEST_F(DepStorageDamageTest, DirectoryEntriesOutsideTheFileAreRefused) {
    int32_t directory = kvd::GetInt32(good.data() + 4);
    for (int32_t field : {0, 4, 76}) {
        for (int32_t value : {-1, 0x7FFFFFFF, directory}) {
            Bytes bytes = good;
            kvd::PutInt32(bytes.data() + directory + field, value);
            EXPECT_FALSE(ReadsCompletely(bytes)) << field << " " << value;
            Sweep();
        }
    }
}

struct DepStorageSaveTest : DepStorageTest {
    std::string path;
    Bytes before;
    ProjectStorage* storage = nullptr;
    CompDesc* root = nullptr;
    void SetUp() override {
        DepStorageTest::SetUp();
        path = PathOf("demo.kvd");
        ASSERT_EQ(SaveProject(path, BuildProject()), KvOk);
        before = ReadFileBytes(path);
        storage = NewStorage();
        ASSERT_EQ(storage->Load(path.c_str(), &root), KvOk);
        Own(root);
    }
    void ExpectOldFileIntact() {
        EXPECT_EQ(ReadFileBytes(path), before);
        EXPECT_EQ(FolderFiles(), std::vector<std::string>{"demo.kvd"});
    }
};

// Saving over the file the project was read from, with no member read yet, keeps every
// member: they are read before the file is replaced.
TEST_F(DepStorageSaveTest, SavingOverItsOwnFileKeepsUnreadMembers) {
    ASSERT_EQ(storage->SaveAs(path.c_str(), root), KvOk);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"demo.kvd"});
    ProjectStorage* reader = NewStorage();
    CompDesc* again = nullptr;
    ASSERT_EQ(reader->Load(path.c_str(), &again), KvOk);
    Own(again);
    for (const char* name : {"Form1", "Form2"}) ASSERT_EQ(reader->LoadComponent(Member(again, "Forms", name)), KvOk);
    ASSERT_EQ(reader->LoadComponent(Member(again, "Modules", "Module1")), KvOk);
    CompDesc* expected = BuildProject();
    SaveAll(expected);   // a method's flag word settles with its first save
    EXPECT_EQ(Canonical(again), Canonical(expected));
    // The storage reads from the file now in place.
    auto* module1 = Make<CompDesc>("CompDesc", "Module1");
    EXPECT_EQ(storage->LoadComponent(module1), KvOk);
}

// The last member cannot be written (its name does not fit a directory entry) after
// every other section was written already.
TEST_F(DepStorageSaveTest, FailingLastMemberLeavesTheOldFile) {
    std::string longName(40, 'N');
    ASSERT_EQ(Group(root, "Modules")->AddComponent(Make<CompDesc>("CompDesc", longName.c_str())), KvOk);
    EXPECT_EQ(storage->SaveAs(path.c_str(), root), KvFail);
    ExpectOldFileIntact();
    // The storage still reads the old file, and the project saves once it is sound.
    EXPECT_EQ(storage->LoadComponent(Member(root, "Forms", "Form2")), KvOk);
    ASSERT_EQ(Group(root, "Modules")->RemoveComponentAt(1), KvOk);
    EXPECT_EQ(storage->SaveAs(path.c_str(), root), KvOk);
}

TEST_F(DepStorageSaveTest, UnreadableMemberLeavesTheOldFile) {
    // Renamed before it was read: no section of its new name exists to read it from.
    Member(root, "Forms", "Form2")->SetName("Renamed", 0);
    EXPECT_EQ(storage->SaveAs(path.c_str(), root), KvFail);
    ExpectOldFileIntact();
}

TEST_F(DepStorageSaveTest, SectionNamesMustBeUnique) {
    for (const char* name : {"FORM1", "Contents", "demo"}) {
        CompDesc* project = BuildProject(10);
        auto* twin = Make<CompDesc>("CompDesc", name);
        Group(project, "Modules")->AddComponent(twin);
        EXPECT_EQ(SaveProject(path, project), KvFail) << name;
        ExpectOldFileIntact();
        // The user learns which name is taken twice.
        EXPECT_EQ(TakeLastError(), std::string("5: The project cannot be saved: more than one of its components is named ") +
                                       name + " (names are compared without regard to case), and a project file keeps "
                                              "one section per name.");
    }
}

TEST_F(DepStorageSaveTest, UnwritableTargetFails) {
    std::string nowhere = PathOf("no such folder\\demo.kvd");
    EXPECT_EQ(storage->SaveAs(nowhere.c_str(), root), KvFail);
    EXPECT_EQ(storage->SaveAs(path.c_str(), nullptr), KvFail);
    EXPECT_EQ(storage->SaveAs(nullptr, root), KvFail);
    ExpectOldFileIntact();
    char* file = nullptr;
    storage->GetFileName(&file);
    EXPECT_EQ(std::string(file), path);
}

TEST_F(DepStorageSaveTest, MissingFileFailsLoad) {
    CompDesc* none = reinterpret_cast<CompDesc*>(1);
    EXPECT_EQ(NewStorage()->Load(PathOf("absent.kvd").c_str(), &none), KvFail);
    EXPECT_EQ(none, nullptr);
}
