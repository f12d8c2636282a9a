// The module-wide temporary compound file that keeps the storages of objects that have
// none of their own. Each TempStorageUser holds the file open for its lifetime.
#pragma once
#include <windows.h>
#include <ole2.h>

class TempStorageUser {
public:
    TempStorageUser();
    ~TempStorageUser();
    TempStorageUser(const TempStorageUser&) = delete;
    TempStorageUser& operator=(const TempStorageUser&) = delete;
    // The file's storage, without a reference; null when it could not be made.
    static IStorage* File();
};

// Creates a storage element of the temporary file and copies `source` into it (when
// given); the name is formatted by the caller. 0 on success.
HRESULT CreateTempElement(const wchar_t* name, IStorage* source, IStorage** out);
