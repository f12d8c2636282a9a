// Compound files compared through the platform's storage objects: the element names
// and types of every storage, and every stream's bytes, from the top down.
#pragma once
#include <gtest/gtest.h>
#include <objbase.h>
#include <map>
#include <string>
#include <vector>

namespace compound {
// Elements inside a storage open only with exclusive sharing, even for reading, so each is
// released before it is opened again.
inline constexpr DWORD ReadElement = STGM_READ | STGM_SHARE_EXCLUSIVE;

// The map sorts by name, so the order of enumeration does not affect a comparison. A failed
// EnumElements gives an empty map.
inline std::map<std::wstring, DWORD> ElementsOf(IStorage* storage) {
    std::map<std::wstring, DWORD> out;
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(storage->EnumElements(0, nullptr, 0, &elements))) return out;
    STATSTG stat;
    while (elements->Next(1, &stat, nullptr) == S_OK) {
        out[stat.pwcsName] = stat.type;
        // The enumerator allocates each name for the caller, who frees it once the map key has its
        // copy.
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
    return out;
}

inline std::vector<uint8_t> StreamBytes(IStorage* parent, const std::wstring& name) {
    std::vector<uint8_t> out;
    IStream* stream = nullptr;
    // Two marker bytes keep a stream that fails to open apart from an empty one.
    if (FAILED(parent->OpenStream(name.c_str(), nullptr, ReadElement, 0, &stream))) return {0xBA, 0xD0};
    STATSTG stat;
    stream->Stat(&stat, STATFLAG_NONAME);
    out.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    ULONG read = 0;
    if (!out.empty()) stream->Read(out.data(), static_cast<ULONG>(out.size()), &read);
    stream->Release();
    // Cuts to the bytes really read, so a short read shows up as a difference in length.
    out.resize(read);
    return out;
}

inline void ExpectSameTree(IStorage* a, IStorage* b, const std::string& where = "root") {
    std::map<std::wstring, DWORD> left = ElementsOf(a), right = ElementsOf(b);
    // Equal maps let the loop walk one side only. A mismatch ends this level, while the caller
    // goes on with its other elements.
    ASSERT_EQ(left, right) << where;
    for (const auto& [name, type] : left) {
        std::string path = where + "/" + std::string(name.begin(), name.end());
        if (type == STGTY_STREAM) {
            EXPECT_EQ(StreamBytes(a, name), StreamBytes(b, name)) << path;
            continue;
        }
        IStorage* x = nullptr;
        IStorage* y = nullptr;
        ASSERT_HRESULT_SUCCEEDED(a->OpenStorage(name.c_str(), nullptr, ReadElement, nullptr, 0, &x)) << path;
        ASSERT_HRESULT_SUCCEEDED(b->OpenStorage(name.c_str(), nullptr, ReadElement, nullptr, 0, &y)) << path;
        ExpectSameTree(x, y, path);
        x->Release();
        y->Release();
    }
}

// Answers null when the platform refuses the file; otherwise the caller releases the storage.
inline IStorage* OpenFile(const std::string& path) {
    std::wstring wide(path.begin(), path.end());
    IStorage* storage = nullptr;
    return SUCCEEDED(StgOpenStorage(wide.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED,
                                    nullptr, 0, &storage))
               ? storage
               : nullptr;
}
}  // namespace compound
