// The wizard pane that shows a project's components as a tree and picks one member,
// named by its path "project|member".
#pragma once
#include "DialogIds.h"
#include "KvTreeBase.h"
#include "WizardPane.h"

class CompDesc;
class Project;

namespace commonui {
class ProjectFilePane;
class ComponentPickerPane;

// Hands the tree's activation and selection events to the pane, after the base class has handled
// them.
class ComponentPickerTree : public KvTreeBase {
public:
    explicit ComponentPickerTree(ComponentPickerPane* pane) : pane_(pane) {}
protected:
    int OnItemActivated() override;
    int OnCurrentItemChanged() override;
private:
    ComponentPickerPane* pane_;
};

// Gets its project from one of two sources: a given project, or the path in the project file pane.
// The pane must outlive neither, as it keeps plain pointers to both.
class ComponentPickerPane : public WizardPane {
public:
    ComponentPickerPane(ProjectCache* environment, ProjectFilePane* projectFilePane, Project* project);
    ~ComponentPickerPane() override;

    bool CanAdvance() override { return picked_; }
    void OnActivate() override;
    int32_t GetHelpContext() override { return 900324; }
    void SetInitialFocus() override { SetFocus(tree_.Window()); }

    void SetRelationsPane(WizardPane* pane) { relationsPane_ = pane; }
    const std::string& ComponentPath() const { return componentPath_; }
    // The project this pane opened itself (not in the cache before), or null.
    Project* OpenedProject() const { return openedProject_; }
    // Called when the wizard is cancelled and before another file is loaded; harmless when nothing
    // was opened.
    void ForgetOpenedProject();

    void CurrentItemChanged();
    void ItemActivated();

private:
    void OnInitialise() override;
    // Without this forwarding the tree would never report a selection or an activation.
    LRESULT OnNotify(const NMHDR* header) override { return tree_.HandleNotify(header); }
    void ShowProject(Project* project);
    void ShowNoProject();
    void ExpandComponentItem(HTREEITEM item);
    int SelectMember(const std::string& name);
    CompDesc* Resolve(const std::string& path);
    void ShowRelationsPaneFor(CompDesc* description);
    std::string ProjectName() const;

    ProjectCache* environment_;
    // Null when the project is given; otherwise its changed flag triggers loading.
    ProjectFilePane* projectFilePane_;
    WizardPane* relationsPane_ = nullptr;
    // No reference is taken, so the caller keeps it alive.
    Project* givenProject_;
    Project* openedProject_ = nullptr;   // one reference
    Project* shownProject_ = nullptr;    // one reference
    ComponentPickerTree tree_;
    // Empty exactly while picked_ is false.
    std::string componentPath_;
    bool picked_ = false;
};
}
