// The property sheet's values for the tool-window pattern.
#include "PropertySheet.h"

namespace formcomp {
namespace {

// At the right edge of the screen, a quarter of its height down, a third of its width
// wide and three fifths of its height high.
RECT InitialRect(int cx, int cy) {
    int left = int16_t(cx - cx / 3), top = int16_t(cy / 4), width = int16_t(cx / 3), height = int16_t(cy * 3 / 5);
    return {left, top, left + width, top + height};
}

const TRTOOLSTYLE* InfoStyleHead(UINT engine) {
    const TRINFOSTYLE* block = nullptr;
    return engine && TRGetInfoStyle(engine, &block) == 0 && block ? &block->head : nullptr;
}

const ToolWindowKind kPropertyWindow = {
    TR_PROPERTYWINDOW, 103, 114, "PropertySheet",
    0x80CE0000,   // WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX
    {"infox", "infoy", "infocx", "infocy"},
    EventPropertyWindowOpened, EventPropertyWindowClosed,
    4, 1, 2, InitialRect, InfoStyleHead,
};

}  // namespace

PropertySheetImpl::PropertySheetImpl() : ToolWindowComponent(kPropertyWindow) {}

}  // namespace formcomp
