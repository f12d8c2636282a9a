#include "DriverPaths.h"
#include <windows.h>
#include <vector>

namespace sql {
namespace {

using UnixFileName = char*(CDECL*)(const WCHAR*);

// Wine's own export; null on Windows, where drivers take Windows paths.
UnixFileName WineUnixFileName() {
    static const UnixFileName entry = [] {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        return kernel ? reinterpret_cast<UnixFileName>(
                            reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                      : nullptr;
    }();
    return entry;
}

bool IsWindowsPath(const std::string& value) {
    bool drive = value.size() >= 3 && isalpha(static_cast<unsigned char>(value[0])) && value[1] == ':' &&
                 (value[2] == '\\' || value[2] == '/');
    bool unc = value.size() >= 2 && value[0] == '\\' && value[1] == '\\';
    return drive || unc;
}

// The Unix path of a Windows path, or "" when Wine cannot map it.
std::string UnixPathOf(UnixFileName toUnix, const std::string& windowsPath) {
    int wide = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
    if (wide <= 0) return {};
    std::vector<WCHAR> text(static_cast<size_t>(wide));
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, text.data(), wide);
    char* unixPath = toUnix(text.data());
    if (!unixPath) return {};
    std::string result(unixPath);
    HeapFree(GetProcessHeap(), 0, unixPath);   // Wine allocates it on the process heap
    return result;
}

bool IsDatabaseKey(const std::string& attribute, size_t start, size_t equals) {
    std::string key = attribute.substr(start, equals - start);
    while (!key.empty() && key.front() == ' ') key.erase(key.begin());
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return lstrcmpiA(key.c_str(), "Database") == 0;
}

}  // namespace

std::string WithDriverPaths(const std::string& connection) {
    UnixFileName toUnix = WineUnixFileName();
    if (!toUnix) return connection;
    std::string result;
    size_t at = 0;
    // Attributes are "key=value" separated by ';'; a value in braces may hold ';'.
    while (at < connection.size()) {
        size_t equals = connection.find('=', at);
        size_t plainEnd = connection.find(';', at);
        if (equals == std::string::npos || (plainEnd != std::string::npos && plainEnd < equals)) {
            size_t end = plainEnd == std::string::npos ? connection.size() : plainEnd + 1;
            result += connection.substr(at, end - at);
            at = end;
            continue;
        }
        size_t valueStart = equals + 1;
        bool braced = valueStart < connection.size() && connection[valueStart] == '{';
        size_t valueEnd = braced ? connection.find('}', valueStart) : connection.find(';', valueStart);
        if (valueEnd == std::string::npos) valueEnd = connection.size();
        else if (braced) ++valueEnd;
        std::string value = connection.substr(valueStart, valueEnd - valueStart);
        std::string inner = braced && value.size() >= 2 ? value.substr(1, value.size() - 2) : value;
        result += connection.substr(at, valueStart - at);
        std::string unixPath = IsDatabaseKey(connection, at, equals) && IsWindowsPath(inner) ? UnixPathOf(toUnix, inner) : "";
        // The SQLite driver takes a value in braces as part of the name: the Unix path
        // goes bare, in braces only where a ";" leaves no other way to write it.
        if (unixPath.empty()) result += value;
        else result += unixPath.find(';') != std::string::npos ? "{" + unixPath + "}" : unixPath;
        at = valueEnd;
    }
    return result;
}

}  // namespace sql
