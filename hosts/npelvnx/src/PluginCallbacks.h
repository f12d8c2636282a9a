// The instance callbacks the plug-in hands the browser in NP_GetEntryPoints.
#pragma once
#include "npapi/PluginInterface.h"

namespace npelvnx {

// New puts an InstanceRecord, in memory from the browser's memalloc, into instance->pdata, and the
// other callbacks begin with RecordOf(instance).
NPError NP_CALLBACK New(NPMIMEType type, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                        NPSavedData* saved);
// Ends the instance at once, but leaves its record allocated while a fetch is under way, because
// the fetch frees it on return.
NPError NP_CALLBACK Destroy(NPP instance, NPSavedData** save);
NPError NP_CALLBACK SetWindow(NPP instance, NPWindow* window);
NPError NP_CALLBACK NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
NPError NP_CALLBACK DestroyStream(NPP instance, NPStream* stream, NPReason reason);
void NP_CALLBACK StreamAsFile(NPP instance, NPStream* stream, const char* fname);
int32_t NP_CALLBACK WriteReady(NPP instance, NPStream* stream);
int32_t NP_CALLBACK Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
void NP_CALLBACK Print(NPP instance, NPPrint* print);

}  // namespace npelvnx
