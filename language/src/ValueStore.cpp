/*
 * Keeps variants in one map whose lock each operation holds from lookup to finish. The map does
 * not free what its variants own, so ZelVariantClear must run before an entry is erased.
 */
#include "ValueStore.h"
#include <map>
#include <string>
#include "kv/KvLock.h"

namespace kvlang {
namespace {

struct Caseless {
    // "Greeting" and "GREETING" compare equal and so share one entry.
    bool operator()(const std::string& a, const std::string& b) const { return _stricmp(a.c_str(), b.c_str()) < 0; }
};

struct Store {
    CRITICAL_SECTION* lock = KvLock::Create();
    std::map<std::string, ZEL_VARIANT, Caseless> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

}  // namespace

void StoreValue(const char* key, const ZEL_VARIANT& value) {
    Store& store = TheStore();
    KvLockGuard guard(store.lock);
    std::string name = key ? key : "";
    auto found = store.values.find(name);
    if (found != store.values.end()) {
        ZelVariantClear(&found->second);
        store.values.erase(found);
    }
    // The old entry is already gone, so returning is enough.
    if ((value.type & 0xFF) == 9 && value.value.ref == 0) return;   // Nothing removes the key
    ZEL_VARIANT copy;
    ZelVariantInit(&copy);
    // If the copy fails, the key ends up absent, its older value included.
    if (ZelVariantCopy(&copy, &value) == 0) store.values.emplace(name, copy);
}

bool ReadValue(const char* key, ZEL_VARIANT* out) {
    Store& store = TheStore();
    KvLockGuard guard(store.lock);
    auto found = store.values.find(key ? key : "");
    if (found == store.values.end()) return false;
    // A failed copy also answers false.
    return ZelVariantCopy(out, &found->second) == 0;
}

void ClearAllValues() {
    Store& store = TheStore();
    KvLockGuard guard(store.lock);
    for (auto& entry : store.values) ZelVariantClear(&entry.second);
    store.values.clear();
}

}  // namespace kvlang
