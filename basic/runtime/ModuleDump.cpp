// ZelDumpModule: writes the listing of a module beside it (base name + ".ZEM"), with
// the Basic source (base name + ".ZEL") interleaved when it can be read.
#include <cstring>
#include <string>
#include "ModuleListing.h"
#include "ModuleTable.h"
#include "ResString.h"

namespace {

// The module path without the extension of its last component (a bare dot goes too).
std::string PathBase(const std::string& path) {
    size_t folder = path.find_last_of("\\/:");
    // The search starts after the folder, so dots in folder names do not count. The cut is at the
    // first dot found: "a.b\mod.x.y" becomes "a.b\mod".
    size_t dot = path.find('.', folder == std::string::npos ? 0 : folder + 1);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string EngineString(uint32_t id) {
    // The buffer starts empty and leaves room for 15 characters and the 0 byte.
    char buffer[16] = "";
    LoadEngineString(id, buffer, sizeof buffer);
    return buffer;
}

// A file that cannot be opened gives empty text, so the dump goes on without source.
std::string ReadText(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

bool WriteText(HANDLE file, const std::string& text) {
    DWORD written = 0;
    // A short write counts as a failure too.
    return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

}  // namespace

extern "C" ZEL_STATUS ZelDumpModule(const char* name, ZEL_INSTANCE instance) {
    char baseName[kModuleNameMax + 1];
    // Only the status matters here: it vets the name before PathBase uses it. A null instance
    // gives 5.
    int16_t status = modules::BaseName(name, baseName);
    if (status != 0 || !instance) return status ? status : 5;
    std::string base = PathBase(name);
    std::string source = ReadText(base + EngineString(282));
    // The listing is opened before the module is loaded, so no load needs undoing when it cannot
    // be created.
    HANDLE file = CreateFileA((base + EngineString(283)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    uint32_t handle = 0;
    status = ZelLoad(instance, name, &handle);
    if (status == 0) {
        LoadedModule* module = modules::ByHandle(InstanceOf(instance), handle);
        if (!WriteText(file, listing::ListModule(module->image, source))) status = image::kErrWriteFailed;
        // The module is unloaded even after a failed write, whose status is then kept over the
        // unload's.
        int16_t unload = ZelUnload(instance, handle);
        if (status == 0) status = unload;
    }
    CloseHandle(file);
    return status;
}
