// A short fuzz run of the .kvp reader: in a saved project, one stream at a time (an
// ordering record, a description's data, an element stream) is replaced by a mutant,
// then the project is opened from the storage and every description read. Each must
// open or fail cleanly, never crash or hang. The compound file itself stays intact: its
// parsing is the platform's.
#include "KvpFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"

namespace {
constexpr DWORD Exclusive = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// The path of every stream below a storage, each as its storage names and its own name.
void ListStreams(IStorage* storage, std::vector<std::wstring>& prefix, std::vector<std::vector<std::wstring>>& out) {
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return;
    STATSTG stat;
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        prefix.push_back(stat.pwcsName);
        if (stat.type == STGTY_STREAM) out.push_back(prefix);
        IStorage* child = nullptr;
        if (stat.type == STGTY_STORAGE &&
            SUCCEEDED(storage->OpenStorage(stat.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child))) {
            ListStreams(child, prefix, out);
            child->Release();
        }
        prefix.pop_back();
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
}

// Runs visit(stream) on the stream at path; the storages on the way stay open meanwhile.
template <class Visit> bool AtStream(IStorage* root, const std::vector<std::wstring>& path, Visit visit) {
    std::vector<IStorage*> chain{root};
    root->AddRef();
    bool ok = true;
    for (size_t i = 0; ok && i + 1 < path.size(); ++i) {
        IStorage* next = nullptr;
        ok = SUCCEEDED(chain.back()->OpenStorage(path[i].c_str(), nullptr, Exclusive, nullptr, 0, &next));
        if (ok) chain.push_back(next);
    }
    IStream* stream = nullptr;
    ok = ok && SUCCEEDED(chain.back()->OpenStream(path.back().c_str(), nullptr, Exclusive, 0, &stream));
    if (ok) ok = visit(stream);
    if (stream) stream->Release();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Release();
    return ok;
}

Bytes ReadWhole(IStream* stream) {
    Bytes bytes;
    uint8_t buffer[4096];
    ULONG moved = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &moved)) && moved > 0) bytes.insert(bytes.end(), buffer, buffer + moved);
    return bytes;
}
}  // namespace

TEST_F(KvpTest, MutatedStreamsOpenOrFailCleanly) {
    std::string path = PathOf("seed.kvp");
    ASSERT_EQ(SaveKvp(path, BuildProject(300)), KvOk);
    const Bytes file = ReadFileBytes(path);
    std::vector<std::vector<std::wstring>> streams;
    {
        IStorage* storage = nullptr;
        ASSERT_HRESULT_SUCCEEDED(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage));
        std::vector<std::wstring> prefix;
        ListStreams(storage, prefix, streams);
        storage->Release();
    }
    ASSERT_GE(streams.size(), 20u);
    Mutator mutator(0x5B9);
    int opened = 0, refused = 0;
    for (int round = 0, rounds = FuzzRounds(2500); round < rounds; ++round) {
        // A fresh copy of the file in memory, one stream of it mutated.
        ILockBytes* bytes = nullptr;
        ASSERT_HRESULT_SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes));
        ULARGE_INTEGER start = {};
        ULONG moved = 0;
        ASSERT_HRESULT_SUCCEEDED(bytes->WriteAt(start, file.data(), static_cast<ULONG>(file.size()), &moved));
        IStorage* storage = nullptr;
        ASSERT_HRESULT_SUCCEEDED(StgOpenStorageOnILockBytes(bytes, nullptr, Exclusive, nullptr, 0, &storage));
        const auto& target = streams[mutator.Below(streams.size())];
        ASSERT_TRUE(AtStream(storage, target, [&](IStream* stream) {
            Bytes mutant = mutator.Mutate(ReadWhole(stream));
            ULARGE_INTEGER size;
            size.QuadPart = mutant.size();
            LARGE_INTEGER zero = {};
            ULONG written = 0;
            return SUCCEEDED(stream->SetSize(size)) && SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr)) &&
                   (mutant.empty() || SUCCEEDED(stream->Write(mutant.data(), static_cast<ULONG>(mutant.size()), &written)));
        }));
        ProjectStorage* reader = NewKvpStorage();
        ProjectStorageSource source{ProjectStorageSource::KindStorage, storage};
        CompDesc* root = nullptr;
        if (reader->LoadFromSource(&source, &root) == KvOk && root) {
            Own(root);
            ++opened;
            for (const char* group : {"Forms", "Modules"})
                for (const char* name : {"Form1", "Form2", "Module1"})
                    if (CompDesc* member = Member(root, group, name)) reader->LoadComponent(member);
        } else {
            ASSERT_EQ(root, nullptr) << "round " << round;
            ++refused;
        }
        for (auto it = owned.rbegin(); it != owned.rend(); ++it) (*it)->Release();
        owned.clear();
        storage->Release();
        bytes->Release();
        TakeErrors();
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(refused, 0);
}
