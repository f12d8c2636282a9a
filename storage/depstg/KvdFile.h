// Binary file access for .kvd files. At most MaxOpenFiles files are open through this
// layer at once, process-wide; an open beyond that fails like any other.
#pragma once
#include <windows.h>
#include <cstdint>
#include "kv/KvTypes.h"

class KvdFile {
public:
    static constexpr int MaxOpenFiles = 20;

    KvdFile() = default;
    ~KvdFile() { Close(); }
    KvdFile(const KvdFile&) = delete;
    KvdFile& operator=(const KvdFile&) = delete;

    // Readers let others read, and let the file be replaced while it is open.
    KvStatus OpenRead(const char* path);
    KvStatus Create(const char* path);
    // Each answers the number of bytes moved, or -1.
    int32_t Read(void* buffer, uint32_t count);
    int32_t Write(const void* buffer, uint32_t count);
    int32_t Seek(uint32_t position);
    int64_t Size() const;
    KvStatus Flush();
    void Close();
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    static int OpenCount();

private:
    KvStatus Open(const char* path, DWORD access, DWORD share, DWORD disposition);

    HANDLE handle_ = INVALID_HANDLE_VALUE;
};
