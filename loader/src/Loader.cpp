// The Loader component: start-up of the environment and its orderly shutdown.
#include <cstdio>
#include <vector>
#include "../res/resource.h"
#include "IniLock.h"
#include "IniReplace.h"
#include "LoaderImpl.h"
#include "SplashWindow.h"
#include "kv/InstanceManager.h"
#include "kv/ProjectCache.h"

LoaderImpl::LoaderImpl() : creatorProcessId_(static_cast<int32_t>(::GetCurrentProcessId())) {}

// The instance manager is reached through the cache, so a reference to it is taken first. That
// keeps it alive to write its dump after the loader's own reference to the cache is gone. The
// service entry is cleared before the release, so that nobody is handed the cache through the
// factory while it goes.
LoaderImpl::~LoaderImpl() {
    if (cache_) {
        KvObject* manager = nullptr;
        cache_->GetSharedObject(ServiceInstanceManager, &manager);
        loader::Factory().SetService(ServiceCache, nullptr);
        cache_->Release();
        cache_ = nullptr;
        if (manager) {
            static_cast<InstanceManager*>(manager)->DumpToFile((folder_ + "\\kvdebug.txt").c_str());
            manager->Release();
        }
    }
    // Comes last, since releasing the cache and the manager may run code from the libraries freed
    // here.
    classes_.clear();   // frees every library still loaded
}

// Works from the loader module's own path, not the host program's. The other steps of Init use the
// paths and the lock name set here, so it has to run first.
void LoaderImpl::LocateSelf() {
    char path[MAX_PATH * 4] = {0};
    DWORD length = GetModuleFileNameA(loader::Module(), path, sizeof path);
    // A returned length equal to the buffer size means the path was cut; it is then treated as no
    // path at all.
    std::string full(path, length < sizeof path ? length : 0);
    size_t slash = full.find_last_of('\\');
    folder_ = slash == std::string::npos ? std::string() : full.substr(0, slash);
    iniPath_ = folder_ + "\\kv.ini";
    iniLockName_ = ini::WriteLockName(iniPath_);
    char first = folder_.empty() ? 0 : folder_[0];
    // Numbers the drive from 1 for A: 'C' is 67 - 64 = 3 and 'c' is 99 - 96 = 3.
    drive_ = static_cast<int16_t>(first >= 'A' && first <= 'Z' ? first - 64 : first - 96);
}

static void ShowBox(const std::string& text, const std::string& caption, UINT icon) {
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_TASKMODAL | icon);
}

// Also takes away what writers killed in the middle of a write left beside kv.ini.
void LoaderImpl::RecreateIniWhenMissing() {
    ini::WriteLock lock(iniLockName_);
    ini::RemoveLeftTemporaries(iniPath_);
    if (GetFileAttributesA(iniPath_.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    std::string text;
    for (UINT i = 0; i < IDS_DEFAULT_INI_COUNT; ++i) text += loader::LoadText(IDS_DEFAULT_INI_FIRST + i);
    // Placed whole: a program starting at the same time never reads half a file, and when
    // another was quicker its file stays.
    if (ini::PlaceWhole(iniPath_, text, false)) return;
    // PlaceWhole also fails when another program has made the file in the meantime, so the user is
    // told only if it is still missing.
    if (GetFileAttributesA(iniPath_.c_str()) == INVALID_FILE_ATTRIBUTES)
        ShowBox(loader::LoadText(IDS_RECREATE_FAILED), loader::LoadText(IDS_ERROR_CAPTION), MB_ICONSTOP);
}

KvStatus LoaderImpl::CreateProjectCache() {
    KvFactory* factory = nullptr;
    KvStatus status = GetClassFactory("ProjectCache", &factory);
    if (status != KvOk) return status;
    KvObject* object = nullptr;
    status = factory->CreateInstance(nullptr, &object);
    // Success without an object counts as failure too.
    if (status != KvOk || !object) return status != KvOk ? status : KvFail;
    auto* cache = static_cast<ProjectCache*>(object);
    // Init comes before the cache is published as a service, so one that fails is released here
    // and never seen by others. On success cache_ takes over the reference CreateInstance gave.
    status = cache->Init(this);
    if (status != KvOk) { cache->Release(); return status; }
    loader::Factory().SetService(ServiceCache, cache);
    cache_ = cache;
    cache_->LoadSecurityPreferences();
    return KvOk;
}

void LoaderImpl::WarnWhenReadOnly() {
    // The read-only attribute counts as well as a refused open: an administrator's
    // process may open a read-only file for writing all the same.
    DWORD attributes = GetFileAttributesA(iniPath_.c_str());
    bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    // Opens an existing file only and writes nothing; a missing file fails the open as well and
    // brings the same warning.
    HANDLE file = readOnly ? INVALID_HANDLE_VALUE
                           : CreateFileA(iniPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ShowBox(loader::LoadText(IDS_READ_ONLY), loader::LoadText(IDS_WARNING_CAPTION), MB_ICONEXCLAMATION);
        return;
    }
    CloseHandle(file);
}

// The order matters: paths first, then a kv.ini at that path, then the class map, which creating
// the cache by class name depends on. If the map cannot be read, Init ends before any splash or
// read-only warning.
KvStatus LoaderImpl::Init(int16_t showSplash, int16_t warnIfReadOnly) {
    LocateSelf();
    RecreateIniWhenMissing();
    if (ReadBuiltins() != KvOk) return KvFail;
    std::unique_ptr<SplashWindow> splash;
    if (showSplash) {
        splash = std::make_unique<SplashWindow>(loader::Module(), IDB_SPLASH);
        // A splash that cannot be made is dropped and the start goes on without it.
        if (!splash->Create()) splash.reset();
    }
    // A second Init on the same loader returns KvFail and leaves the first cache in place.
    KvStatus status = cache_ ? KvFail : CreateProjectCache();   // one environment per loader
    // Closed before the warning, so that the picture does not stay on screen behind or over a box
    // waiting for an answer.
    splash.reset();
    if (warnIfReadOnly) WarnWhenReadOnly();
    return status;
}

KvStatus LoaderImpl::GetProjectCache(KvComponent** out) {
    *out = cache_;
    if (!cache_) return KvFail;
    // The caller gets a reference of its own and must release it; on failure it gets null.
    cache_->AddRef();
    return KvOk;
}

KvStatus LoaderImpl::GetCurrentProcessId(int32_t* out) { *out = static_cast<int32_t>(::GetCurrentProcessId()); return KvOk; }
// Gives the id noted in the constructor, where GetCurrentProcessId asks the system at each call.
KvStatus LoaderImpl::GetCreatorProcessId(int32_t* out) { *out = creatorProcessId_; return KvOk; }
KvStatus LoaderImpl::GetCurrentThreadId(int32_t* out) { *out = static_cast<int32_t>(::GetCurrentThreadId()); return KvOk; }
