// The temporary compound file: created with its first user, deleted with its last.
#include "TempStorage.h"

namespace {

// {65E0A1F0-A14A-46F9-BBEC-3550FB07B5D6}
const CLSID kTempFileClass = {0x65E0A1F0, 0xA14A, 0x46F9, {0xBB, 0xEC, 0x35, 0x50, 0xFB, 0x07, 0xB5, 0xD6}};
// {65E0A1F4-A14A-46F9-BBEC-3550FB07B5D6}
const CLSID kObjectStorageClass = {0x65E0A1F4, 0xA14A, 0x46F9, {0xBB, 0xEC, 0x35, 0x50, 0xFB, 0x07, 0xB5, 0xD6}};

// Holds the single reference on the file. File() lends it out uncounted, so a borrower must not
// release it or use it after the last user is gone.
IStorage* g_file = nullptr;
long g_users = 0;

}  // namespace

TempStorageUser::TempStorageUser() {
    // Only the step from zero to one user creates the file. If that fails, g_file stays null and
    // the users that join meanwhile do not try again; the next try comes after the count has
    // returned to zero.
    if (g_users++ == 0 && !g_file) {
        // A file of its own in the temporary folder, deleted when released.
        if (SUCCEEDED(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE,
                                       0, &g_file)))
            WriteClassStg(g_file, kTempFileClass);
    }
}

TempStorageUser::~TempStorageUser() {
    if (--g_users == 0 && g_file) {
        g_file->Release();
        g_file = nullptr;
    }
}

IStorage* TempStorageUser::File() { return g_file; }

HRESULT CreateTempElement(const wchar_t* name, IStorage* source, IStorage** out) {
    *out = nullptr;
    IStorage* file = TempStorageUser::File();
    if (!file) return E_FAIL;
    IStorage* element = nullptr;
    HRESULT result = file->CreateStorage(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &element);
    if (SUCCEEDED(result)) WriteClassStg(element, kObjectStorageClass);
    if (SUCCEEDED(result) && source) result = source->CopyTo(0, nullptr, nullptr, element);
    if (SUCCEEDED(result)) result = file->Commit(STGC_DEFAULT);
    if (FAILED(result)) {
        // The element was opened exclusively, so it is released before its name is destroyed. The
        // first error is what the caller gets, whatever DestroyElement returns.
        if (element) element->Release();
        file->DestroyElement(name);
        return result;
    }
    *out = element;
    return S_OK;
}
