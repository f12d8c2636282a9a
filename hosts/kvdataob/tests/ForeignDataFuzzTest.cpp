// A short fuzz run of foreign clipboard data: the storage of a copied component is kept
// sound while one of its streams at a time is mutated, and a foreign data object serves
// it to LoadFromData; each is taken back whole or refused with the library's message,
// never a crash, and the process's memory stays bounded. The compound file around the
// streams is the platform's to read and is not mutated.
#include <gtest/gtest.h>
#include <psapi.h>
#include <string>
#include <vector>
#include "DataObjectFixture.h"
#include "FuzzRounds.h"
#include "Mutator.h"

namespace {
using namespace kvdataobtest;

// A stream of the copied storage: its path of element names and its bytes.
struct StoredStream {
    std::vector<std::wstring> path;
    std::vector<uint8_t> bytes;
};

void CollectStreams(IStorage* storage, std::vector<std::wstring>& path, std::vector<StoredStream>& out) {
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return;
    STATSTG element{};
    while (elements->Next(1, &element, nullptr) == S_OK) {
        path.push_back(element.pwcsName);
        if (element.type == STGTY_STREAM) {
            IStream* stream = nullptr;
            if (SUCCEEDED(storage->OpenStream(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
                std::vector<uint8_t> bytes(size_t(element.cbSize.QuadPart));
                ULONG read = 0;
                if (!bytes.empty()) stream->Read(bytes.data(), ULONG(bytes.size()), &read);
                bytes.resize(read);
                out.push_back({path, bytes});
                stream->Release();
            }
        } else if (element.type == STGTY_STORAGE) {
            IStorage* inner = nullptr;
            if (SUCCEEDED(storage->OpenStorage(element.pwcsName, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner))) {
                CollectStreams(inner, path, out);
                inner->Release();
            }
        }
        path.pop_back();
        CoTaskMemFree(element.pwcsName);
    }
    elements->Release();
}

// A copy in memory of the seed storage (its class and every element), with the stream
// at `path` holding the bytes instead; all of it when the path is empty.
IStorage* CopyWithStream(IStorage* seed, const std::vector<std::wstring>& path, const std::vector<uint8_t>& bytes) {
    IStorage* root = nullptr;
    if (FAILED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0, &root)))
        return nullptr;
    if (FAILED(seed->CopyTo(0, nullptr, nullptr, root))) {
        root->Release();
        return nullptr;
    }
    if (path.empty()) return root;
    std::vector<IStorage*> opened{root};
    for (size_t part = 0; part + 1 < path.size(); ++part) {
        IStorage* inner = nullptr;
        if (FAILED(opened.back()->OpenStorage(path[part].c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &inner)))
            break;
        opened.push_back(inner);
    }
    IStream* stream = nullptr;
    if (opened.size() == path.size() &&
        SUCCEEDED(opened.back()->OpenStream(path.back().c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        ULARGE_INTEGER none{};
        stream->SetSize(none);
        ULONG written = 0;
        if (!bytes.empty()) stream->Write(bytes.data(), ULONG(bytes.size()), &written);
        stream->Release();
    }
    for (size_t i = opened.size(); i-- > 1;) opened[i]->Release();
    return root;
}

size_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PagefileUsage : 0;
}

TEST(OleDataObjectFuzz, MutatedStreamsOfAForeignStorageAreTakenBackOrRefused) {
    Offer offer("AddressBook|Contacts", {0});
    ASSERT_NE(offer.data, nullptr);
    const CLIPFORMAT format = Format("KvClipBoardComponentText");
    FORMATETC wanted = Entry(format, TYMED_ISTORAGE);
    STGMEDIUM medium{};
    ASSERT_EQ(offer.data->GetData(&wanted, &medium), S_OK);
    std::vector<StoredStream> streams;
    std::vector<std::wstring> path;
    CollectStreams(medium.pstg, path, streams);
    IStorage* seed = medium.pstg;
    ASSERT_FALSE(streams.empty());

    OleDataObject* taker = Environment::Get().NewDataObject();
    ASSERT_EQ(taker->AddFormat(0), 0);
    {
        // The streams as they were make the component again: few mutants do.
        IStorage* sound = CopyWithStream(seed, {}, {});
        ASSERT_NE(sound, nullptr);
        Foreign foreign(format, sound);
        KvComponent* made = nullptr;
        ASSERT_EQ(taker->LoadFromData(0, &foreign, &made), 0) << Environment::Get().LastError();
        made->Release();
        sound->Release();
    }
    Mutator mutator(0xDA7A0B);
    int taken = 0, refused = 0;
    size_t baseline = 0;
    for (int round = 0, rounds = FuzzRounds(120); round < rounds; ++round) {
        const size_t chosen = mutator.Below(streams.size());
        IStorage* storage = CopyWithStream(seed, streams[chosen].path, mutator.Mutate(streams[chosen].bytes));
        ASSERT_NE(storage, nullptr) << "round " << round;
        Foreign foreign(format, storage);
        Environment::Get().ClearErrors();
        KvComponent* made = reinterpret_cast<KvComponent*>(1);
        const int16_t status = taker->LoadFromData(0, &foreign, &made);
        storage->Release();
        ASSERT_TRUE(status == 0 || status == -1) << "round " << round;
        if (status == 0) {
            ASSERT_NE(made, nullptr) << "round " << round;
            made->Release();
            ++taken;
        } else {
            EXPECT_EQ(made, nullptr) << "round " << round;
            EXPECT_NE(Environment::Get().LastError(), "<none>") << "round " << round;
            ++refused;
        }
        if (round == 20) baseline = CommittedBytes();
    }
    taker->Release();
    ReleaseStgMedium(&medium);
    printf("%d taken back, %d refused\n", taken, refused);
    EXPECT_GT(refused, 0);
    if (baseline) EXPECT_LT(CommittedBytes(), baseline + (64u << 20)) << "memory grew over the rounds";
}

}  // namespace
