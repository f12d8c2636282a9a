// The wizard pane that chooses a project file, and whether its root component is to be
// linked rather than embedded.
#pragma once
#include "DialogIds.h"
#include "WizardPane.h"

namespace commonui {
class ProjectFilePane : public WizardPane {
public:
    ProjectFilePane() : WizardPane(IDD_PROJECT_FILE_PANE) {}
    bool CanAdvance() override;
    int32_t GetHelpContext() override { return 900323; }
    void SetInitialFocus() override;

    void SetRelationsPane(WizardPane* pane) { relationsPane_ = pane; }
    const std::string& Path() const { return path_; }
    bool LinkRoot() const { return linkRoot_; }

private:
    void OnCommand(int id, int code) override;
    void Browse();
    void ReadControls();

    std::string path_;
    bool linkRoot_ = false;
    WizardPane* relationsPane_ = nullptr;
};
}
