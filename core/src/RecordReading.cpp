/*
 * Checks sizes read from a stream against what it still holds, and carries embedded stream data in
 * and out of records. Counts and lengths are tested through RemainingBytes before they are acted
 * on. Saving and copying share one helper that reads from the start and then puts the read
 * position back.
 */
#include "RecordReading.h"

namespace core {
uint32_t RemainingBytes(Stream* stream) {
    uint32_t length = 0;
    uint32_t position = 0;
    if (stream->GetLength(&length) != KvOk || length == 0) return 0;
    // A seek of 0 from the current place moves nothing and only reports the position.
    if (stream->SeekRead(0, Stream::SeekCurrent, &position) != KvOk) return 0;
    return position < length ? length - position : 0;
}

KvStatus ReadMemberCount(Stream* stream, int16_t* count) {
    if (stream->ReadShort(count) != KvOk || *count < 0) return KvFail;
    // A count of 3 needs 45 bytes, so 44 remaining bytes refuse it. The largest count, 32767,
    // gives 491505, which cannot overflow.
    if (static_cast<uint32_t>(*count) * MinimumRecordBytes > RemainingBytes(stream)) return KvFail;
    return KvOk;
}

namespace {
// Runs a copy of the whole data of a stream from its start, restoring its read position.
KvStatus CopyFromStart(Stream* source, Stream* destination, uint32_t length) {
    if (length == 0) return KvOk;
    uint32_t saved = 0;
    if (source->SeekRead(0, Stream::SeekCurrent, &saved) != KvOk) return KvFail;
    uint32_t moved = 0;
    KvStatus status = source->SeekRead(0, Stream::SeekStart, nullptr);
    if (status == KvOk) status = source->CopyTo(destination, length, &moved);
    if (status == KvOk && moved != length) status = KvFail;
    // Runs after a failed copy too, so the source is not left at a moved position.
    source->SeekRead(static_cast<int32_t>(saved), Stream::SeekStart, nullptr);
    return status;
}
}

KvStatus SaveEmbeddedStream(Stream* destination, Stream* embedded) {
    uint32_t length = 0;
    embedded->GetLength(&length);
    if (destination->WriteULong(length) != KvOk) return KvFail;
    return CopyFromStart(embedded, destination, length);
}

KvStatus LoadEmbeddedStream(Stream* source, Stream** embedded, KvFactory* factory) {
    if (!*embedded && (!factory || factory->Create("Stream", embedded) != KvOk || !*embedded)) return KvFail;
    uint32_t length = 0;
    if (source->ReadULong(&length) != KvOk || length > RemainingBytes(source)) return KvFail;
    if (length == 0) return KvOk;
    uint32_t moved = 0;
    if (source->CopyTo(*embedded, length, &moved) != KvOk || moved != length) return KvFail;
    return KvOk;
}

KvStatus CopyEmbeddedStream(Stream* source, Stream* copy) {
    uint32_t length = 0;
    source->GetLength(&length);
    if (length == 0) return KvOk;
    if (copy->Reserve(length) != KvOk) return KvFail;
    // Writing starts at 0 here, unlike LoadEmbeddedStream, which continues at the current write
    // position.
    if (copy->SeekWrite(0, Stream::SeekStart, nullptr) != KvOk) return KvFail;
    return CopyFromStart(source, copy, length);
}
}
