// Global variables shared between the modules of an instance: the first module (or the
// host) that declares a global creates its storage, later modules attach to it, and a
// module whose declaration differs is refused when it loads.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class zelInstance;
struct LoadedModule;

namespace globals {

// Checks every global the module declares against the store (904 on a type mismatch,
// nothing bound then), then binds them: module->globalData gets each one's storage.
int16_t MatchModuleGlobals(zelInstance* instance, LoadedModule* module);
// Frees every global's contents and storage; the instance is ending.
void FreeStore(zelInstance* instance);
// Hands every global of the instance (upper-case name, type, storage) to `visit`, in
// the order they were made.
void ForEachGlobal(zelInstance* instance, const std::function<void(const std::string&, uint32_t, uint8_t*)>& visit);

}  // namespace globals
