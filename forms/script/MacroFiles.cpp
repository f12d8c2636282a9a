// Memory files and the file-system table through which the Basic engine reads the
// generated source and writes and reads the compiled image of a form's module. The
// engine names a file by the decimal engine address of its record; a name resolves only
// to a record this layer made, so no other number reaches memory. Handles given to the
// Basic engine are 16-bit slots of a small table.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "ScriptBridge.h"

namespace {

// Serves the Basic engine's file calls from movable global memory or from real disk files, chosen
// by each record's inMemory flag. A name is turned into a record by FileOfName, open or create
// gives that record a handle, and later calls reach it through FileOfHandle. Records of modules
// belong to their module and survive a close, while records made by the search belong to
// g_diskFiles and end with it. Reading and writing keep separate positions, and memory writes go
// through APIMacroFileAppend, which grows the block as needed.
constexpr uint16_t kFailure = 0xFFFF;
constexpr int16_t kErrFileNotFound = 53;

std::vector<TRMacroFile*> g_handles{nullptr};   // slot 0 is never given out
std::vector<TRMacroFile*> g_diskFiles;           // records made for disk files by the search

// Handle 0 and handles past the table both give null, which callers treat as failure.
TRMacroFile* FileOfHandle(uint16_t handle) { return handle < g_handles.size() ? g_handles[handle] : nullptr; }

// A file that already has a slot gets the same handle again, so opening it twice yields one handle
// and a single close ends both uses.
uint16_t HandleOf(TRMacroFile* file) {
    for (size_t i = 1; i < g_handles.size(); ++i)
        if (g_handles[i] == file) return uint16_t(i);
    for (size_t i = 1; i < g_handles.size(); ++i)
        if (!g_handles[i]) { g_handles[i] = file; return uint16_t(i); }
    // Stopping at this size keeps the highest handle at 0xFFFE, so no handle can equal kFailure.
    if (g_handles.size() >= kFailure) return kFailure;
    g_handles.push_back(file);
    return uint16_t(g_handles.size() - 1);
}

// Slots are emptied but not removed, since removal would renumber the handles of other open files.
void ReleaseHandle(TRMacroFile* file) {
    for (auto& slot : g_handles)
        if (slot == file) slot = nullptr;
}

// Every memory file of every module of every engine instance, and the disk records.
bool Known(TRMacroFile* file);

TRMacroFile* FileOfName(const char* name) {
    if (!name || !*name) return nullptr;
    char* end = nullptr;
    unsigned long long value = strtoull(name, &end, 10);
    // The whole name must be a number that fits 32 bits and is not 0; "123abc" is refused here,
    // before any address is formed.
    if (*end || value == 0 || value > 0xFFFFFFFFull) return nullptr;
    auto* file = static_cast<TRMacroFile*>(RecordOfEngineWord(uint32_t(value)));
    return Known(file) ? file : nullptr;
}

// The address is only compared with those of existing records and not read through, so an
// arbitrary number can be tested.
bool Known(TRMacroFile* file) {
    if (!file) return false;
    if (std::find(g_diskFiles.begin(), g_diskFiles.end(), file) != g_diskFiles.end()) return true;
    for (int i = 1; TRInstance* instance = TRSystemFromHandle(UINT(i)); ++i) {
        auto* record = static_cast<TRMacroEngine*>(instance->scriptSupport);
        for (int m = 0; record && m < record->capacity; ++m)
            if (TRMacro* macro = record->modules[m])
                if (file == &macro->source || file == &macro->objectCode) return true;
    }
    return false;
}

// A non-null data pointer means the block is locked, so repeated calls hold a single lock that one
// Unlock releases.
void Lock(TRMacroFile* file) {
    if (file->memory && !file->data) file->data = static_cast<BYTE*>(GlobalLock(file->memory));
}

void Unlock(TRMacroFile* file) {
    if (file->memory && file->data) GlobalUnlock(file->memory);
    // The block may move once unlocked, so the old address must not be kept.
    file->data = nullptr;
}

HANDLE OpenDisk(const char* name, bool create) {
    return CreateFileA(name, create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ, nullptr,
                       create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int16_t APIFileSearchPath(uint16_t, const char* searchPath, const char* name, uint16_t extCount,
                          const char** extensions, char* result, uint16_t size) {
    const char* first = extCount && extensions && extensions[0] ? extensions[0] : "";
    // These names are passed back as they came, with no look at the disk. An empty search path
    // counts for ZEL, a null one does not.
    if ((searchPath && !*searchPath && _stricmp(first, "ZEL") == 0) || _stricmp(first, "ZEX") == 0) {
        MEMCopyStringN(result, name ? name : "", size);
        return 0;
    }
    // Opening the file proves that it exists and can be read. The caller then receives the new
    // record's number in place of the path, and APIFileOpen turns that number back into the
    // record.
    HANDLE probe = name ? OpenDisk(name, false) : INVALID_HANDLE_VALUE;
    if (probe == INVALID_HANDLE_VALUE) return kErrFileNotFound;
    CloseHandle(probe);
    auto* file = static_cast<TRMacroFile*>(MEMAlloc(0, sizeof(TRMacroFile)));
    if (!file) return kErrFileNotFound;
    MEMCopyStringN(file->name, name, sizeof file->name);
    g_diskFiles.push_back(file);
    APIFileName(file, result, size);
    return 0;
}

uint16_t APIFileOpen(const char* name, int16_t) {
    TRMacroFile* file = FileOfName(name);
    if (!file) return kFailure;
    if (file->inMemory) {
        Lock(file);
        file->readPosition = file->writePosition = 0;
    } else {
        file->diskFile = OpenDisk(file->name, false);
        if (file->diskFile == INVALID_HANDLE_VALUE) {
            // INVALID_HANDLE_VALUE is not null, and the other functions take any non-null diskFile
            // for an open file.
            file->diskFile = nullptr;
            return kFailure;
        }
    }
    return HandleOf(file);
}

// A memory file loses its old block and starts with length 0; size only reserves room. A disk file
// is truncated if it exists.
uint16_t APIFileCreate(const char* name, int16_t, uint32_t size) {
    TRMacroFile* file = FileOfName(name);
    if (!file) return kFailure;
    if (!file->inMemory) {
        file->diskFile = OpenDisk(file->name, true);
        if (file->diskFile == INVALID_HANDLE_VALUE) {
            file->diskFile = nullptr;
            return kFailure;
        }
        return HandleOf(file);
    }
    Unlock(file);
    if (file->memory) GlobalFree(file->memory);
    file->memory = nullptr;
    file->length = file->readPosition = file->writePosition = file->capacity = 0;
    // At least one byte is asked for because a movable block of 0 bytes cannot be locked, which
    // would count as failure.
    if (!APIMacroFileReserve(file, size ? size : 1)) return kFailure;
    return HandleOf(file);
}

uint16_t APIFileClose(uint16_t handle) {
    TRMacroFile* file = FileOfHandle(handle);
    if (!file) return kFailure;
    ReleaseHandle(file);
    if (file->inMemory) {
        // The block and its length stay, so what was written can be opened and read again.
        file->readPosition = file->writePosition = 0;
        return 0;
    }
    BOOL closed = file->diskFile ? CloseHandle(file->diskFile) : TRUE;
    file->diskFile = nullptr;
    // Only records made by the search are freed here; after that their number no longer resolves.
    // A module's record is part of the module and must not be freed on its own.
    auto it = std::find(g_diskFiles.begin(), g_diskFiles.end(), file);
    if (it != g_diskFiles.end()) {
        g_diskFiles.erase(it);
        MEMFree(file);
    }
    return closed ? 0 : kFailure;
}

// Returns the new position or -1. In a memory file only the read position moves, so a seek does
// not change where the next write lands.
int32_t APIFileSeek(uint16_t handle, int32_t offset, int16_t origin) {
    TRMacroFile* file = FileOfHandle(handle);
    if (!file) return -1;
    if (!file->inMemory) {
        LARGE_INTEGER move{}, now{};
        move.QuadPart = offset;
        if (!file->diskFile || origin < 0 || origin > 2 || !SetFilePointerEx(file->diskFile, move, &now, DWORD(origin)))
            return -1;
        return int32_t(now.QuadPart);
    }
    int64_t target;
    switch (origin) {
    case 0: target = offset; break;
    // The sum is formed in 64 bits so that a large offset cannot wrap past the range check below.
    case 1: target = int64_t(file->readPosition) + offset; break;
    case 2: target = int64_t(file->length) - offset; break;
    default: return -1;
    }
    // The end itself is a valid position but nothing beyond it: in a file of 100 bytes read up to
    // 60, an offset of 40 from there is accepted and 41 is refused.
    if (offset > int64_t(file->length) || target < 0 || target > int64_t(file->length)) return -1;
    file->readPosition = UINT(target);
    return int32_t(target);
}

uint16_t APIFileRead(uint16_t handle, void* buffer, uint16_t count) {
    TRMacroFile* file = FileOfHandle(handle);
    if (!file) return kFailure;
    if (!file->inMemory) {
        DWORD done = 0;
        return file->diskFile && ReadFile(file->diskFile, buffer, count, &done, nullptr) ? uint16_t(done) : 0;
    }
    Lock(file);
    // A read near the end is shortened: with length 100 and position 90, a request for 50 gives 10
    // bytes and the next one gives 0.
    UINT available = file->length > file->readPosition ? file->length - file->readPosition : 0;
    UINT n = std::min<UINT>(count, available);
    if (n) memcpy(buffer, file->data + file->readPosition, n);
    file->readPosition += n;
    return uint16_t(n);
}

// A write counts only as a whole; a disk write that stores fewer bytes than asked reports
// kFailure.
uint16_t APIFileWrite(uint16_t handle, const void* buffer, uint16_t count) {
    TRMacroFile* file = FileOfHandle(handle);
    if (!file) return kFailure;
    if (!file->inMemory) {
        DWORD done = 0;
        return file->diskFile && WriteFile(file->diskFile, buffer, count, &done, nullptr) && done == count ? count
                                                                                                         : kFailure;
    }
    return APIMacroFileAppend(file, buffer, count) ? count : kFailure;
}

uint32_t APIFileDateTime(const char* name) {
    TRMacroFile* file = FileOfName(name);
    // The name may be a record's number or a plain path. A memory file has no date and gives 0, as
    // does any failure below.
    const char* path = file ? (file->inMemory ? nullptr : file->name) : name;
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME t;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t) || t.wYear < 1980)
        return 0;
    // Seconds are halved to fit five bits, so 14:30:20 is stored as 14, 30 and 10, making 29642 in
    // the low half. The month is counted from 0 and the year from 1980.
    return uint32_t(t.wSecond / 2) | uint32_t(t.wMinute) << 5 | uint32_t(t.wHour) << 11 | uint32_t(t.wDay) << 16 |
           uint32_t(t.wMonth - 1) << 21 | uint32_t(t.wYear - 1980) << 25;
}

}  // namespace

// The entries are set by position, so their order must follow the members of ZEL_FILE_SYSTEM.
void APIFileSystemTable(ZEL_FILE_SYSTEM* table) {
    *table = ZEL_FILE_SYSTEM{APIFileSearchPath, APIFileOpen,  APIFileCreate, APIFileClose,
                             APIFileSeek,       APIFileRead,  APIFileWrite,  APIFileDateTime};
}

// Writes the form that FileOfName reads back: a record at engine address 0x12340 is named "74560".
void APIFileName(const TRMacroFile* file, char* buffer, size_t size) {
    snprintf(buffer, size, "%lu", static_cast<unsigned long>(EngineWordOf(file)));
}

// Empties the record but does not free it, since it may lie inside a module. Its handle goes
// first, so a later call with that handle finds no file.
void APIFreeMacroFile(TRMacroFile* file) {
    ReleaseHandle(file);
    Unlock(file);
    if (file->memory) GlobalFree(file->memory);
    if (file->diskFile) CloseHandle(file->diskFile);
    file->memory = nullptr;
    file->diskFile = nullptr;
    file->length = file->readPosition = file->writePosition = file->capacity = 0;
    file->name[0] = 0;
}

// Makes room for at least size bytes; the block only grows, keeping its bytes.
bool APIMacroFileReserve(TRMacroFile* file, UINT size) {
    if (size <= file->capacity && file->memory) {
        Lock(file);
        return file->data != nullptr;
    }
    // Doubling keeps many small appends from reallocating each time: from 4096 bytes, a need of
    // 4097 gives 8192, while a need of 10000 gives 10000.
    UINT grown = std::max<UINT>(size, file->capacity * 2);
    // A locked block cannot be moved, so the lock has to go before the block is resized.
    Unlock(file);
    HGLOBAL block = file->memory ? GlobalReAlloc(file->memory, grown, GMEM_MOVEABLE | GMEM_ZEROINIT)
                                 : GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, grown);
    if (block) {
        file->memory = block;
        file->capacity = grown;
    }
    // After a failed resize the old block is still valid and is locked again here; the caller gets
    // false, but the contents remain.
    Lock(file);
    return block && file->data;
}

bool APIMacroFileAppend(TRMacroFile* file, const void* bytes, UINT count) {
    // The sum is taken in 64 bits, and the limit keeps positions within the int32_t that
    // APIFileSeek returns.
    if (uint64_t(file->writePosition) + count > 0x7FFFFFFF) return false;
    if (!APIMacroFileReserve(file, file->writePosition + count)) return false;
    if (count) memcpy(file->data + file->writePosition, bytes, count);
    file->writePosition += count;
    // Writing from the start again does not shorten the file: 30 bytes written over a reopened
    // file of 100 leave its length at 100.
    file->length = std::max(file->length, file->writePosition);
    return true;
}
