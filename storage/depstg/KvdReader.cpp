#include "KvdReader.h"
#include <cstring>
#include <vector>
#include "lh4/Lh4.h"

KvStatus KvdReader::OpenFile(const char* path) {
    Close();
    if (file_.OpenRead(path) != KvOk) return KvFail;
    if (ReadDirectory() == KvOk) return KvOk;
    Close();
    return KvFail;
}

KvStatus KvdReader::OpenImage(StorageStream* image) {
    Close();
    if (!image || image->GetLength(&imageLength_) != KvOk) return KvFail;
    image_ = image;
    if (ReadDirectory() == KvOk) return KvOk;
    Close();
    return KvFail;
}

void KvdReader::Close() {
    file_.Close();
    image_ = nullptr;
    imageLength_ = 0;
    sections_.Clear();
    header_ = kvd::Header{};
}

int64_t KvdReader::Size() const {
    return image_ ? static_cast<int64_t>(imageLength_) : file_.Size();
}

bool KvdReader::ReadAt(uint32_t offset, void* buffer, uint32_t count) {
    int64_t size = Size();
    if (size < 0 || static_cast<uint64_t>(offset) + count > static_cast<uint64_t>(size)) return false;
    if (image_) {
        if (count) std::memcpy(buffer, image_->Data() + offset, count);
        return true;
    }
    return file_.Seek(offset) == static_cast<int32_t>(offset) && file_.Read(buffer, count) == static_cast<int32_t>(count);
}

// The header must name version 1 and a directory that lies wholly inside the image;
// every entry must describe a section that lies between the header and the directory.
KvStatus KvdReader::ReadDirectory() {
    uint8_t bytes[kvd::HeaderSize];
    if (!ReadAt(0, bytes, kvd::HeaderSize)) return KvFail;
    kvd::Header header = kvd::DecodeHeader(bytes);
    if (header.version != kvd::Version || header.entryCount < 0 ||
        static_cast<uint32_t>(header.entryCount) > kvd::MaxEntries ||
        header.directoryOffset < static_cast<int32_t>(kvd::HeaderSize))
        return KvFail;
    uint64_t directoryEnd = static_cast<uint64_t>(header.directoryOffset) + uint64_t{kvd::EntrySize} * header.entryCount;
    if (directoryEnd > static_cast<uint64_t>(Size())) return KvFail;
    for (int32_t i = 0; i < header.entryCount; ++i) {
        uint8_t record[kvd::EntrySize];
        if (!ReadAt(header.directoryOffset + i * kvd::EntrySize, record, kvd::EntrySize)) return KvFail;
        KvdDirectoryEntry* entry = KvdDirectoryEntry::FromRecord(record);
        if (!entry) return KvFail;
        if (static_cast<int64_t>(entry->Offset()) + entry->StoredSize() > header.directoryOffset) {
            entry->Release();
            return KvFail;
        }
        sections_.Put(entry);
    }
    header_ = header;
    return KvOk;
}

KvStatus KvdReader::ReadSection(const char* name, StorageStream& plain, StorageStream& packed) {
    KvdDirectoryEntry* entry = sections_.Find(name);
    return entry ? ReadSection(*entry, plain, packed) : KvFail;
}

KvStatus KvdReader::ReadStored(const KvdDirectoryEntry& entry, StorageStream& packed) {
    if (!IsOpen()) return KvFail;
    auto stored = static_cast<uint32_t>(entry.StoredSize());
    std::vector<uint8_t> bytes(stored);
    if (!ReadAt(static_cast<uint32_t>(entry.Offset()), bytes.data(), stored)) return KvFail;
    packed.SeekWrite(0, Stream::SeekStart, nullptr);
    if (packed.Write(bytes.data(), stored, nullptr) != KvOk) return KvFail;
    packed.SeekRead(0, Stream::SeekStart, nullptr);
    return KvOk;
}

KvStatus KvdReader::ReadSection(const KvdDirectoryEntry& entry, StorageStream& plain, StorageStream& packed) {
    if (ReadStored(entry, packed) != KvOk) return KvFail;
    auto unpacked = static_cast<uint32_t>(entry.UnpackedSize());
    auto stored = static_cast<uint32_t>(entry.StoredSize());
    std::vector<uint8_t> bytes(unpacked);
    if (entry.IsRaw()) {
        if (unpacked) std::memcpy(bytes.data(), packed.Data(), unpacked);
    } else if (lh4::Expand(packed.Data(), bytes.data(), unpacked, stored) != 0) {
        return KvFail;
    }
    plain.SeekWrite(0, Stream::SeekStart, nullptr);
    if (plain.Write(bytes.data(), unpacked, nullptr) != KvOk) return KvFail;
    plain.SeekRead(0, Stream::SeekStart, nullptr);
    return KvOk;
}
