// The test workbench's environment: the Loader started from the program's folder, the
// project it designs (opened from a file, or a new one with the form "Main"), and the
// workbench object the form library asks for its window.
#pragma once
#include <windows.h>
#include <string>
#include "kv/CompDesc.h"
#include "kv/Loader.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"
#include "kv/Workbench.h"

// The development host's window object (service 6): its window owns the dialogs.
class WorkbenchWindowObject : public Workbench {
public:
    explicit WorkbenchWindowObject(HWND window) : window_(window) {}
    KvStatus GetWindow(HWND* out) override { return *out = window_, KvOk; }
    KvStatus SetButton(int32_t, int32_t) override { return KvOk; }
    KvStatus Reserved29() override { return KvOk; }
    KvStatus Reserved30() override { return KvOk; }
    KvStatus Reserved31() override { return KvOk; }
    KvStatus Reserved32() override { return KvOk; }
    KvStatus Reserved33() override { return KvOk; }
    KvStatus Reserved34() override { return KvOk; }
    KvStatus Reserved35() override { return KvOk; }
    KvStatus GetDragObject(KvObject** out, int16_t) override { return *out = nullptr, KvFail; }

private:
    HWND window_;
};

class WorkbenchEnvironment {
public:
    ~WorkbenchEnvironment();
    // Starts the environment; the error text says why not.
    bool Start(std::string* error);
    // The project at `path` when the file exists, else a new project of one form "Main".
    bool OpenProject(const std::string& path, std::string* error);
    bool SaveProject();
    // The project's form "Main" (no reference added).
    CompDesc* MainForm();
    ProjectCache* Cache() const { return cache_; }
    Project* CurrentProject() const { return project_; }

private:
    HMODULE loaderModule_ = nullptr;
    Loader* loader_ = nullptr;
    ProjectCache* cache_ = nullptr;
    Project* project_ = nullptr;
    CompDesc* main_ = nullptr;
    std::string path_;
};
