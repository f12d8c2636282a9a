/*
 * Shows a project's components in a tree and turns the current member item into the path the
 * wizard hands on. The project is either given at construction and shown by OnInitialise, or
 * follows the project file pane and is looked up or opened in OnActivate. Tree events reach the
 * pane through OnNotify and ComponentPickerTree; members are listed when their component is first
 * activated. picked_ and componentPath_ change together, and picked_ decides whether the wizard
 * can advance. Shown and opened project each hold their own reference, even when they are the same
 * object.
 */
#include "ComponentPickerPane.h"
#include "CommonUIStrings.h"
#include "LibraryModule.h"
#include "ProjectFilePane.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace commonui {
namespace {
// OpenProject can answer this status and still hand out the project, which is then shown but not
// recorded as opened by this pane.
constexpr KvStatus ProjectAlreadyOpen = 0x5001;
// Data that marks a component item. A member item carries its path instead, so a test of how the
// data begins tells the two apart.
constexpr const char* ComponentItemData = ".";

// Answers an empty string for a null object, a failing call or a null name, so callers can build
// paths and compare without checks.
std::string NameOf(KvObject* object) {
    const char* name = nullptr;
    return object && object->GetName(&name, 0) == KvOk && name ? name : "";
}
}

int ComponentPickerTree::OnItemActivated() {
    KvTreeBase::OnItemActivated();
    pane_->ItemActivated();
    return 0;
}

int ComponentPickerTree::OnCurrentItemChanged() {
    KvTreeBase::OnCurrentItemChanged();
    pane_->CurrentItemChanged();
    return 0;
}

ComponentPickerPane::ComponentPickerPane(ProjectCache* environment, ProjectFilePane* projectFilePane, Project* project)
    : WizardPane(IDD_PICKER_PANE), environment_(environment), projectFilePane_(projectFilePane),
      givenProject_(project), tree_(this) {}

// Only gives the references back. Taking an opened project out of the environment's cache is left
// to ForgetOpenedProject, so after a finished wizard the project stays loaded.
ComponentPickerPane::~ComponentPickerPane() {
    if (shownProject_) shownProject_->Release();
    if (openedProject_) openedProject_->Release();
}

// Removes the project from the cache while the reference still keeps the pointer valid, then
// releases it. A second call does nothing, because the pointer is cleared.
void ComponentPickerPane::ForgetOpenedProject() {
    if (!openedProject_) return;
    if (environment_) environment_->RemoveProject(openedProject_);
    openedProject_->Release();
    openedProject_ = nullptr;
}

void ComponentPickerPane::OnInitialise() {
    // The picture ids must be set first: attaching loads the bitmaps, and does so only once.
    tree_.SetPictureIds(IDB_FOLDER_OPEN, IDB_LEAF, IDB_FOLDER_CLOSED);
    tree_.AttachToDialogItem(window_, IDC_TREE);
    if (givenProject_) ShowProject(givenProject_);
}

// Runs when the pane comes into view after the project file changed.
void ComponentPickerPane::OnActivate() {
    // A given project is already on show, and an unchanged file keeps the tree and the choice as
    // they were.
    if (givenProject_ || !projectFilePane_ || !projectFilePane_->changed || !environment_) return;
    // The project opened for the previous path leaves the cache before the new path is looked up.
    // The tree's project survives this through the reference in shownProject_.
    ForgetOpenedProject();
    const std::string& path = projectFilePane_->Path();
    KvComponent* project = nullptr;
    if (environment_->GetProjectByName(path.c_str(), &project) == KvOk && project) {
        ShowProject(static_cast<Project*>(project));
        project->Release();
    } else {
        KvStatus status = environment_->OpenProject(path.c_str(), &project);
        if (status == KvOk && project) {
            // The reference from OpenProject is kept here, not released as in the other branches.
            // ShowProject adds a second one.
            openedProject_ = static_cast<Project*>(project);
            ShowProject(openedProject_);
        } else if (status == ProjectAlreadyOpen && project) {
            // Someone else has this project open, so openedProject_ stays null and cancelling the
            // wizard does not remove it from the cache.
            ShowProject(static_cast<Project*>(project));
            project->Release();
        } else {
            if (project) project->Release();
            ShowNoProject();
            MessageBoxA(nullptr, LibraryString(IDS_PROJECT_NOT_LOADED), LibraryString(IDS_PROJECT_NOT_LOADED_CAPTION),
                        MB_TASKMODAL);
        }
    }
    // Cleared after a failure too, so coming back with the same path does not repeat the message
    // box.
    projectFilePane_->changed = false;
    changed = true;
}

std::string ComponentPickerPane::ProjectName() const { return NameOf(shownProject_); }

// Finds a member of the shown project by name. A result other than null carries a reference that
// the caller must release.
CompDesc* ComponentPickerPane::Resolve(const std::string& path) {
    KvComponent* found = nullptr;
    if (!shownProject_ || shownProject_->FindByPath(path.c_str(), &found, 1) != KvOk) return nullptr;
    return static_cast<CompDesc*>(found);
}

void ComponentPickerPane::ShowRelationsPaneFor(CompDesc* description) {
    int16_t relations = 0;
    if (description) description->GetRelationCount(&relations);
    frame_->ShowOptionalPane(relationsPane_, relations > 0);
}

void ComponentPickerPane::ShowProject(Project* project) {
    tree_.RemoveAllItems();
    // The new reference is taken before the old one is given back, since both may be the same
    // project.
    project->AddRef();
    if (shownProject_) shownProject_->Release();
    shownProject_ = project;
    SetDlgItemTextA(window_, IDC_PICKER_PROJECT_NAME, ProjectName().c_str());
    int16_t count = 0;
    project->GetComponentCount(&count);
    // Components are added in index order; SelectMember uses that index to find the top-level
    // item.
    for (int16_t i = 0; i < count; ++i) {
        const char* name = nullptr;
        if (project->GetComponentName(i, &name) == KvOk && name) tree_.AddItem(nullptr, name, ComponentItemData);
    }
    const char* defaultForm = nullptr;
    CompDesc* form = project->GetDefaultForm(&defaultForm) == KvOk && defaultForm && *defaultForm
                         ? Resolve(defaultForm) : nullptr;
    if (!form) {
        // The first item is a component, so the selection change that follows clears an earlier
        // choice.
        tree_.SelectFirstItem();
        return;
    }
    std::string formName = defaultForm;
    SelectMember(formName);
    // The choice is set here even if SelectMember found no row for the form. Project "Shop" with
    // default form "Main" gives "Shop|Main", the same text a member item carries.
    componentPath_ = ProjectName() + "|" + formName;
    picked_ = true;
    changed = true;
    ShowRelationsPaneFor(form);
    form->Release();
    // With a default form the picker is passed over at once; the user can still come back to it.
    frame_->Next();
}

// After a project that could not be loaded nothing of the project shown before stays
// pickable: that project may just have been closed.
void ComponentPickerPane::ShowNoProject() {
    tree_.RemoveAllItems();
    if (shownProject_) shownProject_->Release();
    shownProject_ = nullptr;
    SetDlgItemTextA(window_, IDC_PICKER_PROJECT_NAME, "");
    SetDlgItemTextA(window_, IDC_PICKER_DESCRIPTION, "");
    picked_ = false;
    componentPath_.clear();
    ShowRelationsPaneFor(nullptr);
    frame_->UpdateButtons();
}

void ComponentPickerPane::CurrentItemChanged() {
    HTREEITEM item = tree_.CurrentItem();
    if (!item) return;
    std::string text = tree_.ItemText(item), data = tree_.ItemData(item);
    // Component items are not resolved, so selecting one clears the choice and blocks the Next
    // step.
    CompDesc* found = data.rfind(ComponentItemData, 0) == 0 ? nullptr : Resolve(text);
    if (!found) {
        SetDlgItemTextA(window_, IDC_PICKER_DESCRIPTION, "");
        picked_ = false;
        componentPath_.clear();
        frame_->UpdateButtons();
        return;
    }
    componentPath_ = data;
    picked_ = true;
    changed = true;   // the relations shown next belong to this member
    const char* comment = nullptr;
    bool hasComment = found->GetComment(&comment) == KvOk && comment && *comment;
    SetDlgItemTextA(window_, IDC_PICKER_DESCRIPTION, hasComment ? comment : LibraryString(IDS_NO_COMMENT).GetBuffer());
    ShowRelationsPaneFor(found);
    found->Release();
    frame_->UpdateButtons();
}

void ComponentPickerPane::ItemActivated() {
    HTREEITEM item = tree_.CurrentItem();
    if (!item) return;
    // Items that already have children only open or close; listing them again would add every
    // member twice.
    if (tree_.FirstChild(item))
        tree_.Toggle(item);
    else
        ExpandComponentItem(item);
}

// Lists a component's members; a picker alone in the wizard lists only forms. A member
// item moves the wizard on.
void ComponentPickerPane::ExpandComponentItem(HTREEITEM item) {
    if (tree_.ItemData(item).rfind(ComponentItemData, 0) != 0) {
        frame_->Next();
        return;
    }
    std::string component = tree_.ItemText(item);
    int16_t count = 0;
    if (!shownProject_ || shownProject_->GetChildCountByName(component.c_str(), &count) != KvOk) return;
    for (int16_t m = 0; m < count; ++m) {
        CompDesc* member = nullptr;
        if (shownProject_->GetMemberDescByName(component.c_str(), m, &member, 1) != KvOk || !member) return;
        const char* classText = nullptr;
        member->GetClassText(&classText);
        std::string name = NameOf(member);
        // With a given project and no relations wanted, the picker is the only pane added. Then a
        // member of class "Form" is listed, since case is ignored, and one of class "Report" is
        // not.
        if (frame_->PaneCount() > 1 || lstrcmpiA(classText ? classText : "", "FORM") == 0)
            tree_.AddItem(item, name, ProjectName() + "|" + name);
        member->Release();
    }
    tree_.Toggle(item);
}

// Searches the project, not the tree, because a component's members have no items until it is
// expanded. Needs a shown project. Answers 0 when an item was selected, otherwise -1.
int ComponentPickerPane::SelectMember(const std::string& name) {
    int16_t components = 0;
    shownProject_->GetComponentCount(&components);
    for (int16_t i = 0; i < components; ++i) {
        int16_t members = 0;
        shownProject_->GetChildCount(i, &members);
        for (int16_t m = 0; m < members; ++m) {
            CompDesc* member = nullptr;
            if (shownProject_->GetMemberDesc(i, m, &member, 1) != KvOk || !member) continue;
            bool match = lstrcmpiA(NameOf(member).c_str(), name.c_str()) == 0;
            member->Release();
            if (!match) continue;
            HTREEITEM component = tree_.TopLevelItem(i);
            if (!tree_.FirstChild(component)) ExpandComponentItem(component);
            for (HTREEITEM child = tree_.FirstChild(component); child; child = tree_.NextSibling(child)) {
                if (tree_.ItemText(child) != name) continue;
                // Selecting the item also runs CurrentItemChanged through the tree's notification.
                TreeView_SelectItem(tree_.Window(), child);
                return 0;
            }
        }
    }
    return -1;
}
}
