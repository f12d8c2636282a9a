// The few slots of a project and of its storage that a description calls to load a
// related description in full. Only the slots used here are given their meaning; the
// others keep their positions.
#pragma once
#include "kv/CompDesc.h"

namespace core {
class ProjectRoot : public KvComponent {
public:
    virtual KvStatus GetLongName(const char** out) = 0;                                   // 27
    virtual KvStatus SetLongName(const char* text) = 0;                                   // 28
    virtual KvStatus GetDescriptionAndStorage(CompDesc** description, KvObject** storage) = 0; // 29
};

class ProjectStorage : public KvObject {
public:
    virtual KvStatus StorageSlot10() = 0;                                                 // 10
    virtual KvStatus StorageSlot11() = 0;                                                 // 11
    virtual KvStatus StorageSlot12() = 0;                                                 // 12
    virtual KvStatus StorageSlot13() = 0;                                                 // 13
    virtual KvStatus LoadComponent(KvComponent* component) = 0;                           // 14
};

// True when the object was made by the factory of that class (compared without
// regard to case): the one safe way to know what another library's object is.
bool MadeByFactoryOf(KvObject* object, const char* className);
}
