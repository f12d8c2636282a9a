// Module-level variables of a class module live per object when the module's class keeps
// them: the class's reserved members `_getInstanceData` and `_putInstanceData` hold the
// object's block (an engine address), which the engine makes the first time a procedure
// of the module runs on the object and frees when the host asks (ZelFreeObjectVars).
// A block holds the module's variables (the module-data layout) followed by its String
// descriptor slots. A class without these members keeps one block for the module, shared
// by its objects, as hosts of such classes rely on.
#pragma once
#include <cstdint>
#include "ModuleTable.h"

class zelContext;

namespace objectdata {

constexpr int16_t kErrRefusesObject = -2455, kErrNeedsObject = -2456, kErrNoGetInstanceData = -2457,
                  kErrNoPutInstanceData = -2458;

// Whether the module is a class module whose class keeps per-object blocks.
bool KeepsObjectBlocks(zelInstance* instance, LoadedModule* module);
// The object's block of a class module (made and handed to the class when it has none
// yet); *block stays null for a module without module-level variables. 0, -2455, -2456,
// -2457, -2458, 7, or the error the class's member stored in `context`.
int16_t GetObjectModuleData(zelInstance* instance, zelContext* context, LoadedModule* module, uint32_t object,
                            uint8_t** block);
// Where the module's String descriptor slots lie in a block.
inline uint8_t* DescriptorsOf(const LoadedModule* module, uint8_t* block) {
    return block ? block + module->image.moduleStorageSize : nullptr;
}

}  // namespace objectdata
