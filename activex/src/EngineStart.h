// Starting the component environment in the process once, from this library's own
// folder, and tying each new object to it.
#pragma once
#include <windows.h>
#include "ComObjectBase.h"

class KvFactory;

namespace kvole {
// S_OK once the loader library's factory is at hand; E_OUTOFMEMORY when the loader
// library or its factory could not be got (the next creation tries again).
HRESULT StartEngine();
// Fills the object's Loader, environment and CommonUI links, starting the environment
// when the process has none yet; 0 or the failing status.
KvStatus AttachEngine(EngineContext& context);
}
