// A text file written beside its target and moved over it only when complete, so a
// failed write never leaves a half-written file in place of the old one.
#pragma once
#include <cstdio>
#include <windows.h>
#include "kv/KvTypes.h"

class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile();   // discards an uncommitted file

    // Opens a new temporary file in the target's folder; KvFail when there is no such
    // folder or it cannot be written.
    KvStatus Open(const char* target);
    FILE* File() const { return file_; }
    // Closes the file and moves it over the target; KvFail when anything failed.
    KvStatus Commit();

private:
    void Discard();

    FILE* file_ = nullptr;
    char target_[MAX_PATH] = {};
    char temporary_[MAX_PATH] = {};
};
