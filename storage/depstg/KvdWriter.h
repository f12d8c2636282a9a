// Writes a .kvd file: sections one after another from offset 12, then the directory,
// then the header. Everything goes to a temporary file in the target's folder, which
// replaces the target only when the whole file was written; a failed or abandoned write
// leaves the target as it was.
#pragma once
#include <string>
#include "KvdFile.h"
#include "KvdSectionTable.h"
#include "StorageStream.h"

class KvdWriter {
public:
    ~KvdWriter() { Abandon(); }

    KvStatus Begin(const char* path);
    // Sizes the directory's table for about `count` sections (before the first), so that
    // entering each section stays cheap however many a project has.
    void ExpectSections(uint32_t count) { sections_.Prepare(count); }
    // Compresses plain's data through packed (stored raw when compression does not
    // make it shorter) and enters it under name, replacing a section named alike.
    KvStatus WriteSection(const char* name, StorageStream& plain, StorageStream& packed);
    // Enters a section whose stored bytes are already coded (copied from another file).
    KvStatus WriteStoredSection(const char* name, int32_t unpackedSize, StorageStream& packed);
    // Writes the directory and header and replaces the target; on failure the target
    // is untouched and the temporary file removed. Sections() keeps the entries written.
    KvStatus Commit();
    void Abandon();

    const KvdSectionTable& Sections() const { return sections_; }
    // Why the last section was refused: a limit, or anything else (None).
    kvd::Failure LastFailure() const { return failure_; }

private:
    KvStatus Append(const char* name, int32_t unpackedSize, const uint8_t* stored, uint32_t storedSize);
    KvStatus WriteDirectory(kvd::Header& header);
    KvStatus Fail(kvd::Failure why);

    KvdFile file_;
    std::string target_;
    std::string temporary_;
    uint32_t position_ = 0;
    uint64_t unpackedTotal_ = 0;
    KvdSectionTable sections_;
    kvd::Failure failure_ = kvd::Failure::None;
};
