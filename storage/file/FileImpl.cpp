/*
 * Gives a description a scriptable surface: calls arrive by member number or directly, and nearly
 * all of them end in the one description held here. Invoke unpacks a path and hands it to Export
 * or Import, which ask Consent before touching the disk. Consent lets everything through until
 * EnablePrompt has recorded a host kind; from then on the project cache decides. The file name
 * lives in an attribute of the description, and setting it also imports the named file.
 */
#include "FileImpl.h"
#include "kv/Attribute.h"
#include "kv/KvFactory.h"
#include "kv/KvValue.h"
#include "kv/ProjectCache.h"

namespace kvfile {
namespace {
// The values match the positions of Export and Import in the methods table of FileLibrary.cpp, so
// both must change together.
enum FileMember : int16_t { MemberExport = 0, MemberImport = 1 };

// The security section of each host kind; kinds beyond the table get the empty
// section, which the permission check knows nothing of and so refuses.
const char* SectionOf(int32_t hostKind) {
    static const char* const sections[] = {"sec-Workbench", "sec-OLE", "sec-OLE", "sec-Web Browser", ""};
    // The kind comes from the host as a signed number, so both ends are checked before indexing: 3
    // gives "sec-Web Browser", while -1 or 5 falls back.
    return hostKind >= 0 && hostKind <= 4 ? sections[hostKind] : "";
}
}

FileImpl::FileImpl(CompDesc* description) : file_(description) {
    if (!file_) return;
    file_->AddRef();
    const char* module = nullptr;
    // Fills in a module text only when reading it succeeded and found none, so a text already set
    // is kept.
    if (file_->GetModuleText(&module) == KvOk && (!module || !*module)) file_->SetModuleText("File");
}

FileImpl::~FileImpl() {
    if (file_) file_->Release();
}

KvStatus FileImpl::GetDescription(CompDesc** out) { return GetFileDescription(out); }

KvStatus FileImpl::Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) {
    if (kind != 0 || (member != MemberExport && member != MemberImport)) return KvFail;
    auto* argument = params ? static_cast<KvStringBase*>(params->GetAt(0)) : nullptr;
    char* path = nullptr;
    if (!argument || argument->GetText(&path) != KvOk || !path) return KvFail;
    KvStatus status = member == MemberExport ? Export(path) : Import(path);
    // The outcome of the copy goes into result; the return value only says that the call was
    // understood, so a refused import still answers KvOk here.
    if (result) *static_cast<int16_t*>(result) = status;
    return KvOk;
}

KvStatus FileImpl::EnablePrompt(int32_t hostKind) {
    hostKind_ = hostKind;
    prompt_ = 1;
    return KvOk;
}

KvStatus FileImpl::Consent(const char* right, const char* message) {
    if (!prompt_) return KvOk;
    KvObject* environment = nullptr;
    // Once prompting is on, a missing factory or cache counts as refusal, not as consent.
    if (!GetFactory() || GetFactory()->GetService(ServiceCache, &environment) != KvOk || !environment) return KvFail;
    KvStatus status = static_cast<ProjectCache*>(environment)->CheckPermission(SectionOf(hostKind_), right, message, file_);
    environment->Release();
    return status == KvOk ? KvOk : KvFail;
}

KvStatus FileImpl::FileNameAttribute(KvComponent** out) {
    *out = nullptr;
    if (!file_) return KvFail;
    int16_t count = 0;
    file_->GetAttributeCount(&count);
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* attribute = nullptr;
        if (file_->GetAttribute(i, &attribute, 0) != KvOk || !attribute) continue;
        // Starts as a mismatch, so a comparison that leaves it unset cannot select the attribute.
        int16_t differs = 1;
        attribute->CompareName("filename", &differs, 0);
        if (differs == 0) {
            *out = attribute;
            // The reference from GetAttribute passes to the caller, who must release it;
            // attributes that do not match are released in the loop.
            return KvOk;
        }
        attribute->Release();
    }
    return KvFail;
}

KvStatus FileImpl::GetFileName(const char** out) {
    if (!out) return KvFail;
    *out = nullptr;
    KvComponent* attribute = nullptr;
    if (FileNameAttribute(&attribute) != KvOk) return KvFail;
    const void* value = nullptr;
    KvStatus status = static_cast<Attribute*>(attribute)->GetValue(&value);
    *out = static_cast<const char*>(value);
    attribute->Release();
    return status;
}

KvStatus FileImpl::SetFileName(const char* value) {
    KvComponent* attribute = nullptr;
    if (FileNameAttribute(&attribute) != KvOk) return KvFail;
    KvStatus status = static_cast<Attribute*>(attribute)->SetValue(value);
    attribute->Release();
    // The import runs only after the attribute took the name, and its status becomes the answer.
    return status == KvOk ? Import(value) : status;
}

KvStatus FileImpl::GetFileDescription(CompDesc** out) {
    if (!out) return KvFail;
    *out = file_;
    if (!file_) return KvFail;
    file_->AddRef();
    return KvOk;
}

KvStatus FileImpl::SetFileDescription(CompDesc* description) {
    // Taking the new reference before dropping the old keeps the object alive when the same
    // description is set again. Null is accepted and leaves no description.
    if (description) description->AddRef();
    if (file_) file_->Release();
    file_ = description;
    return KvOk;
}

KvStatus FileImpl::GetDescriptionName(const char** out, int32_t id) { return file_ ? file_->GetName(out, id) : KvFail; }
KvStatus FileImpl::SetDescriptionName(const char* text, int32_t id) { return file_ ? file_->SetName(text, id) : KvFail; }
KvStatus FileImpl::GetComment(const char** out) { return file_ ? file_->GetComment(out) : KvFail; }
KvStatus FileImpl::SetComment(const char* text, int32_t id) { return file_ ? file_->SetComment(text, id) : KvFail; }
}
