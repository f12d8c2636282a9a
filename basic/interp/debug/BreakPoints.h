// Breakpoints of an instance: numbered slots, each a statement instruction of a
// procedure's p-code patched to its breakpoint form, so the machine stops there without
// any test on its normal path. The loader re-applies them to freshly loaded code and
// drops a module's breakpoints when it unloads the module.
#pragma once
#include <cstdint>

class zelInstance;
struct LoadedModule;

namespace breakpoints {

// Patches again every breakpoint of the module's procedure (its code was just loaded).
void Reapply(zelInstance* instance, LoadedModule* module, uint16_t procedure);
// Forgets every breakpoint of the module (it is being unloaded).
void ClearModule(zelInstance* instance, uint32_t module);
// True when any breakpoint belongs to the module.
bool IsSet(zelInstance* instance, uint32_t module);
// Frees the table of an ending instance.
void FreeTable(zelInstance* instance);

}  // namespace breakpoints
