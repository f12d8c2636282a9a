// The file numbers of an engine instance: 1 to 255, each mapped to the record of an open
// file. Every operation on a number holds that number's slot lock; only Open also takes
// the table lock, so two Opens of one file cannot both pass the sharing check.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "FileTableLifetime.h"
#include "Sema4.h"

class zelContext;
class zelInstance;

enum FileMode : uint16_t { kModeInput = 1, kModeOutput = 2, kModeAppend = 3, kModeBinary = 4, kModeRandom = 5 };
enum FileAccess : uint16_t { kAccessRead = 0x10, kAccessWrite = 0x20, kAccessReadWrite = 0x30 };
enum FileLockClause : uint16_t { kLockShared = 0x100, kLockRead = 0x200, kLockWrite = 0x300, kLockReadWrite = 0x400 };

constexpr int16_t kFileNumberMax = 255;
constexpr uint16_t kRecordLengthMax = 32767;
constexpr uint16_t kDefaultRecordLength = 512;
constexpr uint16_t kRecordInProgress = 0xFFFF;

enum FileError : int16_t {
    kErrInternal = 51, kErrBadFileNumber = 52, kErrFileNotFound = 53, kErrBadFileMode = 54, kErrFileAlreadyOpen = 55,
    kErrFileExists = 58, kErrBadRecordLength = 59, kErrDiskFull = 61, kErrInputPastEnd = 62, kErrBadRecordNumber = 63,
    kErrBadFileName = 64, kErrTooManyFiles = 67, kErrDeviceUnavailable = 68, kErrDiskNotReady = 71,
    kErrDifferentDrive = 74, kErrPathFileAccess = 75, kErrPathNotFound = 76, kErrInputTooLarge = 901,
    kErrOperatingSystem = 902,
};

// Security codes the host's callback is asked.
constexpr int32_t kSecurityReadFiles = 2;
constexpr int32_t kSecurityChangeFiles = 3;

struct OpenFileRecord {
    uint16_t modeWord = 0;        // mode | access | lock clause
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string fullPath;         // to find the same file under two numbers
    uint16_t column = 0;          // characters written since the last line end
    uint16_t width = 0;           // Width #; 0: no wrapping
    uint16_t recordLength = 0;
    uint16_t recordOffset = 0;    // next byte of the record buffer
    uint16_t recordState = 0;     // 0, or kRecordInProgress while a Get or Put runs
    std::vector<uint8_t> record;  // record-length bytes
    uint16_t Mode() const { return modeWord & 0x0F; }
    uint16_t Access() const { return modeWord & 0xF0; }
};

struct FileSlot {
    OpenFileRecord* file = nullptr;
    Sema4 lock;
};

struct FileTable {
    FileTable();
    ~FileTable();
    Sema4 tableLock;
    FileSlot slots[kFileNumberMax + 1];
};

FileTable& FileTableOf(zelContext* context);
void LockFileSlot(FileTable& table, int16_t n);
void UnlockFileSlot(FileTable& table, int16_t n);

// Holds one file number's slot for a scope.
class FileSlotScope {
public:
    FileSlotScope(FileTable& table, int16_t n) : table_(table), n_(n) { LockFileSlot(table_, n_); }
    ~FileSlotScope() { UnlockFileSlot(table_, n_); }
    OpenFileRecord* File() const { return table_.slots[n_].file; }
    FileSlotScope(const FileSlotScope&) = delete;
    FileSlotScope& operator=(const FileSlotScope&) = delete;
private:
    FileTable& table_;
    int16_t n_;
};

bool ValidFileNumber(int32_t n);
// 0, 68 "Device unavailable" or 71 "Disk not ready".
int16_t CheckDriveReady(char driveLetter);
// The drive check of a full path (0 for a path without a drive letter).
int16_t CheckDriveOfPath(const std::string& path);
// Size in bytes, or -1; the position is kept.
int32_t GetFileSize(const OpenFileRecord& file);
int32_t FilePosition(const OpenFileRecord& file);
bool MoveFilePosition(const OpenFileRecord& file, int64_t position);
// The canonical full path of a name, case-folded for comparing; false when it fails.
bool SameFile(const std::string& a, const std::string& b);
// True when some file number has this full path open.
bool IsOpenUnderAnyNumber(FileTable& table, const std::string& fullPath);
// True when the host allows the action of the security code (no callback: allowed).
bool HostAllows(zelContext* context, int32_t code);
void RaiseNotFound(zelContext* context, const std::string& name);

// Switches the critical-error and open-file message boxes off for one OS call.
class QuietFileErrors {
public:
    QuietFileErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
    ~QuietFileErrors() { SetErrorMode(previous_); }
private:
    UINT previous_;
};
