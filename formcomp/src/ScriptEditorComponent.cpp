// The script editor's values for the tool-window pattern, and its own operations.
#include "ScriptEditorComponent.h"
#include "FormFlags.h"

namespace formcomp {
namespace {

// The right half of the lowest two fifths of the screen.
RECT InitialRect(int cx, int cy) {
    int left = int16_t(cx - cx / 2), top = int16_t(cy - cy * 2 / 5), width = int16_t(cx / 2), height = int16_t(cy * 2 / 5);
    return {left, top, left + width, top + height};
}

const TRTOOLSTYLE* ScriptStyleHead(UINT engine) {
    const TRSCRIPTSTYLE* block = nullptr;
    return engine && TRGetScriptStyle(engine, &block) == 0 && block ? &block->head : nullptr;
}

const ToolWindowKind kScriptWindow = {
    TR_SCRIPTWINDOW, 100, 113, "Script Editor",
    kDesignStyle,
    {"scriptx", "scripty", "scriptcx", "scriptcy"},
    EventScriptWindowOpened, EventScriptWindowClosed,
    3, 0, 3, InitialRect, ScriptStyleHead,
};

}  // namespace

ScriptEditorImpl::ScriptEditorImpl() : ToolWindowComponent(kScriptWindow) {}

// The engine's answer is not the host's business: without an engine or an editor the
// dialogs simply do not open.
KvStatus ScriptEditorImpl::ShowFind() {
    if (tool_.Engine()) TRAttrSet(tool_.Engine(), 104, 0);
    return KvOk;
}

KvStatus ScriptEditorImpl::ShowReplace() {
    if (tool_.Engine()) TRAttrSet(tool_.Engine(), 106, 0);
    return KvOk;
}

KvStatus ScriptEditorImpl::ToggleBreakpoint() {
    if (tool_.Engine()) TRScriptToggleBreakpoint(tool_.Engine());
    return KvOk;
}

}  // namespace formcomp
