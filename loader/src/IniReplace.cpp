// kv.ini placed whole: written beside itself, then moved into place in one step.
#include "IniReplace.h"
#include <windows.h>
#include <algorithm>
#include <cstdint>

namespace ini {
namespace {

// The temporary file's name: one of this process and thread, so two writers never share
// one, and a name another program reading kv.ini never opens.
std::string TemporaryBeside(const std::string& path) {
    return path + "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId());
}

// Whether name is a temporary file's name of base ("<base>.<process>-<thread>").
bool IsTemporaryName(const std::string& name, const std::string& base) {
    if (name.size() <= base.size() + 1 || CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.data(),
                                                         static_cast<int>(base.size()), base.data(),
                                                         static_cast<int>(base.size())) != CSTR_EQUAL ||
        name[base.size()] != '.')
        return false;
    const std::string ids = name.substr(base.size() + 1);
    size_t dash = ids.find('-');
    auto digits = [](const std::string& text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    };
    return dash != std::string::npos && digits(ids.substr(0, dash)) && digits(ids.substr(dash + 1));
}

uint64_t Ticks(const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// The platform's profile readers keep a file's text while its last-write time stays the
// same, and the file system's clock can give two writes in a row the same time: the new
// text gets a time after the old one's.
FILETIME TimeAfter(uint64_t previous) {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    uint64_t ticks = std::max(Ticks(now), previous + 1);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool WriteWhole(const std::string& path, const std::string& text, const FILETIME& written) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD count = 0;
    BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) &&
              SetFileTime(file, nullptr, nullptr, &written);
    ok = CloseHandle(file) && ok;
    return ok && count == text.size();
}

// A file somebody has open without leave to delete it cannot be replaced; the readers of
// kv.ini hold it for the moment a read takes, so the move is tried again for a while.
bool MoveOver(const std::string& from, const std::string& to, bool replaceExisting) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replaceExisting ? MOVEFILE_REPLACE_EXISTING : 0);
    const ULONGLONG giveUp = GetTickCount64() + 2000;
    for (;;) {
        if (MoveFileExA(from.c_str(), to.c_str(), flags)) return true;
        DWORD error = GetLastError();
        bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
        if (!replaceExisting || !held || GetTickCount64() > giveUp) return false;
        Sleep(1);
    }
}

constexpr uint64_t kTicksPerSecond = 10000000;   // FILETIME counts 100 ns

}  // namespace

bool PlaceWhole(const std::string& path, const std::string& text, bool replaceExisting) {
    // A read-only file stays as it is: moving another over it would undo the protection.
    WIN32_FILE_ATTRIBUTE_DATA old = {};
    bool exists = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &old);
    if (exists && (old.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    const std::string temporary = TemporaryBeside(path);
    if (WriteWhole(temporary, text, TimeAfter(exists ? Ticks(old.ftLastWriteTime) : 0)) && MoveOver(temporary, path, replaceExisting)) return true;
    DeleteFileA(temporary.c_str());
    return false;
}

void RemoveLeftTemporaries(const std::string& path) {
    size_t slash = path.find_last_of('\\');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = path.substr(folder.size());
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + ".*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsTemporaryName(found.cFileName, base) &&
            Ticks(found.ftLastWriteTime) + 60 * kTicksPerSecond < Ticks(now))
            DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace ini
