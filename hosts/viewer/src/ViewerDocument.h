// The viewer's document: one project file. Opening it opens the project in the
// environment's project cache, picks its start component and runs an instance of it in
// the view; saving writes the project back; closing removes the component and the
// project. The document never marks itself modified, so closing never asks to save.
#pragma once
#include <string>
#include "kv/Instance.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace viewer {

class ViewerApp;

class ViewerDocument {
public:
    explicit ViewerDocument(ViewerApp& app);
    ~ViewerDocument();
    ViewerDocument(const ViewerDocument&) = delete;
    ViewerDocument& operator=(const ViewerDocument&) = delete;

    bool OnOpenDocument(const char* path);
    bool OnSaveDocument(const char* path);
    bool OnNewDocument();
    void DeleteContents();
    // With a component shown: unloads it and keeps the frame ("Component"); else the
    // frame may close.
    void OnCloseDocument();

    bool HoldsProject() const { return project_ != nullptr; }
    bool ShowsInstance() const { return instance_ != nullptr; }
    // Closes the project as File Close does once nothing of it shows any more: its form
    // has hidden itself or closed, and no other window of it (a second form, a box) is
    // visible. A project that has shown nothing yet is left alone. Answers whether it
    // closed.
    bool CloseWhenNothingShows();
    Instance* ShownInstance() const { return instance_; }
    Project* HeldProject() const { return project_; }
    ProjectCache* Cache() const { return cache_; }

    const std::string& PathName() const { return path_; }
    const std::string& Title() const { return title_; }
    void SetPathName(const char* path);
    void ResizeShown(int width, int height);

private:
    CompDesc* ChooseStartComponent(Project* project, KvObject* commonUI, bool* failed);
    bool ShowInstanceOf(CompDesc* description);
    void ReportOpenFailure(KvObject* commonUI);
    void Forget();
    bool ProjectShowsAWindow() const;

    ViewerApp& app_;
    ProjectCache* cache_ = nullptr;
    Project* project_ = nullptr;
    Instance* instance_ = nullptr;
    bool placed_ = false;
    bool seenShowing_ = false;
    std::string path_;
    std::string title_;
};

}  // namespace viewer
