// The ScriptEditor component: the development host's owner of the engine's script editor
// window, built on the tool-window pattern, with the editor's find, replace and
// breakpoint operations.
#pragma once
#include "kv/ScriptEditor.h"
#include "ToolWindowPattern.h"

namespace formcomp {

class ScriptEditorImpl : public ScriptEditor {
public:
    ScriptEditorImpl();
    ~ScriptEditorImpl() override;

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;

    KvStatus Open(HWND parent, int32_t) override { return tool_.Create(parent); }
    KvStatus SetParent(HWND window) override { return tool_.SetParent(window); }
    KvStatus GetFrameWindow(HWND* out) override { return tool_.GetWindow(out); }
    KvStatus SetShowState(int16_t state) override { return tool_.Show(state); }
    KvStatus SelectHelp(int32_t context) override { return tool_.SelectHelp(context); }
    KvStatus OpenDescription(CompDesc*, KvComponent*) override { return KvOk; }
    KvStatus TranslateAccelerator(MSG*) override { return KvFail; }
    KvStatus Save(uint32_t) override { return KvOk; }
    using EditorBase::Save;
    KvStatus Reserved35() override { return KvOk; }
    KvStatus ExecuteCommand(int32_t) override { return KvFail; }
    KvStatus Reserved37() override { return KvFail; }
    KvStatus Reserved38(intptr_t) override { return KvFail; }
    KvStatus Reserved39() override { return KvFail; }
    KvStatus Print(KvPtrList*) override { return KvFail; }

    // The editor shows the form's scripts; it selects no object of its own.
    KvStatus Update(int16_t show, Form* form, const char*) override { return tool_.Update(show, form, nullptr); }
    KvStatus GetCurrentForm(Form** out) override { return tool_.GetCurrentForm(out); }
    KvStatus SetCurrentForm(Form* form) override { return tool_.SetCurrentForm(form); }
    KvStatus ShowFind() override;
    KvStatus ShowReplace() override;
    KvStatus WindowOpened() override { return tool_.WindowOpened(); }
    KvStatus WindowClosed() override { return tool_.WindowClosed(); }
    KvStatus Move(int16_t x, int16_t y, int16_t width, int16_t height) override { return tool_.Move(x, y, width, height); }
    KvStatus MoveTo(int16_t x, int16_t y) override { return tool_.MoveTo(x, y); }
    KvStatus WindowHidden() override { return tool_.WindowHidden(); }
    KvStatus Suspend(int16_t restore) override { return tool_.Suspend(restore); }
    KvStatus DestroyToolWindow() override { return tool_.DestroyWindow(); }
    KvStatus RecreateWindow() override { return tool_.RecreateWindow(); }
    KvStatus ToggleBreakpoint() override;

private:
    ToolWindowPattern tool_;
};

}  // namespace formcomp
