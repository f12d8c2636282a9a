// The plug-in's module state and the environment's host services (shared object 15):
// the browser's function table, the live instances, the loader and the hidden engine
// windows that keep the environment alive while browser windows use it.
#pragma once
#include <windows.h>
#include <vector>
#include "InstanceRecord.h"
#include "ReleaseProtocol.h"
#include "kv/HostServices.h"
#include "kv/KvFactory.h"
#include "kv/Loader.h"

namespace npelvnx {

// Message an engine window gets to try a deferred instance release again (lParam: the
// instance, or 0 only to look whether the environment may go).
constexpr UINT kRetryRelease = 0x7401;
constexpr const char* kEngineClass = "KvComponentEngine";

class PlugInHostServices final : public HostServices {
public:
    PlugInHostServices() { AddRef(); }   // the module's own hold
    int32_t Release() override { return DropReference(); }

    int16_t NavigateURL(KvComponent* requester, const char* url, const char* target) override;
    int16_t FetchURL(KvComponent* requester, const char* url, const char* localFile) override;

    void SetBrowser(NPNetscapeFuncs* browser) { browser_ = browser; }
    NPNetscapeFuncs* Browser() const { return browser_; }

    // Starts the environment once (nothing when a Loader is held): KvOk or a failure.
    KvStatus Start();
    bool Started() const { return loader_ != nullptr; }

    KvStatus AddInstance(NPP instance);
    void RemoveInstance(NPP instance);
    void EnsureEngineWindow(HWND pluginWindow);
    // The viewer's close protocol: released now, or, while a call waits in a nested
    // message loop, asked again from an engine window (false then). The project the
    // instance shows (a reference, or null) is let go of after the instance: a deferred
    // release keeps it until then.
    bool ReleaseInstance(Instance* instance, Project* project);
    // Takes the project out of the cache unless another live instance than `except`
    // holds it, and releases the reference.
    void LetGoOfProject(Project* project, NPP except);

    // Destroys and frees a record (with the browser's memory functions).
    void FreeRecord(InstanceRecord* record);

    // The engine window procedure's work.
    void OnEngineWindowDestroyed(HWND window);
    void OnRetry(HWND window, Instance* instance);

private:
    NPP FindIdleShowing(KvComponent* requester) const;
    bool ProjectHeldByOther(Project* project, NPP except) const;
    // Whether unloading now would pull code from under a waiting call or a release still
    // to be retried.
    bool ReleaseBlocked();
    HWND RetryWindow();
    void ReleaseLoader();
    KvStatus StartLoader(const std::string& folder);
    void FetchInto(InstanceRecord* record);

    NPNetscapeFuncs* browser_ = nullptr;
    std::vector<NPP> instances_;
    HMODULE loaderLibrary_ = nullptr;
    KvFactory* loaderFactory_ = nullptr;
    Loader* loader_ = nullptr;
    std::vector<HWND> engineWindows_;
    DeferredReleases deferred_;
    HWND parkingWindow_ = nullptr;
};

PlugInHostServices& TheHostServices();
HMODULE PluginModule();
void RegisterEngineClass();
INT_PTR CALLBACK FetchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace npelvnx
