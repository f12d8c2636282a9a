// The project cache's private declaration, shared by its source files.
#pragma once
#include "kv/Collection.h"
#include "kv/CompDesc.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include <string>

class Loader;

// Turns class names into factories and factories into components, and keeps the open projects.
// Until Init has made factories_, GetFactory returns KvFail, and with it CreateComponent and
// MakeByFactory, on which opening a project depends. Factories and new components are handed out
// as references that the caller releases.
class ProjectCacheImpl : public ProjectCache {
public:
    ProjectCacheImpl();
    ~ProjectCacheImpl() override;

    KvStatus Init(KvComponent* loader) override;
    KvStatus AddProject(KvComponent* project) override;
    KvStatus GetProjectByName(const char* name, KvComponent** out) override;
    KvStatus GetProject(int16_t index, KvComponent** out) override;
    KvStatus RemoveProject(KvComponent* project) override;
    KvStatus GetProjectCount(int16_t* out) override;
    KvStatus FindByPath(const char* path, KvComponent** out, int16_t flags) override;
    KvStatus GetFactory(const char* className, KvFactory** out) override;
    // The project is named after the file, so "C:\work\plant.kvp" opens as "plant". A second path
    // with the same base name gets ProjectAlreadyOpen, with out set to the project already open.
    KvStatus OpenProject(const char* path, KvComponent** out) override;
    // Renames the project to the path's base name before writing, and puts the old name back if
    // the save fails.
    KvStatus SaveProject(const char* path, KvComponent* project) override;
    KvStatus CreateInstance(KvComponent* description, KvComponent** out, KvComponent* link) override;
    KvStatus CreateInstanceByNameFor(const char* name, KvComponent** out, int32_t requester, KvComponent* link) override;
    KvStatus CreateInstanceFor(KvComponent* description, KvComponent** out, int32_t requester, KvComponent* link) override;
    KvStatus CreateInstanceByName(const char* name, KvComponent** out, KvComponent* link) override;
    KvStatus GetSharedObject(int32_t id, KvObject** out) override;
    KvStatus SetSharedObject(int32_t id, KvObject* object) override;
    KvStatus GetStartProcessId(int32_t* out) override;
    KvStatus GetCurrentProcessId(int32_t* out) override;
    KvStatus CreateComponent(const char* className, KvObject** out) override;
    KvStatus RegisterObject(int16_t add, KvComponent* component) override;
    KvStatus GetLastRegistered(int16_t* count, KvComponent** out) override;
    KvStatus LoadSecurityPreferences() override;
    KvStatus SetPreference(const char* section, const char* key, const char* value, int16_t flag) override;
    KvStatus GetPreference(const char* section, const char* key, const char** value, int16_t* flag) override;
    KvStatus AddPreference(const char* section, const char* key, const char* value, int16_t flag) override;
    KvStatus CheckPermission(const char* section, const char* key, const char* message, KvComponent* requester) override;
    KvStatus GetPromptForOverride(int16_t* out) override;
    KvStatus SetPromptForOverride(int16_t value) override;

private:
    struct PreferenceEntry;
    KvStatus ObtainFactory(const char* className);
    void ForEachFactory(void (*action)(KvFactory*));
    KvObject** ServiceField(int32_t id);
    KvStatus GetErrorObject(KvObject** out);
    KvStatus AddErrorObject(KvObject* error);
    PreferenceEntry* FindPreference(const char* section, const char* key);
    KvPtrList* FindSection(const char* section);
    void LoadSection(const char* section);
    bool RequesterIsTrusted(KvComponent* requester);
    std::string AnswersKeyOf(KvComponent* requester);
    bool SessionSwitch(const char* key);
    bool Unattended();
    void RememberAnswer(const std::string& project, const char* section, const char* key, bool allowed);
    void FreePreferences();
    // Unlike CreateComponent, it does not register the object with the instance manager. A factory
    // that reports success without an object gives KvFail, and out is null after any failure.
    KvStatus MakeByFactory(const char* className, KvObject** out);
    // On success the caller owns references to both storage and root. An extension other than kvp
    // or kvd fails before either is written, so the caller must start with both null.
    KvStatus LoadProjectFile(const char* path, KvObject** storage, CompDesc** root);
    KvStatus BindInstance(KvComponent* description, KvFactory* factory, KvComponent* link, KvComponent** out);

    // Init takes no reference and the destructor releases none, so the loader must stay alive as
    // long as factories may be requested.
    Loader* loader_ = nullptr;
    Collection* factories_ = nullptr;
    Collection* projects_ = nullptr;
    // Holds untyped pointers that the destructor casts to KvComponent and releases once per entry,
    // so nothing else may be stored here.
    KvPtrList registered_{10};
    KvPtrList sections_{10};       // lists of PreferenceEntry; the first names the section
    KvPtrList trustedHosts_{10};   // KvString host names
    KvObject* commonUI_ = nullptr;
    // May be null, in which case CreateComponent skips registration. It is cast to InstanceManager
    // without a check.
    KvObject* instanceManager_ = nullptr;
    KvObject* projectHost_ = nullptr;
    KvObject* formManager_ = nullptr;
    KvObject* hostWindow_ = nullptr;
    KvObject* application_ = nullptr;
    KvObject* help_ = nullptr;
    KvObject* hostServices_ = nullptr;
    KvObject* marshaller_ = nullptr;
    KvObject* winSocket_ = nullptr;
    KvObject* timer_ = nullptr;
    KvPtrList errorObjects_{10};
    KvPtrList errorThreads_{10};
    int16_t errorCount_ = 0;
    KvObject* requestQueue_ = nullptr;
    KvObject* engine_ = nullptr;
    CRITICAL_SECTION* lock_;
    KvObject* userManager_ = nullptr;
    int16_t promptForOverride_ = 0;
    // Set before the object is shared as ServiceErrorInfo, so it is released even if sharing
    // fails.
    KvObject* ownError_ = nullptr;   // the Error object Init made; released at the end
};
