/*
 * Keeps a growable byte buffer with separate read and write positions, on which numbers and
 * counted strings are laid out. Typed calls turn a value into bytes and go through WriteRaw or
 * ReadRaw, which move the position and record the amount in lastCount_. WriteRaw calls Grow when
 * room runs out; Grow moves the whole buffer, so pointers into it do not outlive that. highWater_
 * marks the end of the written data, apart from the write position, which a seek can set back.
 */
#include "kv/Stream.h"
#include <cstdlib>
#include <cstring>

// Every typed value is laid out little-endian, byte by byte, whatever the host order.
namespace {
// Copying through a 64-bit integer lets floats and signed values be shifted like unsigned ones:
// the uint16_t 0x0409 goes out as 09 04.
template <class T> void PutLE(uint8_t* out, T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}
template <class T> T GetLE(const uint8_t* in) {
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}
}

Stream::~Stream() { std::free(base_); }

// Positions are carried over as offsets because the base address changes. The old buffer is freed
// only after the copy, so a failed allocation leaves the stream as it was. The capacity must not
// be below the bytes used: Reserve checks this, and WriteRaw only asks for more.
KvStatus Stream::Grow(uint32_t capacity) {
    auto* grown = static_cast<uint8_t*>(std::malloc(capacity));
    if (!grown) return KvFail;
    size_t used = highWater_ ? static_cast<size_t>(highWater_ - base_) : 0;
    size_t readOffset = readPos_ ? static_cast<size_t>(readPos_ - base_) : 0;
    size_t writeOffset = writePos_ ? static_cast<size_t>(writePos_ - base_) : 0;
    if (used) std::memcpy(grown, base_, used);
    std::memset(grown + used, 0, capacity - used);   // bytes past the data read as zero, not garbage
    std::free(base_);
    base_ = grown;
    end_ = base_ + capacity - 1;
    readPos_ = base_ + readOffset;
    writePos_ = base_ + writeOffset;
    highWater_ = base_ + used;
    return KvOk;
}

KvStatus Stream::Reserve(uint32_t size) {
    // Rounds up past size: an exact multiple of GrowthStep gets one step more, and 0 gets one
    // step.
    uint32_t capacity = (size / GrowthStep + 1) * GrowthStep;
    uint32_t used = highWater_ ? static_cast<uint32_t>(highWater_ - base_) : 0;
    if (capacity <= used) return KvFail;   // would drop written data
    return Grow(capacity);
}

KvStatus Stream::WriteRaw(const void* buffer, uint32_t count) {
    // Room is counted up to end_, the buffer's last byte, without that byte itself. The new size
    // is reckoned from the whole old capacity, not from the write position.
    if (!base_ || static_cast<uint64_t>(end_ - writePos_) < count) {
        uint64_t capacity = base_ ? (static_cast<uint64_t>(Capacity()) - 1 + count) / GrowthStep + 1
                                  : static_cast<uint64_t>(count) / GrowthStep + 1;
        capacity *= GrowthStep;
        if (capacity > 0x7FFFFFFF || Grow(static_cast<uint32_t>(capacity)) != KvOk) return KvFail;
    }
    if (count) std::memcpy(writePos_, buffer, count);
    writePos_ += count;
    lastCount_ = count;
    // Overwriting earlier bytes after a seek back leaves the length alone.
    if (highWater_ < writePos_) highWater_ = writePos_;
    return KvOk;
}

KvStatus Stream::ReadRaw(void* buffer, uint32_t count) {
    if (Remaining() < count || (!readPos_ && count)) { lastCount_ = 0; return KvFail; }
    if (count) std::memcpy(buffer, readPos_, count);
    readPos_ += count;
    lastCount_ = count;
    return KvOk;
}

KvStatus Stream::Read(void* buffer, uint32_t count, uint32_t* moved) {
    KvStatus status = ReadRaw(buffer, count);
    if (moved) *moved = lastCount_;
    return status;
}

KvStatus Stream::Write(const void* buffer, uint32_t count, uint32_t* moved) {
    KvStatus status = WriteRaw(buffer, count);
    // A failed WriteRaw leaves lastCount_ from an earlier call, so 0 is reported here instead.
    if (moved) *moved = status == KvOk ? lastCount_ : 0;
    return status;
}

// Reads a 16-bit count and that many bytes, then adds the terminator the stream does not hold:
// "Ab" is stored as 2, 0, 'A', 'b' and needs a capacity of 3.
KvStatus Stream::ReadString(char* buffer, uint32_t capacity) {
    if (!highWater_ || highWater_ == base_) return KvFail;
    uint8_t* start = readPos_;
    uint8_t count[2];
    if (ReadRaw(count, 2) != KvOk) return KvFail;
    uint16_t n = GetLE<uint16_t>(count);
    // The text must be there and fit with its terminator; otherwise nothing moves.
    if (Remaining() < n || static_cast<uint32_t>(n) + 1 > capacity) {
        readPos_ = start;
        lastCount_ = 0;
        return KvFail;
    }
    ReadRaw(buffer, n);
    buffer[n] = 0;
    return KvOk;
}

KvStatus Stream::WriteString(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    if (length > 0xFFFF) return KvFail;   // the count is 16 bits
    uint8_t count[2];
    PutLE<uint16_t>(count, static_cast<uint16_t>(length));
    if (WriteRaw(count, 2) != KvOk) return KvFail;
    // Null text has length 0, for which WriteRaw copies nothing and so does not touch the pointer.
    return WriteRaw(text, static_cast<uint32_t>(length));
}

// Each use defines a Read and Write pair whose width is sizeof(Type); a failed read leaves *out
// unchanged.
#define KV_STREAM_TYPED(Name, Type)                                          \
    KvStatus Stream::Read##Name(Type* out) {                                 \
        uint8_t bytes[sizeof(Type)];                                         \
        if (ReadRaw(bytes, sizeof bytes) != KvOk) return KvFail;             \
        *out = GetLE<Type>(bytes);                                           \
        return KvOk;                                                         \
    }                                                                        \
    KvStatus Stream::Write##Name(Type value) {                               \
        uint8_t bytes[sizeof(Type)];                                         \
        PutLE<Type>(bytes, value);                                           \
        return WriteRaw(bytes, sizeof bytes);                                \
    }
KV_STREAM_TYPED(Double, double)
KV_STREAM_TYPED(Float, float)
KV_STREAM_TYPED(ULong, uint32_t)
KV_STREAM_TYPED(Long, int32_t)
KV_STREAM_TYPED(UShort, uint16_t)
KV_STREAM_TYPED(Short, int16_t)
KV_STREAM_TYPED(UChar, uint8_t)
KV_STREAM_TYPED(Char, int8_t)
#undef KV_STREAM_TYPED

KvStatus Stream::CopyTo(Stream* destination, uint32_t count, uint32_t* moved) {
    if (moved) *moved = 0;
    if (!destination || !readPos_) return KvFail;
    if (Remaining() < count) return KvFail;   // never read past the written data
    uint32_t written = 0;
    if (destination->Write(readPos_, count, &written) != KvOk) return KvFail;
    // The source advances only once the destination has taken the bytes.
    readPos_ += written;
    if (moved) *moved = written;
    return KvOk;
}

KvStatus Stream::Seek(uint8_t*& position, int32_t offset, int32_t origin, uint32_t* out) {
    if (!base_) return KvFail;
    int64_t target;
    switch (origin) {
    case SeekStart: target = offset; break;
    case SeekCurrent: target = (position - base_) + static_cast<int64_t>(offset); break;
    // Counts back from end_, the buffer's last byte and not the end of the data, so a positive
    // offset moves toward the start.
    case SeekEnd: target = (end_ - base_) - static_cast<int64_t>(offset); break;
    default: return KvOk;   // unknown origins move nothing
    }
    // Positions outside the buffer would point at memory that is not ours.
    if (target < 0 || target > static_cast<int64_t>(Capacity())) return KvFail;
    position = base_ + target;
    if (out) *out = static_cast<uint32_t>(target);
    return KvOk;
}

KvStatus Stream::SeekRead(int32_t offset, int32_t origin, uint32_t* position) {
    return Seek(readPos_, offset, origin, position);
}

KvStatus Stream::SeekWrite(int32_t offset, int32_t origin, uint32_t* position) {
    return Seek(writePos_, offset, origin, position);
}

KvStatus Stream::GetLength(uint32_t* out) {
    *out = highWater_ ? static_cast<uint32_t>(highWater_ - base_) : 0;
    return KvOk;
}
