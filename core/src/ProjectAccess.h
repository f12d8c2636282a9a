// What a description needs to load a related description in full: the project and its
// storage, and a safe way to tell what another library's object is.
#pragma once
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectStorage.h"

namespace core {
// True when the object was made by the factory of that class (compared without
// regard to case): the one safe way to know what another library's object is.
bool MadeByFactoryOf(KvObject* object, const char* className);
}
