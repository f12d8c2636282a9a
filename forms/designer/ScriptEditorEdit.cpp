// The designer's Edit commands (form attribute 26) while the script editor is their
// target: the editor was named, or it has the focus or is the active window. Its edit
// field takes the clipboard commands; undo and redo are the editor's own history.
#include "Designer.h"
#include "ScriptEditor.h"

namespace {

enum : UINT { kCopy = 26, kCut = 27, kPaste = 28, kPasteSpecial = 29, kUndo = 30, kDelete = 32, kRedo = 44 };
enum : UINT { kTargetScriptEditor = 3 };

}  // namespace

SCRIPTWINDOW* ScriptEditorEditTarget(TRForm* form, UINT target) {
    auto* editor = static_cast<SCRIPTWINDOW*>(form->instanceRecord ? form->instanceRecord->scriptEditor : nullptr);
    if (!editor || !IsWindow(editor->frame)) return nullptr;
    return target == kTargetScriptEditor ? editor : nullptr;
}

bool ScriptEditorEditCommand(SCRIPTWINDOW* editor, UINT command, int* result) {
    UINT message = command == kCopy ? WM_COPY : command == kCut ? WM_CUT : command == kPaste ? WM_PASTE : 0;
    *result = 1;
    if (message) SendMessageA(editor->edit, message, 0, 0);
    else if (command == kDelete) SendMessageA(editor->edit, WM_KEYDOWN, VK_DELETE, 1);
    else if (command == kUndo) *result = SCRIPTUndo(editor);
    else if (command == kRedo) *result = SCRIPTRedo(editor);
    else return false;
    return true;
}

int ScriptEditorEditState(SCRIPTWINDOW* editor, UINT command) {
    DWORD start = 0, end = 0;
    switch (command) {
    case kCopy: case kCut: case kDelete:
        SendMessageA(editor->edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        return start != end ? 1 : 0;
    case kPaste: case kPasteSpecial: return IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0;
    case kUndo: return SCRIPTCanUndo(editor);
    case kRedo: return SCRIPTCanRedo(editor);
    default: return 0;
    }
}
