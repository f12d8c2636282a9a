/*
 * Keeps a byte stream in one heap buffer that grows as data is added, with separate read and write
 * positions. Writes of numbers and text end in PutBytes, which makes room through Resize; reads of
 * them start in GetBytes, which hands over the full count or nothing. Numbers are laid out low
 * byte first whatever their type, and text is a 16-bit count followed by two bytes per character.
 * Both byte routines leave the size of the last transfer in lastCount_, which Read and Write pass
 * on to their callers. Resize replaces the buffer, so pointers into it do not outlive a call that
 * may grow it.
 */
#include "StorageStream.h"
#include <cstdlib>
#include <cstring>
#include <vector>

// The Stream's end_ is the last byte of the buffer, so the capacity end is end_ + 1.
// highWater_ always equals writePos_ here: the data ends at the write position.

KvStatus StorageStream::Resize(uint32_t capacity) {
    // The new block is obtained before any member changes, so a failed allocation leaves the
    // stream and its data as they were.
    auto* grown = static_cast<uint8_t*>(std::malloc(capacity));
    if (!grown) return KvFail;
    uint32_t length = DataLength();
    uint32_t kept = length < capacity ? length : capacity;
    // Positions are pointers into the old block; the offset has to be taken before that block is
    // freed.
    uint32_t readOffset = readPos_ ? static_cast<uint32_t>(readPos_ - base_) : 0;
    if (kept) std::memcpy(grown, base_, kept);
    std::memset(grown + kept, 0, capacity - kept);   // never expose stale heap bytes
    std::free(base_);
    base_ = grown;
    end_ = base_ + capacity - 1;
    readPos_ = base_ + (readOffset < capacity ? readOffset : capacity);
    // A capacity below the data length cuts the data, and the write position lands at the cut.
    writePos_ = highWater_ = base_ + kept;
    return KvOk;
}

KvStatus StorageStream::Reserve(uint32_t size) {
    // Always rounds to a step above size, even from an exact multiple: a size of one GrowthStep
    // gives two. A smaller size can also shrink the buffer.
    uint64_t capacity = (static_cast<uint64_t>(size) / GrowthStep + 1) * GrowthStep;
    if (capacity > 0x7FFFFFFF) return KvFail;
    if (capacity == Capacity()) return KvOk;
    return Resize(static_cast<uint32_t>(capacity));
}

// Gives the caller a buffer to fill directly. The length bytes count as data at once, so the
// caller must fill all of them; a buffer of fitting capacity is reused with its old contents. On
// null the stream is left empty.
uint8_t* StorageStream::ResetForFill(uint32_t length) {
    if (base_) writePos_ = highWater_ = readPos_ = base_;   // nothing old is copied along
    if (Reserve(length) != KvOk) return nullptr;
    writePos_ = highWater_ = base_ + length;
    readPos_ = base_;
    return base_;
}

KvStatus StorageStream::PutBytes(const void* bytes, uint32_t count) {
    uint32_t room = Capacity() - DataLength();
    if (room < count) {
        // Half as much again at least, so a stream written piece by piece is copied a
        // bounded number of times per byte: growing by a fixed step made saving a large
        // section quadratic (a copy and fresh pages at every step).
        uint64_t needed = static_cast<uint64_t>(DataLength()) + count;
        // With a full buffer of 8 steps and one more byte, needed is 8 steps and a byte, grown is
        // 12 steps, and the new capacity is 13 steps.
        uint64_t grown = static_cast<uint64_t>(Capacity()) + Capacity() / 2;
        uint64_t capacity = ((needed > grown ? needed : grown) / GrowthStep + 1) * GrowthStep;
        // Near the 2 GB limit the extra half is given up before the write is refused.
        if (capacity > 0x7FFFFFFF) capacity = (needed / GrowthStep + 1) * GrowthStep;
        if (capacity > 0x7FFFFFFF || Resize(static_cast<uint32_t>(capacity)) != KvOk) return KvFail;
    }
    // writePos_ is read only after Resize, which has moved it into the new block. The source must
    // lie outside this buffer, as growing frees the old one.
    if (count) std::memcpy(writePos_, bytes, count);
    writePos_ += count;
    highWater_ = writePos_;
    lastCount_ = count;
    return KvOk;
}

KvStatus StorageStream::GetBytes(void* bytes, uint32_t count) {
    // A short read moves nothing and clears lastCount_, so Read reports 0 bytes.
    if (Unread() < count) { lastCount_ = 0; return KvFail; }
    if (count) std::memcpy(bytes, readPos_, count);
    readPos_ += count;
    lastCount_ = count;
    return KvOk;
}

KvStatus StorageStream::Read(void* buffer, uint32_t count, uint32_t* moved) {
    KvStatus status = GetBytes(buffer, count);
    if (moved) *moved = lastCount_;
    return status;
}

KvStatus StorageStream::Write(const void* buffer, uint32_t count, uint32_t* moved) {
    KvStatus status = PutBytes(buffer, count);
    // A failed PutBytes leaves lastCount_ from an earlier transfer, hence the explicit 0.
    if (moved) *moved = status == KvOk ? lastCount_ : 0;
    return status;
}

// A null text is written like an empty one, as a count of zero.
KvStatus StorageStream::WriteString(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    if (length > 0xFFFF) return KvFail;   // the count is 16 bits; never write a cut text
    // One write, so a failure leaves no half-written text behind.
    std::vector<uint8_t> bytes(2 + 2 * length);
    bytes[0] = static_cast<uint8_t>(length);
    bytes[1] = static_cast<uint8_t>(length >> 8);
    for (size_t i = 0; i < length; ++i) {
        bytes[2 + 2 * i] = static_cast<uint8_t>(text[i]);
        // The high byte extends the sign of a char: 'A' becomes 41 00, while the byte E9 becomes
        // E9 FF. ReadString takes only the low byte, so both come back unchanged.
        bytes[3 + 2 * i] = static_cast<uint8_t>(text[i]) >= 0x80 ? 0xFF : 0x00;
    }
    return PutBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

KvStatus StorageStream::ReadString(char* buffer, uint32_t capacity) {
    if (DataLength() == 0 || !buffer) return KvFail;
    uint8_t* start = readPos_;
    uint16_t count = 0;
    if (GetNumber(&count) != KvOk) return KvFail;
    // The whole text must be there and fit with its terminator; otherwise nothing moves.
    if (Unread() < 2u * count || static_cast<uint32_t>(count) + 1 > capacity) {
        // GetNumber has already stepped over the count; going back lets the caller retry with a
        // larger buffer. A capacity of 10 takes at most 9 characters.
        readPos_ = start;
        lastCount_ = 0;
        return KvFail;
    }
    for (uint16_t i = 0; i < count; ++i) buffer[i] = static_cast<char>(readPos_[2 * i]);
    buffer[count] = 0;
    readPos_ += 2u * count;
    // The two bytes of the count itself are not included.
    lastCount_ = 2u * count;
    return KvOk;
}

template <class T> KvStatus StorageStream::GetNumber(T* out) {
    uint8_t bytes[sizeof(T)];
    if (GetBytes(bytes, sizeof bytes) != KvOk) return KvFail;
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    // Copies the raw bits, so floating-point values pass through without conversion. The bytes 34
    // 12 read as a 16-bit number give 0x1234.
    std::memcpy(out, &bits, sizeof(T));
    return KvOk;
}

template <class T> KvStatus StorageStream::PutNumber(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    return PutBytes(bytes, sizeof bytes);
}

KvStatus StorageStream::ReadDouble(double* out) { return GetNumber(out); }
KvStatus StorageStream::ReadFloat(float* out) { return GetNumber(out); }
KvStatus StorageStream::ReadULong(uint32_t* out) { return GetNumber(out); }
KvStatus StorageStream::ReadLong(int32_t* out) { return GetNumber(out); }
KvStatus StorageStream::ReadUShort(uint16_t* out) { return GetNumber(out); }
KvStatus StorageStream::ReadShort(int16_t* out) { return GetNumber(out); }
KvStatus StorageStream::ReadUChar(uint8_t* out) { return GetNumber(out); }
KvStatus StorageStream::ReadChar(int8_t* out) { return GetNumber(out); }
KvStatus StorageStream::WriteDouble(double value) { return PutNumber(value); }
KvStatus StorageStream::WriteFloat(float value) { return PutNumber(value); }
KvStatus StorageStream::WriteULong(uint32_t value) { return PutNumber(value); }
KvStatus StorageStream::WriteLong(int32_t value) { return PutNumber(value); }
KvStatus StorageStream::WriteUShort(uint16_t value) { return PutNumber(value); }
KvStatus StorageStream::WriteShort(int16_t value) { return PutNumber(value); }
KvStatus StorageStream::WriteUChar(uint8_t value) { return PutNumber(value); }
KvStatus StorageStream::WriteChar(int8_t value) { return PutNumber(value); }

KvStatus StorageStream::CopyTo(Stream* destination, uint32_t count, uint32_t* moved) {
    if (moved) *moved = 0;
    if (!destination || !base_) return KvFail;
    if (Unread() < count) return KvFail;   // never hand out bytes past the data
    uint32_t written = 0;
    KvStatus status = destination->Write(readPos_, count, &written);
    // Advances by what the destination reports as taken, even when it fails, but never beyond the
    // requested count.
    readPos_ += written <= count ? written : count;
    if (moved) *moved = written;
    return status;
}

KvStatus StorageStream::MoveTo(uint8_t*& position, int32_t offset, int32_t origin, uint32_t* out) {
    if (!base_) return KvFail;
    int64_t target;
    switch (origin) {
    case SeekStart: target = offset; break;
    case SeekCurrent: target = (position - base_) + static_cast<int64_t>(offset); break;
    // Counts back from the end of the capacity, not of the data: with a capacity of 4096, an
    // offset of 96 leads to 4000.
    case SeekEnd: target = static_cast<int64_t>(Capacity()) - offset; break;
    default: return KvOk;   // unknown origins move nothing
    }
    if (target < 0 || target > static_cast<int64_t>(Capacity())) return KvFail;   // outside our buffer
    position = base_ + target;
    if (out) *out = static_cast<uint32_t>(target);
    return KvOk;
}

KvStatus StorageStream::SeekRead(int32_t offset, int32_t origin, uint32_t* position) {
    return MoveTo(readPos_, offset, origin, position);
}

KvStatus StorageStream::SeekWrite(int32_t offset, int32_t origin, uint32_t* position) {
    KvStatus status = MoveTo(writePos_, offset, origin, position);
    // Moving the write position also moves the end of the data: seeking to the start empties the
    // stream but keeps its buffer for reuse, as saving does with work_ before each component.
    highWater_ = writePos_;
    return status;
}

KvStatus StorageStream::GetLength(uint32_t* out) {
    if (!out) return KvFail;
    *out = DataLength();
    return KvOk;
}
