// StorageStream: the in-memory stream of the project storages. It keeps the Stream's
// slots and number layout, but writes texts as one 16-bit unit per character and keeps a
// single position that is both the write position and the end of the data. The storage
// libraries make it directly; each compiles its own copy of this class.
#pragma once
#include "kv/Stream.h"

class StorageStream : public Stream {
public:
    StorageStream() = default;

    // Texts: unsigned 16-bit character count, then each character's byte sign-extended
    // to a 16-bit unit; no terminator. ReadString needs count + 1 bytes of capacity.
    KvStatus ReadString(char* buffer, uint32_t capacity) override;
    KvStatus ReadDouble(double* out) override;
    KvStatus ReadFloat(float* out) override;
    KvStatus ReadULong(uint32_t* out) override;
    KvStatus ReadLong(int32_t* out) override;
    KvStatus ReadUShort(uint16_t* out) override;
    KvStatus ReadShort(int16_t* out) override;
    KvStatus ReadUChar(uint8_t* out) override;
    KvStatus ReadChar(int8_t* out) override;
    KvStatus WriteString(const char* text) override;
    KvStatus WriteDouble(double value) override;
    KvStatus WriteFloat(float value) override;
    KvStatus WriteULong(uint32_t value) override;
    KvStatus WriteLong(int32_t value) override;
    KvStatus WriteUShort(uint16_t value) override;
    KvStatus WriteShort(int16_t value) override;
    KvStatus WriteUChar(uint8_t value) override;
    KvStatus WriteChar(int8_t value) override;
    KvStatus Read(void* buffer, uint32_t count, uint32_t* moved) override;
    KvStatus Write(const void* buffer, uint32_t count, uint32_t* moved) override;
    KvStatus CopyTo(Stream* destination, uint32_t count, uint32_t* moved) override;
    // Origin 2 counts back from the first byte after the buffer. SeekWrite sets the data
    // length; SeekWrite(0, 0) empties the stream and keeps the buffer.
    KvStatus SeekRead(int32_t offset, int32_t origin, uint32_t* position) override;
    KvStatus SeekWrite(int32_t offset, int32_t origin, uint32_t* position) override;
    KvStatus GetLength(uint32_t* out) override;
    // Capacity becomes (size div 512 + 1) x 512; a smaller capacity cuts the data.
    KvStatus Reserve(uint32_t size) override;

    // Empties the stream and makes it hold exactly `length` bytes for the caller to fill
    // in place (capacity as Reserve gives it, read position 0): a reader fills a stream
    // without a copy beside it. Answers the first byte, or null when memory runs out.
    uint8_t* ResetForFill(uint32_t length);

private:
    uint32_t DataLength() const { return base_ ? static_cast<uint32_t>(writePos_ - base_) : 0; }
    uint32_t Unread() const { return readPos_ && writePos_ > readPos_ ? static_cast<uint32_t>(writePos_ - readPos_) : 0; }
    KvStatus Resize(uint32_t capacity);
    KvStatus PutBytes(const void* bytes, uint32_t count);
    KvStatus GetBytes(void* bytes, uint32_t count);
    KvStatus MoveTo(uint8_t*& position, int32_t offset, int32_t origin, uint32_t* out);
    template <class T> KvStatus GetNumber(T* out);
    template <class T> KvStatus PutNumber(T value);
};
