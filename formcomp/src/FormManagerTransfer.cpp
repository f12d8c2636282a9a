// The FormManager's project window commands on whole components: copy, cut and paste
// through the OLE clipboard, dragging, and the drop target of a project's window.
#include "FormManagerImpl.h"
#include "ComponentTransfer.h"
#include "kv/Project.h"

namespace formcomp {

KvStatus FormManagerImpl::CopyComponent(CompDesc* description, int16_t cut) {
    return CopyComponentToClipboard(GetFactory(), description, cut != 0);
}

KvStatus FormManagerImpl::PasteComponent(KvComponent* project, const char* group, CompDesc** out) {
    return PasteComponentFromClipboard(GetFactory(), static_cast<Project*>(project), group, out);
}

KvStatus FormManagerImpl::DragComponent(CompDesc* description, uint32_t allowed, uint32_t* effect) {
    DWORD done = DROPEFFECT_NONE;
    KvStatus status = DragComponentOut(GetFactory(), description, allowed, &done);
    if (effect) *effect = done;
    return status;
}

KvStatus FormManagerImpl::GetProjectDropTarget(KvComponent* project, const char* group, IDropTarget** out) {
    if (!out) return KvFail;
    *out = project && group ? new ProjectDropTarget(GetFactory(), static_cast<Project*>(project), group) : nullptr;
    return *out ? KvOk : KvFail;
}

}  // namespace formcomp
