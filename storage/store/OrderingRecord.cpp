/*
 * Converts between the ordering image and an OrderingRecord. Reading first looks for the marker,
 * which decides both the layout and where the fields start, and then takes the fields strictly in
 * sequence, since nothing in the image gives their offsets. Writing produces only the layout with
 * the marker in front.
 */
#include "OrderingRecord.h"

namespace kvp {
namespace {
bool ReadNames(StorageStream& bytes, std::vector<std::string>& names) {
    int16_t count = 0;
    if (bytes.ReadShort(&count) != KvOk || count < 0) return false;
    char name[256];
    for (int16_t i = 0; i < count; ++i) {
        if (bytes.ReadString(name, sizeof name) != KvOk) return false;
        names.emplace_back(name);
    }
    return true;
}

// Where the fields begin: after a leading marker, at 0 for a trailing one; -1 without.
int32_t FieldsStart(StorageStream& bytes) {
    uint32_t length = 0;
    bytes.GetLength(&length);
    // Also keeps `length - 4` below from wrapping around.
    if (length < 4) return -1;
    auto markerAt = [&](uint32_t at) {
        // Assembled low byte first, so the marker lies in the image as FF 05 01 FF.
        const uint8_t* p = bytes.Data() + at;
        return (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24) == OrderingMarker;
    };
    if (markerAt(0)) return 4;
    return markerAt(length - 4) ? 0 : -1;
}

bool ReadOlderLayout(StorageStream& bytes, OrderingRecord& out) {
    bytes.SeekRead(0, Stream::SeekStart, nullptr);
    if (!ReadNames(bytes, out.children)) return false;
    for (int kind = KindAttribute; kind < KindLink; ++kind) {
        if (!ReadNames(bytes, out.elementNames[kind])) return false;
        // The cast loses nothing, because ReadNames read this number from an int16; the link count
        // stays 0.
        out.counts[kind] = static_cast<int16_t>(out.elementNames[kind].size());
    }
    return true;
}
}

bool ReadOrdering(StorageStream& bytes, OrderingRecord& out) {
    // Clears names left from earlier use, as ReadNames appends.
    out = OrderingRecord();
    int32_t start = FieldsStart(bytes);
    if (start < 0) {
        out.hasMarker = false;
        return ReadOlderLayout(bytes, out);
    }
    bytes.SeekRead(start, Stream::SeekStart, nullptr);
    if (!ReadNames(bytes, out.children) || !ReadNames(bytes, out.relations)) return false;
    for (int16_t& count : out.counts)
        if (bytes.ReadShort(&count) != KvOk || count < 0) return false;
    return true;
}

KvStatus WriteOrdering(const OrderingRecord& record, StorageStream& out) {
    out.SeekWrite(0, Stream::SeekStart, nullptr);
    // The first failure is kept and skips every later write. A record without names takes 4 + 2 +
    // 2 + 8 = 16 bytes.
    KvStatus status = out.WriteULong(OrderingMarker);
    for (const auto* names : {&record.children, &record.relations}) {
        if (status == KvOk) status = out.WriteShort(static_cast<int16_t>(names->size()));
        for (const std::string& name : *names)
            if (status == KvOk) status = out.WriteString(name.c_str());
    }
    for (int16_t count : record.counts)
        if (status == KvOk) status = out.WriteShort(count);
    return status;
}
}
