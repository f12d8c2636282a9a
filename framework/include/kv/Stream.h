// Stream: the in-memory byte stream through which every Save and Load of the component
// world runs. Typed operations lay numbers and texts out little-endian; the buffer grows
// in 512-byte steps; read and write positions are independent.
#pragma once
#include "kv/KvObject.h"

class Stream : public KvObject {
public:
    static constexpr uint32_t GrowthStep = 512;
    enum SeekOrigin : int32_t { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

    Stream() = default;
    ~Stream() override;

    // ReadString takes the caller buffer's size in bytes (terminator included) and
    // refuses a text that does not fit.
    virtual KvStatus ReadString(char* buffer, uint32_t capacity);              // 10
    virtual KvStatus ReadDouble(double* out);                                   // 11
    virtual KvStatus ReadFloat(float* out);                                     // 12
    virtual KvStatus ReadULong(uint32_t* out);                                  // 13
    virtual KvStatus ReadLong(int32_t* out);                                    // 14
    virtual KvStatus ReadUShort(uint16_t* out);                                 // 15
    virtual KvStatus ReadShort(int16_t* out);                                   // 16
    virtual KvStatus ReadUChar(uint8_t* out);                                   // 17
    virtual KvStatus ReadChar(int8_t* out);                                     // 18
    virtual KvStatus WriteString(const char* text);                             // 19
    virtual KvStatus WriteDouble(double value);                                 // 20
    virtual KvStatus WriteFloat(float value);                                   // 21
    virtual KvStatus WriteULong(uint32_t value);                                // 22
    virtual KvStatus WriteLong(int32_t value);                                  // 23
    virtual KvStatus WriteUShort(uint16_t value);                               // 24
    virtual KvStatus WriteShort(int16_t value);                                 // 25
    virtual KvStatus WriteUChar(uint8_t value);                                 // 26
    virtual KvStatus WriteChar(int8_t value);                                   // 27
    virtual KvStatus Read(void* buffer, uint32_t count, uint32_t* moved);       // 28
    virtual KvStatus Write(const void* buffer, uint32_t count, uint32_t* moved); // 29
    virtual KvStatus CopyTo(Stream* destination, uint32_t count, uint32_t* moved); // 30
    virtual KvStatus SeekRead(int32_t offset, int32_t origin, uint32_t* position);  // 31
    virtual KvStatus SeekWrite(int32_t offset, int32_t origin, uint32_t* position); // 32
    virtual KvStatus GetLength(uint32_t* out);                                  // 33
    virtual KvStatus Reserve(uint32_t size);                                    // 34

    // Non-virtual views for tests and copiers.
    uint32_t Capacity() const { return base_ ? static_cast<uint32_t>(end_ - base_ + 1) : 0; }
    const uint8_t* Data() const { return base_; }
    uint32_t LastCount() const { return lastCount_; }

protected:
    // Raw moves shared by the typed operations.
    KvStatus ReadRaw(void* buffer, uint32_t count);
    KvStatus WriteRaw(const void* buffer, uint32_t count);
    KvStatus Grow(uint32_t capacity);
    KvStatus Seek(uint8_t*& position, int32_t offset, int32_t origin, uint32_t* out);
    uint32_t Remaining() const { return readPos_ && highWater_ > readPos_ ? static_cast<uint32_t>(highWater_ - readPos_) : 0; }

    uint8_t* base_ = nullptr;
    uint8_t* end_ = nullptr;       // last byte of the buffer
    uint8_t* writePos_ = nullptr;
    uint8_t* readPos_ = nullptr;
    uint8_t* highWater_ = nullptr;
    uint32_t lastCount_ = 0;
};
