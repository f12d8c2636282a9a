/*
 * Creates and destroys class entries and keeps a set of the live ones under one lock. A handle's
 * pointer is first only compared with that set, and it is given out only if found there.
 * InterfaceForEntry uses an entry to get the class's interface pointer from an object, either from
 * the host's routine or by asking the object.
 */
#include "OleClassEntries.h"
#include <mutex>
#include <new>
#include <set>
#include "EngineAddress.h"
#include "OleRetry.h"

namespace ole {

namespace {

// Every live entry of the process: handles come from hosts and class data, so one is
// used only when it names an entry made here.
std::mutex g_entriesLock;
std::set<const OleClassEntry*>& Entries() {
    static std::set<const OleClassEntry*> entries;
    return entries;
}

}  // namespace

OleClassEntry* NewClassEntry() {
    auto* entry = new (std::nothrow) OleClassEntry;
    if (!entry) return nullptr;
    entry->handle = engine::AddressOf(entry);
    std::lock_guard<std::mutex> hold(g_entriesLock);
    Entries().insert(entry);
    return entry;
}

void DestroyClassEntry(OleClassEntry* entry) {
    if (!entry) return;
    {
        std::lock_guard<std::mutex> hold(g_entriesLock);
        // A pointer that is not in the set is left untouched. Removal comes first so that no
        // handle finds the entry while it is being taken apart.
        if (!Entries().erase(entry)) return;
    }
    if (entry->info) entry->info->Release();
    engine::ReleaseHandle(entry->handle);
    delete entry;
}

OleClassEntry* EntryOfHandle(uint32_t handle) {
    if (!handle || !engine::IsHandle(handle)) return nullptr;
    auto* entry = static_cast<OleClassEntry*>(engine::PointerAt(handle));
    std::lock_guard<std::mutex> hold(g_entriesLock);
    return Entries().count(entry) ? entry : nullptr;
}

IUnknown* InterfaceForEntry(const OleClassEntry& entry, IUnknown* object, ZEL_CONTEXT context) {
    if (!object) return nullptr;
    if (entry.routine) return static_cast<IUnknown*>(entry.routine(object, entry.data, context));
    IUnknown* out = nullptr;
    HRESULT hr = RetryWhileRejected([&] { return object->QueryInterface(entry.iid, reinterpret_cast<void**>(&out)); });
    return SUCCEEDED(hr) ? out : nullptr;
}

}  // namespace ole
