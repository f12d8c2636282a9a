// A directory search in progress (or the result of a one-file lookup): the first entry's
// time, attributes and size, and the name of the current entry.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

enum FileAttributeBits : uint8_t {
    kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrVolume = 8, kAttrDirectory = 16, kAttrArchive = 32,
};

struct FindRecord {
    uint32_t excluded = 0;             // attribute bits that hide an entry from this search
    HANDLE search = nullptr;
    FILETIME localWriteTime{};
    uint8_t attributes = 0;
    uint16_t dosTime = 0, dosDate = 0;
    uint32_t size = 0;                 // 0xFFFFFFFF when it does not fit in 32 bits
    std::string name;                  // empty: no search started, or the last one ended
};

// 0 found, 1 not found. Flags: 2 hidden, 4 system, 8 volume label, 16 directories.
int FindFirstFileRecord(const std::string& pattern, uint16_t flags, FindRecord* record);
int FindNextFileRecord(FindRecord* record);
void CloseFileSearch(FindRecord* record);
// A normal file (not hidden, system or a directory) of that name: 0 found, 1 not.
int GetFileInfo(const std::string& path, FindRecord* record);
