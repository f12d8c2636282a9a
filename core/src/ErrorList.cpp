// "Error": the errors reported on one thread (service 1) as an ordered list with a
// cursor, each optionally appended to a text log file as it is added.
#include "kv/ErrorList.h"
#include <cstdio>
#include <new>
#include "CoreLibrary.h"
#include "ErrorLogLine.h"
#include "ReplacingFile.h"
#include "kv/KvValue.h"

namespace {
struct ErrorEntry {
    KvStringBase* message;   // one reference each; either may be null
    KvStringBase* source;
    int32_t code;
    ErrorEntry* next;
};

// An Error object belongs to one thread, so it needs no lock.
class ErrorListImpl : public ErrorList {
public:
    ~ErrorListImpl() override;

    KvStatus Clear() override;
    KvStatus SetLogFile(const char* path) override;
    KvStatus CloseLogFile() override;
    KvStatus AddError(int16_t code, KvStringBase* message, KvStringBase* source) override;
    KvStatus GetFirstError(int32_t* code, KvStringBase** message, KvStringBase** source) override;
    KvStatus GetNextError(int32_t* code, KvStringBase** message, KvStringBase** source) override;
    KvStatus GetLastError(int32_t* code, KvStringBase** message, KvStringBase** source) override;
    KvStatus WriteToFile(const char* path) override;

private:
    void AppendToLog(const ErrorEntry& entry);
    KvStatus MoveTo(ErrorEntry* entry, int32_t* code, KvStringBase** message, KvStringBase** source);

    ErrorEntry* first_ = nullptr;
    ErrorEntry* last_ = nullptr;
    ErrorEntry* cursor_ = nullptr;
    KvString logFile_;   // empty when no log file is set
};

void ReleaseValue(KvStringBase* value) { if (value) value->Release(); }
void AddRefValue(KvStringBase* value) { if (value) value->AddRef(); }

ErrorListImpl::~ErrorListImpl() {
    CloseLogFile();
    Clear();
}

KvStatus ErrorListImpl::Clear() {
    while (first_) {
        ErrorEntry* entry = first_;
        first_ = entry->next;
        ReleaseValue(entry->message);
        ReleaseValue(entry->source);
        delete entry;
    }
    last_ = cursor_ = nullptr;
    return KvOk;
}

// The log file is only named here: each line opens and closes it, so nothing stays open.
KvStatus ErrorListImpl::SetLogFile(const char* path) {
    CloseLogFile();
    if (!path || !*path) return KvFail;
    FILE* file = fopen(path, "a+t");
    if (!file) return KvFail;
    fclose(file);
    logFile_ = path;
    return KvOk;
}

KvStatus ErrorListImpl::CloseLogFile() {
    if (logFile_.GetLength() == 0) return KvFail;
    logFile_ = "";
    return KvOk;
}

// A log file that cannot be written loses only the line; the error is still listed.
void ErrorListImpl::AppendToLog(const ErrorEntry& entry) {
    if (logFile_.GetLength() == 0 || !entry.message || !entry.source) return;
    FILE* file = fopen(logFile_, "a+t");
    if (!file) return;
    WriteErrorLogLine(file, entry.message, entry.source, entry.code);
    fclose(file);
}

KvStatus ErrorListImpl::AddError(int16_t code, KvStringBase* message, KvStringBase* source) {
    auto* entry = new (std::nothrow) ErrorEntry{message, source, code, nullptr};
    AppendToLog(ErrorEntry{message, source, code, nullptr});
    if (!entry) return KvFail;
    AddRefValue(message);
    AddRefValue(source);
    if (last_) last_->next = entry; else first_ = entry;
    last_ = entry;
    return KvOk;
}

KvStatus ErrorListImpl::MoveTo(ErrorEntry* entry, int32_t* code, KvStringBase** message, KvStringBase** source) {
    if (!entry) return KvFail;
    cursor_ = entry;
    if (code) *code = entry->code;
    if (message) { *message = entry->message; AddRefValue(entry->message); }
    if (source) { *source = entry->source; AddRefValue(entry->source); }
    return KvOk;
}

KvStatus ErrorListImpl::GetFirstError(int32_t* code, KvStringBase** message, KvStringBase** source) {
    return MoveTo(first_, code, message, source);
}

KvStatus ErrorListImpl::GetNextError(int32_t* code, KvStringBase** message, KvStringBase** source) {
    return MoveTo(cursor_ ? cursor_->next : first_, code, message, source);
}

KvStatus ErrorListImpl::GetLastError(int32_t* code, KvStringBase** message, KvStringBase** source) {
    return MoveTo(last_, code, message, source);
}

// The whole list replaces the file's content, and only once every line is written. An
// empty list leaves an empty file behind and answers -1.
KvStatus ErrorListImpl::WriteToFile(const char* path) {
    if (!path) return KvFail;
    if (!first_) {
        if (FILE* file = fopen(path, "w+t")) fclose(file);
        return KvFail;
    }
    ReplacingFile output;
    if (output.Open(path) != KvOk) return KvFail;
    for (ErrorEntry* entry = first_; entry; entry = entry->next) {
        if (!entry->message || !entry->source) continue;
        if (WriteErrorLogLine(output.File(), entry->message, entry->source, entry->code) != KvOk) return KvFail;
    }
    return output.Commit();
}

KvSimpleFactory<ErrorListImpl> errorFactory("Error");
core::FactoryRegistration registration(&errorFactory);
}
