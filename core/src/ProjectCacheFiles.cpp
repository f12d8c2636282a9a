// Opening and saving project files. The format belongs to the storage component:
// "Storage" for ".kvp" files, "DepStorage" for ".kvd" files.
#include <cstring>
#include <initializer_list>
#include "ProjectAccess.h"
#include "ProjectCacheImpl.h"
#include "kv/Project.h"

namespace {
constexpr KvStatus ProjectAlreadyOpen = 0x5001;

// The file name of a path: the text after its last "\" (or "/" or a drive's ":").
const char* FileNameOf(const char* path) {
    const char* file = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') file = p + 1;
    return file;
}

// A project's name: the file name cut at its last ".".
KvString BaseNameOf(const char* path) {
    KvString name(FileNameOf(path));
    int16_t dot = -1;
    if (name.Find('.', &dot, 0)) {
        KvString cut;
        name.Mid(0, dot, cut);
        return cut;
    }
    return name;
}

// The storage class for a path's extension (the text after its last "."), or null.
const char* StorageClassFor(const char* path) {
    const char* dot = strrchr(path, '.');
    KvString extension(dot ? dot + 1 : path);
    if (extension == "kvp") return "Storage";
    if (extension == "kvd") return "DepStorage";
    return nullptr;
}

// The other format's storage class: a file may hold either format whatever its name
// says (a project read from ".kvd" and saved under a ".kvp" name is written as ".kvd").
const char* OtherStorageClass(const char* storageClass) {
    return KvString(storageClass) == "DepStorage" ? "Storage" : "DepStorage";
}

void ReleaseAll(std::initializer_list<KvObject*> objects) {
    for (KvObject* object : objects)
        if (object) object->Release();
}
}

KvStatus ProjectCacheImpl::MakeByFactory(const char* className, KvObject** out) {
    *out = nullptr;
    KvFactory* factory = nullptr;
    KvStatus status = GetFactory(className, &factory);
    if (status == KvOk) status = factory->CreateInstance(nullptr, out);
    if (factory) factory->Release();
    if (status == KvOk && !*out) status = KvFail;
    if (status != KvOk && *out) { (*out)->Release(); *out = nullptr; }
    return status;
}

// Loads the file through the storage of its extension; a file that storage cannot read
// is tried once more through the other format's storage.
KvStatus ProjectCacheImpl::LoadProjectFile(const char* path, KvObject** storage, CompDesc** root) {
    const char* storageClass = StorageClassFor(path);
    if (!storageClass) return KvFail;
    KvStatus status = KvFail;
    for (const char* className : {storageClass, OtherStorageClass(storageClass)}) {
        status = MakeByFactory(className, storage);
        if (status != KvOk) return status;
        status = static_cast<ProjectStorage*>(*storage)->Load(path, root);
        if (status == KvOk && *root) return KvOk;
        ReleaseAll({*root, *storage});
        *root = nullptr;
        *storage = nullptr;
    }
    return status != KvOk ? status : KvFail;
}

KvStatus ProjectCacheImpl::OpenProject(const char* path, KvComponent** out) {
    *out = nullptr;
    if (!path) return KvFail;
    KvString name = BaseNameOf(path);
    if (name.GetLength() == 0) return KvFail;
    if (GetProjectByName(name, out) == KvOk && *out) return ProjectAlreadyOpen;
    *out = nullptr;
    if (!StorageClassFor(path)) return KvFail;
    KvObject* project = nullptr;
    KvStatus status = MakeByFactory("Project", &project);
    if (status != KvOk) return status;
    KvObject* storage = nullptr;
    CompDesc* root = nullptr;
    status = LoadProjectFile(path, &storage, &root);
    if (status == KvOk) status = root->SetName(name, 0);
    if (status == KvOk) status = static_cast<Project*>(project)->SetDescriptionAndStorage(root, storage);
    if (status == KvOk) status = AddProject(static_cast<KvComponent*>(project));
    ReleaseAll({root, storage});
    if (status != KvOk) { project->Release(); return status; }
    *out = static_cast<KvComponent*>(project);
    return KvOk;
}

// The project is written in its storage's format whatever the path's extension. A
// failed save leaves the project as it was: name, new-project mark and modified marks.
KvStatus ProjectCacheImpl::SaveProject(const char* path, KvComponent* component) {
    if (!path || !component || !core::MadeByFactoryOf(component, "Project")) return KvFail;
    auto* project = static_cast<Project*>(component);
    const char* current = nullptr;
    project->GetName(&current, 0);
    KvString oldName(current);
    int16_t wasNew = 0, wasModified = 0;
    project->TestFlag(FlagNewDescription, &wasNew);
    project->TestFlag(FlagModified, &wasModified);
    CompDesc* root = nullptr;
    KvObject* storage = nullptr;
    KvStatus status = project->GetDescriptionAndStorage(&root, &storage);
    if (status != KvOk) return status;
    int16_t rootModified = 0;
    root->TestFlag(FlagModified, &rootModified);
    KvString name = BaseNameOf(path);
    if (name.GetLength() > 0) status = project->SetName(name, 0);
    if (status == KvOk) status = static_cast<ProjectStorage*>(storage)->SaveAs(path, root);
    if (status == KvOk) {
        project->SetFlag(FlagNewDescription | FlagModified, 0);
    } else {
        project->SetName(oldName, 0);
        project->SetFlag(FlagNewDescription, wasNew);
        root->SetFlag(FlagModified, rootModified);
        project->SetFlag(FlagModified, wasModified);
    }
    ReleaseAll({root, storage});
    return status;
}
