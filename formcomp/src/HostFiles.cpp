/*
 * Lends a description's Stream to the forms engine as a file. The handle is the Stream pointer
 * itself carried in an LPARAM, so 0 stands for no file. Opening passes on the reference got from
 * GetStream and closing gives it back; reads, writes and seeks in between only borrow it. The
 * stream has separate read and write positions, which opening and seeking move alike.
 */
#include "HostFiles.h"
#include "kv/Stream.h"

namespace formcomp {
namespace {
Stream* StreamOf(LPARAM handle) { return reinterpret_cast<Stream*>(handle); }
}  // namespace

bool HoldsStoredState(CompDesc* description) {
    Stream* stream = nullptr;
    uint32_t length = 0;
    if (!description || description->GetStream(&stream) != KvOk || !stream) return false;
    stream->GetLength(&length);
    stream->Release();
    return length != 0;
}

LPARAM OpenHostFile(CompDesc* description) {
    Stream* stream = nullptr;
    if (!description || description->GetStream(&stream) != KvOk || !stream) return 0;
    uint32_t position = 0, length = 0;
    stream->SeekRead(0, 0, &position);
    stream->SeekWrite(0, 0, &position);
    stream->GetLength(&length);
    return reinterpret_cast<LPARAM>(stream);
}

LPARAM CloseHostFile(LPARAM handle) {
    if (Stream* stream = StreamOf(handle)) stream->Release();
    return 0;
}

LPARAM ReadHostFile(LPARAM handle, void* buffer, LPARAM count) {
    Stream* stream = StreamOf(handle);
    uint32_t moved = 0, length = 0;
    if (!stream || !buffer) return 0;
    // Only the low 16 bits of the count matter: 65535 is the largest request, and 65536 asks for
    // nothing.
    uint32_t wanted = uint16_t(count);
    // A read asks for what remains at most: the stream refuses reads past its data.
    uint32_t position = 0;
    // Moving by 0 from the current position only reports it. At position 90 of 100, a request for
    // 20 becomes 10; at the end it becomes 0 and Read is not called.
    stream->SeekRead(0, 1, &position);
    stream->GetLength(&length);
    if (position + wanted > length) wanted = length > position ? length - position : 0;
    if (wanted && stream->Read(buffer, wanted, &moved) != KvOk) moved = 0;
    return LPARAM(moved);
}

LPARAM WriteHostFile(LPARAM handle, const void* buffer, LPARAM count) {
    Stream* stream = StreamOf(handle);
    uint32_t moved = 0, length = 0;
    if (!stream || !buffer) return 0;
    if (stream->Write(buffer, uint16_t(count), &moved) != KvOk) moved = 0;
    stream->GetLength(&length);
    return LPARAM(moved);
}

LPARAM SeekHostFile(LPARAM handle, LPARAM offset, LPARAM origin) {
    Stream* stream = StreamOf(handle);
    if (!stream || origin < 0 || origin > 2) return 0;
    uint32_t readPosition = 0, writePosition = 0;
    if (stream->SeekRead(int32_t(offset), int32_t(origin), &readPosition) != KvOk) return 0;
    if (stream->SeekWrite(int32_t(offset), int32_t(origin), &writePosition) != KvOk) return 0;
    return LPARAM(readPosition);
}

}  // namespace formcomp
