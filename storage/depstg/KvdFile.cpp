/*
 * Wraps a Win32 file handle and counts the open ones across the process. Open and Close keep
 * handle_ and openFiles in step, with openLock guarding the count.
 */
#include "KvdFile.h"
#include <mutex>

namespace {
std::mutex openLock;
int openFiles = 0;
}

int KvdFile::OpenCount() {
    std::lock_guard<std::mutex> guard(openLock);
    return openFiles;
}

KvStatus KvdFile::Open(const char* path, DWORD access, DWORD share, DWORD disposition) {
    // Must come before the lock is taken: Close locks openLock itself, and a std::mutex cannot be
    // locked twice by one thread.
    Close();
    if (!path) return KvFail;
    // Held until the count is raised, so two threads cannot both take the last place.
    std::lock_guard<std::mutex> guard(openLock);
    if (openFiles >= MaxOpenFiles) return KvFail;
    handle_ = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) return KvFail;
    ++openFiles;
    return KvOk;
}

KvStatus KvdFile::OpenRead(const char* path) {
    return Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
}

KvStatus KvdFile::Create(const char* path) {
    return Open(path, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
}

int32_t KvdFile::Read(void* buffer, uint32_t count) {
    DWORD moved = 0;
    // The bound keeps the byte count within int32_t, leaving -1 free for failure. A read at the
    // end of the file succeeds with fewer bytes.
    if (!IsOpen() || count > 0x7FFFFFFF || !ReadFile(handle_, buffer, count, &moved, nullptr)) return -1;
    return static_cast<int32_t>(moved);
}

int32_t KvdFile::Write(const void* buffer, uint32_t count) {
    DWORD moved = 0;
    if (!IsOpen() || count > 0x7FFFFFFF || !WriteFile(handle_, buffer, count, &moved, nullptr)) return -1;
    return static_cast<int32_t>(moved);
}

int32_t KvdFile::Seek(uint32_t position) {
    LARGE_INTEGER target;
    target.QuadPart = position;
    if (!IsOpen() || position > 0x7FFFFFFF || !SetFilePointerEx(handle_, target, nullptr, FILE_BEGIN)) return -1;
    return static_cast<int32_t>(position);
}

int64_t KvdFile::Size() const {
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(handle_, &size)) return -1;
    return size.QuadPart;
}

KvStatus KvdFile::Flush() {
    return IsOpen() && FlushFileBuffers(handle_) ? KvOk : KvFail;
}

void KvdFile::Close() {
    // Makes repeated calls harmless and lowers the count once per open.
    if (!IsOpen()) return;
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    std::lock_guard<std::mutex> guard(openLock);
    --openFiles;
}
