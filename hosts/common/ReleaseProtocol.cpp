/*
 * Decides whether an instance can be released now by looking for an object in the project cache's
 * register. An empty register lets the release go ahead; an occupied one gets an abort request and
 * the release is put off. DeferredReleases remembers the put-off instances with their projects,
 * and the host has to call Release again for each until it answers true.
 */
#include "ReleaseProtocol.h"
#include <algorithm>
#include "kv/ProjectCache.h"
#include "kv/Remote.h"

namespace {
// The environment's project cache and the object registered last, each with a reference
// (null when there is none).
ProjectCache* CacheOf(Loader* loader) {
    KvComponent* component = nullptr;
    if (!loader || loader->GetProjectCache(&component) != KvOk) return nullptr;
    return static_cast<ProjectCache*>(component);
}

KvComponent* LastRegistered(ProjectCache* cache) {
    int16_t count = 0;
    KvComponent* last = nullptr;
    // An object counts only together with a positive count; one that comes without it is released
    // here, so the caller sees null and owes nothing.
    if (cache->GetLastRegistered(&count, &last) == KvOk && last && count > 0) return last;
    if (last) last->Release();
    return nullptr;
}
}  // namespace

bool CallWaiting(Loader* loader) {
    ProjectCache* cache = CacheOf(loader);
    if (!cache) return false;
    KvComponent* last = LastRegistered(cache);
    if (last) last->Release();
    cache->Release();
    return last != nullptr;
}

bool ReleaseWhenNoCallWaits(Loader* loader, Instance* instance) {
    ProjectCache* cache = CacheOf(loader);
    if (!cache) return true;
    KvComponent* last = LastRegistered(cache);
    if (!last) {
        if (instance) {
            // Deactivate has to come first, as Release may drop the last reference.
            instance->Deactivate();
            instance->Release();
        }
        cache->Release();
        return true;
    }
    if (static_cast<RemoteWaitMarker*>(last)->Abort() == KvOk) cache->RegisterObject(0, last);
    last->Release();
    cache->Release();
    return false;
}

bool DeferredReleases::Release(Loader* loader, Instance* instance, Project* project, Project** letGo) {
    *letGo = nullptr;
    // A null instance finds no entry, since only non-null ones are stored.
    auto kept = std::find_if(waiting_.begin(), waiting_.end(), [instance](const Entry& entry) { return entry.instance == instance; });
    if (ReleaseWhenNoCallWaits(loader, instance)) {
        if (kept != waiting_.end()) {
            // A retry may pass no project; the one stored at the first attempt is then handed
            // back.
            if (!project) project = kept->project;
            waiting_.erase(kept);
        }
        *letGo = project;
        return true;
    }
    // Further attempts while the call still waits leave the first entry as it is, including its
    // project.
    if (instance && kept == waiting_.end()) waiting_.push_back({instance, project});
    return false;
}

std::vector<Instance*> DeferredReleases::Instances() const {
    std::vector<Instance*> instances;
    for (const Entry& entry : waiting_) instances.push_back(entry.instance);
    return instances;
}
