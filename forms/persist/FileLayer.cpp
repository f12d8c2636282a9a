// The engine's file layer: a table of 31 open files, each a Win32 file or a file kept by
// the host through its callback; any pointer not in the table is an OLE stream.
#include "FileLayer.h"
#include <cstring>
#include "Engine.h"

namespace {

// Slot 0 is left unused, so fids run from 1 to 31 and 0 can stand for no file.
enum { kTableSize = 32, kTraceFile = 0x8000, kTraceFormat = 0x4000 };
enum HostRequest { kHostOpen = 13, kHostClose = 14, kHostRead = 15, kHostWrite = 16, kHostSeek = 20, kHostCreate = 21 };

TRFile* g_table[kTableSize];

// Compares addresses only and does not follow the pointer, so it may be asked about a stream or a
// 0xFFFF failure value as well as a record.
bool IsRecord(const void* pointer) {
    if (!pointer) return false;
    for (int i = 1; i < kTableSize; ++i)
        if (g_table[i] == pointer) return true;
    return false;
}

// Takes the lowest free slot, so a fid is reused once its file is closed. Null means a full table
// or no memory; the callers must then give back whatever they had already opened.
TRFile* NewRecord() {
    int slot = 1;
    while (slot < kTableSize && g_table[slot]) ++slot;
    if (slot == kTableSize) return nullptr;  // every fid is taken: the open fails
    auto* file = static_cast<TRFile*>(MEMAlloc(0, sizeof(TRFile)));
    if (!file) return nullptr;
    file->fid = UINT(slot);
    g_table[slot] = file;
    return file;
}

// The slot is cleared before the memory is freed; otherwise IsRecord would go on matching a dead
// address.
void DropRecord(TRFile* file) {
    if (file->fid > 0 && file->fid < kTableSize && g_table[file->fid] == file) g_table[file->fid] = nullptr;
    file->fid = 0;
    MEMFree(file);
}

// The stream behind a file argument: the argument itself when it is no record, or the
// stream a record wraps; null for files and host files.
IStream* StreamOf(void* argument) {
    if (!argument) return nullptr;
    // Whatever is not in the table is taken for a stream unchecked, so a caller must test the
    // result of an open for failure before passing it to a read, write or seek.
    if (!IsRecord(argument)) return static_cast<IStream*>(argument);
    return static_cast<TRFile*>(argument)->stream;
}

// Requests on an open file carry form handle 0; the host tells its files apart by the hostHandle
// passed in `a`.
LPARAM AskHost(const TRFile* file, UINT request, LPARAM a, LPARAM b, LPARAM c) {
    return file->hostCallback(file->instance, 0, request, a, b, c);
}

// The host serves the file when the instance has handed file access to it.
TRFile* OpenThroughHost(UINT handle, UINT formHandle, const char* name, UINT request) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || !instance->hostFileIO || !instance->callback) return nullptr;
    LPARAM answer = instance->callback(handle, formHandle & 0xFFFF, request, reinterpret_cast<LPARAM>(name), 0, 0);
    // An answer with an empty high word is a failure code. For example 0x00030000 is kept whole as
    // the host's handle, while 2 comes back as the pointer value 2, and 0 becomes 0xFFFF so that
    // it differs from the null returned above.
    if ((answer >> 16) == 0) {
        DebugOutput(kTraceFile, "File Create failure for custom '%s'\n", name ? name : "");
        return reinterpret_cast<TRFile*>(answer ? answer : 0xFFFF);
    }
    TRFile* file = NewRecord();
    if (!file) {
        // The host has already opened its file here, so it must be told to close it when no slot
        // is left.
        instance->callback(handle, 0, kHostClose, answer, 0, 0);
        return reinterpret_cast<TRFile*>(UINT_PTR(0xFFFF));
    }
    file->hostHandle = answer;
    file->hostCallback = instance->callback;
    file->instance = handle;
    return file;
}

// `trace` is a format that must take the name and then the error code. Both failure paths return
// 0xFFFF, not null.
TRFile* OpenWin32(const char* name, DWORD access, DWORD disposition, const char* trace) {
    HANDLE os = CreateFileA(name ? name : "", access, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (os == INVALID_HANDLE_VALUE) {
        DebugOutput(kTraceFile, trace, name ? name : "", GetLastError());
        return reinterpret_cast<TRFile*>(UINT_PTR(0xFFFF));
    }
    TRFile* file = NewRecord();
    if (!file) {
        CloseHandle(os);
        return reinterpret_cast<TRFile*>(UINT_PTR(0xFFFF));
    }
    file->osHandle = os;
    return file;
}

// Decides between host and Win32 for create and open. Handle 0, an unknown instance or one without
// a callback falls back to Win32.
bool HostServed(UINT handle) {
    TRInstance* instance = handle ? TRSystemFromHandle(handle) : nullptr;
    return instance && instance->hostFileIO && instance->callback;
}

}  // namespace

// Gives a fid to a file the host has already opened. Failure is null here, not 0xFFFF.
// TRFileUnwrap later drops just the record, while TRFileClose also sends the host a close request.
TRFile* TRFileWrapHost(UINT instance, LPARAM hostHandle) {
    TRInstance* record = TRSystemFromHandle(instance);
    if (!record || !record->callback || !hostHandle) return nullptr;
    TRFile* file = NewRecord();
    if (!file) return nullptr;
    file->osHandle = nullptr;
    file->hostHandle = hostHandle;
    file->hostCallback = record->callback;
    file->instance = instance;
    return file;
}

// Gives a stream a fid, so that code holding only a number can reach it through
// TRFilePointerFromHandle. No reference is added: the caller keeps the stream alive until the
// record is unwrapped or closed.
TRFile* TRFileWrapStream(IStream* stream) {
    if (!stream) return nullptr;
    TRFile* file = NewRecord();
    if (file) file->stream = stream;
    return file;
}

// Frees the record and leaves the file or stream behind it open. A pointer outside the table, null
// included, is ignored.
void TRFileUnwrap(TRFile* file) {
    if (IsRecord(file)) DropRecord(file);
}

// Records are ruled out first because they are not COM objects and can't be queried. The caller
// owns the reference that QueryInterface adds and must release it.
IStorage* StorageOf(void* argument) {
    IStorage* storage = nullptr;
    if (!argument || IsRecord(argument)) return nullptr;
    if (FAILED(static_cast<IUnknown*>(argument)->QueryInterface(IID_IStorage, reinterpret_cast<void**>(&storage))))
        return nullptr;
    return storage;
}

extern "C" {

// On the Win32 path an existing file of that name is emptied.
TRFile* TRFileCreate(UINT instance, UINT formHandle, const char* name) {
    if (HostServed(instance)) return OpenThroughHost(instance, formHandle, name, kHostCreate);
    return OpenWin32(name, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, "File Create failure for '%s', reason %8.8lx\n");
}

// The Win32 path opens for reading only, so a later TRFileWrite on such a file returns -1.
TRFile* TRFileOpen(UINT instance, UINT formHandle, const char* name) {
    if (HostServed(instance)) return OpenThroughHost(instance, formHandle, name, kHostOpen);
    return OpenWin32(name, GENERIC_READ, OPEN_EXISTING, "File Open failure for '%s', reason %8.8lx\n");
}

int TRFileClose(TRFile* file) {
    if (!IsRecord(file)) return -1;
    int status = 0;
    // Streams are tested first: the last branch takes anything without an OS handle for a host
    // file.
    if (file->stream) {
        // a wrapped stream stays open: its storage closes it
    } else if (file->osHandle) {
        status = CloseHandle(file->osHandle) ? 0 : -1;
    } else {
        // The host's status is the low 16 bits read as signed: 0xFFFF gives -1, 0x10000 gives 0.
        status = int16_t(AskHost(file, kHostClose, file->hostHandle, 0, 0) & 0xFFFF);
    }
    // The record goes even when the close failed, so the pointer must not be used again whatever
    // the status.
    DropRecord(file);
    return status;
}

int TRFileRead(TRFILEARG argument, void* buffer, int count) {
    if (count < 0) return -1;
    IStream* stream = StreamOf(argument);
    if (stream) {
        ULONG got = 0;
        HRESULT status = stream->Read(buffer, ULONG(count), &got);
        // A stream may report success with fewer bytes than asked, so the count is compared too. A
        // short read is -1, though the position may have moved.
        if (FAILED(status) || int(got) != count) {
            DebugOutput(kTraceFile, "Ole Stream read failure: reason %8.8lx, wanted %d got %d\n", status, count, int(got));
            return -1;
        }
        return count;
    }
    if (!argument) return -1;
    auto* file = static_cast<TRFile*>(argument);
    // The host's answer is returned unchecked, so callers that need the full count compare it
    // themselves, as FileReadBytes does.
    if (!file->osHandle) return int(AskHost(file, kHostRead, file->hostHandle, reinterpret_cast<LPARAM>(buffer), count));
    DWORD got = 0;
    if (!ReadFile(file->osHandle, buffer, DWORD(count), &got, nullptr) || int(got) != count) {
        DebugOutput(kTraceFile, "File read failure for fid=%d: reason %8.8lx, wanted %d got %d\n",
                    int(reinterpret_cast<INT_PTR>(file->osHandle)), GetLastError(), count, int(got));
        return -1;
    }
    return count;
}

int TRFileWrite(TRFILEARG argument, const void* buffer, int count) {
    if (count < 0) return -1;
    if (IStream* stream = StreamOf(argument)) {
        ULONG written = 0;
        HRESULT status = stream->Write(buffer, ULONG(count), &written);
        // A partial stream write returns the smaller count, unlike the Win32 path, which turns it
        // into -1.
        return FAILED(status) ? -1 : int(written);
    }
    if (!argument) return -1;
    auto* file = static_cast<TRFile*>(argument);
    if (!file->osHandle)
        return int(AskHost(file, kHostWrite, file->hostHandle, reinterpret_cast<LPARAM>(buffer), count));
    DWORD written = 0;
    if (!WriteFile(file->osHandle, buffer, DWORD(count), &written, nullptr) || int(written) != count) {
        DebugOutput(kTraceFile, "File write failure for fid=%d: reason %8.8lx, wanted %d got %d\n",
                    int(reinterpret_cast<INT_PTR>(file->osHandle)), GetLastError(), count, int(written));
        return -1;
    }
    return count;
}

int TRFileSeek(TRFILEARG argument, int offset, int origin) {
    // Origins 0, 1 and 2 mean start, current and end for Win32 files and OLE streams alike, so the
    // value is passed on unconverted.
    if (origin < 0 || origin > 2) return -1;
    if (IStream* stream = StreamOf(argument)) {
        LARGE_INTEGER move;
        move.QuadPart = offset;
        ULARGE_INTEGER position;
        HRESULT status = stream->Seek(move, DWORD(origin), &position);
        return FAILED(status) ? -1 : int(position.LowPart);
    }
    if (!argument) return -1;
    auto* file = static_cast<TRFile*>(argument);
    if (!file->osHandle) return int(AskHost(file, kHostSeek, file->hostHandle, offset, origin));
    DWORD position = SetFilePointer(file->osHandle, offset, nullptr, DWORD(origin));
    // The failure value is also a possible low half of a position, so GetLastError has to confirm
    // the failure.
    if (position == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        DebugOutput(kTraceFile, "File seek failure for fid=%d: reason %8.8lx\n",
                    int(reinterpret_cast<INT_PTR>(file->osHandle)), GetLastError());
        return -1;
    }
    return int(position);
}

// The stored count includes the closing zero: "abc" becomes 04 00 61 62 63 00 and returns 4. Null
// is written as an empty string, 01 00 00.
int TRFileWriteString(TRFILEARG file, const char* text) {
    if (!text) text = "";
    size_t length = strlen(text);
    // 65534 characters plus the zero make 65535, the largest count 16 bits can hold.
    if (length > 65534) return -1;
    if (!FileWriteU16(file, uint16_t(length + 1))) return -1;
    // A short or failed write is a failure: callers test the answer for a negative value.
    int written = TRFileWrite(file, text, int(length + 1));
    return written == int(length + 1) ? written : -1;
}

// Returns the count with its closing zero. With capacity 4, "abc" fits and a stored count of 5 is
// refused before any text is read, leaving the file just past the count. A count of 0 is refused
// because even an empty string stores its zero.
int TRFileReadString(TRFILEARG file, char* buffer, UINT capacity) {
    uint16_t count = 0;
    if (!FileReadU16(file, &count) || count == 0 || count > capacity) return -1;
    if (!FileReadBytes(file, buffer, count) || buffer[count - 1] != 0) return -1;
    return count;
}

// Resizes the caller's block, or allocates one when `*block` is null. `*block` is updated before
// the text is read, so after a failed read the caller still owns the new block, whose contents are
// then not usable as a string.
int TRFileReadStringPtr(TRFILEARG file, char** block) {
    uint16_t count = 0;
    if (!FileReadU16(file, &count) || count == 0) return -1;
    auto* grown = static_cast<char*>(*block ? MEMReAlloc(*block, count) : MEMAlloc(0, count));
    if (!grown) return -1;
    *block = grown;
    if (!FileReadBytes(file, grown, count) || grown[count - 1] != 0) return -1;
    return 0;
}

// Streams that were never wrapped have no fid and give 0.
UINT TRFileHandleFromPointer(TRFile* file) { return IsRecord(file) ? file->fid : 0; }

TRFile* TRFilePointerFromHandle(UINT fid) { return fid > 0 && fid < kTableSize ? g_table[fid] : nullptr; }

// "Trellimore Data File" and 0x1A as a counted string, then the 12-byte 'dfh' block.
int TRFileWriteFileHeader(TRFILEARG file) {
    static const uint8_t kDfh[12] = {0x0C, 'Q', 'K', 0x01, 0x02, 0x02, 0x00, 0x01, 0, 0, 0, 0};
    // The title is 21 characters, so its count is 22 and the whole header takes 2 + 22 + 12 = 36
    // bytes.
    if (TRFileWriteString(file, "Trellimore Data File\x1A") < 0) return -1;
    return FileWriteBytes(file, kDfh, sizeof kDfh) ? 0 : -1;
}

int TRFileReadAndCheckFileHeader(TRFILEARG file) {
    uint16_t count = 0;
    if (!FileReadU16(file, &count)) return -1;
    // At most 254 bytes are accepted, which keeps the read inside `title`. The text is consumed
    // but not compared; acceptance rests on this length and on the first byte of the block.
    if (count >= 255) {
        DebugOutput(kTraceFormat, "TRFileReadAndCheckFileHeader() bogus descr string");
        return -1;
    }
    char title[255];
    uint8_t dfh[12];
    if (!FileReadBytes(file, title, count) || !FileReadBytes(file, dfh, sizeof dfh)) return -1;
    if (dfh[0] != 12) {
        DebugOutput(kTraceFormat, "TRFileReadAndCheckFileHeader() 'dfh'file size wrong");
        return -1;
    }
    return 0;
}

}  // extern "C"

// Zero bytes succeed without touching the file; a short count from a stream or host becomes false.
bool FileWriteBytes(TRFILEARG file, const void* bytes, int count) {
    return count == 0 || TRFileWrite(file, bytes, count) == count;
}
bool FileReadBytes(TRFILEARG file, void* bytes, int count) { return count == 0 || TRFileRead(file, bytes, count) == count; }

bool FileWriteU8(TRFILEARG file, uint8_t value) { return FileWriteBytes(file, &value, 1); }
// Integers are stored low byte first whatever the machine's order: 0x1234 is written as 34 12.
bool FileWriteU16(TRFILEARG file, uint16_t value) {
    uint8_t b[2] = {uint8_t(value), uint8_t(value >> 8)};
    return FileWriteBytes(file, b, 2);
}
bool FileWriteU32(TRFILEARG file, uint32_t value) {
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return FileWriteBytes(file, b, 4);
}
bool FileReadU8(TRFILEARG file, uint8_t* value) { return FileReadBytes(file, value, 1); }
// `*value` is left unchanged when the read fails.
bool FileReadU16(TRFILEARG file, uint16_t* value) {
    uint8_t b[2];
    if (!FileReadBytes(file, b, 2)) return false;
    *value = uint16_t(b[0] | b[1] << 8);
    return true;
}
bool FileReadU32(TRFILEARG file, uint32_t* value) {
    uint8_t b[4];
    if (!FileReadBytes(file, b, 4)) return false;
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
}

// Sixteen bytes: left, top, right, bottom. Negative coordinates survive as two's complement, so -8
// is stored as F8 FF FF FF and reads back as -8.
bool FileWriteRect(TRFILEARG file, const RECT& r) {
    return FileWriteU32(file, uint32_t(r.left)) && FileWriteU32(file, uint32_t(r.top)) &&
           FileWriteU32(file, uint32_t(r.right)) && FileWriteU32(file, uint32_t(r.bottom));
}

// All four values are collected first, so a failed read leaves `*r` as it was.
bool FileReadRect(TRFILEARG file, RECT* r) {
    uint32_t v[4];
    for (uint32_t& x : v)
        if (!FileReadU32(file, &x)) return false;
    *r = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return true;
}

