// The lock every writer of one kv.ini takes.
#include "IniLock.h"
#include <cstdint>
#include <vector>

namespace ini {
namespace {

// A writer holds the lock for a read, a write and a move of a small file (the move is
// tried again for up to 2 s while a reader holds the file): far less than this even
// behind several others.
constexpr DWORD kWaitMs = 30000;

std::wstring Wide(const std::string& text) {
    int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<size_t>(length - 1));
    return wide;
}

std::wstring FullPath(const std::wstring& path) {
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(length);
    return full;
}

// The folder as the file system names it: through drive substitutions, links and short
// names. The folder as given when it cannot be opened.
std::wstring FinalFolder(const std::wstring& folder) {
    HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return folder;
    std::vector<wchar_t> final(32768);
    DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    CloseHandle(handle);
    if (length == 0 || length >= final.size()) return folder;
    return std::wstring(final.data(), length);
}

std::wstring Upper(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

uint64_t Digest(const std::wstring& text) {
    uint64_t hash = 0xCBF29CE484222325ull;   // FNV-1a
    for (wchar_t c : text) {
        hash = (hash ^ static_cast<uint16_t>(c)) * 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

std::wstring WriteLockName(const std::string& path) {
    std::wstring full = FullPath(Wide(path));
    size_t slash = full.find_last_of(L'\\');
    if (slash != std::wstring::npos) full = FinalFolder(full.substr(0, slash)) + full.substr(slash);
    // "\\?\" and "\\?\UNC\" are only how the file system names the path.
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) full = L"\\\\" + full.substr(8);
    else if (full.rfind(L"\\\\?\\", 0) == 0) full = full.substr(4);
    full = Upper(full);
    for (wchar_t& c : full)
        if (c == L'\\') c = L'/';
    const std::wstring prefix = L"Local\\Elvane settings ";
    if (prefix.size() + full.size() < MAX_PATH) return prefix + full;
    std::wstring digest;
    for (uint64_t hash = Digest(full), i = 0; i < 16; ++i, hash >>= 4) digest.insert(digest.begin(), L"0123456789abcdef"[hash & 15]);
    return prefix + digest + L"-" + std::to_wstring(full.size());
}

WriteLock::WriteLock(const std::wstring& name) {
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex_) return;
    DWORD wait = WaitForSingleObject(mutex_, kWaitMs);
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

WriteLock::~WriteLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}

}  // namespace ini
