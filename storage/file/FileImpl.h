// File: carries a disk file inside a project as its description's embedded stream.
#pragma once
#include "kv/CompDesc.h"
#include "kv/FileComponent.h"

namespace kvfile {
// Holds at most one description, counted by this object: the constructor and SetFileDescription
// take a reference, the destructor gives it back. Without a description, the methods that read or
// change it answer KvFail, and SetFileDescription can supply one later.
class FileImpl : public File {
public:
    // Takes its own reference, so the caller still has to release the one it holds, as FileFactory
    // does.
    explicit FileImpl(CompDesc* description = nullptr);
    ~FileImpl() override;

    KvStatus GetDescription(CompDesc** out) override;                                     // 12
    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override; // 14
    KvStatus EnablePrompt(int32_t hostKind) override;                                     // 27
    KvStatus Import(const char* path) override;                                           // 36
    KvStatus Export(const char* path) override;                                           // 37
    KvStatus GetFileName(const char** out) override;                                      // 38
    KvStatus SetFileName(const char* value) override;                                     // 39
    KvStatus GetFileDescription(CompDesc** out) override;                                 // 40
    KvStatus SetFileDescription(CompDesc* description) override;                          // 41
    KvStatus GetDescriptionName(const char** out, int32_t id) override;                   // 42
    KvStatus SetDescriptionName(const char* text, int32_t id) override;                   // 43
    KvStatus GetComment(const char** out) override;                                       // 44
    KvStatus SetComment(const char* text, int32_t id) override;                           // 45

private:
    // The user's consent through the environment, asked only once a host activated us.
    KvStatus Consent(const char* right, const char* message);
    // Finds the description's "filename" attribute; on KvOk the caller owns a reference to it,
    // otherwise out is null.
    KvStatus FileNameAttribute(KvComponent** out);

    CompDesc* file_ = nullptr;   // the description; one reference
    // Selects the security section Consent names; it matters only while prompt_ is set.
    int32_t hostKind_ = 0;
    // 0 until EnablePrompt sets it to 1; while 0, Consent agrees without asking.
    int16_t prompt_ = 0;
};
}
