// The ScriptEditor component: the development host's owner of the engine's script editor
// window, built on the tool-window pattern, with the editor's find, replace and
// breakpoint operations.
#pragma once
#include "kv/ScriptEditor.h"
#include "ToolWindowPattern.h"

namespace formcomp {

class ScriptEditorImpl : public ToolWindowComponent<ScriptEditor> {
public:
    ScriptEditorImpl();

    // The editor shows the form's scripts; it selects no object of its own.
    KvStatus Update(int16_t show, Form* form, const char*) override { return tool_.Update(show, form, nullptr); }
    KvStatus ShowFind() override;
    KvStatus ShowReplace() override;
    KvStatus ToggleBreakpoint() override;
};

}  // namespace formcomp
