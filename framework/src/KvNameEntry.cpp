#include "kv/KvNameEntry.h"
#include "kv/Stream.h"

// Layout: [prefix 25] id(4) length(2) bytes [pair count(2) pairs...]. A reader tells the
// prefix from an id by the first byte alone, so an entry whose id has 25 as its lowest
// byte is written in the prefixed form with no pairs; every reader accepts that.
KvStatus KvNameEntry::Save(Stream* stream) const {
    bool prefixed = (static_cast<uint32_t>(id_) & 0xFF) == PairsPrefix;
    if (prefixed && stream->WriteUChar(PairsPrefix) != KvOk) return KvFail;
    if (stream->WriteULong(static_cast<uint32_t>(id_)) != KvOk) return KvFail;
    KvStatus status = text_.Save(stream);
    if (status == KvOk && prefixed) status = stream->WriteShort(0);
    return status;
}

KvStatus KvNameEntry::Load(Stream* stream) {
    KvStatus status = KvOk;
    uint8_t first = 0;
    if (stream->ReadUChar(&first) != KvOk) return KvFail;
    bool prefixed = first == PairsPrefix;
    if (!prefixed) stream->SeekRead(-1, Stream::SeekCurrent, nullptr);
    uint32_t id = 0;
    if (stream->ReadULong(&id) != KvOk) return KvFail;
    id_ = static_cast<int32_t>(id);
    if (text_.Load(stream) != KvOk) return KvFail;
    if (!prefixed) return status;
    int16_t pairs = 0;
    if (stream->ReadShort(&pairs) != KvOk) return KvFail;
    KvString scratch;
    for (int16_t k = 0; k < pairs; ++k) {
        uint32_t key = 0;
        // Every pair is read even after a failure; the first failure is the result.
        if (stream->ReadULong(&key) != KvOk && status == KvOk) status = KvFail;
        if (scratch.Load(stream) != KvOk && status == KvOk) status = KvFail;
    }
    return status;
}
