// The library's exports and the instance callbacks that make, place and end instances.
#include <new>
#include "EmbedText.h"
#include "PlugInHostServices.h"
#include "PluginCallbacks.h"

namespace npelvnx {
namespace {
HMODULE module = nullptr;

// The client rectangle of the instance's window, where its component is shown.
RECT ClientArea(const InstanceRecord* record) {
    RECT area = {};
    if (HWND window = record->PluginWindow()) GetClientRect(window, &area);
    return area;
}
void DetachChildren(HWND window) {
    if (!window) return;
    while (HWND child = GetWindow(window, GW_CHILD)) {
        ShowWindow(child, SW_HIDE);
        if (!SetParent(child, nullptr)) break;
    }
}
}  // namespace

HMODULE PluginModule() { return module; }

NPError NP_CALLBACK New(NPMIMEType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                        NPSavedData*) {
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    std::string path;
    if (!ComponentPathFrom(argc, argn, argv, &path)) return NPERR_INVALID_PARAM;
    PlugInHostServices& services = TheHostServices();
    NPNetscapeFuncs* browser = services.Browser();
    void* memory = browser && browser->memalloc ? browser->memalloc(sizeof(InstanceRecord)) : nullptr;
    if (!memory) return NPERR_OUT_OF_MEMORY_ERROR;
    auto* record = new (memory) InstanceRecord;
    record->mode = int16_t(mode);
    instance->pdata = record;
    if (services.AddInstance(instance) != KvOk) {
        services.FreeRecord(record);
        instance->pdata = nullptr;
        return NPERR_OUT_OF_MEMORY_ERROR;
    }
    record->componentPath = new KvString(path.c_str());
    return NPERR_NO_ERROR;
}

NPError NP_CALLBACK Destroy(NPP instance, NPSavedData** save) {
    InstanceRecord* record = RecordOf(instance);
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    if (save) *save = nullptr;
    if (!record) return NPERR_NO_ERROR;
    PlugInHostServices& services = TheHostServices();
    Project* project = record->project;
    record->project = nullptr;
    if (Instance* shown = record->instance) {
        record->instance = nullptr;
        shown->Hide();
        // The project goes after the instance. A form whose release waits for a call
        // outlives the instance's window, which the browser destroys next: its windows
        // leave it now.
        if (!services.ReleaseInstance(shown, project)) DetachChildren(record->PluginWindow());
        project = nullptr;
    }
    // Another instance of the page may still show a form of the same project.
    services.LetGoOfProject(project, instance);
    delete record->componentPath;
    record->componentPath = nullptr;
    services.RemoveInstance(instance);
    instance->pdata = nullptr;
    // A fetch dialog of this instance still runs (the page closed under it): the fetch
    // frees the record when it returns.
    if (record->fetchDialog || record->state == RecordState::Fetching || record->state == RecordState::FetchFileOpen ||
        record->state == RecordState::FetchFileFailed) {
        record->destroyPending = true;
        if (record->fetchDialog) PostMessageA(record->fetchDialog, WM_CLOSE, 0, 0);
        return NPERR_NO_ERROR;
    }
    services.FreeRecord(record);
    return NPERR_NO_ERROR;
}

NPError NP_CALLBACK SetWindow(NPP instance, NPWindow* window) {
    InstanceRecord* record = RecordOf(instance);
    if (!instance) return NPERR_INVALID_INSTANCE_ERROR;
    if (!record) return NPERR_NO_ERROR;
    record->window = window ? *window : NPWindow{};
    if (record->instance) {
        RECT area = ClientArea(record);
        record->instance->SetRect(&area);
    } else {
        TheHostServices().EnsureEngineWindow(record->PluginWindow());
    }
    return NPERR_NO_ERROR;
}

}  // namespace npelvnx

using namespace npelvnx;

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        module = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" NPError NP_EXPORT_CALL NP_GetEntryPoints(NPPluginFuncs* table) {
    if (!table || table->size < kMinimumPluginFuncsSize) return NPERR_INVALID_FUNCTABLE_ERROR;
    table->version = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
    table->newp = New;
    table->destroy = Destroy;
    table->setwindow = SetWindow;
    table->newstream = NewStream;
    table->destroystream = DestroyStream;
    table->asfile = StreamAsFile;
    table->writeready = WriteReady;
    table->write = Write;
    table->print = Print;
    table->event = nullptr;
    return NPERR_NO_ERROR;
}

// Only a table this build can call through is kept.
extern "C" NPError NP_EXPORT_CALL NP_Initialize(NPNetscapeFuncs* browser) {
    if (!browser) return NPERR_INVALID_FUNCTABLE_ERROR;
    if ((browser->version >> 8) != 0) return NPERR_INCOMPATIBLE_VERSION_ERROR;
    if (browser->size < kMinimumNetscapeFuncsSize) return NPERR_INVALID_FUNCTABLE_ERROR;
    TheHostServices().SetBrowser(browser);
    return TheHostServices().Start() == KvOk ? NPERR_NO_ERROR : NPERR_OUT_OF_MEMORY_ERROR;
}

extern "C" NPError NP_EXPORT_CALL NP_Shutdown() {
    TheHostServices().SetBrowser(nullptr);
    return NPERR_NO_ERROR;
}
