// Helpers for the tagged records of the description classes: bounds of what a stream
// still holds, member counts checked against it, and embedded stream data.
#pragma once
#include "kv/KvFactory.h"
#include "kv/KvNameEntry.h"
#include "kv/Stream.h"

namespace core {
// The closing tag of every description and member record; the comment follows it.
inline constexpr uint8_t TagEnd = 0xFF;
// Flags with every bit set: how members inside descriptions are saved and loaded.
inline constexpr uint32_t AllFlags = 0xFFFFFFFFu;
// The smallest component record (empty name, no entries): no member takes fewer bytes.
inline constexpr uint32_t MinimumRecordBytes = 15;

// Bytes of written data after the read position.
uint32_t RemainingBytes(Stream* stream);

// Reads a signed 16-bit member count and refuses one that is negative or that the
// remaining bytes cannot hold.
KvStatus ReadMemberCount(Stream* stream, int16_t* count);

// Writes the 4-byte length and the data of an embedded stream, read from its start;
// its read position is kept.
KvStatus SaveEmbeddedStream(Stream* destination, Stream* embedded);

// Reads a 4-byte length and appends that many bytes at the embedded stream's write
// position, creating the stream when absent; a length beyond the remaining bytes fails.
KvStatus LoadEmbeddedStream(Stream* source, Stream** embedded, KvFactory* factory);

// Gives the copy the source's data from its start (source read position kept).
KvStatus CopyEmbeddedStream(Stream* source, Stream* copy);
}

namespace core {
// Reads `count` member records of a class (their count already read), each loaded with
// the given flags; keep(member) decides what happens to each (it must add its own
// reference to keep one). The first member that fails ends the section with -1.
template <class Keep>
KvStatus LoadCountedMembers(Stream* stream, KvFactory* factory, const char* className, uint32_t memberFlags,
                            int16_t count, Keep keep) {
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        if (!factory || factory->Create(className, &member) != KvOk || !member) return KvFail;
        KvStatus status = member->Load(stream, memberFlags);
        if (status == KvOk) status = keep(member);
        member->Release();
        if (status != KvOk) return KvFail;
    }
    return KvOk;
}

// Reads a member count and that many member records, as LoadCountedMembers.
template <class Keep>
KvStatus LoadMembers(Stream* stream, KvFactory* factory, const char* className, uint32_t memberFlags, Keep keep) {
    int16_t count = 0;
    if (ReadMemberCount(stream, &count) != KvOk) return KvFail;
    return LoadCountedMembers(stream, factory, className, memberFlags, count, keep);
}
}

namespace core {
// Reads the tagged fields of a member record up to its closing tag, handing each tag to
// readTag, then the comment behind the tag. A record that ends before its closing tag
// is truncated, not complete: -1.
template <class ReadTag>
KvStatus LoadTaggedFields(Stream* stream, KvNameEntry& comment, ReadTag readTag) {
    for (;;) {
        uint8_t tag = 0;
        if (stream->ReadUChar(&tag) != KvOk) return KvFail;
        if (tag == TagEnd) return comment.Load(stream);
        if (readTag(tag) != KvOk) return KvFail;
    }
}
}

