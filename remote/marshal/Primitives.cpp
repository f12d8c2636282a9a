// The bottom layer of the item format: typed numbers, string items and the checks every
// reader makes against the bytes that remain in the stream.
#include <cstdlib>
#include <cstring>
#include "MarshallerImpl.h"

namespace marshal {

// Seeking by 0 from the current position reports where reading stands without moving it. With a
// length of 20 and a position of 12 the result is 8. A failed call or a position past the end
// gives 0 instead of an unsigned wrap-around, so ReadString then refuses any text.
uint32_t RemainingBytes(Stream* stream) {
    uint32_t length = 0;
    uint32_t position = 0;
    if (stream->GetLength(&length) != KvOk || stream->SeekRead(0, Stream::SeekCurrent, &position) != KvOk)
        return 0;
    return length > position ? length - position : 0;
}

// These widths must agree with the stream calls in WriteScalar and ReadScalar; a type code added
// or changed here has to be changed in both. Note that a boolean takes 2 bytes and KvTypeNone
// still takes 4.
uint32_t ScalarWidth(int32_t typeCode) {
    switch (typeCode) {
    case KvTypeShort: case KvTypeUShort: case KvTypeBoolean: return 2;
    case KvTypeChar: case KvTypeUChar: case KvTypeWChar: case KvTypeByte: return 1;
    case KvTypeLong: case KvTypeULong: case KvTypeSingle: case KvTypeNone: return 4;
    case KvTypeDouble: return 8;
    default: return 0;
    }
}

// A wide character travels as one byte, as the component world stores it.
KvStatus WriteScalar(Stream* stream, int32_t typeCode, const void* value) {
    // The type code alone decides how many bytes are read from value, so value must point to
    // storage of at least ScalarWidth(typeCode) bytes. A string or unknown code fails with nothing
    // written.
    switch (typeCode) {
    case KvTypeShort: case KvTypeBoolean: return stream->WriteShort(*static_cast<const int16_t*>(value));
    case KvTypeUShort: return stream->WriteUShort(*static_cast<const uint16_t*>(value));
    case KvTypeChar: case KvTypeWChar: return stream->WriteChar(*static_cast<const int8_t*>(value));
    case KvTypeUChar: case KvTypeByte: return stream->WriteUChar(*static_cast<const uint8_t*>(value));
    case KvTypeLong: return stream->WriteLong(*static_cast<const int32_t*>(value));
    case KvTypeULong: case KvTypeNone: return stream->WriteULong(*static_cast<const uint32_t*>(value));
    case KvTypeSingle: return stream->WriteFloat(*static_cast<const float*>(value));
    case KvTypeDouble: return stream->WriteDouble(*static_cast<const double*>(value));
    default: return KvFail;
    }
}

// The mirror of WriteScalar, case by case. The type code decides how much is stored at out:
// KvTypeDouble stores 8 bytes, so out must have room for the type named, whatever the caller
// declared.
KvStatus ReadScalar(Stream* stream, int32_t typeCode, void* out) {
    switch (typeCode) {
    case KvTypeShort: case KvTypeBoolean: return stream->ReadShort(static_cast<int16_t*>(out));
    case KvTypeUShort: return stream->ReadUShort(static_cast<uint16_t*>(out));
    case KvTypeChar: case KvTypeWChar: return stream->ReadChar(static_cast<int8_t*>(out));
    case KvTypeUChar: case KvTypeByte: return stream->ReadUChar(static_cast<uint8_t*>(out));
    case KvTypeLong: return stream->ReadLong(static_cast<int32_t*>(out));
    case KvTypeULong: case KvTypeNone: return stream->ReadULong(static_cast<uint32_t*>(out));
    case KvTypeSingle: return stream->ReadFloat(static_cast<float*>(out));
    case KvTypeDouble: return stream->ReadDouble(static_cast<double*>(out));
    default: return KvFail;
    }
}

KvStatus MarshallerImpl::ExpectTag(Stream* stream, int16_t tag) {
    int16_t read = 0;
    // The two bytes are consumed even when the tag is another one, so this cannot be used to try
    // one tag after another. ReadCreate and ReadDelete, which accept two forms, read the tag
    // themselves and compare.
    return stream->ReadShort(&read) == KvOk && read == tag ? KvOk : KvFail;
}

KvStatus MarshallerImpl::Rewind(Stream* stream) {
    if (!stream) return KvFail;
    uint32_t position = 0;
    // Reading and writing have separate positions and both go back to 0. If the second seek fails,
    // the read position has already moved.
    if (stream->SeekRead(0, Stream::SeekStart, &position) != KvOk) return KvFail;
    return stream->SeekWrite(0, Stream::SeekStart, &position);
}

// String item: int16 length (text bytes + terminator), int16 kind, the bytes with the
// terminator. Texts whose length field would not fit 16 bits are refused.
KvStatus MarshallerImpl::WriteString(const char* text, int16_t kind, Stream* stream) {
    if (!text || !stream || (kind != StringKindMarked && kind != StringKindPlain)) return KvFail;
    // The terminator is counted: "abc" has length 4, so its item is 4, the kind, then 4 bytes. The
    // longest text accepted has 32766 characters, which makes 32767, the largest positive int16.
    size_t length = strlen(text) + 1;
    if (length > 0x7FFF) return KvFail;
    if (stream->WriteShort(static_cast<int16_t>(length)) != KvOk) return KvFail;
    if (stream->WriteShort(kind) != KvOk) return KvFail;
    uint32_t moved = 0;
    return stream->Write(text, static_cast<uint32_t>(length), &moved);
}

// The length is checked against what remains before anything is allocated, and the
// last byte must be the terminator, so a text never runs past its item.
KvStatus MarshallerImpl::ReadString(char** text, int16_t* marked, Stream* stream) {
    // On success the caller owns the buffer and must release it with free, as InsertReadText does.
    // On a failure after this check *text is null, so there is nothing to release.
    if (!text || !stream) return KvFail;
    *text = nullptr;
    int16_t length = 0;
    int16_t kind = 0;
    if (stream->ReadShort(&length) != KvOk || stream->ReadShort(&kind) != KvOk) return KvFail;
    if (kind != StringKindMarked && kind != StringKindPlain) return KvFail;
    // The length is signed, so 0xFFFF arrives as -1 and the first test stops it before the cast
    // could make it a huge number. An empty text still has length 1 for its terminator. The kind
    // has already been read, so the remaining bytes begin with the text: a length of 4 with 3
    // bytes left is refused.
    if (length < 1 || static_cast<uint32_t>(length) > RemainingBytes(stream)) return KvFail;
    char* bytes = static_cast<char*>(malloc(static_cast<size_t>(length)));
    if (!bytes) return KvFail;
    uint32_t moved = 0;
    // The last byte is looked at only after Read has succeeded, since malloc leaves the buffer
    // uninitialised.
    if (stream->Read(bytes, static_cast<uint32_t>(length), &moved) != KvOk || bytes[length - 1] != 0) {
        free(bytes);
        return KvFail;
    }
    *text = bytes;
    // Set only on success, and callers that don't care about the kind pass null.
    if (marked) *marked = kind == StringKindMarked ? 1 : 0;
    return KvOk;
}

// Writes the bare 32 bits; WriteComponentId is the variant that puts TagId in front.
KvStatus MarshallerImpl::WriteId(const int32_t* id, Stream* stream) { return stream->WriteULong(static_cast<uint32_t>(*id)); }
// This and the writers below add neither a tag nor a check: value is dereferenced at once and must
// not be null.
KvStatus MarshallerImpl::WriteDouble(const double* value, Stream* stream) { return stream->WriteDouble(*value); }
KvStatus MarshallerImpl::WriteFloat(const float* value, Stream* stream) { return stream->WriteFloat(*value); }
KvStatus MarshallerImpl::WriteULong(const uint32_t* value, Stream* stream) { return stream->WriteULong(*value); }
KvStatus MarshallerImpl::WriteLong(const int32_t* value, Stream* stream) { return stream->WriteLong(*value); }
KvStatus MarshallerImpl::WriteUShort(const uint16_t* value, Stream* stream) { return stream->WriteUShort(*value); }
KvStatus MarshallerImpl::WriteShort(const int16_t* value, Stream* stream) { return stream->WriteShort(*value); }
KvStatus MarshallerImpl::WriteUChar(const uint8_t* value, Stream* stream) { return stream->WriteUChar(*value); }
KvStatus MarshallerImpl::WriteChar(const int8_t* value, Stream* stream) { return stream->WriteChar(*value); }

KvStatus MarshallerImpl::ReadId(int32_t* id, Stream* stream) {
    // Reading into a local leaves *id unchanged when the stream fails, and the cast below restores
    // negative ids.
    uint32_t value = 0;
    if (stream->ReadULong(&value) != KvOk) return KvFail;
    *id = static_cast<int32_t>(value);
    return KvOk;
}
// From here on the readers pass out straight to the stream, so unlike ReadId they give no promise
// of their own about what out holds after a failure.
KvStatus MarshallerImpl::ReadDouble(double* out, Stream* stream) { return stream->ReadDouble(out); }
KvStatus MarshallerImpl::ReadFloat(float* out, Stream* stream) { return stream->ReadFloat(out); }
KvStatus MarshallerImpl::ReadULong(uint32_t* out, Stream* stream) { return stream->ReadULong(out); }
KvStatus MarshallerImpl::ReadLong(int32_t* out, Stream* stream) { return stream->ReadLong(out); }
KvStatus MarshallerImpl::ReadUShort(uint16_t* out, Stream* stream) { return stream->ReadUShort(out); }
KvStatus MarshallerImpl::ReadShort(int16_t* out, Stream* stream) { return stream->ReadShort(out); }
KvStatus MarshallerImpl::ReadUChar(uint8_t* out, Stream* stream) { return stream->ReadUChar(out); }
KvStatus MarshallerImpl::ReadChar(int8_t* out, Stream* stream) { return stream->ReadChar(out); }
}
