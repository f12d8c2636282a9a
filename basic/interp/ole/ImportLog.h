// The log of type-information imports, "regmsg.dat" in the current directory: a trace
// line for each interface and member registration step, and the error messages of a
// failed import when the import's flags ask for them. Each line holds at most 99
// characters, and nothing is appended once the file has reached 1 MB, so imports that
// repeat at every start cannot fill the disk.
#pragma once
#include <cstdint>

namespace ole {

constexpr uint16_t kImportLogErrors = 4;          // flags bit 2: error messages go to the log too
constexpr uint32_t kImportLogLimit = 1u << 20;    // bytes

// Appends one line formatted as printf does.
void ImportTrace(const char* format, ...);
// The engine's text of `code` formatted with the arguments, appended when `flags` asks for
// error messages.
void ImportError(uint16_t flags, int32_t code, ...);

}  // namespace ole
