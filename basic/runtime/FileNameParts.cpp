/*
 * Splits a path string into drive, directory, name and extension, joins such parts again, and asks
 * Windows for full paths and file attributes. SplitFileName cuts oversized parts to their limits
 * and reports each problem as a flag, so a caller must test for 0 before using the parts.
 * JoinFileName checks nothing and simply concatenates what it is given.
 */
#include "FileNameParts.h"
#include <windows.h>

namespace {
constexpr int16_t kErrFileNotFound = 53;
}

uint16_t SplitFileName(const char* text, FileNameParts* out) {
    *out = FileNameParts{};
    if (!text) return kNameBadDirectory;
    std::string rest(text);
    uint16_t flags = 0;
    if (rest.size() >= 2 && rest[1] == ':') {
        char letter = rest[0];
        out->drive = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
        if (out->drive < 'A' || out->drive > 'Z') flags |= kNameBadDrive;
        rest.erase(0, 2);
    }
    // Either slash counts, and the last one ends the directory: "c:\src\main.bas" gives 'C',
    // "\src\", "main" and "bas".
    size_t slash = rest.find_last_of("\\/");
    std::string last = rest;
    if (slash != std::string::npos) {
        out->directory = rest.substr(0, slash + 1);
        last = rest.substr(slash + 1);
    }
    // The first dot splits, so "a.b.c" gives name "a" and extension "b.c".
    size_t dot = last.find('.');
    out->name = last.substr(0, dot);
    if (dot != std::string::npos) out->extension = last.substr(dot + 1);
    if (out->directory.size() > kNameDirectoryMax) { out->directory.resize(kNameDirectoryMax); flags |= kNameBadDirectory; }
    if (out->name.size() > kNameNameMax) { out->name.resize(kNameNameMax); flags |= kNameBadName; }
    if (out->extension.size() > kNameExtensionMax) { out->extension.resize(kNameExtensionMax); flags |= kNameBadExtension; }
    if (out->directory.find(':') != std::string::npos) flags |= kNameBadDirectory;
    if (out->name.find_first_of(".:") != std::string::npos) flags |= kNameBadName;
    if (out->extension.find(':') != std::string::npos) flags |= kNameBadExtension;
    return flags;
}

std::string JoinFileName(const FileNameParts& parts) {
    std::string path;
    if (parts.drive) { path += parts.drive; path += ':'; }
    path += parts.directory;
    // Supplies the separator for a directory that lacks one, such as a search path element.
    if (!parts.directory.empty() && parts.directory.back() != '\\' && parts.directory.back() != '/') path += '\\';
    path += parts.name;
    if (!parts.extension.empty()) path += "." + parts.extension;
    return path;
}

int16_t GetFullFileName(const char* name, char* out, uint16_t outSize) {
    DWORD length = GetFullPathNameA(name, outSize, out, nullptr);
    // When the buffer is too small, Windows returns the size needed, which is never below outSize;
    // 0 means failure.
    if (length == 0 || length >= outSize) return kErrFileNotFound;
    return 0;
}

bool IsNormalFile(const std::string& name) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    FindClose(search);
    return !(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
}
