// A stand-in environment for framework tests: a project cache that answers the shared
// object table and creates components from a map of factories, and an InstanceManager
// that records what is unregistered.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "kv/InstanceManager.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"

// The cache hands out objects by two routes: GetSharedObject looks an id up in one map, and
// CreateComponent looks a class name up in another and lets the factory found there build the
// object. Tests fill these public maps and read the recorded lists directly. The containers hold
// plain pointers and take no references, so whatever a test puts in must outlive its use here. The
// calls that simply return -1 send the code under test down its failure path.
class FakeInstanceManager : public InstanceManager {
public:
    // Entries stay in call order, duplicates included. An object may be gone by the time a test
    // looks, so compare addresses and do not follow them.
    std::vector<KvObject*> unregistered;
    KvStatus RegisterFor(const char*, KvObject*, int32_t) override { return -1; }
    KvStatus Register(const char*, KvObject*) override { return -1; }
    KvStatus IsRegistered(KvObject*) override { return -1; }
    KvStatus UnregisterFor(KvObject*, int32_t) override { return -1; }
    KvStatus UnregisterInClass(const char*, KvObject*) override { return -1; }
    KvStatus UnregisterRequester(int32_t) override { return -1; }
    KvStatus Unregister(KvObject* instance) override { unregistered.push_back(instance); return 0; }
    KvStatus DumpToFile(const char*) override { return 0; }
};

class FakeCache : public ProjectCache {
public:
    std::map<int32_t, KvObject*> shared;
    std::map<std::string, KvFactory*> factories;   // upper-case class names

    KvStatus Init(KvComponent*) override { return -1; }
    KvStatus AddProject(KvComponent*) override { return -1; }
    KvStatus GetProjectByName(const char*, KvComponent**) override { return -1; }
    KvStatus GetProject(int16_t, KvComponent**) override { return -1; }
    KvStatus RemoveProject(KvComponent*) override { return -1; }
    KvStatus GetProjectCount(int16_t*) override { return -1; }
    KvStatus FindByPath(const char*, KvComponent**, int16_t) override { return -1; }
    KvStatus GetFactory(const char*, KvFactory**) override { return -1; }
    KvStatus OpenProject(const char*, KvComponent**) override { return -1; }
    KvStatus SaveProject(const char*, KvComponent*) override { return -1; }
    KvStatus CreateInstance(KvComponent*, KvComponent**, KvComponent*) override { return -1; }
    KvStatus CreateInstanceByNameFor(const char*, KvComponent**, int32_t, KvComponent*) override { return -1; }
    KvStatus CreateInstanceFor(KvComponent*, KvComponent**, int32_t, KvComponent*) override { return -1; }
    KvStatus CreateInstanceByName(const char*, KvComponent**, KvComponent*) override { return -1; }
    // ServiceCache answers the cache itself, whatever the map holds for that id. Testing count
    // first keeps a lookup of an unknown id from inserting a null entry.
    KvStatus GetSharedObject(int32_t id, KvObject** out) override {
        *out = id == ServiceCache ? this : (shared.count(id) ? shared[id] : nullptr);
        // An id stored with a null object fails just like an absent one.
        if (!*out) return -1;
        (*out)->AddRef();
        return 0;
    }
    // Replaces an earlier entry without releasing it, and takes no reference to the new one.
    KvStatus SetSharedObject(int32_t id, KvObject* object) override { shared[id] = object; return 0; }
    KvStatus GetStartProcessId(int32_t*) override { return -1; }
    KvStatus GetCurrentProcessId(int32_t*) override { return -1; }
    KvStatus CreateComponent(const char* className, KvObject** out) override {
        *out = nullptr;
        std::string key(className);
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values. With it, "Calc" and "CALC" both find the factory stored as "CALC".
        for (auto& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        auto it = factories.find(key);
        return it == factories.end() ? -1 : it->second->CreateInstance(nullptr, out);
    }
    std::vector<KvComponent*> registered;   // no references held
    // Adding does not look for duplicates, and removing takes out the oldest match: after adding
    // A, B, A, one removal of A leaves B, A.
    KvStatus RegisterObject(int16_t add, KvComponent* component) override {
        if (add) { registered.push_back(component); return 0; }
        for (auto it = registered.begin(); it != registered.end(); ++it)
            if (*it == component) { registered.erase(it); return 0; }
        return -1;
    }
    // With nothing registered, the count is still written as 0 and the pointer as null before the
    // call fails. On success the caller owns a reference.
    KvStatus GetLastRegistered(int16_t* count, KvComponent** out) override {
        *count = static_cast<int16_t>(registered.size());
        *out = registered.empty() ? nullptr : registered.back();
        if (!*out) return -1;
        (*out)->AddRef();
        return 0;
    }
    KvStatus LoadSecurityPreferences() override { return -1; }
    KvStatus SetPreference(const char*, const char*, const char*, int16_t) override { return -1; }
    KvStatus GetPreference(const char*, const char*, const char**, int16_t*) override { return -1; }
    KvStatus AddPreference(const char*, const char*, const char*, int16_t) override { return -1; }
    KvStatus CheckPermission(const char*, const char*, const char*, KvComponent*) override { return -1; }
    KvStatus GetPromptForOverride(int16_t*) override { return -1; }
    KvStatus SetPromptForOverride(int16_t) override { return -1; }
};
