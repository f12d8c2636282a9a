/*
 * Reads and writes files through one 2048-byte buffer per record, on top of the instance's
 * file-system table. ZelFSOpenFile and ZelFSCreatFile take a record, the first read or write fixes
 * its direction, and ZelFSCloseFile flushes it and leaves it for reuse. The table's file position
 * runs ahead of the caller's while reading and behind it while writing; Tell and ZelFSLseekFile
 * use count to correct for that. ZelFSReadFile and ZelFSWriteFile copy in bulk and call
 * BufferedGetc and BufferedPutc when the buffer runs out.
 */
#include "BufferedFile.h"
#include <algorithm>
#include <cstring>
#include <new>
#include "EngineHeap.h"
#include "FileSystemTable.h"
#include "Instance.h"

namespace buffered {
namespace {

constexpr uint16_t kErrBadFileNumber = 52;

// A closed record stays allocated with kNoHostHandle, so a pointer kept after closing is refused
// until the record is reused.
bool Valid(const ZelBufferedFile* f) { return f && f->hostHandle != kNoHostHandle && f->instance; }
uint16_t Handle(const ZelBufferedFile* f) { return static_cast<uint16_t>(f->hostHandle); }

void Fail(ZelBufferedFile* f) { f->mode |= kBufferedError; }

bool EnsureBuffer(ZelBufferedFile* f) {
    if (f->buffer) return true;
    f->buffer = static_cast<uint8_t*>(ZelAllocMem(f->instance->RecordHeap(), kBufferedBlock));
    if (!f->buffer) { Fail(f); return false; }
    f->mode |= kBufferedHasBuffer;
    f->next = f->buffer;
    f->count = 0;
    f->bufferFilled = 0;
    return true;
}

int32_t BytesWaiting(const ZelBufferedFile* f) { return f->buffer ? kBufferedBlock - f->count : 0; }

// Writes what the buffer holds; the buffer then restarts empty.
bool Flush(ZelBufferedFile* f) {
    if (!(f->mode & kBufferedWriting) || !f->buffer) return true;
    int32_t waiting = BytesWaiting(f);
    // The buffer restarts before the write, so bytes that a failed write did not take are not sent
    // again.
    f->next = f->buffer;
    f->count = kBufferedBlock;
    if (waiting <= 0) return true;
    uint16_t written = filesystem::Write(f->instance, Handle(f), f->buffer, static_cast<uint16_t>(waiting));
    if (written == kFsFailure || written < waiting) { Fail(f); return false; }
    return true;
}

// Fills the buffer with the block at the table's current position.
int16_t FillAt(ZelBufferedFile* f, int32_t start) {
    // start has to be the table's present position, since the seek code later relies on
    // bufferStart and bufferFilled to map offsets into the buffer.
    uint16_t got = filesystem::Read(f->instance, Handle(f), f->buffer, kBufferedBlock);
    if (got == kFsFailure) { Fail(f); f->count = 0; f->bufferFilled = 0; return -1; }
    f->bufferStart = start;
    f->bufferFilled = got;
    f->next = f->buffer;
    f->count = got;
    if (got == 0) { f->mode |= kBufferedAtEnd; return -1; }
    return 0;
}

ZelBufferedFile* TakeRecord(zelInstance* instance) {
    auto& records = instance->fileSystem.records;
    // Closed records are used again before a new one is made. The record taken still looks closed
    // until Started stores the handle.
    for (ZelBufferedFile* r : records)
        if (r->hostHandle == kNoHostHandle) { *r = ZelBufferedFile{}; r->instance = instance; return r; }
    void* block = ZelAllocMem(instance->RecordHeap(), sizeof(ZelBufferedFile));
    if (!block) return nullptr;
    auto* r = new (block) ZelBufferedFile{};
    records.push_back(r);
    r->instance = instance;
    return r;
}

ZelBufferedFile* Started(ZelBufferedFile* r, uint16_t handle) {
    if (handle == kFsFailure) { *r = ZelBufferedFile{}; return nullptr; }
    r->hostHandle = handle;
    return r;
}

}  // namespace

// Does not look at the room left: it flushes what waits and puts the byte first in the buffer, so
// ZelFSWriteFile calls it when the buffer is missing or full.
int BufferedPutc(ZelBufferedFile* f, uint8_t byte) {
    if (!Valid(f) || (f->mode & kBufferedReading)) { if (f) Fail(f); return -1; }
    f->mode = uint8_t((f->mode | kBufferedWriting) & ~kBufferedAtEnd);
    bool ok = f->buffer ? Flush(f) : EnsureBuffer(f);
    if (!ok) return -1;
    f->buffer[0] = byte;
    f->next = f->buffer + 1;
    f->count = kBufferedBlock - 1;
    return byte;
}

// Refills from the table's position whatever the buffer still holds, so it may be called only when
// count is 0.
int BufferedGetc(ZelBufferedFile* f) {
    if (!Valid(f)) return -1;
    if (f->mode & kBufferedWriting) { Fail(f); return -1; }
    f->mode |= kBufferedReading;
    if (!EnsureBuffer(f)) return -1;
    int32_t start = filesystem::Seek(f->instance, Handle(f), 0, 1);
    if (FillAt(f, start) != 0) return -1;
    f->count--;
    return *f->next++;
}

int32_t Tell(ZelBufferedFile* f) {
    int32_t cur = filesystem::Seek(f->instance, Handle(f), 0, 1);
    if (cur < 0) return -1;
    if (!f->buffer) return cur;
    // With the table at 2048 and 100 bytes waiting a writer stands at 2148; a reader at 4096 with
    // 2000 bytes left stands at 2096.
    if (f->mode & kBufferedWriting) return cur + BytesWaiting(f);
    if (f->mode & kBufferedReading) return cur - f->count;
    return cur;
}

}  // namespace buffered

using namespace buffered;

ZEL_FS_FILE ZelFSOpenFile(ZEL_INSTANCE h, const char* name, int16_t mode) {
    zelInstance* instance = InstanceOf(h);
    ZelBufferedFile* r = instance ? TakeRecord(instance) : nullptr;
    return r ? Started(r, filesystem::Open(instance, name, mode)) : nullptr;
}

ZEL_FS_FILE ZelFSCreatFile(ZEL_INSTANCE h, const char* name, int16_t attributes, uint32_t extra) {
    zelInstance* instance = InstanceOf(h);
    ZelBufferedFile* r = instance ? TakeRecord(instance) : nullptr;
    return r ? Started(r, filesystem::Create(instance, name, attributes, extra)) : nullptr;
}

uint16_t ZelFSCloseFile(ZEL_FS_FILE f) {
    if (!Valid(f)) return kErrBadFileNumber;
    // Must come before the buffer is freed. The handle is closed even when the flush fails.
    bool flushed = Flush(f);
    engine::FreeRecord(f->buffer);
    uint16_t status = filesystem::Close(f->instance, Handle(f));
    *f = ZelBufferedFile{};
    return flushed ? status : kFsFailure;
}

uint16_t ZelFSWriteFile(ZEL_FS_FILE f, const void* data, uint16_t n) {
    if (n == 0) return 0;
    if (!Valid(f) || (f->mode & kBufferedReading)) { if (f) Fail(f); return 0; }
    auto* source = static_cast<const uint8_t*>(data);
    // Goes round the buffer only while there is none; later a direct write would overtake the
    // bytes that wait.
    if (!f->buffer && n % kBufferedBlock == 0) {
        f->mode = uint8_t((f->mode | kBufferedWriting) & ~kBufferedAtEnd);
        uint16_t written = filesystem::Write(f->instance, Handle(f), source, n);
        if (written == kFsFailure) { Fail(f); return 0; }
        return written;
    }
    uint16_t remaining = n;
    if (!f->buffer) {
        if (BufferedPutc(f, source[0]) < 0) return 0;
        ++source;
        --remaining;
    }
    while (remaining > 0) {
        if (f->count > 0) {
            uint16_t part = static_cast<uint16_t>(std::min<int32_t>(f->count, remaining));
            memcpy(f->next, source, part);
            f->next += part;
            f->count -= part;
            source += part;
            remaining -= part;
        } else {
            if (BufferedPutc(f, *source) < 0) break;
            ++source;
            --remaining;
        }
    }
    // Counts bytes accepted, of which the last may still wait in the buffer.
    return static_cast<uint16_t>(n - remaining);
}

uint16_t ZelFSReadFile(ZEL_FS_FILE f, void* data, uint16_t n) {
    if (n == 0) return 0;
    if (!Valid(f) || (f->mode & kBufferedWriting)) { if (f) Fail(f); return 0; }
    auto* target = static_cast<uint8_t*>(data);
    f->mode |= kBufferedReading;
    if (!f->buffer && n % kBufferedBlock == 0) {
        uint16_t got = filesystem::Read(f->instance, Handle(f), target, n);
        if (got == kFsFailure) { Fail(f); return 0; }
        if (got == 0) f->mode |= kBufferedAtEnd;
        return got;
    }
    if (!EnsureBuffer(f)) return 0;
    uint16_t remaining = n;
    while (remaining > 0) {
        if (f->count > 0) {
            uint16_t part = static_cast<uint16_t>(std::min<int32_t>(f->count, remaining));
            memcpy(target, f->next, part);
            f->next += part;
            f->count -= part;
            target += part;
            remaining -= part;
        } else if (remaining >= kBufferedBlock) {
            // With 100 bytes left and 5000 asked for, 100 come from the buffer, 4096 go straight
            // to the caller, and the last 804 come through a refilled buffer.
            uint16_t whole = static_cast<uint16_t>(remaining / kBufferedBlock * kBufferedBlock);
            uint16_t got = filesystem::Read(f->instance, Handle(f), target, whole);
            if (got == kFsFailure) { Fail(f); break; }
            if (got == 0) { f->mode |= kBufferedAtEnd; break; }
            target += got;
            remaining -= got;
        } else {
            int c = BufferedGetc(f);
            if (c < 0) break;
            *target++ = static_cast<uint8_t>(c);
            --remaining;
        }
    }
    return static_cast<uint16_t>(n - remaining);
}

int32_t ZelFSLseekFile(ZEL_FS_FILE f, int32_t offset, int16_t origin) {
    if (!Valid(f) || origin < 0 || origin > 2) return -1;
    f->mode &= uint8_t(~kBufferedAtEnd);
    zelInstance* instance = f->instance;
    if (f->mode & kBufferedWriting) {
        if (origin == 1) {
            // The table does not know of the waiting bytes, so a relative seek is made absolute
            // with Tell.
            int32_t here = Tell(f);
            if (here < 0) return -1;
            offset += here;
            origin = 0;
        }
        if (!Flush(f)) return -1;
        return filesystem::Seek(instance, Handle(f), offset, origin);
    }
    if (!EnsureBuffer(f)) return -1;
    int32_t cur = filesystem::Seek(instance, Handle(f), 0, 1);
    if (cur < 0) return -1;
    if (origin == 1 && offset == 0) return Tell(f);
    // cur - count is where the caller stands: with cur 2048, count 1000 and offset -48 the target
    // is 1000.
    int32_t target = origin == 1 ? offset - f->count + cur : offset;
    if (origin == 2 || (f->position & kBufferedBeyondEnd) || target > cur) {
        // Asking for the size moves the table to the end, so its position is put back at once.
        int32_t size = filesystem::Seek(instance, Handle(f), 0, 2);
        if (size < 0 || filesystem::Seek(instance, Handle(f), cur, 0) < 0) return -1;
        if (origin == 2) target = size + offset;
        f->position = size < target ? kBufferedBeyondEnd : 0;
    }
    if (target < 0) return -1;
    if (f->position & kBufferedBeyondEnd) {
        f->count = 0;
        f->bufferFilled = 0;
        return filesystem::Seek(instance, Handle(f), target, 0);
    }
    f->mode |= kBufferedReading;
    // The buffer serves only while the table stands right behind it. A direct read in
    // ZelFSReadFile moves the table on, and the next refill would then skip bytes.
    if (f->bufferFilled > 0 && target >= f->bufferStart && target < f->bufferStart + f->bufferFilled &&
        cur == f->bufferStart + f->bufferFilled) {
        f->next = f->buffer + (target - f->bufferStart);
        f->count = f->bufferFilled - (target - f->bufferStart);
        return target;
    }
    // Refills from a block boundary: target 5000 gives block 4096 and into 904. into is cut to
    // bufferFilled when fewer bytes exist.
    int32_t block = target / kBufferedBlock * kBufferedBlock;
    if (filesystem::Seek(instance, Handle(f), block, 0) < 0) return -1;
    FillAt(f, block);
    f->mode &= uint8_t(~kBufferedAtEnd);
    if (f->mode & kBufferedError) return -1;
    int32_t into = std::min(target - block, f->bufferFilled);
    f->next = f->buffer + into;
    f->count = f->bufferFilled - into;
    return target;
}
