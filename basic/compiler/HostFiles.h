// A compile reads its sources and writes its module image through the instance's
// file-system table when the host installed one (the forms engine keeps both in memory);
// without one the compiler works on disk files directly.
#pragma once
#include <cstdint>
#include <vector>
#include "kvvb.h"

class zelInstanceCore;

namespace compiler {

// The instance as a handle when its host installed a file-system table, else null.
ZEL_INSTANCE HostFileSystemOf(zelInstanceCore* instance);

// Finds and opens a source through the host's table; null when it cannot be found.
ZEL_FS_FILE OpenHostSource(ZEL_INSTANCE instance, const char* name);

// Creates the output through the host's table, sized for the image, and writes it whole;
// false when any step fails.
bool WriteHostImage(ZEL_INSTANCE instance, const char* name, const std::vector<uint8_t>& image);

}  // namespace compiler
