// The stand-in windows.h made real on the host: the critical section is a recursive host
// mutex, as re-entrant as the platform's, and files are the host's own.
#include <windows.h>
#include <unknwn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

// The mutex lives on the heap behind opaque, so Initialize has to run before any other call here,
// and Delete ends its life and must come when no thread holds it.
void InitializeCriticalSection(CRITICAL_SECTION* section) { section->opaque = new std::recursive_mutex; }
void DeleteCriticalSection(CRITICAL_SECTION* section) { delete static_cast<std::recursive_mutex*>(section->opaque); }
void EnterCriticalSection(CRITICAL_SECTION* section) { static_cast<std::recursive_mutex*>(section->opaque)->lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { static_cast<std::recursive_mutex*>(section->opaque)->unlock(); }
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) { return static_cast<std::recursive_mutex*>(section->opaque)->try_lock(); }

DWORD GetCurrentThreadId() {
    // The kernel is asked once per thread; later calls on that thread return the kept number.
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

// The extern declarations in unknwn.h give these const objects external linkage; without them each
// would be private to this file.
const IID IID_IUnknown = {0x00000000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IStream = {0x0000000C, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IStorage = {0x0000000B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {
// The handle's pointer value is the descriptor itself. Descriptor 0 therefore looks like a null
// handle, and a failed open shows only as INVALID_HANDLE_VALUE, which is -1.
int DescriptorOf(HANDLE file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)); }
}

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    int flags = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
    if (disposition == CREATE_ALWAYS) flags |= O_CREAT | O_TRUNC;
    // The mode 0600 matters only when O_CREAT makes the file. A null path fails without reaching
    // open.
    int descriptor = path ? open(path, flags | O_CLOEXEC, 0600) : -1;
    return descriptor < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(static_cast<intptr_t>(descriptor));
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* moved, void*) {
    ssize_t done = read(DescriptorOf(file), buffer, count);
    // End of file is a success with 0 bytes moved; a failed read also reports 0 moved, so only the
    // return value tells them apart.
    if (moved) *moved = done < 0 ? 0 : static_cast<DWORD>(done);
    return done >= 0;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* moved, void*) {
    ssize_t done = write(DescriptorOf(file), buffer, count);
    // A short write still returns success, so the caller has to compare moved with count.
    if (moved) *moved = done < 0 ? 0 : static_cast<DWORD>(done);
    return done >= 0;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* position, DWORD method) {
    off_t at = lseek(DescriptorOf(file), distance.QuadPart, method == FILE_BEGIN ? SEEK_SET : SEEK_CUR);
    if (position) position->QuadPart = at;
    return at >= 0;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    struct stat status;
    if (fstat(DescriptorOf(file), &status) != 0) return 0;
    size->QuadPart = status.st_size;
    return 1;
}

BOOL FlushFileBuffers(HANDLE file) { return fsync(DescriptorOf(file)) == 0; }
BOOL CloseHandle(HANDLE object) { return close(DescriptorOf(object)) == 0; }
BOOL DeleteFileA(LPCSTR path) { return unlink(path) == 0; }
// On one file system rename replaces an existing target in a single step, whatever the flags say.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD) { return rename(from, to) == 0; }

DWORD GetFullPathNameA(LPCSTR path, DWORD capacity, LPSTR buffer, LPSTR* filePart) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        char here[4096];
        if (!getcwd(here, sizeof here)) return 0;
        full = std::string(here) + "/" + full;
    }
    // Too small a buffer is left untouched and the answer counts the terminator; success answers
    // without it. For "/tmp/a", capacity 6 returns 7, and capacity 7 copies 7 bytes and returns 6.
    if (full.size() >= capacity) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(buffer, full.c_str(), full.size() + 1);
    // A slash is certain to be found, since the path is absolute by now; after a trailing slash
    // filePart points at the terminator.
    if (filePart) *filePart = std::strrchr(buffer, '/') + 1;
    return static_cast<DWORD>(full.size());
}

DWORD GetTempPathA(DWORD capacity, LPSTR buffer) {
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/";
    if (path.size() >= capacity) return static_cast<DWORD>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

// A new empty file of a name no other file has, as the platform makes it.
unsigned GetTempFileNameA(LPCSTR folder, LPCSTR prefix, unsigned, LPSTR out) {
    std::string name = std::string(folder);
    if (!name.empty() && name.back() != '/') name += '/';
    name += std::string(prefix).substr(0, 3) + "XXXXXX";
    if (name.size() >= MAX_PATH) return 0;
    // mkstemp rewrites the six X's in place, so the template must be in the caller's buffer first.
    // It also creates the file, which stays after the close.
    std::memcpy(out, name.c_str(), name.size() + 1);
    int descriptor = mkstemp(out);
    if (descriptor < 0) return 0;
    close(descriptor);
    return 1;
}
