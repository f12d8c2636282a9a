/*
 * Writes a fetched file under a temporary name and moves it over the target at the end, so an
 * interrupted transfer leaves an existing target untouched. BeginFetchFile fills fetchPartial and
 * fetchFile from fetchTarget, and EndFetchFile clears both.
 */
#include <vector>
#include "InstanceRecord.h"

namespace npelvnx {

bool BeginFetchFile(InstanceRecord* record) {
    DWORD size = GetFullPathNameA(record->fetchTarget.c_str(), 0, nullptr, nullptr);
    if (size == 0) return false;
    std::vector<char> full(size + 1);
    char* name = nullptr;
    DWORD length = GetFullPathNameA(record->fetchTarget.c_str(), DWORD(full.size()), full.data(), &name);
    // The name part is null when the target ends in a separator, that is, names only a folder.
    if (length == 0 || length >= full.size() || !name || name == full.data()) return false;
    std::string folder(full.data(), name);
    // A unique file of the target's folder; it fails when the folder does not exist.
    std::vector<char> partial(folder.size() + 32);
    // With 0 as its number the call also creates the file, so CREATE_ALWAYS below reopens it.
    if (!GetTempFileNameA(folder.c_str(), "kvf", 0, partial.data())) return false;
    record->fetchPartial = partial.data();
    record->fetchFile = CreateFileA(partial.data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (record->fetchFile != INVALID_HANDLE_VALUE) return true;
    DeleteFileA(partial.data());
    record->fetchPartial.clear();
    return false;
}

bool EndFetchFile(InstanceRecord* record, bool keep) {
    // The handle was opened without sharing, so it must be closed before the file can be moved or
    // deleted.
    if (record->fetchFile != INVALID_HANDLE_VALUE) CloseHandle(record->fetchFile);
    record->fetchFile = INVALID_HANDLE_VALUE;
    if (record->fetchPartial.empty()) return false;
    bool kept = keep && MoveFileExA(record->fetchPartial.c_str(), record->fetchTarget.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
    if (!kept) DeleteFileA(record->fetchPartial.c_str());
    record->fetchPartial.clear();
    return kept;
}

}  // namespace npelvnx
