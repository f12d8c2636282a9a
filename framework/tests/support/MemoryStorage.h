// A compound storage in memory for tests that hand storages around.
#pragma once
#include <objbase.h>

// Null when none can be made; the storage holds the only reference to its bytes.
inline IStorage* NewMemoryStorage() {
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return nullptr;
    StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
    bytes->Release();
    return storage;
}
