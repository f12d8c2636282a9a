// Files held in memory, served to a Basic engine instance through its file-system table:
// the native targets compile and load module images without touching the disk. One run
// at a time uses them (libFuzzer calls a target on one thread).
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "kvvb.h"

namespace fuzz {
// Forgets every file and open handle, then holds `name` with `bytes` (none when empty).
void ResetMemoryFiles(const std::string& name = std::string(), const std::vector<uint8_t>& bytes = {});
// The bytes of a file, or null when there is none by that name.
const std::vector<uint8_t>* MemoryFile(const std::string& name);
// The table an instance is given (ZelSetFileSystemEx): a search finds a held file by its
// name, or by its name with one of the extensions asked for ("fuzz" and "ZEL": "fuzz.ZEL"); an open reads a held file;
// a create makes an empty one.
const ZEL_FILE_SYSTEM_EX& MemoryFileTable();
}  // namespace fuzz
