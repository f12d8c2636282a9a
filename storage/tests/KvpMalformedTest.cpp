// Damaged and unusual .kvp files: each fails with a clear status and no crash, a failed
// save leaves the old file as it was, and the older and compressed layouts still open.
#include <fstream>
#include "KvpFixture.h"
#include "StorageStream.h"

namespace {
// Replaces (or creates) one stream inside an existing compound file.
bool PutStream(const std::string& path, const std::vector<std::string>& storages, const char* name, const Bytes& bytes) {
    IStorage* current = nullptr;
    const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    if (FAILED(StgOpenStorage(KvpTest::Wide(path).c_str(), nullptr, mode, nullptr, 0, &current))) return false;
    std::vector<IStorage*> chain{current};
    for (const std::string& storage : storages) {
        IStorage* next = nullptr;
        if (FAILED(chain.back()->OpenStorage(KvpTest::Wide(storage).c_str(), nullptr, mode, nullptr, 0, &next))) break;
        chain.push_back(next);
    }
    bool ok = chain.size() == storages.size() + 1;
    IStream* stream = nullptr;
    ok = ok && SUCCEEDED(chain.back()->CreateStream(KvpTest::Wide(name).c_str(), STGM_CREATE | mode, 0, 0, &stream));
    ULONG moved = 0;
    ok = ok && (bytes.empty() || SUCCEEDED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &moved)));
    if (stream) stream->Release();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Release();
    return ok;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes Marker = {0xFF, 0x05, 0x01, 0xFF};
const Bytes NoMembers = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};   // relations and the four counts

// Points the process's temporary folder (TMP and TEMP, which GetTempPath reads) at the
// test's own folder while it lives: the storage expands compressed files into temporary
// files there, and the counts below must not see those of test programs running beside.
class OwnTemporaryFolder {
public:
    explicit OwnTemporaryFolder(const std::string& folder) {
        for (int i = 0; i < 2; ++i) {
            char value[MAX_PATH] = "";
            had_[i] = GetEnvironmentVariableA(kNames[i], value, sizeof value) > 0;
            saved_[i] = value;
            SetEnvironmentVariableA(kNames[i], folder.c_str());
        }
    }
    ~OwnTemporaryFolder() {
        for (int i = 0; i < 2; ++i) SetEnvironmentVariableA(kNames[i], had_[i] ? saved_[i].c_str() : nullptr);
    }

private:
    static constexpr const char* kNames[2] = {"TMP", "TEMP"};
    bool had_[2] = {};
    std::string saved_[2];
};

int CountTemporaryFiles(const char* prefix) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((std::string(folder) + prefix + "*.tmp").c_str(), &found);
    int count = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do ++count; while (FindNextFileA(h, &found));
    FindClose(h);
    return count;
}
}

TEST_F(KvpTest, DamagedFilesAreRefusedWithoutACrash) {
    const std::string good = PathOf("good.kvp");
    ASSERT_EQ(SaveKvp(good, BuildProject(10)), KvOk);
    const Bytes goodBytes = ReadFileBytes(good);
    struct Case {
        const char* what;
        Bytes ordering;
    };
    const Case cases[] = {
        {"empty record", {}},
        {"negative child count", Concat({Marker, {0xFF, 0xFF}})},
        {"name longer than the record", Concat({Marker, {1, 0, 0x10, 0, 'a', 0}})},
        {"child without a storage", Concat({Marker, {1, 0, 1, 0, 'Z', 0}, NoMembers})},
        {"count of a kind without its stream", Concat({Marker, {0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0}})},
        {"counts cut short", Concat({Marker, {0, 0, 0, 0, 1}})},
    };
    for (const Case& c : cases) {
        const std::string path = PathOf("bad.kvp");
        WriteFileBytes(path, goodBytes);
        ASSERT_TRUE(PutStream(path, {}, "ComponentOrdering", c.ordering)) << c.what;
        ProjectStorage* storage = NewKvpStorage();
        CompDesc* root = reinterpret_cast<CompDesc*>(1);
        EXPECT_NE(storage->Load(path.c_str(), &root), KvOk) << c.what;
        EXPECT_EQ(root, nullptr) << c.what;
        char* file = nullptr;
        EXPECT_EQ(storage->GetFileName(&file), KvFail) << c.what;   // nothing stays open
    }
    // A member whose elements are damaged fails when it is read, and only then.
    const std::string path = PathOf("member.kvp");
    WriteFileBytes(path, goodBytes);
    ASSERT_TRUE(PutStream(path, {"Contents", "Forms", "Contents", "Form1"}, "Attribute", {0x0A, 0x05}));
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(path, &storage);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(storage->LoadComponent(Member(root, "Forms", "Form1")), KvFail);
    EXPECT_EQ(storage->LoadComponent(Member(root, "Forms", "Form2")), KvOk);
}

// Projects whose compound-file directory links run in a cycle or out of range (with
// damaged sizes and stream bytes beside): the platform's storage code followed such a
// link without end. Each load runs on a thread of its own so that one that never ends
// fails the test instead of stopping it.
TEST_F(KvpTest, CyclicDirectoryLinksAreRefusedAsDamaged) {
    struct Load {
        KvpTest* test;
        std::string path;
        KvStatus status = KvOk;
        CompDesc* root = reinterpret_cast<CompDesc*>(1);
        static DWORD WINAPI Run(void* self) {
            auto* load = static_cast<Load*>(self);
            KvObject* object = nullptr;
            if (load->test->cache.CreateComponent("Storage", &object) != KvOk || !object) return 1;
            load->status = static_cast<ProjectStorage*>(object)->Load(load->path.c_str(), &load->root);
            if (load->root) load->root->Release();
            object->Release();
            return 0;
        }
    };
    for (const char* name : {"directory-cycle-1.kvp", "directory-cycle-2.kvp", "directory-cycle-3.kvp"}) {
        auto* load = new Load{this, std::string(KVP_DAMAGED_FOLDER) + "/" + name};
        HANDLE thread = CreateThread(nullptr, 0, &Load::Run, load, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        const bool ended = WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0;
        CloseHandle(thread);
        ASSERT_TRUE(ended) << name << " is still being read";   // the stuck load keeps its state
        EXPECT_EQ(load->status, static_cast<KvStatus>(STG_E_DOCFILECORRUPT & 0xFFFF)) << name;   // "damaged"
        EXPECT_EQ(load->root, nullptr) << name;
        delete load;
    }
}

TEST_F(KvpTest, FilesThatAreNoProjectAreRefused) {
    OwnTemporaryFolder temporary(folder);
    int before = CountTemporaryFiles("kvc");
    const std::string text = PathOf("text.kvp");
    std::ofstream(text, std::ios::binary) << "this is no project file at all";
    const std::string empty = PathOf("empty.kvp");
    std::ofstream(empty, std::ios::binary).close();
    const std::string bare = PathOf("bare.kvp");   // a compound file without a project
    IStorage* storage = nullptr;
    ASSERT_HRESULT_SUCCEEDED(StgCreateDocfile(Wide(bare).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage));
    storage->Release();
    for (const std::string& path : {text, empty, bare, PathOf("missing.kvp")}) {
        CompDesc* root = nullptr;
        EXPECT_NE(NewKvpStorage()->Load(path.c_str(), &root), KvOk) << path;
        EXPECT_EQ(root, nullptr) << path;
    }
    EXPECT_EQ(CountTemporaryFiles("kvc"), before);   // expansions that led nowhere are gone
}

TEST_F(KvpTest, PathsThatLeadNowhereFailLoadComponent) {
    const std::string path = PathOf("demo.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject(10)), KvOk);
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(path, &storage);
    ASSERT_NE(root, nullptr);
    for (const char* bad : {"xForms", ".Forms.Nobody", ".Forms\\", "-Forms"}) {
        auto* stranger = Make<CompDesc>("CompDesc", "Stranger");
        stranger->SetFlag(FlagLoaded, 0);
        stranger->SetExtraText(bad);
        EXPECT_NE(storage->LoadComponent(stranger), KvOk) << bad;
        EXPECT_FALSE(IsLoaded(stranger)) << bad;
    }
    auto* unrecorded = Make<CompDesc>("CompDesc", "New");   // never read from this file
    EXPECT_EQ(storage->LoadComponent(unrecorded), KvFail);
}

TEST_F(KvpTest, FailedSaveLeavesTheOldFileAsItWas) {
    const std::string path = PathOf("keep.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject(10)), KvOk);
    const Bytes before = ReadFileBytes(path);
    ProjectStorage* storage = nullptr;
    CompDesc* root = OpenKvp(path, &storage);
    ASSERT_NE(root, nullptr);
    // OLE refuses element names longer than 31 characters: the member cannot be written.
    auto* tooLong = Make<CompDesc>("CompDesc", "AVeryLongComponentNameBeyondThirtyOne");
    Group(root, "Modules")->AddComponent(tooLong);
    EXPECT_NE(storage->SaveAs(path.c_str(), root), KvOk);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"keep.kvp"});
    // The storage still reads from the file it had open.
    EXPECT_EQ(storage->LoadComponent(Member(root, "Forms", "Form1")), KvOk);
}

TEST_F(KvpTest, OrderingMarkerAtTheEndIsReadFromTheStart) {
    const std::string path = PathOf("tail.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject(10)), KvOk);
    // The root's record with its marker moved behind the counts.
    Bytes ordering = StreamBytes(path, {}, "ComponentOrdering");
    ASSERT_GE(ordering.size(), 4u);
    Bytes moved(ordering.begin() + 4, ordering.end());
    moved.insert(moved.end(), Marker.begin(), Marker.end());
    ASSERT_TRUE(PutStream(path, {}, "ComponentOrdering", moved));
    CompDesc* root = OpenKvp(path);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(CountOf(root, &CompDesc::GetComponentCount), 2);
    EXPECT_EQ(CountOf(root, &CompDesc::GetAttributeCount), 1);
}

TEST_F(KvpTest, OlderLayoutKeepsOneStreamPerElement) {
    const std::string path = PathOf("older.kvp");
    IStorage* file = nullptr;
    const DWORD mode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    ASSERT_HRESULT_SUCCEEDED(StgCreateDocfile(Wide(path).c_str(), mode, 0, &file));
    auto put = [&](IStorage* where, const char* name, Stream* bytes) {
        IStream* stream = nullptr;
        ASSERT_HRESULT_SUCCEEDED(where->CreateStream(Wide(name).c_str(), mode, 0, 0, &stream));
        uint32_t length = 0;
        bytes->GetLength(&length);
        ULONG moved = 0;
        stream->Write(bytes->Data(), length, &moved);
        stream->Release();
    };
    StorageStream data, ordering, element;
    auto* root = Make<CompDesc>("CompDesc", "Old");
    root->Save(&data, 0x40);
    put(file, "ComponentData", &data);
    // No children; attributes "Caption" and "Width"; no methods; no events.
    ordering.WriteShort(0);
    ordering.WriteShort(2);
    ordering.WriteString("Caption");
    ordering.WriteString("Width");
    ordering.WriteShort(0);
    ordering.WriteShort(0);
    put(file, "ComponentOrdering", &ordering);
    IStorage* attributes = nullptr;
    ASSERT_HRESULT_SUCCEEDED(file->CreateStorage(L"Attribute", mode, 0, 0, &attributes));
    for (const char* name : {"Caption", "Width"}) {
        element.SeekWrite(0, 0, nullptr);
        Make<Attribute>("Attribute", name)->Save(&element, 0xFFFFFFFF);
        put(attributes, name, &element);
    }
    attributes->Release();
    file->Release();

    CompDesc* loaded = OpenKvp(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(CountOf(loaded, &CompDesc::GetAttributeCount), 2);
    KvComponent* width = nullptr;
    EXPECT_EQ(loaded->GetAttributeByName("Width", &width, 0), KvOk);
    Own(width);
}

namespace {
// An SZDD file (the platform's LZ format) holding `plain`, every byte a literal.
Bytes Szdd(const Bytes& plain) {
    Bytes out = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33, 'A', 0};
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(plain.size() >> shift));
    for (size_t at = 0; at < plain.size(); at += 8) {
        out.push_back(0xFF);
        for (size_t i = at; i < plain.size() && i < at + 8; ++i) out.push_back(plain[i]);
    }
    return out;
}
}

TEST_F(KvpTest, CompressedProjectOpensAndItsExpansionGoesWithTheStorage) {
    const std::string plain = PathOf("plain.kvp");
    CompDesc* original = BuildProject(50);
    ASSERT_EQ(SaveKvp(plain, original), KvOk);
    const std::string packed = PathOf("packed.kvp");
    WriteFileBytes(packed, Szdd(ReadFileBytes(plain)));
    OwnTemporaryFolder temporary(folder);
    int before = CountTemporaryFiles("kvc");
    KvObject* object = nullptr;
    ASSERT_EQ(cache.CreateComponent("Storage", &object), KvOk);
    auto* storage = static_cast<ProjectStorage*>(object);
    CompDesc* root = nullptr;
    ASSERT_EQ(storage->Load(packed.c_str(), &root), KvOk);
    Own(root);
    EXPECT_EQ(CountTemporaryFiles("kvc"), before + 1);
    KvObject* project = nullptr;
    ASSERT_EQ(cache.CreateComponent("Project", &project), KvOk);
    static_cast<Project*>(project)->SetDescriptionAndStorage(root, storage);
    ASSERT_EQ(storage->LoadComponent(Member(root, "Forms", "Form1")), KvOk);
    EXPECT_EQ(Whole(Member(root, "Forms", "Form1")), Whole(Member(original, "Forms", "Form1")));
    project->Release();
    object->Release();
    EXPECT_EQ(CountTemporaryFiles("kvc"), before);
}
