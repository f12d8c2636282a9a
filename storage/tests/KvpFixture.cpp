/*
 * Looks inside a compound file directly through OLE, and saves a description tree in a uniform
 * state so that two trees can be compared. ElementNames and StreamBytes both go through Descend,
 * which opens the nested storages into a Chain owned by the caller. Whole marks the tree first and
 * then saves it.
 */
#include "KvpFixture.h"
#include <algorithm>

namespace {
// The storages from the file's root down through `storages`, read-only. OLE reverts a
// storage whose parent goes, so the whole chain stays open while the last one is used.
struct Chain {
    std::vector<IStorage*> open;
    // Releases the innermost storage first and the root last.
    ~Chain() { for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->Release(); }
    IStorage* Top() const { return open.empty() ? nullptr : open.back(); }
};

// The result is borrowed from the chain and must not be released by the caller. On failure it is
// null, and the storages opened so far are still released by the chain.
IStorage* Descend(const std::string& path, const std::vector<std::string>& storages, Chain& chain) {
    IStorage* current = nullptr;
    if (FAILED(StgOpenStorage(KvpTest::Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &current)))
        return nullptr;
    chain.open.push_back(current);
    for (const std::string& name : storages) {
        IStorage* next = nullptr;
        // OLE accepts nested storages only in exclusive mode, unlike the root.
        if (FAILED(chain.Top()->OpenStorage(KvpTest::Wide(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                            nullptr, 0, &next)))
            return nullptr;
        chain.open.push_back(next);
    }
    return chain.Top();
}
}

namespace {
void MarkTreeAsRead(CompDesc* description, int depth) {
    description->SetFlag(FlagModified | FlagNewDescription, 0);
    description->SetFlag(FlagLoaded, 1);
    // Bounds the recursion should relations lead back to a description above. The flags are set
    // before this check, so the last level reached is marked too.
    if (depth > 32) return;
    for (auto [count, get] : {std::pair{&CompDesc::GetComponentCount, &CompDesc::GetComponent},
                              std::pair{&CompDesc::GetRelationCount, &CompDesc::GetRelation}}) {
        int16_t n = 0;
        (description->*count)(&n);
        for (int16_t i = 0; i < n; ++i) {
            KvComponent* member = nullptr;
            // A failed assertion leaves only this call; the callers carry on.
            ASSERT_EQ((description->*get)(i, &member, 0), KvOk);
            MarkTreeAsRead(static_cast<CompDesc*>(member), depth + 1);
            member->Release();
        }
    }
}
}

// The flags stay changed on the caller's tree afterwards.
Bytes KvpTest::Whole(CompDesc* root) {
    MarkTreeAsRead(root, 0);
    return SaveAll(root);
}

std::vector<std::string> KvpTest::ElementNames(const std::string& path, const std::vector<std::string>& storages) {
    std::vector<std::string> names;
    Chain chain;
    IStorage* storage = Descend(path, storages, chain);
    IEnumSTATSTG* elements = nullptr;
    // A path that cannot be opened gives an empty list, just like an empty storage.
    if (!storage || FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return names;
    STATSTG stat;
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        std::wstring name(stat.pwcsName);
        names.emplace_back(name.begin(), name.end());
        // OLE allocates each name and leaves freeing it to the caller.
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
    // Sorted so that comparisons do not depend on enumeration order.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes KvpTest::StreamBytes(const std::string& path, const std::vector<std::string>& storages, const char* name) {
    Bytes bytes;
    Chain chain;
    IStorage* storage = Descend(path, storages, chain);
    IStream* stream = nullptr;
    if (storage && SUCCEEDED(storage->OpenStream(Wide(name).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
        uint8_t buffer[4096];
        // At the end of a stream Read succeeds with zero bytes, so the count ends the loop.
        ULONG moved = 0;
        while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &moved)) && moved > 0) bytes.insert(bytes.end(), buffer, buffer + moved);
        stream->Release();
    }
    return bytes;
}
