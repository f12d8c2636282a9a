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

}  // namespace formcomp
