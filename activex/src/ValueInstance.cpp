/*
 * Creates an instance by class name and returns its implementation as a borrowed pointer, valid
 * only while the caller holds the instance.
 */
#include "ValueInstance.h"
#include "kv/Instance.h"
#include "kv/ProjectCache.h"

namespace kvole {

// Both outputs are nulled first, so after a failure *instance alone tells the caller whether there
// is a reference to release.
HRESULT NewValueInstance(KvObject* environment, const char* className, KvComponent** instance, KvComponent** impl) {
    *instance = nullptr;
    *impl = nullptr;
    if (!environment ||
        static_cast<ProjectCache*>(environment)->CreateInstanceByName(className, instance, nullptr) != KvOk ||
        !*instance)
        return E_OUTOFMEMORY;
    if (static_cast<Instance*>(*instance)->GetImplementation(impl) != KvOk || !*impl) return E_OUTOFMEMORY;
    (*impl)->Release();   // the instance keeps the implementation alive
    return S_OK;
}

}
