// Project files damaged as a disk or a careless editor damages them: one bit of a .kvd
// section's stored bytes flipped, and a .kvp member's "ComponentData" stream changed in
// place through the platform's structured storage.
#pragma once
#include <windows.h>
#include <ole2.h>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace damaged {

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Where a section of a .kvd image lies: the offset and size of its stored bytes, read
// from the image's directory (80-byte entries: unpacked size, stored size, 34 name units,
// offset).
struct Section {
    size_t offset = 0, size = 0;
};
inline Section SectionOf(const std::string& image, const std::string& name) {
    auto at = [&](size_t i) { return size_t(uint8_t(image[i]) | uint8_t(image[i + 1]) << 8 | uint8_t(image[i + 2]) << 16); };
    if (image.size() < 12) return {};
    for (size_t entry = at(4), end = entry + 80 * at(8); entry + 80 <= end && end <= image.size(); entry += 80) {
        std::string entryName;
        for (size_t unit = entry + 8; unit < entry + 76 && image[unit]; unit += 2) entryName += image[unit];
        if (entryName == name) return {at(entry + 76), at(entry + 4)};
    }
    return {};
}

// The image with every stored byte of a section overwritten.
inline std::string WithSectionOverwritten(const std::string& image, const std::string& name) {
    const Section section = SectionOf(image, name);
    std::string damaged = image;
    for (size_t i = 0; i < section.size; ++i) damaged[section.offset + i] = '\xFF';
    return damaged;
}

// The image with one bit of a section's stored bytes changed.
inline std::string WithByteFlipped(const std::string& image, const std::string& name, size_t at) {
    const Section section = SectionOf(image, name);
    std::string damaged = image;
    if (at < section.size) damaged[section.offset + at] ^= 0x01;
    return damaged;
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The storage of the element named `name` anywhere below `parent`, opened for writing;
// the storages on the way stay open in `opened` (a child lives as long as its parent).
inline IStorage* FindStorage(IStorage* parent, const std::wstring& name, std::vector<IStorage*>& opened) {
    IEnumSTATSTG* elements = nullptr;
    if (FAILED(parent->EnumElements(0, nullptr, 0, &elements))) return nullptr;
    IStorage* found = nullptr;
    STATSTG stat;
    while (!found && elements->Next(1, &stat, nullptr) == S_OK) {
        IStorage* child = nullptr;
        if (stat.type == STGTY_STORAGE &&
            SUCCEEDED(parent->OpenStorage(stat.pwcsName, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child))) {
            opened.push_back(child);
            found = name == stat.pwcsName ? child : FindStorage(child, name, opened);
        }
        CoTaskMemFree(stat.pwcsName);
    }
    elements->Release();
    return found;
}

// Replaces the "ComponentData" stream of the .kvp member `member` by what `change` makes
// of its bytes.
inline bool ChangeComponentData(const std::string& file, const std::string& member,
                                const std::function<std::string(std::string)>& change) {
    IStorage* root = nullptr;
    if (FAILED(StgOpenStorage(Wide(file).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root)))
        return false;
    bool changed = false;
    std::vector<IStorage*> opened;
    if (IStorage* storage = FindStorage(root, Wide(member), opened)) {
        IStream* stream = nullptr;
        if (SUCCEEDED(storage->OpenStream(L"ComponentData", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stream))) {
            STATSTG stat = {};
            stream->Stat(&stat, STATFLAG_NONAME);
            std::string bytes(size_t(stat.cbSize.QuadPart), '\0');
            ULONG moved = 0;
            stream->Read(bytes.data(), ULONG(bytes.size()), &moved);
            const std::string result = change(bytes);
            ULARGE_INTEGER size;
            size.QuadPart = result.size();
            LARGE_INTEGER start = {};
            changed = SUCCEEDED(stream->SetSize(size)) && SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
                      SUCCEEDED(stream->Write(result.data(), ULONG(result.size()), &moved)) && moved == result.size();
            stream->Release();
        }
    }
    for (auto storage = opened.rbegin(); storage != opened.rend(); ++storage) {
        (*storage)->Commit(STGC_DEFAULT);
        (*storage)->Release();
    }
    root->Commit(STGC_DEFAULT);
    root->Release();
    return changed;
}

}  // namespace damaged
