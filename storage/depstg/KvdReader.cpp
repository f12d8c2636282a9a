#include "KvdReader.h"
#include <cstring>
#include <vector>
#include "lh4/Lh4.h"

using kvd::Failure;

KvStatus KvdReader::Fail(Failure why) {
    failure_ = why;
    return KvFail;
}

KvStatus KvdReader::OpenFile(const char* path) {
    Close();
    if (file_.OpenRead(path) != KvOk) return Fail(Failure::Unreadable);
    if (ReadDirectory() == KvOk) return KvOk;
    Failure why = failure_;
    Close();
    return Fail(why);
}

KvStatus KvdReader::OpenImage(StorageStream* image) {
    Close();
    if (!image || image->GetLength(&imageLength_) != KvOk) return Fail(Failure::Unreadable);
    image_ = image;
    if (ReadDirectory() == KvOk) return KvOk;
    Failure why = failure_;
    Close();
    return Fail(why);
}

void KvdReader::Close() {
    file_.Close();
    image_ = nullptr;
    imageLength_ = 0;
    sections_.Clear();
    header_ = kvd::Header{};
    failure_ = Failure::None;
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
    if (!ReadAt(0, bytes, kvd::HeaderSize)) return Fail(Failure::Damaged);
    kvd::Header header = kvd::DecodeHeader(bytes);
    if (header.version != kvd::Version || header.entryCount < 0 ||
        static_cast<uint32_t>(header.entryCount) > kvd::MaxEntries ||
        header.directoryOffset < static_cast<int32_t>(kvd::HeaderSize))
        return Fail(Failure::Damaged);
    uint64_t directoryEnd = static_cast<uint64_t>(header.directoryOffset) + uint64_t{kvd::EntrySize} * header.entryCount;
    if (directoryEnd > static_cast<uint64_t>(Size())) return Fail(Failure::Damaged);
    // The whole directory in one read: it lies inside the file, so its size is bounded.
    std::vector<uint8_t> records(static_cast<size_t>(kvd::EntrySize) * header.entryCount);
    if (!ReadAt(static_cast<uint32_t>(header.directoryOffset), records.data(), static_cast<uint32_t>(records.size())))
        return Fail(Failure::Damaged);
    sections_.Prepare(static_cast<uint32_t>(header.entryCount));
    for (int32_t i = 0; i < header.entryCount; ++i) {
        KvdDirectoryEntry* entry = KvdDirectoryEntry::FromRecord(records.data() + static_cast<size_t>(i) * kvd::EntrySize);
        if (!entry) return Fail(Failure::Damaged);
        if (static_cast<int64_t>(entry->Offset()) + entry->StoredSize() > header.directoryOffset) {
            entry->Release();
            return Fail(Failure::Damaged);
        }
        if (!sections_.Put(entry)) return Fail(Failure::Unreadable);
    }
    header_ = header;
    return CheckSizes();
}

// A raw section is as long as its stored bytes, which lie in the file; a coded one can
// unpack to no more than the method allows for its stored bytes and is always shorter
// stored than unpacked. Then the limits: each section, and all of them together (an
// entry named alike replaced the earlier one, whose bytes are never read).
KvStatus KvdReader::CheckSizes() {
    Failure why = Failure::None;
    uint64_t total = 0;
    sections_.ForEach([&](KvdDirectoryEntry* entry) {
        auto unpacked = static_cast<uint64_t>(entry->UnpackedSize());
        auto stored = static_cast<uint64_t>(entry->StoredSize());
        if (!entry->IsRaw() && (stored > unpacked || unpacked > lh4::MaxExpansion(stored))) why = Failure::Damaged;
        else if (why == Failure::None && unpacked > kvd::MaxSectionSize) why = Failure::SectionTooLarge;
        total += unpacked;
    });
    if (why == Failure::None && total > kvd::MaxProjectSize) why = Failure::ProjectTooLarge;
    return why == Failure::None ? KvOk : Fail(why);
}

KvStatus KvdReader::ReadSection(const char* name, StorageStream& plain, StorageStream& packed) {
    KvdDirectoryEntry* entry = sections_.Find(name);
    return entry ? ReadSection(*entry, plain, packed) : Fail(Failure::NoSuchSection);
}

KvStatus KvdReader::ReadStored(const KvdDirectoryEntry& entry, StorageStream& packed) {
    if (!IsOpen()) return Fail(Failure::Unreadable);
    auto stored = static_cast<uint32_t>(entry.StoredSize());
    uint8_t* bytes = packed.ResetForFill(stored);
    if (!bytes) return Fail(Failure::Unreadable);
    if (!ReadAt(static_cast<uint32_t>(entry.Offset()), bytes, stored)) {
        packed.ResetForFill(0);
        return Fail(Failure::Damaged);
    }
    return KvOk;
}

// One copy only: a raw section goes straight from the file (or the image) into plain,
// and a coded one is expanded from its stored bytes straight into plain.
KvStatus KvdReader::ReadSection(const KvdDirectoryEntry& entry, StorageStream& plain, StorageStream& packed) {
    if (!IsOpen()) return Fail(Failure::Unreadable);
    auto unpacked = static_cast<uint32_t>(entry.UnpackedSize());
    auto stored = static_cast<uint32_t>(entry.StoredSize());
    auto offset = static_cast<uint32_t>(entry.Offset());
    packed.ResetForFill(0);
    if (entry.IsRaw() && !image_) {
        uint8_t* bytes = plain.ResetForFill(unpacked);
        if (!bytes) return Fail(Failure::Unreadable);
        if (ReadAt(offset, bytes, unpacked)) return KvOk;
        plain.ResetForFill(0);
        return Fail(Failure::Damaged);
    }
    const uint8_t* source = nullptr;
    if (image_) {
        source = image_->Data() + offset;   // the directory check keeps the section inside the image
    } else {
        if (ReadStored(entry, packed) != KvOk) return KvFail;
        source = packed.Data();
    }
    uint8_t* bytes = plain.ResetForFill(unpacked);
    if (!bytes) return Fail(Failure::Unreadable);
    bool read = true;
    if (!entry.IsRaw()) read = lh4::Expand(source, bytes, unpacked, stored) == 0;
    else if (unpacked) std::memcpy(bytes, source, unpacked);
    packed.ResetForFill(0);
    if (read) return KvOk;
    plain.ResetForFill(0);
    return Fail(Failure::Damaged);
}
