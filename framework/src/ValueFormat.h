// The value encodings that the variant and array formats share: one value of a type
// code on a Stream (see formats.md), and the closing check of a tag byte.
#pragma once
#include <cstdint>
#include "kv/KvString.h"
#include "kv/Stream.h"
#include "kv/TypeDesc.h"

namespace kvformat {
// The cell of a value: the 16-bit group (codes 0, 2, 3, 4, 5, 10) shares one int16_t;
// a text value is the text itself.
union ValueCell {
    int16_t shortValue;
    uint16_t ushortValue;
    int32_t longValue;
    uint32_t ulongValue;
    float floatValue;
    double doubleValue;
};

inline KvStatus WriteValue(Stream* stream, int32_t code, const void* value) {
    const auto* cell = static_cast<const ValueCell*>(value);
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: return stream->WriteShort(cell->shortValue);
    case KvTypeUShort: return stream->WriteUShort(cell->ushortValue);
    case KvTypeChar: case KvTypeWChar: return stream->WriteChar(static_cast<int8_t>(cell->shortValue & 0xFF));
    case KvTypeUChar: case KvTypeByte: return stream->WriteUChar(static_cast<uint8_t>(cell->shortValue & 0xFF));
    case KvTypeLong: return stream->WriteLong(cell->longValue);
    case KvTypeULong: return stream->WriteULong(cell->ulongValue);
    case KvTypeSingle: return stream->WriteFloat(cell->floatValue);
    case KvTypeDouble: return stream->WriteDouble(cell->doubleValue);
    case KvTypeString: return stream->WriteString(static_cast<const char*>(value));
    default: return KvFail;
    }
}

// A one-byte value fills the low byte of the 16-bit cell and leaves the high byte 0.
inline KvStatus ReadValue(Stream* stream, int32_t code, ValueCell* cell, KvString* text) {
    uint8_t byte = 0;
    switch (code) {
    case KvTypeShort: case KvTypeBoolean: return stream->ReadShort(&cell->shortValue);
    case KvTypeUShort: return stream->ReadUShort(&cell->ushortValue);
    case KvTypeChar: case KvTypeWChar: case KvTypeUChar: case KvTypeByte:
        if (stream->ReadUChar(&byte) != KvOk) return KvFail;
        cell->shortValue = byte;
        return KvOk;
    case KvTypeLong: return stream->ReadLong(&cell->longValue);
    case KvTypeULong: return stream->ReadULong(&cell->ulongValue);
    case KvTypeSingle: return stream->ReadFloat(&cell->floatValue);
    case KvTypeDouble: return stream->ReadDouble(&cell->doubleValue);
    case KvTypeString: return text->Load(stream);
    default: return KvFail;
    }
}

inline KvStatus ExpectTag(Stream* stream, uint8_t expected) {
    uint8_t tag = 0;
    return stream->ReadUChar(&tag) == KvOk && tag == expected ? KvOk : KvFail;
}
}

