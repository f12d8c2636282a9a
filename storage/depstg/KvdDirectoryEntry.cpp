/*
 * Converts a section's directory entry to and from its 80-byte record, in memory or on a stream.
 * Make and FromRecord hand the caller one reference; FromRecord and Load share Assign for decoding
 * and checking, and Save writes what ToRecord builds.
 */
#include "KvdDirectoryEntry.h"
#include <cstring>
#include <new>
#include "kv/Stream.h"

// Record: int32 unpacked size, int32 stored size, 34 name units (each character's byte
// sign-extended to 16 bits, ended by a zero unit), int32 offset of the section.

KvdDirectoryEntry* KvdDirectoryEntry::Make(const char* name, int32_t unpackedSize, int32_t storedSize, int32_t offset) {
    // A name of 33 characters fits; one of 34 would leave no unit for the closing zero.
    if (!name || std::strlen(name) > static_cast<size_t>(kvd::MaxNameLength)) return nullptr;
    auto* entry = new (std::nothrow) KvdDirectoryEntry();
    if (!entry) return nullptr;
    entry->AddRef();
    entry->KvObject::SetName(name, 0);
    entry->unpackedSize_ = unpackedSize;
    entry->storedSize_ = storedSize;
    entry->offset_ = offset;
    return entry;
}

KvStatus KvdDirectoryEntry::Assign(const uint8_t record[kvd::EntrySize]) {
    int32_t unpacked = kvd::GetInt32(record);
    int32_t stored = kvd::GetInt32(record + 4);
    int32_t offset = kvd::GetInt32(record + 76);
    // Checked before any field changes, so a refused record leaves the entry as it was.
    if (unpacked < 0 || stored < 0 || offset < static_cast<int32_t>(kvd::HeaderSize)) return KvFail;
    // One byte more than there are units, all zero, so the text is ended even if a record fills
    // all 34 units.
    char name[kvd::NameUnits + 1] = {};
    for (int i = 0; i < kvd::NameUnits; ++i) {
        name[i] = static_cast<char>(record[8 + 2 * i]);   // the low byte of each unit
        if (record[8 + 2 * i] == 0 && record[9 + 2 * i] == 0) break;
    }
    KvObject::SetName(name, 0);
    unpackedSize_ = unpacked;
    storedSize_ = stored;
    offset_ = offset;
    return KvOk;
}

KvdDirectoryEntry* KvdDirectoryEntry::FromRecord(const uint8_t record[kvd::EntrySize]) {
    auto* entry = new (std::nothrow) KvdDirectoryEntry();
    if (!entry) return nullptr;
    entry->AddRef();
    if (entry->Assign(record) == KvOk) return entry;
    entry->Release();
    return nullptr;
}

void KvdDirectoryEntry::ToRecord(uint8_t record[kvd::EntrySize]) const {
    // Supplies the zero unit after the name and clears the unused ones.
    std::memset(record, 0, kvd::EntrySize);
    kvd::PutInt32(record, unpackedSize_);
    kvd::PutInt32(record + 4, storedSize_);
    const char* name = name_;
    for (int i = 0; i < kvd::MaxNameLength && name[i]; ++i) {
        auto byte = static_cast<uint8_t>(name[i]);
        record[8 + 2 * i] = byte;
        // The high byte repeats the sign: 0x41 is stored as 41 00, 0xE4 as E4 FF.
        record[9 + 2 * i] = byte >= 0x80 ? 0xFF : 0x00;
    }
    kvd::PutInt32(record + 76, offset_);
}

KvStatus KvdDirectoryEntry::Save(Stream* stream, uint32_t) {
    if (!stream) return KvFail;
    uint8_t record[kvd::EntrySize];
    ToRecord(record);
    uint32_t moved = 0;
    return stream->Write(record, kvd::EntrySize, &moved) == KvOk && moved == kvd::EntrySize ? KvOk : KvFail;
}

KvStatus KvdDirectoryEntry::Load(Stream* stream, uint32_t) {
    if (!stream) return KvFail;
    uint8_t record[kvd::EntrySize];
    uint32_t moved = 0;
    if (stream->Read(record, kvd::EntrySize, &moved) != KvOk || moved != kvd::EntrySize) return KvFail;
    return Assign(record);
}
