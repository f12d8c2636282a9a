// The instance's file-system table: the routines through which the engine finds, opens,
// reads and writes its own source and module files. The engine's defaults are plain
// Win32 file calls; a host may install a table of its own.
#pragma once
#include <cstdint>
#include <vector>
#include "kvvb.h"

struct ZelBufferedFile;

class zelInstance;

enum FileSystemFlags : uint16_t { kFileSystemTakesInstance = 1, kFileSystemFromHost = 2 };

struct FileSystemTable {
    FileSystemTable();               // the engine's defaults
    ZEL_FILE_SYSTEM_EX routines{};   // the Ex routines installed (the defaults when none)
    ZEL_FILE_SYSTEM plain{};         // the host's plain table when one is installed
    uint16_t flags = 0;
    std::vector<ZelBufferedFile*> records;   // buffered files, open or closed for reuse
};

constexpr uint16_t kFsFailure = 0xFFFF;
constexpr int16_t kErrFileSystemSize = -1071;

// Calls through the instance's table, passing the instance first when the installed
// routines take it.
namespace filesystem {
int16_t Search(zelInstance* instance, uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
               const char** extList, char* out, uint16_t outSize);
uint16_t Open(zelInstance* instance, const char* name, int16_t mode);
uint16_t Create(zelInstance* instance, const char* name, int16_t attributes, uint32_t extra);
uint16_t Close(zelInstance* instance, uint16_t handle);
int32_t Seek(zelInstance* instance, uint16_t handle, int32_t offset, int16_t origin);
uint16_t Read(zelInstance* instance, uint16_t handle, void* buffer, uint16_t count);
uint16_t Write(zelInstance* instance, uint16_t handle, const void* buffer, uint16_t count);
// True when the table can create and write files (a host's table may only serve reads).
bool CanCreateFiles(zelInstance* instance);
// 0 when the table has no date/time routine.
uint32_t DateTime(zelInstance* instance, const char* name);
// Whether a host installed a table with any routine other than the engine's own.
bool Replaced(const FileSystemTable& table);
}  // namespace filesystem
