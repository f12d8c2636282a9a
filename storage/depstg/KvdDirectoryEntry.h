// One section of a .kvd file: a component named like the section that carries the
// fields of its 80-byte directory record.
#pragma once
#include "KvdFormat.h"
#include "kv/KvComponent.h"

class KvdDirectoryEntry : public KvComponent {
public:
    // A new entry with one reference; null for a name longer than kvd::MaxNameLength.
    static KvdDirectoryEntry* Make(const char* name, int32_t unpackedSize, int32_t storedSize, int32_t offset);
    // An entry read from its record; null for negative sizes or an offset inside the
    // header. The reader checks the sizes against the file and the limits.
    static KvdDirectoryEntry* FromRecord(const uint8_t record[kvd::EntrySize]);
    void ToRecord(uint8_t record[kvd::EntrySize]) const;

    // The record on a stream: the same 80 bytes.
    KvStatus Save(Stream* stream, uint32_t flags) override;
    KvStatus Load(Stream* stream, uint32_t flags) override;

    const char* Name() const { return name_; }
    int32_t UnpackedSize() const { return unpackedSize_; }
    int32_t StoredSize() const { return storedSize_; }
    int32_t Offset() const { return offset_; }
    bool IsRaw() const { return unpackedSize_ == storedSize_; }

private:
    KvStatus Assign(const uint8_t record[kvd::EntrySize]);

    int32_t unpackedSize_ = 0;
    int32_t storedSize_ = 0;
    int32_t offset_ = 0;
};
