// The FormEditor's command table: the development host's menu and button commands, sent
// to the edited form, to its engine form or to the shared FormManager's tool windows.
#include "FormEditorImpl.h"
#include "kv/EditorBase.h"
#include "kv/FormManager.h"
#include "kv/KvFactory.h"
#include "kv/ProjectCache.h"
#include "kv/ScriptEditor.h"
#include "kv.h"
#include "FormImpl.h"

namespace formcomp {
namespace {

// Commands 20 to 30: the designer's alignment codes in command order.
constexpr int kAlignmentOfCommand[] = {21, 22, 23, 24, 25, 26, 30, 31, 28, 27, 29};

// A window the user can see: it exists, is not minimized and its placement shows it.
bool ShownAndNotMinimized(HWND window) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (IsIconic(window) || !GetWindowPlacement(window, &placement)) return false;
    return placement.showCmd != SW_HIDE && placement.showCmd != SW_MINIMIZE && placement.showCmd != SW_SHOWMINIMIZED &&
           placement.showCmd != SW_SHOWMINNOACTIVE && IsWindowVisible(window);
}

}  // namespace

KvStatus FormEditorImpl::ExecuteCommand(int32_t command) {
    if (command >= EditorAlignLefts && command <= EditorSameSize) return Align(kAlignmentOfCommand[command - EditorAlignLefts]);
    switch (command) {
    case EditorPrint: return PrintForm();
    case EditorCut: return Cut();
    case EditorCopy: return Copy();
    case EditorPaste: return Paste();
    case EditorDelete: return Delete();
    case EditorBringToFront: return BringToFront();
    case EditorSendToBack: return SendToBack();
    case EditorSnapToGrid: return SnapSelectionToGrid();
    case EditorResume4: return ResumeScript4();
    case EditorResume1: return ResumeScript1();
    case EditorClearMarks: return ClearMarks();
    case EditorGridSettings: {
        KvObject* workbench = nullptr;
        auto* cache = static_cast<ProjectCache*>(Environment());
        if (!form_ || !cache || cache->GetSharedObject(ServiceHostWindow, &workbench) != KvOk || !workbench) return KvFail;
        workbench->Release();
        return Impl()->OpenGridSettings();
    }
    case EditorShowProperties: case EditorShowScript: case EditorShowVariables: case EditorShowPalette:
    case EditorRunForm: case EditorDebugForm:
        return ManagerCommand(command);
    case EditorFind: case EditorReplace: case EditorToggleBreakpoint:
        return ScriptEditorCommand(command);
    default: return KvFail;
    }
}

// Commands of the shared FormManager (service 3), fetched for each command.
KvStatus FormEditorImpl::ManagerCommand(int32_t command) {
    KvObject* object = nullptr;
    if (!GetFactory() || GetFactory()->GetService(ServiceFormManager, &object) != KvOk || !object) return KvFail;
    auto* manager = static_cast<FormManager*>(object);
    KvStatus status = KvFail;
    switch (command) {
    case EditorShowProperties: if (form_) status = manager->PropertySheetNotify(1, form_); break;
    case EditorShowScript: if (form_) status = manager->ScriptEditorNotify(1, form_); break;
    case EditorShowVariables: status = manager->ShowVariableWindow(1); break;
    case EditorShowPalette: status = manager->ShowPalette(1); break;
    case EditorRunForm: status = manager->RunEditorForm(this); break;
    case EditorDebugForm: status = manager->DebugEditorForm(this); break;
    default: break;
    }
    manager->Release();
    return status;
}

// Commands of the FormManager's script editor: its find and replace dialogs, and a
// breakpoint, which only an editor the user can see takes.
KvStatus FormEditorImpl::ScriptEditorCommand(int32_t command) {
    KvObject* object = nullptr;
    if (!GetFactory() || GetFactory()->GetService(ServiceFormManager, &object) != KvOk || !object) return KvFail;
    auto* manager = static_cast<FormManager*>(object);
    KvComponent* tool = nullptr;
    KvStatus status = manager->GetToolWindow(0, &tool);
    manager->Release();
    if (status != KvOk || !tool) return KvFail;
    auto* editor = static_cast<ScriptEditor*>(tool);
    if (command == EditorFind) status = editor->ShowFind();
    else if (command == EditorReplace) status = editor->ShowReplace();
    else {
        HWND window = nullptr;
        editor->GetFrameWindow(&window);
        if (!window || !IsWindow(window)) status = KvFail;
        else if (ShownAndNotMinimized(window)) status = editor->ToggleBreakpoint();
    }
    tool->Release();
    return status;
}

}  // namespace formcomp
