// The project control's saved state from outside: mutants of a saved stream and of the
// project stream of a saved storage are loaded into new controls, each loading or failing with E_FAIL, never a crash;
// and loading good, damaged and mutated states over and over keeps the process's memory flat.
#include <psapi.h>
#include "ControlFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"
#include "QuickBoxCloser.h"

namespace {
using namespace kvoletest;

// The process's private memory as the system counts it: under Wine this takes in what its
// own libraries hold beside the process's heaps (windows, fonts, GDI objects), which a
// walk of the committed regions does not see.
size_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PagefileUsage : 0;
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
    // The seeds themselves load: few mutants do, and a run may have none that does.
    ASSERT_EQ(LoadStream(stream), S_OK);
    ASSERT_EQ(LoadStorage(storage), S_OK);
    Mutator mutator(0x5A7E);
    int loaded = 0, failed = 0;
    for (int round = 0, rounds = FuzzRounds(120); round < rounds; ++round) {
        const bool asStorage = round % 2 == 1;
        HRESULT result = asStorage ? LoadStorage(mutator.Mutate(storage)) : LoadStream(mutator.Mutate(stream));
        ASSERT_TRUE(result == S_OK || result == E_FAIL) << "round " << round << ": " << std::hex << result;
        ++(result == S_OK ? loaded : failed);
    }
    printf("%d loaded, %d failed\n", loaded, failed);
    EXPECT_GT(failed, 0);
}

// Good, damaged and mutated states, as streams and storages, loaded into new controls and
// released again and again: after the first rounds have made what the process keeps, the
// memory stays where it was. The bound is 40 KB a load; the leak the fuzz runs once met
// (about 100 KB a load, until the process ended) passes it more than twice over.
TEST_F(SavedState, RepeatedLoadsAndReleasesKeepTheMemoryFlat) {
    const std::vector<uint8_t> stream = Bytes(SavedStream()), storage = SavedStorage();
    std::vector<uint8_t> truncated(stream.begin(), stream.begin() + stream.size() / 2);
    std::vector<uint8_t> damagedStorage(storage.begin(), storage.begin() + storage.size() / 3);
    QuickBoxCloser boxes;
    Mutator mutator(0x1EA4);
    auto loadedOrRefused = [](HRESULT result) { return result == S_OK || result == E_FAIL; };
    auto round = [&](int i) {
        switch (i % 6) {
        case 0: return LoadStream(stream) == S_OK;
        case 1: return LoadStream(truncated) == E_FAIL;
        case 2: return LoadStorage(storage) == S_OK;
        case 3: return LoadStorage(damagedStorage) == E_FAIL;
        case 4: return loadedOrRefused(LoadStream(mutator.Mutate(stream)));
        default: return loadedOrRefused(LoadStorage(mutator.Mutate(storage)));
        }
    };
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(round(i)) << i;
    const size_t before = PrivateBytes();
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(round(i)) << i;
    const size_t after = PrivateBytes();
    EXPECT_LT(after, before + 8u * 1024 * 1024) << "grew from " << before << " to " << after << " bytes";
}

// Each control here is the only one in the process, so each load starts an environment
// and its release ends it again, and the libraries the environment loads are unloaded and
// loaded again each time: what a library's copy of the run time takes when it loads must
// be given back when it unloads. A copy of the thread library used to take a slot of the
// platform's per-thread table for good, until none was left and the process ended; each
// copy of the C++ run time left its emergency exception pool behind, about 125 KB of
// private memory a round here (600 KB of heap, of which the process touches a part).
// The bound is 40 KB a round; what is left, about 8 KB, is the thread library's own
// records of each copy, which it keeps until the process ends.
TEST_F(SavedState, ControlsLoadedOneAfterAnotherGiveBackTheirThreadSlotsAndMemory) {
    const std::vector<uint8_t> stream = Bytes(SavedStream()), storage = SavedStorage();
    const std::vector<uint8_t> truncated(stream.begin(), stream.begin() + stream.size() / 2);
    const std::vector<uint8_t> damagedStorage(storage.begin(), storage.begin() + storage.size() / 3);
    control->Close(OLECLOSE_NOSAVE);
    ASSERT_EQ(control->Release(), 0u);
    control = nullptr;
    QuickBoxCloser boxes;
    auto round = [&](int i) {
        switch (i % 4) {
        case 0: return LoadStream(stream) == S_OK;
        case 1: return LoadStorage(storage) == S_OK;
        case 2: return LoadStream(truncated) == E_FAIL;
        default: return LoadStorage(damagedStorage) == E_FAIL;
        }
    };
    auto lowestFreeSlot = [] {
        const DWORD slot = TlsAlloc();
        TlsFree(slot);
        return slot;
    };
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(round(i)) << i;
    const DWORD slotBefore = lowestFreeSlot();
    const size_t memoryBefore = PrivateBytes();
    const int rounds = 32;
    for (int i = 0; i < rounds; ++i) ASSERT_TRUE(round(i)) << i;
    const size_t memoryAfter = PrivateBytes();
    EXPECT_EQ(lowestFreeSlot(), slotBefore) << "the lowest free per-thread slot moved";
    EXPECT_LT(memoryAfter, memoryBefore + rounds * 40u * 1024)
        << "grew from " << memoryBefore << " to " << memoryAfter << " bytes in " << rounds << " rounds";
}

}  // namespace
