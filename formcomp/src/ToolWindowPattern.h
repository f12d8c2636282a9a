// What the development host's tool-window components (the property sheet, the script
// editor) share: attaching to the FormManager's engine instance, the engine window's
// style and place (kept in kv.ini's "kvcw" section between runs of the host), showing,
// hiding and suspending it, following the active form, the events to the component's
// sinks and the workbench, and routing the help key to the engine. A component keeps one
// ToolWindowPattern and answers its own slots through it.
#pragma once
#include "kv/KvComponent.h"
#include "kv/Form.h"
#include "kv.h"
#include "kv/EditorBase.h"
#include "kv/HelpObject.h"

namespace formcomp {

// What tells one tool window from another.
struct ToolWindowKind {
    UINT windowId;          // the engine's id of the window for TRStyle and TRMove
    UINT showAttribute;     // engine attribute that shows (0) or closes (1) it
    UINT windowAttribute;   // engine attribute that answers its window
    const char* caption;
    DWORD windowStyle;
    const char* profileKeys[4];   // left, top, width, height
    int16_t openedEvent, closedEvent;
    int32_t workbenchButton;      // the workbench's button of this window
    int32_t managerKind;          // FormManager::ToolWindowOpening's kind
    int16_t activeKind;           // TRGetActiveSystem's kind while the window is active
    // The first place on a screen of cx x cy pixels.
    RECT (*initialRect)(int cx, int cy);
    // The engine's style block of the window, which keeps its last place.
    const TRTOOLSTYLE* (*styleHead)(UINT engine);
};

class ToolWindowPattern {
public:
    ToolWindowPattern(KvComponent& owner, const ToolWindowKind& kind);
    // Writes the place to kv.ini and leaves the help object; the owner calls it from its
    // destructor, while it can still reach its factory.
    void Close();

    KvStatus Create(HWND parent);
    KvStatus SetParent(HWND window);
    KvStatus GetWindow(HWND* out);
    KvStatus Show(int16_t state);
    KvStatus SelectHelp(int32_t context);
    KvStatus Update(int16_t show, Form* form, const char* controlName);
    KvStatus GetCurrentForm(Form** out);
    KvStatus SetCurrentForm(Form* form);
    KvStatus WindowOpened();
    KvStatus WindowClosed();
    KvStatus Move(int16_t x, int16_t y, int16_t width, int16_t height);
    KvStatus MoveTo(int16_t x, int16_t y);
    KvStatus WindowHidden();
    KvStatus Suspend(int16_t restore);
    KvStatus DestroyWindow();
    KvStatus RecreateWindow();
    // The help object's EventHelpRequested: an F1 for the engine when the focus is inside
    // the window.
    KvStatus HelpRequested();

    UINT Engine() const { return engine_; }
    int16_t Shown() const { return shown_; }
    const RECT& Rect() const { return rect_; }

private:
    void Attach();
    void PlaceFromProfile();
    void SavePlace();
    void TellWorkbench(int32_t state);
    HWND EngineWindow();
    KvStatus FireWithOwner(int16_t eventId);

    KvComponent& owner_;
    const ToolWindowKind& kind_;
    int16_t shown_ = 0;
    UINT engine_ = 0;
    UINT engineForm_ = 0;
    Form* currentForm_ = nullptr;        // not counted
    KvComponent* hostWindow_ = nullptr;  // one reference
    int16_t destroying_ = 0;
    bool reported_ = false;              // the engine reported the window opened or closed during Show
    bool helpConnected_ = false;
    RECT rect_ = {};
};

// A tool-window component over its interface (the property sheet's or the script
// editor's): the editor slots and the shared operations answered through one pattern;
// the help object's EventHelpRequested reaches the engine.
template <class Interface>
class ToolWindowComponent : public Interface {
public:
    explicit ToolWindowComponent(const ToolWindowKind& kind) : tool_(*this, kind) {}
    ~ToolWindowComponent() override { tool_.Close(); }

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList*, void*) override {
        return member == EventHelpRequested && kind == 0 ? tool_.HelpRequested() : KvOk;
    }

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

    KvStatus GetCurrentForm(Form** out) override { return tool_.GetCurrentForm(out); }
    KvStatus SetCurrentForm(Form* form) override { return tool_.SetCurrentForm(form); }
    KvStatus WindowOpened() override { return tool_.WindowOpened(); }
    KvStatus WindowClosed() override { return tool_.WindowClosed(); }
    KvStatus Move(int16_t x, int16_t y, int16_t width, int16_t height) override { return tool_.Move(x, y, width, height); }
    KvStatus MoveTo(int16_t x, int16_t y) override { return tool_.MoveTo(x, y); }
    KvStatus WindowHidden() override { return tool_.WindowHidden(); }
    KvStatus Suspend(int16_t restore) override { return tool_.Suspend(restore); }
    KvStatus DestroyToolWindow() override { return tool_.DestroyWindow(); }
    KvStatus RecreateWindow() override { return tool_.RecreateWindow(); }

protected:
    ToolWindowPattern tool_;
};

}  // namespace formcomp
