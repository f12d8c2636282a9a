/*
 * Starts the environment's loader, tracks the plug-in instances and engine windows that use it,
 * and unloads it when the last engine window has gone. Start must succeed before AddInstance can,
 * because the project cache comes from the loader. Instance releases that cannot happen at once
 * wait in deferred_ and are retried by a window timer; the loader stays while any wait or a call
 * still runs. Navigation and fetch requests find their instance through the component it shows and
 * go out through the browser's function table.
 */
#include "PlugInHostServices.h"
#include <algorithm>
#include <string>
#include "EmbedText.h"
#include "PluginResources.h"
#include "ReleaseProtocol.h"
#include "ServerFolder.h"

namespace npelvnx {
namespace {
using GetDllFactoryFn = KvFactory* (*)(const char*);
// The same id is used for each window, so a repeated SetTimer restarts that window's timer instead
// of adding a second one.
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryPeriod = 50;

std::string LoadText(UINT id) {
    char text[512] = "";
    LoadStringA(PluginModule(), id, text, sizeof text);
    return text;
}

// The first call counts the terminator, the second does not: for "C:\Work" size is 8 and length 7.
// A length of size or more means the directory changed to a longer one in between.
std::string CurrentDirectory() {
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return "";
    std::string folder(size, '\0');
    DWORD length = GetCurrentDirectoryA(size, folder.data());
    if (length == 0 || length >= size) return "";
    folder.resize(length);
    return folder;
}

// The browser may unload the plug-in library while engine windows of its class live and
// the environment still calls the host services: the library holds itself once.
void HoldOwnLibrary() {
    // Set only when the load succeeds, so a failed hold is tried again at the next loader start.
    static bool held = false;
    if (held) return;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(PluginModule(), path.data(), DWORD(path.size()));
        if (length == 0) return;
        // A length equal to the buffer size means the path was cut off, so the buffer doubles,
        // from 260 to 520 and so on, until the path fits.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    held = CoLoadLibrary(path.data(), TRUE) != nullptr;
}
}  // namespace

PlugInHostServices& TheHostServices() {
    static PlugInHostServices services;
    return services;
}

// The message box appears only when no class id is found; other lookup failures just return
// KvFail. The engine class is registered in either case.
KvStatus PlugInHostServices::Start() {
    if (loader_) return KvOk;
    std::string folder;
    FolderLookup found = FindServerFolder("Orvetta.Application", &folder);
    if (found == FolderLookup::NoClassId)
        MessageBoxA(nullptr, LoadText(IDS_NO_APPLICATION).c_str(), LoadText(IDS_CAPTION).c_str(), MB_OK | MB_TASKMODAL);
    KvStatus status = KvFail;
    if (found == FolderLookup::Found) {
        // The server folder is the current directory only while the loader starts; the former one
        // is put back whether or not that succeeds.
        const std::string previous = CurrentDirectory();
        if (SetCurrentDirectoryA(folder.c_str())) status = StartLoader(folder);
        if (!previous.empty()) SetCurrentDirectoryA(previous.c_str());
    }
    RegisterEngineClass();
    return status;
}

// The loader comes only from the registered folder, by its full path.
KvStatus PlugInHostServices::StartLoader(const std::string& folder) {
    const std::string path = folder + "\\kvloader.dll";
    // With this flag and a full path, Windows looks for the loader's own dependencies in the
    // loader's folder instead of the browser's.
    HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library) return KvFail;
    auto entry = reinterpret_cast<GetDllFactoryFn>(GetProcAddress(library, "GetDllFactory"));
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* object = nullptr;
    if (!factory || factory->CreateInstance(nullptr, &object) != KvOk || !object) {
        FreeLibrary(library);
        return KvFail;
    }
    auto* loader = static_cast<Loader*>(object);
    // The members are set only after both calls succeed, so a failed start leaves Started() false.
    // On failure the object is released before its library is freed, since its code lives there.
    if (loader->Init(0, 0) != KvOk || factory->SetService(ServiceHostServices, this) != KvOk) {
        loader->Release();
        FreeLibrary(library);
        return KvFail;
    }
    loaderLibrary_ = library;
    loaderFactory_ = factory;
    loader_ = loader;
    HoldOwnLibrary();
    return KvOk;
}

// The order matters: the service is withdrawn while the factory still exists, the loader is
// released while its code is still mapped, and the library goes last.
void PlugInHostServices::ReleaseLoader() {
    if (!loader_) return;
    loaderFactory_->SetService(ServiceHostServices, nullptr);
    loader_->Release();
    loader_ = nullptr;
    loaderFactory_ = nullptr;
    FreeLibrary(loaderLibrary_);
    loaderLibrary_ = nullptr;
}

// The cache reference obtained here belongs to the record until RemoveInstance releases it. The
// instance is listed only once that reference is held.
KvStatus PlugInHostServices::AddInstance(NPP instance) {
    InstanceRecord* record = RecordOf(instance);
    KvComponent* cache = nullptr;
    if (!record || !loader_ || loader_->GetProjectCache(&cache) != KvOk || !cache) return KvFail;
    record->cache = static_cast<ProjectCache*>(cache);
    instances_.push_back(instance);
    return KvOk;
}

void PlugInHostServices::RemoveInstance(NPP instance) {
    instances_.erase(std::remove(instances_.begin(), instances_.end(), instance), instances_.end());
    InstanceRecord* record = RecordOf(instance);
    if (record && record->cache) record->cache->Release();
    if (record) record->cache = nullptr;
}

bool PlugInHostServices::ProjectHeldByOther(Project* project, NPP except) const {
    for (NPP other : instances_) {
        InstanceRecord* record = RecordOf(other);
        if (other != except && record && record->project == project) return true;
    }
    return false;
}

// The engine window is a child of the browser's top-level window, so it is destroyed with it, and
// that is how the end of the browser window is noticed. Several embeds in one top-level window
// share one engine window.
void PlugInHostServices::EnsureEngineWindow(HWND pluginWindow) {
    if (!pluginWindow) return;
    HWND top = GetAncestor(pluginWindow, GA_ROOT);
    if (!top) return;
    for (HWND engine : engineWindows_)
        if (GetParent(engine) == top) return;
    HWND made = CreateWindowExA(0, kEngineClass, "Pellimar", WS_CHILD, 0, 0, 100, 100, top, nullptr, PluginModule(),
                                nullptr);
    if (made) engineWindows_.push_back(made);
}

// False with a non-null instance means the release was deferred and a timer will bring it back
// through OnRetry. The project to let go of comes from deferred_ rather than from the argument,
// because a retry passes null.
bool PlugInHostServices::ReleaseInstance(Instance* instance, Project* project) {
    if (!loader_) return false;
    Project* letGo = nullptr;
    if (deferred_.Release(loader_, instance, project, &letGo)) {
        LetGoOfProject(letGo, nullptr);
        return true;
    }
    if (!instance) return false;
    if (HWND window = RetryWindow()) SetTimer(window, kRetryTimer, kRetryPeriod, nullptr);
    return false;
}

// Consumes the caller's reference to the project, even when the project stays in the cache for
// another instance.
void PlugInHostServices::LetGoOfProject(Project* project, NPP except) {
    if (!project) return;
    KvComponent* cache = nullptr;
    if (!ProjectHeldByOther(project, except) && loader_ && loader_->GetProjectCache(&cache) == KvOk && cache) {
        static_cast<ProjectCache*>(cache)->RemoveProject(project);
        cache->Release();
    }
    project->Release();
}

bool PlugInHostServices::ReleaseBlocked() { return !deferred_.Empty() || CallWaiting(loader_); }

// The first engine window; without one, a hidden top-level window of the engine class
// that keeps the environment until nothing waits any more.
HWND PlugInHostServices::RetryWindow() {
    if (!engineWindows_.empty()) return engineWindows_.front();
    // Having no parent, this window outlives the browser windows; it is never shown.
    parkingWindow_ = CreateWindowExA(0, kEngineClass, "Pellimar", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                     PluginModule(), nullptr);
    if (!parkingWindow_) return nullptr;
    engineWindows_.push_back(parkingWindow_);
    SetTimer(parkingWindow_, kRetryTimer, kRetryPeriod, nullptr);
    return parkingWindow_;
}

void PlugInHostServices::OnEngineWindowDestroyed(HWND window) {
    // The window leaves the list first, so that RetryWindow below cannot pick the one being
    // destroyed.
    engineWindows_.erase(std::remove(engineWindows_.begin(), engineWindows_.end(), window), engineWindows_.end());
    if (window == parkingWindow_) parkingWindow_ = nullptr;
    if (!engineWindows_.empty() || !loader_) return;
    // The last browser window that showed a form has gone: the environment goes with it,
    // unless a call still runs in it or a release waits to be retried.
    if (ReleaseBlocked()) {
        if (HWND retry = RetryWindow()) SetTimer(retry, kRetryTimer, kRetryPeriod, nullptr);
        return;
    }
    ReleaseLoader();
}

void PlugInHostServices::OnRetry(HWND window, Instance* instance) {
    if (instance) {
        ReleaseInstance(instance, nullptr);
    } else {
        for (Instance* each : deferred_.Instances()) ReleaseInstance(each, nullptr);
    }
    if (window == parkingWindow_) {
        // DestroyWindow sends WM_DESTROY before it returns, so OnEngineWindowDestroyed runs inside
        // this call and unloads the loader. The parking window keeps its timer until then, because
        // a waiting call can block the unload even when deferred_ is empty.
        if (!ReleaseBlocked()) DestroyWindow(window);
    } else if (deferred_.Empty()) {
        KillTimer(window, kRetryTimer);
    }
}

// Only idle instances match, so one that is fetching cannot be given a second request. The
// description is released before the comparison because only its address is used.
NPP PlugInHostServices::FindIdleShowing(KvComponent* requester) const {
    if (!requester) return nullptr;
    for (NPP instance : instances_) {
        InstanceRecord* record = RecordOf(instance);
        if (!record || !record->instance) continue;
        KvComponent* description = nullptr;
        if (record->instance->GetAttached(&description, 0) != KvOk) description = nullptr;
        if (description) description->Release();
        if (description == requester && record->state == RecordState::Idle) return instance;
    }
    return nullptr;
}

int16_t PlugInHostServices::NavigateURL(KvComponent* requester, const char* url, const char* target) {
    NPP instance = FindIdleShowing(requester);
    if (!instance || !url || !browser_ || !browser_->geturl) return -1;
    InstanceRecord* record = RecordOf(instance);
    const char* origin = nullptr;
    // A project without a readable origin counts as not local, so file URLs are refused for it.
    bool local = record->project && record->project->GetPath(&origin) == KvOk && origin &&
                 lstrcmpiA(origin, kLocalFilesOrigin) == 0;
    if (!NavigationAllowed(url, local)) return -1;
    const char* frame = target && *target ? target : "_top";
    return browser_->geturl(instance, url, frame) == NPERR_NO_ERROR ? 0 : -1;
}

// The browser sends the data back as a stream of this instance while the transfer
// dialog runs; the answer says whether the whole of it reached the file.
int16_t PlugInHostServices::FetchURL(KvComponent* requester, const char* url, const char* localFile) {
    NPP instance = FindIdleShowing(requester);
    if (!instance || !url || !localFile || !*localFile || !browser_ || !browser_->geturl) return -1;
    // A null target asks the browser to deliver the data to the instance as a stream instead of
    // showing it in a frame.
    if (browser_->geturl(instance, url, nullptr) != NPERR_NO_ERROR) return -1;
    InstanceRecord* record = RecordOf(instance);
    record->state = RecordState::Fetching;
    record->fetchTarget = localFile;
    record->fetchEnded = record->fetchFailed = false;
    FetchInto(record);
    // The result is taken before the record may be freed below. When destroyPending is set, the
    // instance was destroyed during the dialog, and nothing may touch the record after FreeRecord.
    const bool complete = record->fetchEnded && !record->fetchFailed;
    record->state = RecordState::Idle;
    record->fetchTarget.clear();
    if (record->destroyPending) FreeRecord(record);
    return complete ? 0 : -1;
}

void PlugInHostServices::FetchInto(InstanceRecord* record) {
    // The call returns only when the dialog ends; its message loop lets the browser go on
    // delivering the stream meanwhile. If the dialog cannot be created it returns at once, and the
    // fetch counts as failed.
    DialogBoxParamA(PluginModule(), MAKEINTRESOURCEA(IDD_FETCH), record->PluginWindow(), FetchDialogProc,
                    reinterpret_cast<LPARAM>(record));
    // Closed by the user before the stream ended: what was written so far is dropped.
    if (!record->fetchEnded) {
        record->fetchFailed = true;
        EndFetchFile(record, false);
    }
}

void PlugInHostServices::FreeRecord(InstanceRecord* record) {
    // The record lies in memory from the browser's allocator, so its destructor is called by hand
    // and delete must not be used.
    record->~InstanceRecord();
    if (browser_ && browser_->memfree) browser_->memfree(record);
}

}  // namespace npelvnx
