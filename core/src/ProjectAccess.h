// The few slots of a project that a description calls to load a related description in
// full, and the slots of the project storages. Only the project slots used here are
// given their meaning; the others keep their positions.
#pragma once
#include "kv/CompDesc.h"

namespace core {
class ProjectRoot : public KvComponent {
public:
    virtual KvStatus GetLongName(const char** out) = 0;                                   // 27
    virtual KvStatus SetLongName(const char* text) = 0;                                   // 28
    virtual KvStatus GetDescriptionAndStorage(CompDesc** description, KvObject** storage) = 0; // 29
};

// A source a storage reads from or writes to: kind 4 an OLE stream, kind 8 an OLE
// storage, with its interface pointer.
struct StorageSource {
    int32_t kind;
    void* object;
};

// The slots that "DepStorage" and "Storage" share.
class ProjectStorage : public KvObject {
public:
    virtual KvStatus LoadFromSource(StorageSource* source, CompDesc** root) = 0;          // 10
    virtual KvStatus Load(const char* path, CompDesc** root) = 0;                         // 11
    virtual KvStatus SaveToSource(StorageSource* source, CompDesc* root) = 0;             // 12
    virtual KvStatus SaveAs(const char* path, CompDesc* root) = 0;                        // 13
    virtual KvStatus LoadComponent(KvComponent* component) = 0;                           // 14
    virtual KvStatus GetFileName(char** out) = 0;                                         // 15
};

// True when the object was made by the factory of that class (compared without
// regard to case): the one safe way to know what another library's object is.
bool MadeByFactoryOf(KvObject* object, const char* className);
}
