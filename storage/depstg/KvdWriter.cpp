/*
 * Writes a .kvd file under a temporary name and moves it over the target once it is complete.
 * Begin opens the temporary file, the section calls append bytes and collect directory entries,
 * and Commit adds the directory, fills in the header and does the move. Until then the target is
 * untouched, and Abandon drops the work so far.
 */
#include "KvdWriter.h"
#include <vector>
#include "lh4/Lh4.h"

namespace {
// The folder of path, by the system's own path parsing.
bool FolderOf(const char* path, std::string& folder, std::string& full) {
    char buffer[MAX_PATH];
    char* filePart = nullptr;
    DWORD length = GetFullPathNameA(path, MAX_PATH, buffer, &filePart);
    // A length of MAX_PATH or more means the buffer was too small; a null filePart means the path
    // names no file.
    if (length == 0 || length >= MAX_PATH || !filePart) return false;
    full = buffer;
    folder.assign(buffer, filePart);
    return true;
}
}

KvStatus KvdWriter::Begin(const char* path) {
    Abandon();
    failure_ = kvd::Failure::None;
    std::string folder;
    if (!path || !FolderOf(path, folder, target_)) return KvFail;
    char temporary[MAX_PATH];
    // Placing it in the target's folder keeps the final move on one volume, as MoveFileExA without
    // MOVEFILE_COPY_ALLOWED requires.
    if (!GetTempFileNameA(folder.c_str(), "kvd", 0, temporary)) return KvFail;
    // Set before Create, since GetTempFileNameA has already made the file and Abandon needs its
    // name to delete it.
    temporary_ = temporary;
    if (file_.Create(temporary) != KvOk || file_.Seek(kvd::HeaderSize) < 0) {
        Abandon();
        return KvFail;
    }
    position_ = kvd::HeaderSize;
    return KvOk;
}

KvStatus KvdWriter::Append(const char* name, int32_t unpackedSize, const uint8_t* stored, uint32_t storedSize) {
    if (!file_.IsOpen()) return KvFail;
    if (position_ + static_cast<uint64_t>(storedSize) > kvd::MaxFileSize) return KvFail;
    // A name already present replaces its entry, so it passes even when the table is full.
    if (!sections_.Find(name) && sections_.Count() >= kvd::MaxEntries) return KvFail;
    // Never write a file the reader would refuse.
    if (unpackedSize < 0 || static_cast<uint32_t>(unpackedSize) > kvd::MaxSectionSize) return Fail(kvd::Failure::SectionTooLarge);
    if (unpackedTotal_ + static_cast<uint64_t>(unpackedSize) > kvd::MaxProjectSize) return Fail(kvd::Failure::ProjectTooLarge);
    KvdDirectoryEntry* entry = KvdDirectoryEntry::Make(name, unpackedSize, static_cast<int32_t>(storedSize),
                                                       static_cast<int32_t>(position_));
    if (!entry) return KvFail;
    if (file_.Write(stored, storedSize) != static_cast<int32_t>(storedSize)) {
        entry->Release();
        return KvFail;
    }
    position_ += storedSize;
    unpackedTotal_ += static_cast<uint64_t>(unpackedSize);
    return sections_.Put(entry) ? KvOk : KvFail;
}

KvStatus KvdWriter::WriteSection(const char* name, StorageStream& plain, StorageStream& packed) {
    uint32_t length = 0;
    plain.GetLength(&length);
    if (length > kvd::MaxSectionSize) return Fail(kvd::Failure::SectionTooLarge);
    std::vector<uint8_t> coded(length);
    int32_t answer = lh4::Compress(plain.Data(), coded.data(), length);
    if (answer < 0 && answer != lh4::StoredRaw) return KvFail;
    // A raw section also takes its bytes from coded, and its stored size equals its length, which
    // is how IsRaw knows it.
    uint32_t storedSize = answer == lh4::StoredRaw ? length : static_cast<uint32_t>(answer);
    packed.SeekWrite(0, Stream::SeekStart, nullptr);
    if (packed.Write(coded.data(), storedSize, nullptr) != KvOk) return KvFail;
    return Append(name, static_cast<int32_t>(length), packed.Data(), storedSize);
}

KvStatus KvdWriter::WriteStoredSection(const char* name, int32_t unpackedSize, StorageStream& packed) {
    uint32_t storedSize = 0;
    packed.GetLength(&storedSize);
    return Append(name, unpackedSize, packed.Data(), storedSize);
}

KvStatus KvdWriter::Fail(kvd::Failure why) {
    failure_ = why;
    return KvFail;
}

// The directory in one write.
KvStatus KvdWriter::WriteDirectory(kvd::Header& header) {
    // Sections of 100 and 50 bytes after the 12-byte header put the directory at 162.
    header.directoryOffset = static_cast<int32_t>(position_);
    std::vector<uint8_t> records(static_cast<size_t>(sections_.Count()) * kvd::EntrySize);
    sections_.ForEach([&](KvdDirectoryEntry* entry) {
        // entryCount doubles as the running index, so the third record starts at byte 160.
        entry->ToRecord(records.data() + static_cast<size_t>(header.entryCount) * kvd::EntrySize);
        ++header.entryCount;
    });
    auto size = static_cast<uint32_t>(records.size());
    return file_.Write(records.data(), size) == static_cast<int32_t>(size) ? KvOk : KvFail;
}

KvStatus KvdWriter::Commit() {
    if (!file_.IsOpen()) return KvFail;
    kvd::Header header;
    uint8_t bytes[kvd::HeaderSize];
    bool written = WriteDirectory(header) == KvOk;
    kvd::EncodeHeader(header, bytes);
    written = written && file_.Seek(0) == 0 &&
              file_.Write(bytes, kvd::HeaderSize) == static_cast<int32_t>(kvd::HeaderSize) && file_.Flush() == KvOk;
    // Must precede the move and any delete: the file was opened without sharing, so both would
    // fail while the handle is open.
    file_.Close();
    if (!written || !MoveFileExA(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Abandon();
        return KvFail;
    }
    // With the name cleared, a later Abandon has no file to delete.
    temporary_.clear();   // the entries stay: they describe the file now in place
    return KvOk;
}

void KvdWriter::Abandon() {
    file_.Close();
    if (!temporary_.empty()) DeleteFileA(temporary_.c_str());
    temporary_.clear();
    sections_.Clear();
    position_ = 0;
    unpackedTotal_ = 0;
}
