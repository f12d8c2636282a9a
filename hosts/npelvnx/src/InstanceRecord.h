// What the plug-in keeps per instance (the NPP's plug-in data), allocated with the
// browser's memory functions.
#pragma once
#include <windows.h>
#include <string>
#include "npapi/PluginInterface.h"
#include "kv/Instance.h"
#include "kv/KvString.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace npelvnx {

enum class RecordState : int16_t {
    Idle = 0,
    WaitingForProject = 1,
    Fetching = 2,
    FetchFileOpen = 3,
    FetchFileFailed = 4,
};

struct InstanceRecord {
    NPWindow window = {};   // as last given to SetWindow
    int16_t mode = NP_EMBED;
    RecordState state = RecordState::WaitingForProject;
    KvString* componentPath = nullptr;
    ProjectCache* cache = nullptr;
    Project* project = nullptr;
    Instance* instance = nullptr;
    // A running fetch: the file asked for, the file being written (beside it, replacing
    // it only once the transfer is complete), the transfer dialog, and how it ended.
    std::string fetchTarget;
    std::string fetchPartial;
    HANDLE fetchFile = INVALID_HANDLE_VALUE;
    HWND fetchDialog = nullptr;
    bool fetchEnded = false;
    bool fetchFailed = false;
    // Destroyed while its fetch dialog ran: freed once the fetch returns.
    bool destroyPending = false;

    HWND PluginWindow() const { return static_cast<HWND>(window.window); }
};

// The file a fetch writes: made beside the file asked for, and put in its place only
// when the transfer is complete. False when it cannot be made.
bool BeginFetchFile(InstanceRecord* record);
// Closes it; keeps it under the asked name (false when that fails) or drops it.
bool EndFetchFile(InstanceRecord* record, bool keep);

inline InstanceRecord* RecordOf(NPP instance) {
    return instance ? static_cast<InstanceRecord*>(instance->pdata) : nullptr;
}

}  // namespace npelvnx
