// Open, Close, Reset, FreeFile, Eof, Lof, Loc, Seek, FileAttr, Width # and Lock/Unlock.
#include <algorithm>
#include <functional>
#include "BuiltinSupport.h"
#include "FileBuiltins.h"
#include "FileNumberTable.h"
#include "FileNameParts.h"

namespace {

// The end offset used when a Lock or Unlock names no last record: the largest 32-bit signed
// position.
constexpr int32_t kLockAll = 0x7FFFFFFF;
// Bits of the flags word. 6 (kDoLock with kNoLast) locks the single record first; 3 unlocks the
// whole range.
enum LockFlags : int16_t { kNoFirst = 1, kNoLast = 2, kDoLock = 4 };

// An access clause decides by itself. Without one every mode but Input counts as writing, which
// matches the accesses OpenLocked goes on to try.
bool CanWrite(uint16_t mode, uint16_t access) {
    if (access) return access & kAccessWrite;
    return mode != kModeInput;
}

// The clause names what others are denied, while Windows wants what they are still allowed: Lock
// Read therefore leaves write sharing.
DWORD ShareOf(uint16_t lockClause) {
    switch (lockClause) {
    case kLockRead: return FILE_SHARE_WRITE;
    case kLockWrite: return FILE_SHARE_READ;
    case kLockReadWrite: return 0;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;   // Shared, and the compatibility mode
    }
}

DWORD DesiredOf(uint16_t access) {
    DWORD desired = 0;
    if (access & kAccessRead) desired |= GENERIC_READ;
    if (access & kAccessWrite) desired |= GENERIC_WRITE;
    return desired;
}

// Sharing violations and refused access have no case of their own and end up as kErrPermission.
int16_t BasicErrorOfOpen(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND: return kErrFileNotFound;
    case ERROR_PATH_NOT_FOUND: return kErrPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES: return kErrTooManyFiles;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return kErrNoMemory;
    case ERROR_INVALID_DRIVE: case ERROR_BAD_UNIT: return kErrDeviceUnavailable;
    default: return kErrPermission;
    }
}

// One attempt: the existing file, or (for an access that writes) a new empty one when
// there is no file of that name.
HANDLE OpenFileHandle(const std::string& path, uint16_t access, DWORD share, DWORD* error) {
    QuietFileErrors quiet;
    HANDLE h = CreateFileA(path.c_str(), DesiredOf(access), share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW fails if another process has made the file since the first call, so that file's
    // content is not wiped.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND && (access & kAccessWrite))
        h = CreateFileA(path.c_str(), DesiredOf(access), share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    return h;
}

// Modes that may share one file: Input with Input, Binary and Random among themselves.
bool MaySharePath(uint16_t existing, uint16_t wanted) {
    if (existing == kModeInput) return wanted == kModeInput;
    if (existing == kModeBinary || existing == kModeRandom) return wanted == kModeBinary || wanted == kModeRandom;
    return false;
}

// The mode word packs three fields: 0x125 is Random (5), write access (0x20) and Shared (0x100).
struct OpenRequest {
    std::string name;
    uint16_t modeWord;
    int16_t number;
    uint16_t recordLength;
};

// The Open under the table lock and the slot lock; the error, and the path to name for 53.
int16_t OpenLocked(FileTable& table, const OpenRequest& r, OpenFileRecord** made) {
    // The caller holds this slot's lock, so the number stays free from this check until the new
    // record is stored.
    if (table.slots[r.number].file) return kErrFileAlreadyOpen;
    FileNameParts parts;
    if (SplitFileName(r.name.c_str(), &parts) != 0) return kErrBadFileName;
    if (parts.drive) if (int16_t e = CheckDriveReady(parts.drive)) return e;
    // Wildcards are refused before the name is expanded, since an Open must name one file.
    if (r.name.find_first_of("?*") != std::string::npos) return kErrBadFileName;
    char full[256];
    if (GetFullFileName(r.name.c_str(), full, sizeof full) != 0) return kErrFileNotFound;
    uint16_t mode = r.modeWord & 0x0F, access = r.modeWord & 0xF0;
    for (int16_t n = 0; n <= kFileNumberMax; ++n) {
        // This slot is already locked by the caller and known to be empty.
        if (n == r.number) continue;
        // Holding one slot while taking another cannot deadlock two Opens, because the table lock
        // lets one of them in at a time.
        FileSlotScope other(table, n);
        if (other.File() && SameFile(other.File()->fullPath, full) && !MaySharePath(other.File()->Mode(), mode))
            return kErrFileAlreadyOpen;
    }
    // Input without an access clause reads only: it must never create a missing file.
    std::vector<uint16_t> attempts;
    // An access clause is tried as given. Without one the widest access comes first, so a
    // read-only file can still be opened for reading after both writing attempts fail.
    if (access) attempts = {access};
    else if (mode == kModeInput) attempts = {kAccessRead};
    else attempts = {kAccessReadWrite, kAccessWrite, kAccessRead};
    HANDLE h = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    // Every failure moves on to the next access, so the error reported below is that of the last
    // attempt.
    for (uint16_t a : attempts) {
        h = OpenFileHandle(full, a, ShareOf(r.modeWord & 0xF00), &error);
        access = a;
        if (h != INVALID_HANDLE_VALUE) break;
    }
    if (h == INVALID_HANDLE_VALUE) return BasicErrorOfOpen(error);
    LARGE_INTEGER zero{};
    // A fresh handle stands at offset 0, so SetEndOfFile there empties an existing file for
    // Output. Append moves to the end instead, and the other modes start at the first byte.
    bool placed = mode == kModeAppend ? SetFilePointerEx(h, zero, nullptr, FILE_END) != 0
                : mode == kModeOutput ? SetEndOfFile(h) != 0
                                      : true;
    if (!placed) { CloseHandle(h); return kErrIllegalCall; }
    auto* file = new OpenFileRecord;
    // Stores the access that was actually obtained: 0x104 opened for reading and writing becomes
    // 0x134.
    file->modeWord = static_cast<uint16_t>((r.modeWord & ~0xF0) | access);
    file->handle = h;
    file->fullPath = full;
    // A length of 0 becomes 512 outside Binary. Random files thus have a nonzero record length,
    // which NextPosition divides by.
    file->recordLength = mode == kModeBinary ? 0 : r.recordLength ? r.recordLength : kDefaultRecordLength;
    file->record.assign(file->recordLength, 0);
    *made = file;
    return 0;
}

// Runs the work on the open file of number n under its slot lock; the error, or 0.
int16_t WithFile(zelContext* context, int32_t n, const std::function<int16_t(OpenFileRecord&)>& work) {
    // The number is checked before it indexes the slots. The work runs with the slot locked and
    // returns its error instead of raising it, so callers raise after the lock is released.
    if (!ValidFileNumber(n)) return kErrBadFileNumber;
    FileTable& table = FileTableOf(context);
    FileSlotScope hold(table, static_cast<int16_t>(n));
    return hold.File() ? work(*hold.File()) : kErrBadFileNumber;
}

// The position counted from 1, or -1 when it cannot be read. With records of 128 bytes, offset 256
// gives 256 / 128 + 1 = 3, and so does offset 300, inside the same record.
int32_t NextPosition(const OpenFileRecord& f) {
    int32_t p = FilePosition(f);
    if (p < 0) return -1;
    return f.Mode() == kModeRandom ? p / f.recordLength + 1 : p + 1;
}

}  // namespace

// Checks the arguments and asks the host before taking a lock, then opens the file and stores its
// record under the table and slot locks, and raises errors only after both are released.
void OpenStatement(zelContext* context, ZEL_STRING_DESCR* name, int32_t modeWord, int32_t number, int32_t length) {
    OpenRequest r{std::string(TextOf(name)), static_cast<uint16_t>(modeWord), static_cast<int16_t>(number),
                  static_cast<uint16_t>(length)};
    if (r.name.empty() || !ValidFileNumber(int16_t(number))) { RaiseError(context, kErrBadFileNumber); return; }
    // The unsigned cast turns a negative length such as -1 into 65535, which is refused too; 0
    // passes and later selects the default.
    if (uint16_t(length) > kRecordLengthMax) { RaiseError(context, kErrIllegalCall); return; }
    if ((r.modeWord & 0x0F) < kModeInput || (r.modeWord & 0x0F) > kModeRandom) { RaiseError(context, kErrIllegalCall); return; }
    // The host is asked about opens that may write; one that only reads goes through without the
    // callback.
    if (CanWrite(r.modeWord & 0x0F, r.modeWord & 0xF0) && !HostAllows(context, kSecurityChangeFiles)) {
        RaiseError(context, kErrPermission);
        return;
    }
    FileTable& table = FileTableOf(context);
    OpenFileRecord* made = nullptr;
    int16_t error = 0;
    {
        // The table lock comes before the slot lock. It is held through the sharing check and the
        // store below, so another Open sees either no record or a complete one.
        Sema4Scope tableHold(&table.tableLock);
        FileSlotScope slotHold(table, r.number);
        error = OpenLocked(table, r, &made);
        if (made) table.slots[r.number].file = made;
    }
    // Error 53 takes its own path so that the message can name the file.
    if (error == kErrFileNotFound) RaiseNotFound(context, r.name);
    else if (error) RaiseError(context, error);
}

void CloseStatement(zelContext* context, int32_t number) {
    if (!ValidFileNumber(int16_t(number))) return;
    FileTable& table = FileTableOf(context);
    bool failed = false;
    {
        FileSlotScope hold(table, static_cast<int16_t>(number));
        // A reference to the slot's own pointer: setting it to null below is what frees the
        // number.
        OpenFileRecord*& file = table.slots[number].file;
        if (!file) return;
        // The result is only remembered here; the record goes away in any case, and the error
        // waits until the slot is unlocked.
        failed = !CloseHandle(file->handle);
        delete file;
        file = nullptr;
    }
    if (failed) RaiseError(context, kErrBadFileNumber);
}

void ResetStatement(zelContext* context) {
    FileTable& table = FileTableOf(context);
    bool failed = false;
    // Each slot is locked just for its own turn, so another thread can reopen a number that the
    // loop has already passed.
    for (int16_t n = 0; n <= kFileNumberMax; ++n) {
        FileSlotScope hold(table, n);
        OpenFileRecord*& file = table.slots[n].file;
        if (!file) continue;
        if (!CloseHandle(file->handle)) failed = true;
        delete file;
        file = nullptr;
    }
    if (failed) RaiseError(context, kErrBadFileNumber);
}

int16_t FreeFile(zelContext* context) {
    FileTable& table = FileTableOf(context);
    for (int16_t n = 1; n <= kFileNumberMax; ++n) {
        FileSlotScope hold(table, n);
        if (!hold.File()) return n;
    }
    return 0;
}

int16_t EofFunction(zelContext* context, int32_t number) {
    int16_t result = 0;
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t {
        if (f.Mode() == kModeOutput || f.Mode() == kModeAppend) return kErrBadFileMode;
        int32_t size = GetFileSize(f);
        if (size < 0) return kErrBadFileMode;
        // At offset 10 of a 10-byte file the result is -1; an empty file is at its end right after
        // Open.
        result = FilePosition(f) >= size ? -1 : 0;
        return 0;
    });
    if (error) RaiseError(context, error);
    return result;
}

int32_t LofFunction(zelContext* context, int32_t number) {
    int32_t result = 0;
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t { result = GetFileSize(f); return 0; });
    if (error) RaiseError(context, error);
    return result;
}

int32_t SeekFunction(zelContext* context, int32_t number) {
    int32_t result = 0;
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t { result = NextPosition(f); return 0; });
    if (error) RaiseError(context, error);
    return result;
}

void SeekStatement(zelContext* context, int32_t number, int32_t position) {
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t {
        if (position < 1) return kErrBadRecordNumber;
        int64_t unit = f.Mode() == kModeRandom ? f.recordLength : 1;
        // Record 3 of 128 bytes starts at (3 - 1) * 128 = 256. The 64-bit product keeps a large
        // record number from overflowing. A position past the end is accepted, and the file does
        // not grow until something is written there.
        return MoveFilePosition(f, (int64_t(position) - 1) * unit) ? 0 : kErrBadRecordNumber;
    });
    if (error) RaiseError(context, error);
}

int32_t LocFunction(zelContext* context, int32_t number) {
    int32_t result = 0;
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t {
        int32_t s = NextPosition(f);
        // At offset 256 with 128-byte records s is 3, so two records lie behind the position. A
        // sequential file at offset 300 has s = 301 and gives 300 / 128 = 2.
        result = (f.Mode() == kModeBinary || f.Mode() == kModeRandom) ? s - 1 : (s - 1) / 128;
        return 0;
    });
    if (error) RaiseError(context, error);
    return result;
}

int16_t FileAttrFunction(zelContext* context, int32_t number, int32_t what) {
    int16_t result = 0;
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t {
        switch (int16_t(what)) {
        case 1: result = f.Mode() == kModeInput ? 1 : f.Mode() == kModeOutput ? 2 : f.Mode() == kModeAppend ? 8 : 0; return 0;
        // Only the low 16 bits of the handle fit Basic's Integer result.
        case 2: result = static_cast<int16_t>(reinterpret_cast<uintptr_t>(f.handle) & 0xFFFF); return 0;
        default: return kErrIllegalCall;
        }
    });
    if (error) RaiseError(context, error);
    return result;
}

void WidthStatement(zelContext* context, int32_t width, int32_t number) {
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t {
        // As an unsigned value a negative width such as -1 is 65535 and fails the same test.
        if (uint16_t(width) > 256) return kErrIllegalCall;
        f.width = uint16_t(width);
        return 0;
    });
    if (error) RaiseError(context, error);
}

// Turns a range of records, or of bytes outside Random mode, into the offset and length that
// Windows locks. An Unlock must name the same range as its Lock, since Windows does not release
// part of a locked region.
void FileLockStatement(zelContext* context, int32_t flags, int32_t last, int32_t first, int32_t number) {
    int16_t error = WithFile(context, int16_t(number), [&](OpenFileRecord& f) -> int16_t {
        int64_t r = f.Mode() == kModeRandom ? f.recordLength : 1;
        bool noFirst = flags & kNoFirst, noLast = flags & kNoLast;
        // Without either end the range is the whole file, from 0 to kLockAll. With 100-byte
        // records, 3 to 5 covers offsets 200 to 500, a length of 300; record 3 alone covers 200 to
        // 300.
        int64_t start = 0, end = kLockAll;
        if (noFirst && !noLast) end = last * r;
        else if (!noFirst && noLast) { start = (int64_t(first) - 1) * r; end = first * r; }
        else if (!noFirst && !noLast) { start = (int64_t(first) - 1) * r; end = last * r; }
        // A first record of 0 gives a negative start; it is refused here, before the casts below
        // would make it a huge offset.
        if (start < 0 || end < start) return kErrBadRecordNumber;
        auto length = static_cast<uint64_t>(end - start);
        auto s = static_cast<uint64_t>(start);
        // Windows takes the 64-bit offset and length as low and high halves.
        BOOL done = (flags & kDoLock) ? LockFile(f.handle, DWORD(s), DWORD(s >> 32), DWORD(length), DWORD(length >> 32))
                                      : UnlockFile(f.handle, DWORD(s), DWORD(s >> 32), DWORD(length), DWORD(length >> 32));
        return done ? 0 : kErrPermission;
    });
    if (error) RaiseError(context, error);
}
