/*
 * Collects output in a temporary file and swaps it in for the target in one last step. Open must
 * succeed before File is written to, and Commit ends the work; whatever is not committed is
 * deleted by Discard. An empty temporary_ means there is nothing to delete.
 */
#include "ReplacingFile.h"
#include <cstring>

ReplacingFile::~ReplacingFile() { Discard(); }

KvStatus ReplacingFile::Open(const char* target) {
    if (!target || file_) return KvFail;
    char* fileName = nullptr;
    DWORD length = GetFullPathNameA(target, MAX_PATH, target_, &fileName);
    if (length == 0 || length >= MAX_PATH || !fileName || !*fileName) return KvFail;
    char folder[MAX_PATH];
    size_t folderLength = static_cast<size_t>(fileName - target_);
    memcpy(folder, target_, folderLength);
    folder[folderLength] = '\0';
    if (GetTempFileNameA(folder, "kve", 0, temporary_) == 0) {
        temporary_[0] = '\0';
        return KvFail;
    }
    file_ = fopen(temporary_, "w+t");
    if (!file_) { Discard(); return KvFail; }
    return KvOk;
}

KvStatus ReplacingFile::Commit() {
    if (!file_) return KvFail;
    bool written = !ferror(file_);
    // Closing flushes buffered text and can itself fail, so its result counts; it stands first so
    // that it runs even after an earlier error.
    written = fclose(file_) == 0 && written;
    file_ = nullptr;
    if (!written || !MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
        Discard();
        return KvFail;
    }
    temporary_[0] = '\0';
    return KvOk;
}

void ReplacingFile::Discard() {
    if (file_) fclose(file_);
    file_ = nullptr;
    if (temporary_[0]) DeleteFileA(temporary_);
    temporary_[0] = '\0';
}
