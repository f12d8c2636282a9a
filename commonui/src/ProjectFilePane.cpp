/*
 * Lets the user type or browse for a project file and choose whether its root is linked. Typed
 * text and the check box reach path_ and linkRoot_ through ReadControls, while Browse sets path_
 * itself; the frame's buttons are refreshed after each of these changes.
 */
#include "ProjectFilePane.h"
#include <commdlg.h>
#include "DialogIds.h"
#include "DialogSupport.h"

namespace commonui {
// Only an existing file lets the wizard go on.
bool ProjectFilePane::CanAdvance() {
    if (path_.empty()) return false;
    DWORD attributes = GetFileAttributesA(path_.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ProjectFilePane::SetInitialFocus() { SetFocus(Item(IDC_PROJECT_PATH)); }

void ProjectFilePane::ReadControls() {
    path_ = ControlText(window_, IDC_PROJECT_PATH);
    linkRoot_ = IsDlgButtonChecked(window_, IDC_LINK_ROOT) == BST_CHECKED;
}

void ProjectFilePane::OnCommand(int id, int code) {
    switch (id) {
    case IDC_PROJECT_PATH:
        if (code != EN_CHANGE) return;
        changed = true;
        ReadControls();
        frame_->UpdateButtons();
        return;
    case IDC_LINK_ROOT:
        ReadControls();
        // The relations pane is wanted only while the root is not linked, so a ticked box passes
        // false here.
        frame_->ShowOptionalPane(relationsPane_, !linkRoot_);
        frame_->UpdateButtons();
        return;
    case IDC_PROJECT_BROWSE:
        Browse();
        return;
    default:
        return;
    }
}

// A confirmed file moves the wizard on at once.
void ProjectFilePane::Browse() {
    // The buffer serves both ways: the dialog starts with this pattern and overwrites it with the
    // chosen path.
    char file[MAX_PATH] = "*.kvp;*.kvd";
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = window_;
    open.lpstrFilter = "Elvane Files (*.kvp, *.kvd)\0*.kvp;*.kvd\0";
    open.lpstrFile = file;
    open.nMaxFile = sizeof file;
    open.lpstrDefExt = "kvd";
    open.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    if (!GetOpenFileNameA(&open)) return;
    changed = true;
    path_ = file;
    SetDlgItemTextA(window_, IDC_PROJECT_PATH, file);
    frame_->UpdateButtons();
    frame_->Next();
}
}
