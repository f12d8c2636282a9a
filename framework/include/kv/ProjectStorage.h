// The interface the project storages share ("DepStorage" for .kvd files, "Storage" for
// .kvp files): callers create either by class name and drive both through these slots.
#pragma once
#include <unknwn.h>
#include "kv/KvObject.h"

class CompDesc;
class KvComponent;

// Where a project comes from or goes to besides a file. The layout is that of an OLE
// STGMEDIUM's first two fields, so a medium holding an IStorage serves as a source.
struct ProjectStorageSource {
    enum Kind : int32_t { KindStream = 4, KindStorage = 8 };
    int32_t kind;
    IUnknown* object;   // an IStream for kind 4, an IStorage for kind 8
};

class ProjectStorage : public KvObject {
public:
    virtual KvStatus LoadFromSource(ProjectStorageSource* source, CompDesc** root) = 0; // 10
    virtual KvStatus Load(const char* path, CompDesc** root) = 0;                        // 11
    virtual KvStatus SaveToSource(ProjectStorageSource* source, CompDesc* root) = 0;     // 12
    virtual KvStatus SaveAs(const char* path, CompDesc* root) = 0;                        // 13
    virtual KvStatus LoadComponent(KvComponent* component) = 0;                           // 14
    // The storage's own text: the path it was opened or saved under.
    virtual KvStatus GetFileName(char** out) = 0;                                         // 15
};
