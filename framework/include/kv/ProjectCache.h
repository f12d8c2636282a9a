// The interface of the "ProjectCache" component class: the environment of a process
// (service 0 of every factory), its shared-object table, factories and projects.
#pragma once
#include "kv/KvComponent.h"

// Serves as the meeting point of a process: it holds the open projects, hands out class factories,
// creates instances and keeps a table of shared objects. Init receives the loader, and ServiceId
// names the entries that GetSharedObject and SetSharedObject exchange. Results come back as
// KvComponent or KvObject, so callers cast them to the interface they expect. The trailing slot
// numbers fix the virtual table order, as in the other component interfaces.
class KvFactory;

// Ids of the environment's shared-object table.
enum ServiceId : int32_t {
    // The ids are written out because separately built libraries must agree on them. The value 14
    // has no name here, so the numbering is not continuous and the enum cannot be walked by
    // counting up.
    ServiceCache = 0,
    ServiceErrorInfo = 1,
    ServiceResource = 2,
    ServiceFormManager = 3,
    ServiceLoader = 4,
    ServiceProjectHost = 5,
    ServiceHostWindow = 6,
    ServiceApplication = 7,
    ServiceInstanceManager = 8,
    ServiceHelp = 9,
    ServiceCommonUI = 10,
    ServiceRequestQueue = 11,
    ServiceMarshaller = 12,
    ServiceWinSocket = 13,
    ServiceHostServices = 15,
    ServiceEngine = 16,
    ServiceUserManager = 17,
    ServiceTimer = 18,
};

class ProjectCache : public KvComponent {
public:
    virtual KvStatus Init(KvComponent* loader) = 0;                                          // 27
    virtual KvStatus AddProject(KvComponent* project) = 0;                                   // 28
    // Unlike Language::GetProjectByName, which returns a found flag and a Project, this one
    // returns a KvStatus and a KvComponent.
    virtual KvStatus GetProjectByName(const char* name, KvComponent** out) = 0;              // 29
    virtual KvStatus GetProject(int16_t index, KvComponent** out) = 0;                       // 30
    virtual KvStatus RemoveProject(KvComponent* project) = 0;                                // 31
    virtual KvStatus GetProjectCount(int16_t* out) = 0;                                      // 32
    virtual KvStatus FindByPath(const char* path, KvComponent** out, int16_t flags) = 0;     // 33
    virtual KvStatus GetFactory(const char* className, KvFactory** out) = 0;                 // 34
    virtual KvStatus OpenProject(const char* path, KvComponent** out) = 0;                   // 35
    virtual KvStatus SaveProject(const char* path, KvComponent* project) = 0;                // 36
    // The four creation calls combine two choices: a description or a name, and with or without a
    // requester. Their slots do not follow that pattern, since the two requester forms, 38 and 39,
    // lie between the plain ones, 37 and 40; regrouping them would break existing callers.
    virtual KvStatus CreateInstance(KvComponent* description, KvComponent** out, KvComponent* link) = 0; // 37
    virtual KvStatus CreateInstanceByNameFor(const char* name, KvComponent** out, int32_t requester, KvComponent* link) = 0; // 38
    virtual KvStatus CreateInstanceFor(KvComponent* description, KvComponent** out, int32_t requester, KvComponent* link) = 0; // 39
    virtual KvStatus CreateInstanceByName(const char* name, KvComponent** out, KvComponent* link) = 0; // 40
    // The id is a plain int32_t, so the compiler does not check that it is a ServiceId. The object
    // type depends on the id: a caller asking for ServiceMarshaller, 12, has to cast the result to
    // Marshaller.
    virtual KvStatus GetSharedObject(int32_t id, KvObject** out) = 0;                        // 41
    virtual KvStatus SetSharedObject(int32_t id, KvObject* object) = 0;                      // 42
    virtual KvStatus GetStartProcessId(int32_t* out) = 0;                                    // 43
    virtual KvStatus GetCurrentProcessId(int32_t* out) = 0;                                  // 44
    virtual KvStatus CreateComponent(const char* className, KvObject** out) = 0;             // 45
    virtual KvStatus RegisterObject(int16_t add, KvComponent* component) = 0;                // 46
    virtual KvStatus GetLastRegistered(int16_t* count, KvComponent** out) = 0;               // 47
    virtual KvStatus LoadSecurityPreferences() = 0;                                          // 48
    virtual KvStatus SetPreference(const char* section, const char* key, const char* value, int16_t flag) = 0; // 49
    virtual KvStatus GetPreference(const char* section, const char* key, const char** value, int16_t* flag) = 0; // 50
    virtual KvStatus AddPreference(const char* section, const char* key, const char* value, int16_t flag) = 0; // 51
    // The requester is a component pointer here, while the creation calls above identify theirs by
    // an int32_t; the two are not interchangeable.
    virtual KvStatus CheckPermission(const char* section, const char* key, const char* message, KvComponent* requester) = 0; // 52
    virtual KvStatus GetPromptForOverride(int16_t* out) = 0;                                 // 53
    virtual KvStatus SetPromptForOverride(int16_t value) = 0;                                // 54
};
