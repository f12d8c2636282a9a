/*
 * Creates an instance's file table on first use, closes its files and destroys it, and supplies
 * the checks and position helpers that the file statements share. A record belongs to its slot:
 * closing the handle, deleting the record and clearing the pointer go together, under the slot's
 * lock while the table is in use. The helpers on an OpenFileRecord take no lock, so their caller
 * must hold the slot. Sizes and positions are 32-bit, with -1 for failure.
 */
#include "FileNumberTable.h"
#include <mutex>
#include "BuiltinSupport.h"
#include "ErrorText.h"
#include "Instance.h"

namespace {
// One mutex for all instances: it keeps two threads from both finding no table and each creating
// one.
std::mutex tableCreation;

zelInstance* InstanceFrom(zelContext* context) { return static_cast<zelInstance*>(context->GetInstance()); }

void CloseRecord(FileSlot& slot, bool* failed) {
    if (!slot.file) return;
    if (!CloseHandle(slot.file->handle) && failed) *failed = true;
    delete slot.file;
    slot.file = nullptr;
}
}  // namespace

FileTable::FileTable() {
    Sema4Init(&tableLock);
    for (auto& s : slots) Sema4Init(&s.lock);
}

FileTable::~FileTable() {
    // No slot lock is taken here, so other threads must be done with the table before it is
    // destroyed.
    for (auto& s : slots) { CloseRecord(s, nullptr); Sema4Delete(&s.lock); }
    Sema4Delete(&tableLock);
}

FileTable& FileTableOf(zelContext* context) {
    zelInstance* instance = InstanceFrom(context);
    std::lock_guard<std::mutex> hold(tableCreation);
    if (!instance->fileTable) instance->fileTable = new FileTable;
    return *instance->fileTable;
}

void LockFileSlot(FileTable& table, int16_t n) { SemaphoreLock(&table.slots[n].lock, GetCurrentThreadId()); }
void UnlockFileSlot(FileTable& table, int16_t n) { SemaphoreUnlock(&table.slots[n].lock); }

bool ValidFileNumber(int32_t n) { return n >= 1 && n <= kFileNumberMax; }

void CloseAllFiles(zelInstance* instance) {
    // No table yet means that no file was opened, and none is created just to be closed.
    if (!instance->fileTable) return;
    for (int16_t n = 0; n <= kFileNumberMax; ++n) {
        FileSlotScope hold(*instance->fileTable, n);
        CloseRecord(instance->fileTable->slots[n], nullptr);
    }
}

void DestroyFileTable(zelInstance* instance) {
    delete instance->fileTable;
    instance->fileTable = nullptr;
}

int16_t CheckDriveReady(char driveLetter) {
    QuietFileErrors quiet;
    char root[] = {driveLetter, ':', '\\', 0};
    UINT type = GetDriveTypeA(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return kErrDeviceUnavailable;
    // Only a removable drive is probed further, by listing its root, because it can be present
    // without a disk.
    if (type != DRIVE_REMOVABLE) return 0;
    WIN32_FIND_DATAA found;
    char pattern[] = {driveLetter, ':', '\\', '*', '.', '*', 0};
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return kErrDiskNotReady;
    FindClose(search);
    return 0;
}

int16_t CheckDriveOfPath(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' ? CheckDriveReady(path[0]) : 0;
}

int32_t FilePosition(const OpenFileRecord& file) {
    LARGE_INTEGER zero{}, now{};
    // Moving by zero bytes from the current position reads the pointer and leaves it where it is.
    if (!SetFilePointerEx(file.handle, zero, &now, FILE_CURRENT) || now.QuadPart > INT32_MAX) return -1;
    return static_cast<int32_t>(now.QuadPart);
}

bool MoveFilePosition(const OpenFileRecord& file, int64_t position) {
    LARGE_INTEGER to{};
    to.QuadPart = position;
    return SetFilePointerEx(file.handle, to, nullptr, FILE_BEGIN) != 0;
}

int32_t GetFileSize(const OpenFileRecord& file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.handle, &size) || size.QuadPart > INT32_MAX) return -1;
    return static_cast<int32_t>(size.QuadPart);
}

bool SameFile(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

bool IsOpenUnderAnyNumber(FileTable& table, const std::string& fullPath) {
    // Slots are locked one at a time, so the answer holds afterwards only if the caller keeps
    // other Opens out with the table lock.
    for (int16_t n = 0; n <= kFileNumberMax; ++n) {
        FileSlotScope hold(table, n);
        if (hold.File() && SameFile(hold.File()->fullPath, fullPath)) return true;
    }
    return false;
}

bool HostAllows(zelContext* context, int32_t code) {
    auto* instance = context ? InstanceFrom(context) : nullptr;
    if (!instance || !instance->securityCallback) return true;
    return instance->securityCallback(context, code) != 0;
}

// Passes the name along with the error so that the message can show it; without a sink nothing is
// reported.
void RaiseNotFound(zelContext* context, const std::string& name) {
    if (zelErrorSink* sink = SinkOf(context)) ReportMessage(sink, kErrFileNotFound, name.c_str());
}
