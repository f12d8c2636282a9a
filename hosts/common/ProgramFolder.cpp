/*
 * Cuts the file name off a module's full path, doubling the buffer until the path fits.
 */
#include "ProgramFolder.h"
#include <vector>

std::string ProgramFolder() { return ModuleFolder(nullptr); }

std::string ModuleFolder(HMODULE module) {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameA(module, path.data(), DWORD(path.size()));
        if (length == 0) return ".";
        // A cut-off path returns the whole buffer size, so only a smaller length proves the path
        // complete.
        if (length < path.size()) {
            std::string full(path.data(), length);
            size_t slash = full.find_last_of('\\');
            return slash == std::string::npos ? "." : full.substr(0, slash);
        }
        path.resize(path.size() * 2);
    }
}
