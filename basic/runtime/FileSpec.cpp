/*
 * Takes a file specification apart into drive, directory, name and extension, and rebuilds a path
 * from those parts; two helpers query Windows for the full path and the attributes of a file.
 * Splitting works from the front for the drive, then from the last slash, then from the first dot.
 * The result flags are combined with OR, so one call can report several bad parts.
 */
#include "FileSpec.h"
#include <windows.h>

namespace {
constexpr int16_t kErrFileNotFound = 53;
}

uint16_t SplitFileSpec(const char* spec, FileSpec* out) {
    *out = FileSpec{};
    if (!spec) return kSpecBadDirectory;
    std::string rest(spec);
    uint16_t flags = 0;
    if (rest.size() >= 2 && rest[1] == ':') {
        char letter = rest[0];
        // Only a to z are raised to upper case; for "1:x" the drive becomes '1' and is flagged.
        out->drive = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
        if (out->drive < 'A' || out->drive > 'Z') flags |= kSpecBadDrive;
        rest.erase(0, 2);
    }
    size_t slash = rest.find_last_of("\\/");
    std::string last = rest;
    if (slash != std::string::npos) {
        out->directory = rest.substr(0, slash + 1);
        last = rest.substr(slash + 1);
    }
    size_t dot = last.find('.');
    out->name = last.substr(0, dot);
    if (dot != std::string::npos) out->extension = last.substr(dot + 1);
    // An oversized part is still returned, cut to its limit, with its flag set.
    if (out->directory.size() > kSpecDirectoryMax) { out->directory.resize(kSpecDirectoryMax); flags |= kSpecBadDirectory; }
    if (out->name.size() > kSpecNameMax) { out->name.resize(kSpecNameMax); flags |= kSpecBadName; }
    if (out->extension.size() > kSpecExtensionMax) { out->extension.resize(kSpecExtensionMax); flags |= kSpecBadExtension; }
    if (out->directory.find(':') != std::string::npos) flags |= kSpecBadDirectory;
    if (out->name.find_first_of(".:") != std::string::npos) flags |= kSpecBadName;
    if (out->extension.find(':') != std::string::npos) flags |= kSpecBadExtension;
    return flags;
}

std::string MakeFileSpec(const FileSpec& spec) {
    std::string path;
    if (spec.drive) { path += spec.drive; path += ':'; }
    path += spec.directory;
    if (!spec.directory.empty() && spec.directory.back() != '\\' && spec.directory.back() != '/') path += '\\';
    path += spec.name;
    // The dot is written only before a non-empty extension, so "name." splits and rejoins as
    // "name".
    if (!spec.extension.empty()) path += "." + spec.extension;
    return path;
}

int16_t GetFullFileName(const char* name, char* out, uint16_t outSize) {
    DWORD length = GetFullPathNameA(name, outSize, out, nullptr);
    if (length == 0 || length >= outSize) return kErrFileNotFound;
    return 0;
}

bool IsNormalFile(const std::string& name) {
    WIN32_FIND_DATAA found;
    // The search handle is needed only for the attributes. A name with wildcards is judged by its
    // first match.
    HANDLE search = FindFirstFileA(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return !(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
}
