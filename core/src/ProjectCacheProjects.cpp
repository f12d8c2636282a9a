// The project cache's collection of open projects.
#include "ProjectCacheImpl.h"

KvStatus ProjectCacheImpl::AddProject(KvComponent* project) {
    if (!project || !projects_) return KvFail;
    return projects_->Add(project);
}

KvStatus ProjectCacheImpl::GetProjectByName(const char* name, KvComponent** out) {
    *out = nullptr;
    return projects_ ? projects_->GetItemByName(name, out) : KvFail;
}

KvStatus ProjectCacheImpl::GetProject(int16_t index, KvComponent** out) {
    *out = nullptr;
    return projects_ ? projects_->GetItem(index, out) : KvFail;
}

KvStatus ProjectCacheImpl::GetProjectCount(int16_t* out) {
    *out = 0;
    return projects_ ? projects_->GetCount(out) : KvFail;
}

KvStatus ProjectCacheImpl::RemoveProject(KvComponent* project) {
    int16_t count = 0;
    if (!projects_ || projects_->GetCount(&count) != KvOk) return KvFail;
    for (int16_t i = 0; i < count; ++i) {
        KvComponent* member = nullptr;
        if (projects_->GetItem(i, &member) != KvOk) continue;
        member->Release();
        if (member == project) return projects_->RemoveAt(i);
    }
    return KvFail;
}

// Opening and saving project files, finding components by path and creating instances
// need the project storages and the Instance class, which this library does not carry
// yet: they refuse rather than pretend.
KvStatus ProjectCacheImpl::FindByPath(const char*, KvComponent** out, int16_t) { *out = nullptr; return KvFail; }
KvStatus ProjectCacheImpl::OpenProject(const char*, KvComponent** out) { *out = nullptr; return KvFail; }
KvStatus ProjectCacheImpl::SaveProject(const char*, KvComponent*) { return KvFail; }
KvStatus ProjectCacheImpl::CreateInstance(KvComponent*, KvComponent** out, KvComponent*) { *out = nullptr; return KvFail; }
KvStatus ProjectCacheImpl::CreateInstanceByNameFor(const char*, KvComponent** out, int32_t, KvComponent*) { *out = nullptr; return KvFail; }
KvStatus ProjectCacheImpl::CreateInstanceFor(KvComponent*, KvComponent** out, int32_t, KvComponent*) { *out = nullptr; return KvFail; }
KvStatus ProjectCacheImpl::CreateInstanceByName(const char*, KvComponent** out, KvComponent*) { *out = nullptr; return KvFail; }
