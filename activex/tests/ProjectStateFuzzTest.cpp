// The project control's saved state from outside: mutants of a saved stream and of the
// project stream of a saved storage are loaded into new controls, each loading or failing with E_FAIL, never a crash;
// and loading good and damaged states over and over keeps the process's memory flat.
#include "ControlFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "QuickBoxCloser.h"

namespace {
using namespace kvoletest;

// The bytes of committed private memory of the process (its heaps and blocks).
size_t CommittedPrivateBytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info;
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof info) == sizeof info;
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
        if (static_cast<const char*>(info.BaseAddress) + info.RegionSize < at) break;
    }
    return total;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

struct SavedState : ControlTest {
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_FALSE(SampleProject::Get().Image().empty()) << "the sample project could not be made";
    }

    // The control's state saved into a stream (extent header, project image).
    std::string SavedStream() {
        IStream* image = StreamOf(SampleProject::Get().Image());
        IPersistStreamInit* persist = As<IPersistStreamInit>(IID_IPersistStreamInit);
        EXPECT_EQ(persist->Load(image), S_OK);
        image->Release();
        IStream* saved = StreamOf("");
        EXPECT_EQ(persist->Save(saved, TRUE), S_OK);
        persist->Release();
        std::string bytes = StreamBytes(saved);
        saved->Release();
        return bytes;
    }

    // The project stream of a storage the control saved itself into. The fuzz runs mutate
    // this stream and not the compound file around it, which is the platform's to read.
    std::vector<uint8_t> SavedStorage() {
        ILockBytes* lockBytes = nullptr;
        IStorage* storage = nullptr;
        CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
        StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
        IPersistStorage* persist = As<IPersistStorage>(IID_IPersistStorage);
        EXPECT_EQ(persist->Save(storage, FALSE), S_OK);
        persist->SaveCompleted(nullptr);
        persist->Release();
        IStream* project = nullptr;
        EXPECT_EQ(storage->OpenStream(L"Elvane Project", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &project), S_OK);
        std::string bytes = project ? StreamBytes(project) : std::string();
        if (project) project->Release();
        storage->Release();
        lockBytes->Release();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A new control loading the bytes as a stream: S_OK or E_FAIL.
    static HRESULT LoadStream(const std::vector<uint8_t>& bytes) {
        IOleObject* fresh = nullptr;
        if (FAILED(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&fresh)))) return E_UNEXPECTED;
        IStream* stream = StreamOf(std::string(bytes.begin(), bytes.end()));
        IPersistStreamInit* persist = nullptr;
        fresh->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist));
        HRESULT result = persist->Load(stream);
        persist->Release();
        stream->Release();
        fresh->Close(OLECLOSE_NOSAVE);
        return fresh->Release() == 0 ? result : E_UNEXPECTED;
    }

    // A new control loading a storage whose project stream holds the bytes: S_OK or E_FAIL.
    static HRESULT LoadStorage(const std::vector<uint8_t>& bytes) {
        ILockBytes* lockBytes = nullptr;
        IStorage* storage = nullptr;
        CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
        StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
        IStream* project = nullptr;
        storage->CreateStream(L"Elvane Project", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &project);
        ULONG written = 0;
        if (!bytes.empty()) project->Write(bytes.data(), ULONG(bytes.size()), &written);
        project->Release();
        IOleObject* fresh = nullptr;
        HRESULT result = NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&fresh));
        if (SUCCEEDED(result)) {
            IPersistStorage* persist = nullptr;
            fresh->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
            result = persist->Load(storage);
            persist->Release();
            fresh->Close(OLECLOSE_NOSAVE);
            if (fresh->Release() != 0) result = E_UNEXPECTED;
        }
        storage->Release();
        lockBytes->Release();
        return result;
    }
};

TEST_F(SavedState, MutatedStreamsAndStoragesLoadOrFailWithEFail) {
    const std::vector<uint8_t> stream = Bytes(SavedStream()), storage = SavedStorage();
    ASSERT_GT(stream.size(), 100u);
    ASSERT_GT(storage.size(), 100u);
    QuickBoxCloser boxes;
    Mutator mutator(0x5A7E);
    int loaded = 0, failed = 0;
    for (int round = 0, rounds = FuzzRounds(120); round < rounds; ++round) {
        const bool asStorage = round % 2 == 1;
        HRESULT result = asStorage ? LoadStorage(mutator.Mutate(storage)) : LoadStream(mutator.Mutate(stream));
        ASSERT_TRUE(result == S_OK || result == E_FAIL) << "round " << round << ": " << std::hex << result;
        ++(result == S_OK ? loaded : failed);
    }
    printf("%d loaded, %d failed\n", loaded, failed);
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}

// Good and damaged states, as streams and storages, loaded into new controls and released
// again and again: after the first rounds have made what the process keeps, the memory
// stays where it was (a leak of one project a load would pass the bound many times over).
TEST_F(SavedState, RepeatedLoadsAndReleasesKeepTheMemoryFlat) {
    const std::vector<uint8_t> stream = Bytes(SavedStream()), storage = SavedStorage();
    std::vector<uint8_t> truncated(stream.begin(), stream.begin() + stream.size() / 2);
    std::vector<uint8_t> damagedStorage(storage.begin(), storage.begin() + storage.size() / 3);
    QuickBoxCloser boxes;
    auto round = [&](int i) {
        switch (i % 4) {
        case 0: return LoadStream(stream) == S_OK;
        case 1: return LoadStream(truncated) == E_FAIL;
        case 2: return LoadStorage(storage) == S_OK;
        default: return LoadStorage(damagedStorage) == E_FAIL;
        }
    };
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(round(i)) << i;
    const size_t before = CommittedPrivateBytes();
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(round(i)) << i;
    const size_t after = CommittedPrivateBytes();
    EXPECT_LT(after, before + 8u * 1024 * 1024) << "grew from " << before << " to " << after << " bytes";
}

}  // namespace
