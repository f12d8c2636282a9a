// The default file routines and the installation of a host's table. The default open and
// create routines hand out 16-bit handles from a small table of their own, so an OS
// handle never has to fit in 16 bits.
#include "FileSystemTable.h"
#include <cstring>
#include <mutex>
#include <vector>
#include "FileNameParts.h"
#include "Instance.h"

namespace {

constexpr int16_t kErrFileNotFound = 53;
constexpr int16_t kErrBadFileName = 64;
constexpr size_t kPathElementMax = 257;

// Guards the handles vector, which can move its storage when it grows, so even a lookup has to
// take the lock.
std::mutex handleLock;
std::vector<HANDLE> handles{nullptr};   // slot 0 is never given out

// Takes ownership of the OS handle: it ends up in a slot or is closed here. The lowest free slot
// is reused first, so after closing 2 out of 1 to 3 the next open returns 2.
uint16_t Remember(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return kFsFailure;
    std::lock_guard<std::mutex> hold(handleLock);
    for (size_t i = 1; i < handles.size(); ++i)
        if (!handles[i]) { handles[i] = file; return static_cast<uint16_t>(i); }
    // Slot 0xFFFF would look like kFsFailure, so 0xFFFE is the highest handle given out.
    if (handles.size() >= kFsFailure) { CloseHandle(file); return kFsFailure; }
    handles.push_back(file);
    return static_cast<uint16_t>(handles.size() - 1);
}

// Null for slot 0, a closed slot or a number beyond the table; callers turn that into their own
// failure value.
HANDLE Lookup(uint16_t handle) {
    std::lock_guard<std::mutex> hold(handleLock);
    return handle < handles.size() ? handles[handle] : nullptr;
}

// The access and sharing of an _lopen mode word (OF_READ, OF_WRITE, OF_READWRITE and
// the OF_SHARE_* values).
void AccessOfMode(int16_t mode, DWORD* access, DWORD* share) {
    // The low two bits choose the access and the next group the sharing: OF_READWRITE with
    // OF_SHARE_DENY_WRITE opens for reading and writing while others may only read.
    switch (mode & 3) {
    case OF_WRITE: *access = GENERIC_WRITE; break;
    case OF_READWRITE: *access = GENERIC_READ | GENERIC_WRITE; break;
    default: *access = GENERIC_READ; break;
    }
    switch (mode & 0x70) {
    case OF_SHARE_EXCLUSIVE: *share = 0; break;
    case OF_SHARE_DENY_WRITE: *share = FILE_SHARE_READ; break;
    case OF_SHARE_DENY_READ: *share = FILE_SHARE_WRITE; break;
    // Compatibility mode and OF_SHARE_DENY_NONE both end here and share fully.
    default: *share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    }
}

uint16_t DefaultOpen(ZEL_INSTANCE, const char* name, int16_t mode) {
    DWORD access = 0, share = 0;
    AccessOfMode(mode, &access, &share);
    return Remember(CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// An existing file is emptied. The three low attribute bits (read-only, hidden, system) have the
// same values in Win32 and pass straight through; without them the file is a normal one.
uint16_t DefaultCreate(ZEL_INSTANCE, const char* name, int16_t attributes, uint32_t) {
    DWORD flags = (attributes & 7) ? DWORD(attributes & 7) : FILE_ATTRIBUTE_NORMAL;
    return Remember(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, flags, nullptr));
}

uint16_t DefaultClose(ZEL_INSTANCE, uint16_t handle) {
    HANDLE file = nullptr;
    {
        std::lock_guard<std::mutex> hold(handleLock);
        if (handle == 0 || handle >= handles.size() || !handles[handle]) return kFsFailure;
        file = handles[handle];
        // The slot is emptied under the lock before the OS handle is closed, so a second close of
        // the same number fails and no other thread can look up a handle that is already closed.
        handles[handle] = nullptr;
    }
    return CloseHandle(file) ? 0 : kFsFailure;
}

int32_t DefaultSeek(ZEL_INSTANCE, uint16_t handle, int32_t offset, int16_t origin) {
    HANDLE file = Lookup(handle);
    // Origins 0, 1 and 2 equal FILE_BEGIN, FILE_CURRENT and FILE_END, which is why the value can
    // be passed on by a cast.
    if (!file || origin < 0 || origin > 2) return -1;
    LARGE_INTEGER move{}, now{};
    move.QuadPart = offset;
    // The new position must fit the signed 32-bit result; a larger one is answered with -1.
    if (!SetFilePointerEx(file, move, &now, DWORD(origin)) || now.QuadPart > INT32_MAX) return -1;
    return static_cast<int32_t>(now.QuadPart);
}

uint16_t DefaultRead(ZEL_INSTANCE, uint16_t handle, void* buffer, uint16_t count) {
    HANDLE file = Lookup(handle);
    DWORD done = 0;
    // Reaching the end of the file is no failure: ReadFile succeeds and the count is short or 0.
    if (!file || !ReadFile(file, buffer, count, &done, nullptr)) return kFsFailure;
    return static_cast<uint16_t>(done);
}

uint16_t DefaultWrite(ZEL_INSTANCE, uint16_t handle, const void* buffer, uint16_t count) {
    HANDLE file = Lookup(handle);
    DWORD done = 0;
    if (!file || !WriteFile(file, buffer, count, &done, nullptr)) return kFsFailure;
    return static_cast<uint16_t>(done);
}

int16_t DefaultSearch(ZEL_INSTANCE, uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
                      const char** extList, char* out, uint16_t outSize) {
    return ZelSearchPath(mode, pathList, fileName, extCount, extList, out, outSize);
}

uint32_t DefaultDateTime(ZEL_INSTANCE, const char* name) { return ZelFileDateTime(name); }

// The initialisers are positional and must follow the field order of ZEL_FILE_SYSTEM_EX.
// filesystem::Replaced also compares against this table.
constexpr ZEL_FILE_SYSTEM_EX kDefaults = {DefaultSearch, DefaultOpen, DefaultCreate, DefaultClose,
                                          DefaultSeek,   DefaultRead, DefaultWrite,  DefaultDateTime};

// The file of the name's drive and directory with the name and one of the extensions
// (only the name's own when it carries one); the file found, or false.
bool TryExtensions(FileNameParts* parts, uint16_t extCount, const char** extList) {
    if (!parts->extension.empty()) return IsNormalFile(JoinFileName(*parts));
    for (uint16_t i = 0; i < extCount && extList; ++i) {
        FileNameParts candidate = *parts;
        // A null entry in the list stands for no extension.
        candidate.extension = extList[i] ? extList[i] : "";
        // The match is written back so that the caller builds the full path with the extension
        // that was found.
        if (IsNormalFile(JoinFileName(candidate))) { *parts = candidate; return true; }
    }
    // With a list given, the bare name is not tried unless the list has an empty or null entry.
    return extCount == 0 && IsNormalFile(JoinFileName(*parts));
}

// Replaces the drive and directory in its own copy of the parts, so the caller can try the next
// place with the originals. True means a file was found, even if its full path does not fit in
// out; *status then holds 53 and the search ends there.
bool TryIn(const FileNameParts& where, FileNameParts parts, uint16_t extCount, const char** extList, char* out, uint16_t outSize,
           int16_t* status) {
    parts.drive = where.drive;
    parts.directory = where.directory;
    if (!TryExtensions(&parts, extCount, extList)) return false;
    *status = GetFullFileName(JoinFileName(parts).c_str(), out, outSize);
    return true;
}

// The installed routine of table slot i in the Ex form's type, or of the plain form.
// A routine the host's table leaves out answers -1 (in the routine's own type): not
// found, no handle, nothing moved.
template <class Ex, class Plain, class... A>
auto CallRoutine(zelInstance* instance, Ex ex, Plain plain, A... args) {
    const FileSystemTable& fs = instance->fileSystem;
    // Flags of 2 select the plain table. Flags of 0 (the defaults) and 3 (a host's Ex table) both
    // use routines and pass the instance first.
    if (fs.flags & kFileSystemFromHost && !(fs.flags & kFileSystemTakesInstance)) {
        using Result = decltype((fs.plain.*plain)(args...));
        // Cast to uint16_t, -1 becomes 0xFFFF, the same value as kFsFailure.
        return fs.plain.*plain ? (fs.plain.*plain)(args...) : static_cast<Result>(-1);
    }
    using Result = decltype((fs.routines.*ex)(reinterpret_cast<ZEL_INSTANCE>(instance), args...));
    return fs.routines.*ex ? (fs.routines.*ex)(reinterpret_cast<ZEL_INSTANCE>(instance), args...) : static_cast<Result>(-1);
}

}  // namespace

// The flags stay 0, so a new instance runs the defaults through the Ex branch of CallRoutine.
FileSystemTable::FileSystemTable() : routines(kDefaults) {}

namespace filesystem {

int16_t Search(zelInstance* i, uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
               const char** extList, char* out, uint16_t outSize) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::search, &ZEL_FILE_SYSTEM::search, mode, pathList, fileName, extCount,
                       extList, out, outSize);
}
uint16_t Open(zelInstance* i, const char* name, int16_t mode) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::open, &ZEL_FILE_SYSTEM::open, name, mode);
}
uint16_t Create(zelInstance* i, const char* name, int16_t attributes, uint32_t extra) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::create, &ZEL_FILE_SYSTEM::create, name, attributes, extra);
}
uint16_t Close(zelInstance* i, uint16_t handle) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::close, &ZEL_FILE_SYSTEM::close, handle);
}
int32_t Seek(zelInstance* i, uint16_t handle, int32_t offset, int16_t origin) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::seek, &ZEL_FILE_SYSTEM::seek, handle, offset, origin);
}
uint16_t Read(zelInstance* i, uint16_t handle, void* buffer, uint16_t count) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::read, &ZEL_FILE_SYSTEM::read, handle, buffer, count);
}
uint16_t Write(zelInstance* i, uint16_t handle, const void* buffer, uint16_t count) {
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::write, &ZEL_FILE_SYSTEM::write, handle, buffer, count);
}
// Creating a file takes three routines, create, write and close; a table lacking one of them
// counts as read-only.
bool CanCreateFiles(zelInstance* i) {
    const FileSystemTable& fs = i->fileSystem;
    if (fs.flags & kFileSystemFromHost && !(fs.flags & kFileSystemTakesInstance))
        return fs.plain.create && fs.plain.write && fs.plain.close;
    return fs.routines.create && fs.routines.write && fs.routines.close;
}
uint32_t DateTime(zelInstance* i, const char* name) {
    const FileSystemTable& fs = i->fileSystem;
    bool plain = fs.flags & kFileSystemFromHost && !(fs.flags & kFileSystemTakesInstance);
    // A missing routine has to be caught here, because CallRoutine would answer 0xFFFFFFFF, which
    // a caller could take for a date.
    if (plain ? !fs.plain.dateTime : !fs.routines.dateTime) return 0;
    return CallRoutine(i, &ZEL_FILE_SYSTEM_EX::dateTime, &ZEL_FILE_SYSTEM::dateTime, name);
}

}  // namespace filesystem

// Looks for a file and writes its full path to out. Bit 0 of mode allows the current directory and
// bit 1 the path list, in that order. Returns 0 on success, 64 for a malformed name, and 53 when
// nothing is found or the full path does not fit.
int16_t ZelSearchPath(uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
                      const char** extList, char* out, uint16_t outSize) {
    FileNameParts parts;
    if (SplitFileName(fileName, &parts) != 0) return kErrBadFileName;
    int16_t status = kErrFileNotFound;
    // A name with its own drive or directory is looked up only there; mode and pathList play no
    // part.
    if (parts.drive || !parts.directory.empty())
        return TryIn(parts, parts, extCount, extList, out, outSize, &status) ? status : kErrFileNotFound;
    // Empty parts leave the name relative, so Windows resolves it against the current directory.
    if ((mode & 1) && TryIn(FileNameParts{}, parts, extCount, extList, out, outSize, &status)) return status;
    if (!(mode & 2) || !pathList) return kErrFileNotFound;
    for (const char* p = pathList; *p;) {
        const char* end = strchr(p, ';');
        std::string element(p, end ? size_t(end - p) : strlen(p));
        p = end ? end + 1 : p + strlen(p);
        // Empty and overlong elements are passed over: "C:\LIB;;D:\INC" tries two directories.
        if (element.empty() || element.size() > kPathElementMax) continue;
        FileNameParts where;
        where.directory = element;
        if (TryIn(where, parts, extCount, extList, out, outSize, &status)) return status;
    }
    return kErrFileNotFound;
}

// Returns the last write time in local time as a packed DOS date and time, or 0 when there is no
// normal file or the time can't be converted.
uint32_t ZelFileDateTime(const char* name) {
    WIN32_FIND_DATAA found;
    HANDLE search = name ? FindFirstFileA(name, &found) : INVALID_HANDLE_VALUE;
    if (search == INVALID_HANDLE_VALUE) return 0;
    bool normal = false;
    // A name with wildcards can match several entries; hidden and system files and directories are
    // passed over until a normal file turns up.
    do {
        normal = !(found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY));
    } while (!normal && FindNextFileA(search, &found));
    FindClose(search);
    FILETIME local;
    WORD date = 0, time = 0;
    if (!normal || !FileTimeToLocalFileTime(&found.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
        return 0;
    // With the date in the high half, a later time gives a larger unsigned number, so two stamps
    // can be compared directly.
    return (uint32_t(date) << 16) | time;
}

// Installs a host's table whose routines take no instance. The table is copied, so the host need
// not keep it, but its routines must stay callable while they are installed. The size must be one
// of the two known ones.
ZEL_STATUS ZelSetFileSystem(ZEL_INSTANCE h, const ZEL_FILE_SYSTEM* table, uint16_t size) {
    if (!table || (size != ZEL_FILE_SYSTEM_SIZE && size != ZEL_FILE_SYSTEM_SIZE_NO_DATE)) return kErrFileSystemSize;
    FileSystemTable& fs = InstanceOf(h)->fileSystem;
    fs.plain = *table;
    // The shorter size declares no date routine; clearing the slot makes filesystem::DateTime
    // answer 0.
    if (size == ZEL_FILE_SYSTEM_SIZE_NO_DATE) fs.plain.dateTime = nullptr;
    // Only one of the two tables is filled after an install, and the flags say which; both must
    // change together.
    fs.routines = {};
    fs.flags = kFileSystemFromHost;
    return 0;
}

ZEL_STATUS ZelSetFileSystemEx(ZEL_INSTANCE h, const ZEL_FILE_SYSTEM_EX* table, uint16_t size) {
    if (!table || (size != ZEL_FILE_SYSTEM_SIZE && size != ZEL_FILE_SYSTEM_SIZE_NO_DATE)) return kErrFileSystemSize;
    FileSystemTable& fs = InstanceOf(h)->fileSystem;
    fs.routines = *table;
    if (size == ZEL_FILE_SYSTEM_SIZE_NO_DATE) fs.routines.dateTime = nullptr;
    fs.plain = {};
    // Both flags are needed: without kFileSystemTakesInstance, CallRoutine would go to the plain
    // table that was just cleared.
    fs.flags = kFileSystemFromHost | kFileSystemTakesInstance;
    return 0;
}

namespace {
// The default routines ignore their instance argument, so null will do. Both forms share one
// handle table, and a file opened through one can be closed through the other.
uint16_t PlainOpen(const char* n, int16_t m) { return DefaultOpen(nullptr, n, m); }
uint16_t PlainCreate(const char* n, int16_t a, uint32_t e) { return DefaultCreate(nullptr, n, a, e); }
uint16_t PlainClose(uint16_t f) { return DefaultClose(nullptr, f); }
int32_t PlainSeek(uint16_t f, int32_t o, int16_t w) { return DefaultSeek(nullptr, f, o, w); }
uint16_t PlainRead(uint16_t f, void* b, uint16_t c) { return DefaultRead(nullptr, f, b, c); }
uint16_t PlainWrite(uint16_t f, const void* b, uint16_t c) { return DefaultWrite(nullptr, f, b, c); }
constexpr ZEL_FILE_SYSTEM kPlainDefaults = {ZelSearchPath, PlainOpen, PlainCreate, PlainClose,
                                            PlainSeek,     PlainRead, PlainWrite,  ZelFileDateTime};
}  // namespace

// Compares contents rather than trusting the flag: a host that fetches the defaults and installs
// them unchanged has replaced nothing. Installing them with the shorter size does count, because
// the date slot is then null.
bool filesystem::Replaced(const FileSystemTable& fs) {
    if (!(fs.flags & kFileSystemFromHost)) return false;
    if (fs.flags & kFileSystemTakesInstance) return memcmp(&fs.routines, &kDefaults, sizeof fs.routines) != 0;
    return memcmp(&fs.plain, &kPlainDefaults, sizeof fs.plain) != 0;
}

ZEL_STATUS ZelGetFileSystem(ZEL_INSTANCE h, ZEL_FILE_SYSTEM* out, uint16_t size) {
    const FileSystemTable& fs = InstanceOf(h)->fileSystem;
    // Ex routines expect an instance as first argument and can't be handed out in the plain form,
    // so the request is refused while they are installed.
    if (!out || size != ZEL_FILE_SYSTEM_SIZE || (fs.flags & kFileSystemTakesInstance)) return kErrFileSystemSize;
    *out = (fs.flags & kFileSystemFromHost) ? fs.plain : kPlainDefaults;
    return 0;
}

ZEL_STATUS ZelGetFileSystemEx(ZEL_INSTANCE h, ZEL_FILE_SYSTEM_EX* out, uint16_t size) {
    const FileSystemTable& fs = InstanceOf(h)->fileSystem;
    if (!out || size != ZEL_FILE_SYSTEM_SIZE) return kErrFileSystemSize;
    // With a plain host table installed, routines is empty and there is nothing to return.
    // Otherwise it holds the defaults or the host's Ex table.
    if ((fs.flags & kFileSystemFromHost) && !(fs.flags & kFileSystemTakesInstance)) return kErrFileSystemSize;
    *out = fs.routines;
    return 0;
}

// Goes through the instance's table and so reaches a host's search routine, whereas ZelSearchPath
// runs the engine's own search.
int16_t ZelFSSearchPath(ZEL_INSTANCE h, uint16_t mode, const char* pathList, const char* fileName, uint16_t extCount,
                        const char** extList, char* out, uint16_t outSize) {
    return filesystem::Search(InstanceOf(h), mode, pathList, fileName, extCount, extList, out, outSize);
}

uint32_t ZelFSFileDateTime(ZEL_INSTANCE h, const char* name) {
    return h ? filesystem::DateTime(InstanceOf(h), name) : 0;
}
