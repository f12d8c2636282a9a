// The insert-component wizard as CommonUI runs it: project file, component picker and,
// on request, the related components; and the relations editor alone.
#include "CommonUIComponent.h"
#include "CommonUIStrings.h"
#include "ComponentPickerPane.h"
#include "KvTreeBase.h"
#include "LibraryModule.h"
#include "ProjectFilePane.h"
#include "RelatedComponentsPane.h"
#include "kv/CompDesc.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace commonui {
namespace {
// The one result of Run that counts as success; every other is handled as a cancelled wizard.
constexpr INT_PTR WizardFinished = 1;
}

KvStatus CommonUIComponent::InsertComponent(HWND owner, CompDesc** out, int16_t* outLinkRoot, Project* project,
                                            int16_t withRelations) {
    // Outputs are cleared before the checks, so an early failure leaves null and 0.
    if (out) *out = nullptr;
    if (outLinkRoot) *outLinkRoot = 0;
    // A window class must exist before a dialog can create a control of it, so registration comes
    // before the frame runs.
    if (!out || !outLinkRoot || !environment_ || !RegisterTreeControlClass()) return KvFail;
    WizardFrame frame(LibraryString(IDS_INSERT_COMPONENT_TITLE).GetBuffer(), environment_);
    ProjectFilePane projectFile;
    // The picker gets the file pane or the project, never both; this decides when it loads its
    // tree.
    ComponentPickerPane picker(environment_, project ? nullptr : &projectFile, project);
    RelatedComponentsPane related(environment_, &picker, nullptr);
    if (!project) frame.AddPane(&projectFile);
    frame.AddPane(&picker);
    if (withRelations) {
        frame.AddPane(&related);
        projectFile.SetRelationsPane(&related);
        picker.SetRelationsPane(&related);
    }
    if (frame.Run(owner) != WizardFinished) {
        // A cancelled wizard takes back the project it opened. After a finished one the project
        // stays in the cache, where the lookup below needs it.
        picker.ForgetOpenedProject();
        return KvFail;
    }
    KvComponent* found = nullptr;
    // Resolved through the environment, because the path names the project too, as in "Shop|Main".
    // On success the reference goes to the caller.
    if (environment_->FindByPath(picker.ComponentPath().c_str(), &found, 1) != KvOk || !found) {
        if (found) found->Release();
        return KvFail;   // the choice no longer resolves: nothing to hand out
    }
    *out = static_cast<CompDesc*>(found);
    int16_t relations = 0;
    (*out)->GetRelationCount(&relations);
    bool linkRoot = !project && projectFile.LinkRoot();
    // The conditions run left to right, so BuildRelations is called only when all others hold:
    // with 3 relations and the root linked, none are built.
    if (withRelations && !linkRoot && relations > 0 && related.BuildRelations() != KvOk) {
        MessageBoxFlags(LibraryString(IDS_RELATION_BUILD_ERROR), nullptr, 0);
        return KvFail;
    }
    *outLinkRoot = linkRoot ? 1 : 0;
    return KvOk;
}

KvStatus CommonUIComponent::EditRelations(HWND owner, CompDesc* description) {
    if (!description || !environment_ || !RegisterTreeControlClass()) return KvFail;
    WizardFrame frame(LibraryString(IDS_INSERT_COMPONENT_TITLE).GetBuffer(), environment_);
    // Without a picker the pane works on the given description.
    RelatedComponentsPane related(environment_, nullptr, description);
    frame.AddPane(&related);
    // Falls back to the thread's active window, so the wizard still has an owner.
    if (frame.Run(owner ? owner : GetActiveWindow()) != WizardFinished) return KvFail;
    if (related.BuildRelations() != KvOk) {
        MessageBoxFlags(LibraryString(IDS_RELATION_BUILD_ERROR), nullptr, 0);
        return KvFail;
    }
    return KvOk;
}
}
