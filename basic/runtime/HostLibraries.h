// Libraries a module reaches only through procedures the host registered.
#pragma once
#include <cstddef>
#include "EngineObjects.h"
#include "ModuleImage.h"

namespace modules {

// True when every procedure the module binds from that library is one the host
// registered (same library, same ordinal or entry name), and there is at least one.
bool OnlyHostProceduresOf(zelInstanceCore* instance, const image::ModuleImage& m, size_t libraryIndex);

}  // namespace modules
