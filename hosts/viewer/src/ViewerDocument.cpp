#include "ViewerDocument.h"
#include "MainFrame.h"
#include "ViewerApp.h"
#include "ViewerResources.h"
#include "ViewerStrings.h"
#include "ViewerView.h"
#include "kv/CommonUI.h"
#include "kv/CompDesc.h"
#include "kv/ComponentOpenError.h"

namespace viewer {
namespace {
constexpr KvStatus kProjectAlreadyLoaded = 0x5001;

std::string FileTitle(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

ViewerDocument::ViewerDocument(ViewerApp& app) : app_(app), title_(DocumentField(1)) {
    KvComponent* cache = nullptr;
    if (app_.GetLoader() && app_.GetLoader()->GetProjectCache(&cache) == KvOk) cache_ = static_cast<ProjectCache*>(cache);
}

ViewerDocument::~ViewerDocument() {
    DeleteContents();
    if (cache_) cache_->Release();
}

bool ViewerDocument::OnOpenDocument(const char* path) {
    HWND main = app_.MainWindow();
    KvObject* commonUI = nullptr;
    KvComponent* opened = nullptr;
    KvStatus status = cache_ ? cache_->GetSharedObject(ServiceCommonUI, &commonUI) : KvFail;
    if (status == KvOk) status = cache_->OpenProject(path, &opened);
    if (status != KvOk) {
        // A project of that name already in the cache comes back with a reference.
        if (opened) opened->Release();
        if (status == kProjectAlreadyLoaded) ShowMessage(main, IDS_ALREADY_LOADED, IDS_ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
        else ReportOpenFailure(commonUI);
        if (commonUI) commonUI->Release();
        return false;
    }
    auto* project = static_cast<Project*>(opened);
    bool failed = false;
    CompDesc* start = ChooseStartComponent(project, commonUI, &failed);
    if (!start) {
        cache_->RemoveProject(project);
        project->Release();
        if (failed) ReportOpenFailure(commonUI);
        commonUI->Release();
        return false;
    }
    DeleteContents();
    project_ = project;
    bool shown = ShowInstanceOf(start);
    if (!shown) {
        // The project leaves the cache too, so opening the same file again is not
        // refused as already loaded.
        cache_->RemoveProject(project_);
        project_->Release();
        project_ = nullptr;
        ReportOpenFailure(commonUI);
    }
    commonUI->Release();
    return shown;
}

// The project's default form, else the component the user picks in the project. A
// default form the project has but cannot read is a failed open, not a reason to pick.
CompDesc* ViewerDocument::ChooseStartComponent(Project* project, KvObject* commonUI, bool* failed) {
    const char* defaultForm = nullptr;
    KvComponent* found = nullptr;
    if (project->GetDefaultForm(&defaultForm) == KvOk && defaultForm && defaultForm[0]) {
        if (project->FindByPath(defaultForm, &found, 1) == KvOk && found) return static_cast<CompDesc*>(found);
        if (project->FindByPath(defaultForm, &found, 0) == KvOk && found) {
            found->Release();
            *failed = true;
            return nullptr;
        }
    }
    CompDesc* chosen = nullptr;
    int16_t linkRoot = 0;
    if (static_cast<CommonUI*>(commonUI)->InsertComponent(app_.MainWindow(), &chosen, &linkRoot, project, 0) != KvOk)
        return nullptr;
    return chosen;
}

// Steps of showing: an instance of the description, activated as a viewer's component,
// sized to the view and placed in it. The description reference is consumed.
bool ViewerDocument::ShowInstanceOf(CompDesc* description) {
    const char* name = nullptr;
    description->GetName(&name, 0);
    const std::string member = name ? name : "";
    KvComponent* made = nullptr;
    KvStatus status = cache_->CreateInstance(description, &made, nullptr);
    description->Release();
    if (status != KvOk || !made) return false;
    instance_ = static_cast<Instance*>(made);
    HWND view = app_.Frame() ? app_.Frame()->View() : nullptr;
    RECT client = {};
    if (view) GetClientRect(view, &client);
    // Placed in the view, a form takes back its own frame size: it is sized to the view
    // once more.
    if (instance_->Activate(HostViewer, 0) == KvOk && instance_->SetRect(&client) == KvOk &&
        instance_->SetParentWindow(view) == KvOk && instance_->SetRect(&client) == KvOk) {
        placed_ = true;
        seenShowing_ = ProjectShowsAWindow();
        // The view held the focus before the component came: the component takes it.
        if (view && GetFocus() == view) PassFocusToShown(view);
        return true;
    }
    instance_->Deactivate();
    instance_->Release();
    instance_ = nullptr;
    ReportCannotOpen(cache_, member.c_str());
    return false;
}

void ViewerDocument::ReportOpenFailure(KvObject* commonUI) {
    if (!commonUI || static_cast<CommonUI*>(commonUI)->ShowLastError(0) != KvOk)
        ShowMessage(app_.MainWindow(), IDS_LOAD_ERROR, IDS_ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

bool ViewerDocument::OnSaveDocument(const char* path) {
    if (project_ && cache_->SaveProject(path, project_) == KvOk) return true;
    KvObject* commonUI = nullptr;
    if (cache_ && cache_->GetSharedObject(ServiceCommonUI, &commonUI) == KvOk && commonUI) {
        static_cast<CommonUI*>(commonUI)->ShowLastError(0);
        commonUI->Release();
    } else {
        ShowMessage(app_.MainWindow(), IDS_SAVE_ERROR, IDS_ERROR_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
}

bool ViewerDocument::OnNewDocument() {
    DeleteContents();
    path_.clear();
    title_ = DocumentField(1);
    return true;
}

void ViewerDocument::DeleteContents() {
    if (instance_) {
        Instance* shown = instance_;
        instance_ = nullptr;
        placed_ = false;
        seenShowing_ = false;
        // The project goes with the instance: when its release waits for a call, the form
        // that lives on still uses it. The form hears its Unload while it still shows, as
        // when a window is closed; a form whose release waits leaves the view meanwhile.
        Project* project = project_;
        project_ = nullptr;
        if (!app_.CloseViewerProject(shown, project)) shown->Hide();
        if (HWND main = app_.MainWindow()) RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    if (project_) {
        if (cache_) cache_->RemoveProject(project_);
        project_->Release();
        project_ = nullptr;
    }
}

void ViewerDocument::OnCloseDocument() {
    if (!instance_) return;
    DeleteContents();
    path_.clear();
    title_ = DocumentField(1);
}

void ViewerDocument::SetPathName(const char* path) {
    path_ = path ? path : "";
    title_ = FileTitle(path_);
}

bool ViewerDocument::CloseWhenNothingShows() {
    if (!instance_ || !placed_) return false;
    if (ProjectShowsAWindow()) {
        seenShowing_ = true;
        return false;
    }
    if (!seenShowing_) return false;
    OnCloseDocument();
    return true;
}

// A window placed in the view (the shown form, whose own visible flag counts: a hidden
// viewer still holds a shown form), or any visible top-level window of the thread
// besides the frame: the project's other forms and its boxes.
bool ViewerDocument::ProjectShowsAWindow() const {
    HWND frame = app_.MainWindow();
    HWND view = app_.Frame() ? app_.Frame()->View() : nullptr;
    for (HWND child = view ? GetWindow(view, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE) return true;
    struct Search {
        HWND frame;
        bool found;
    } search{frame, false};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* searching = reinterpret_cast<Search*>(data);
            if (window == searching->frame || !IsWindowVisible(window)) return TRUE;
            searching->found = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ViewerDocument::ResizeShown(int width, int height) {
    if (!instance_) return;
    RECT bounds = {0, 0, width, height};
    instance_->SetRect(&bounds);
}

}  // namespace viewer
