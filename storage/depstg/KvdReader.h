// Reads a .kvd image, from a file or from a whole image held in memory: checks the
// header and the directory, then hands out sections by name, expanded. Every size the
// directory claims is checked against the file and the limits before anything is
// allocated for it.
#pragma once
#include "KvdFile.h"
#include "KvdSectionTable.h"
#include "StorageStream.h"

class KvdReader {
public:
    // Opens the file and reads its header and directory; the file stays open for
    // later section reads. Any failure closes it again.
    KvStatus OpenFile(const char* path);
    // Works from image (not owned; it must outlive the reader's use of it).
    KvStatus OpenImage(StorageStream* image);
    void Close();
    bool IsOpen() const { return file_.IsOpen() || image_; }
    bool IsImage() const { return image_ != nullptr; }

    // The section's bytes, expanded straight into plain (read position 0, length and
    // capacity the unpacked size); packed holds the coded bytes of a file's section on
    // the way, and nothing otherwise.
    KvStatus ReadSection(const char* name, StorageStream& plain, StorageStream& packed);
    KvStatus ReadSection(const KvdDirectoryEntry& entry, StorageStream& plain, StorageStream& packed);
    // The stored bytes as they are in the file, for copying a section unchanged.
    KvStatus ReadStored(const KvdDirectoryEntry& entry, StorageStream& packed);

    const KvdSectionTable& Sections() const { return sections_; }
    const kvd::Header& Header() const { return header_; }
    // Why the last open or read failed.
    kvd::Failure LastFailure() const { return failure_; }

private:
    KvStatus ReadDirectory();
    KvStatus CheckSizes();
    KvStatus Fail(kvd::Failure why);
    bool ReadAt(uint32_t offset, void* buffer, uint32_t count);
    int64_t Size() const;

    KvdFile file_;
    const StorageStream* image_ = nullptr;
    uint32_t imageLength_ = 0;
    KvdSectionTable sections_;
    kvd::Header header_;
    kvd::Failure failure_ = kvd::Failure::None;
};
