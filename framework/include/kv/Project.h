// The interface of the "Project" component class: an open project (its root
// description, the storage that reads and writes its file, and its path).
#pragma once
#include "kv/KvComponent.h"

// Gives access to an open project's root description, its storage, and the component descriptions
// arranged in groups below the root. Groups can be addressed by position or by name, while members
// within them are addressed by position in the member lookups. GetComponentCount and GetChildCount
// supply the counts for walking both levels. The storage is passed as a plain KvObject, so this
// interface does not depend on a particular storage class.
class CompDesc;

class Project : public KvComponent {
public:
    virtual KvStatus GetLongName(const char** out) = 0;                                          // 27
    virtual KvStatus SetLongName(const char* text) = 0;                                          // 28
    virtual KvStatus GetDescriptionAndStorage(CompDesc** description, KvObject** storage) = 0;   // 29
    // Description and storage are set in one call and read in one call, which keeps a root
    // description together with the storage that belongs to it.
    virtual KvStatus SetDescriptionAndStorage(CompDesc* description, KvObject* storage) = 0;     // 30
    virtual KvStatus AddComponentDesc(const char* group, CompDesc* description) = 0;             // 31
    // The load argument is separate from the lookup key, so callers state for each call how a
    // description that is not yet loaded is to be treated.
    virtual KvStatus GetMemberDesc(int16_t group, int16_t member, CompDesc** out, int16_t load) = 0; // 32
    virtual KvStatus GetMemberDescByName(const char* group, int16_t member, CompDesc** out, int16_t load) = 0; // 33
    virtual KvStatus FindByPath(const char* path, KvComponent** out, int16_t flags) = 0;         // 34
    virtual KvStatus RemoveComponentDesc(const char* member) = 0;                                // 35
    virtual KvStatus NewComponent(const char* group) = 0;                                        // 36
    virtual KvStatus GetComponentName(int16_t group, const char** out) = 0;                      // 37
    // Both names have the same type, so reversed arguments compile; the old name comes first.
    virtual KvStatus RenameComponent(const char* oldName, const char* newName) = 0;              // 38
    virtual KvStatus DeleteComponent(const char* group) = 0;                                     // 39
    virtual KvStatus GetComponentCount(int16_t* out) = 0;                                        // 40
    virtual KvStatus GetChildCount(int16_t group, int16_t* out) = 0;                             // 41
    virtual KvStatus GetChildCountByName(const char* group, int16_t* out) = 0;                   // 42
    virtual KvStatus GetDefaultForm(const char** out) = 0;                                       // 43
    virtual KvStatus SetDefaultForm(const char* text) = 0;                                       // 44
    virtual KvStatus GetPath(const char** out) = 0;                                              // 45
    virtual KvStatus SetPath(const char* text) = 0;                                              // 46
};
