// The Form's design helpers that only its editor and the Grid Settings dialog use: the
// grid as form attributes, the grid's help, and activating the form for the designer.
#include "FormImpl.h"
#include "Workbench.h"

namespace formcomp {

KvStatus FormImpl::GetGrid(int16_t* width, int16_t* height, int16_t* snap, int16_t* show) {
    int16_t* outs[] = {width, height, snap, show};
    for (UINT id = 5; id <= 8; ++id) {
        LPARAM value = 0;
        TRFormAttrGet(engineInstance_, engineForm_, id, &value);
        *outs[id - 5] = int16_t(value);
    }
    return KvOk;
}

KvStatus FormImpl::SetGrid(UINT attribute, int16_t value) {
    return TRFormAttrSet(engineInstance_, engineForm_, attribute, LPARAM(uint16_t(value))) == 0 ? KvOk : KvFail;
}

KvStatus FormImpl::GridHelp(int16_t kind) {
    if (kind == 1) SelectHelp(900270);
    return KvOk;
}

// The answer is EnableWindow's: 0 when the frame was disabled before, -1 when it was enabled.
KvStatus FormImpl::SetActive(int16_t flag) {
    if (runState_ == RunStateNone) return KvOk;
    TRFormAttrSet(engineInstance_, engineForm_, 13, flag ? 17 : 45);
    return EnableWindow(frameWindow_, flag ? TRUE : FALSE) ? KvOk : KvFail;
}

HWND FormImpl::WorkbenchWindowOf() const { return WorkbenchWindow(hostWindowService_); }

}  // namespace formcomp
