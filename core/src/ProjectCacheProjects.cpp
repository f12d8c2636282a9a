// The project cache's collection of open projects and finding components by name or
// path in them.
#include "ComponentPath.h"
#include "ProjectAccess.h"
#include "ProjectCacheImpl.h"
#include "kv/Project.h"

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

namespace {
// Asks every open project in turn for a simple name. Only members made by the
// "Project" factory are asked: the collection takes any component.
KvStatus FindInProjects(Collection* projects, const char* name, KvComponent** out, int16_t flags) {
    int16_t count = 0;
    if (!projects || projects->GetCount(&count) != KvOk) return KvFail;
    KvStatus status = KvFail;
    for (int16_t i = 0; i < count && !*out; ++i) {
        KvComponent* member = nullptr;
        if (projects->GetItem(i, &member) != KvOk || !member) continue;
        if (core::MadeByFactoryOf(member, "Project")) status = static_cast<Project*>(member)->FindByPath(name, out, flags);
        member->Release();
    }
    return *out ? KvOk : status;
}
}

// A name is looked for in the open projects (a path resolved through them); what no
// project holds may still be a class name, whose class description is the answer.
KvStatus ProjectCacheImpl::FindByPath(const char* path, KvComponent** out, int16_t flags) {
    *out = nullptr;
    if (!path || !*path) return KvFail;
    KvStatus status = KvFail;
    if (!core::ComponentPath::IsCompound(path)) {
        status = FindInProjects(projects_, path, out, flags);
    } else {
        *out = core::ComponentPath(this, path).Resolve(flags);
        status = *out ? KvOk : KvFail;
    }
    if (*out || !factories_) return status;
    KvFactory* factory = nullptr;
    status = GetFactory(path, &factory);
    if (status == KvOk) {
        CompDesc* description = nullptr;
        status = factory->GetClassDescription(&description);
        *out = description;
    }
    if (factory) factory->Release();
    return *out ? status : (status != KvOk ? status : KvFail);
}
