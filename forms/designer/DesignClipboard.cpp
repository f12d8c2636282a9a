// The designer's Edit commands on the selected objects: copy, cut, paste, delete and one
// level of undo. The objects travel as object records in a file of the engine instance;
// the Windows clipboard holds only a marker under the private format
// "Trellimore Object(s)", so another program can neither feed nor read the records.
#include <algorithm>
#include <cstring>
#include <vector>
#include "Designer.h"
#include "FileLayer.h"
#include "PasteRecords.h"
#include "PropertyWindow.h"
#include "ScriptEditor.h"
#include "kvclipboard.h"

const char kObjectFormatName[] = "Trellimore Object(s)";
const char kMenuFormatName[] = "Trellimore Menu(s)";

UINT ObjectFormat() {
    static UINT format = RegisterClipboardFormatA(kObjectFormatName);
    return format;
}

UINT MenuFormat() {
    static UINT format = RegisterClipboardFormatA(kMenuFormatName);
    return format;
}

namespace {

enum EditCommand : UINT {
    kCopy = 26, kCut = 27, kPaste = 28, kPasteSpecial = 29, kUndo = 30, kEmptyClipboard = 31, kDelete = 32, kRedo = 44
};
// Targets of the Edit commands: 0 asks to find it.
enum EditTargetKind : UINT { kTargetFind = 0, kTargetPropertyWindow = 2, kTargetScriptEditor = 3 };


// Identities in the undo file: the form's handle within its engine instance, and the
// object id of the container (-1 for the form object). Both are looked up again, never
// trusted as addresses.
uint32_t FormIdentity(TRForm* form) { return (uint32_t(form->instance) << 16) | (form->handle & 0xFFFF); }

uint32_t ContainerIdentity(IObject* container) {
    return !container || ObjectClassIndex(container) == kClassForm ? 0xFFFFFFFFu : uint32_t(container->objectId);
}

IObject* ContainerOfIdentity(TRForm* form, uint32_t identity) {
    if (identity == 0xFFFFFFFFu) return FormObject(form);
    for (int i = 1; i < form->objectCount; ++i)
        if (uint32_t(form->objects[i]->objectId) == identity && IOBJIsParent(form->objects[i])) return form->objects[i];
    return nullptr;
}

IObject* WindowParent(IObject* object) { return object->container ? object->container : FormObject(object->form); }

bool IsFile(TRFile* file) { return !TRFileFailed(file); }

void Close(TRFile* file) {
    if (IsFile(file)) TRFileClose(file);
}

// The marker is this format's name with its zero; anything else under the name is foreign.
bool MarkerIsOurs(HWND owner) {
    if (!KvOpenClipboard(owner)) return false;
    bool ours = false;
    if (HGLOBAL block = GetClipboardData(ObjectFormat())) {
        SIZE_T size = GlobalSize(block);
        const char* text = static_cast<const char*>(GlobalLock(block));
        ours = text && size >= sizeof kObjectFormatName && memcmp(text, kObjectFormatName, sizeof kObjectFormatName) == 0;
        if (text) GlobalUnlock(block);
    }
    CloseClipboard();
    return ours;
}

// An OLE object offered on the OLE clipboard becomes an OLE container control.
int PasteOleObject(TRForm* form) {
    IDataObject* data = nullptr;
    if (OleGetClipboard(&data) != S_OK || !data) return 0;
    int result = 0;
    if (OleQueryCreateFromData(data) == S_OK) {
        HCTL object = nullptr;
        result = TRFormAddKVOCX(form->instance, form->handle, LPARAM(data), 0, nullptr, &object) == 0 ? 1 : 0;
    }
    data->Release();
    return result;
}

// The container pasted objects go into: the single selected object when it holds others,
// else its window parent; the form object otherwise.
IObject* PasteTarget(TRForm* form) {
    int same = 0;
    if (IDSGNGetSelectionStatus(form, &same) != 1 || !form->anchor) return FormObject(form);
    return IOBJIsParent(form->anchor) ? form->anchor : WindowParent(form->anchor);
}

// The pasted group's top-level objects end up selected; redrawn and announced.
void ShowPasted(TRForm* form, TRPasteContext& paste) {
    IOBJBringToTopInOrder(paste.objects, paste.count);
    if (FormIsDesign(form))
        for (int i = 0; i < paste.count; ++i) TRInternalCallback(form->instance, form, 414, LPARAM(paste.objects[i]));
    IDSGNSelectObject(form, nullptr, FALSE);
    for (int i = 0; i < paste.count; ++i) {
        IObject* object = paste.objects[i];
        IOBJInvalidate(object);
        IObject* selected = IDSGNGetSelected(form);
        if (selected && WindowParent(selected) != WindowParent(object)) continue;
        IOBJSetSelected(object, TRUE);
        if (object->window) {
            ShowWindow(object->window, SW_SHOWNA);
            SendMessageA(object->window, WM_NCPAINT, 1, 0);
        }
    }
}

// Reads the records after the header into the form. A damaged record takes back what was
// pasted so far: the form is left as it was.
int ReadPasted(TRFile* file, TRForm* form, TRPasteContext& paste) {
    UINT wasLoading = form->loading;
    form->loading = 1;
    HWND frame = FORMGetFrameWindow(form);
    SendMessageA(frame, WM_SETREDRAW, FALSE, 0);
    bool ok = PasteRecords(file, form, paste, true);
    form->loading = wasLoading;
    SendMessageA(frame, WM_SETREDRAW, TRUE, 0);
    if (!ok) {
        DebugOutput(0x4000, "Paste refused: damaged object records");
        RedrawWindow(form->surface, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return TRE_LOADFAILED;
    }
    return 1;
}

// The engine's block of the pasted objects' list goes with the paste.
struct PasteList {
    TRPasteContext paste = {};
    ~PasteList() { MEMFree(paste.objects); }
};

TRFile* CreateIn(char* name) { return ICLIPOpenTempFile(name, TRUE); }

int CopyObjects(TRForm* form) {
    TRFile* file = CreateIn(form->instanceRecord->clipboardFile);
    if (!IsFile(file)) return 0;
    TRInternalCallback(form->instance, form, 407, 0);
    int result = ICLIPCopySelection(file, form, FALSE);
    Close(file);
    return result;
}

// The selection into the form's undo file, with the form's identity first.
bool SaveForUndo(TRForm* form, TRFile* undo) {
    return FileWriteU32(undo, FormIdentity(form)) && ICLIPCopySelection(undo, form, TRUE) == 1;
}

void DeleteSelected(TRForm* form) {
    IDSGNDeleteSelection(form);
    TRInternalCallback(form->instance, form, 417, 0);
}

int CutObjects(TRForm* form) {
    if (!form->selectedCount) return 0;
    TRFile* clip = CreateIn(form->instanceRecord->clipboardFile);
    if (!IsFile(clip)) return 0;
    TRFile* undo = CreateIn(form->undoFile);
    if (!IsFile(undo)) {
        Close(clip);
        return 0;
    }
    TRInternalCallback(form->instance, form, 407, 0);
    int copied = ICLIPCopySelection(clip, form, FALSE);
    Close(clip);
    bool saved = copied == 1 && SaveForUndo(form, undo);
    Close(undo);
    if (!saved) {
        TRClearUndoBuffer(form, form->undoFile);
        return 0;
    }
    DeleteSelected(form);
    return 1;
}

int DeleteObjects(TRForm* form) {
    if (!form->selectedCount) return 0;
    TRFile* undo = CreateIn(form->undoFile);
    if (!IsFile(undo)) return 0;
    TRInternalCallback(form->instance, form, 407, 0);
    bool saved = SaveForUndo(form, undo);
    Close(undo);
    if (!saved) TRClearUndoBuffer(form, form->undoFile);
    DeleteSelected(form);
    return 1;
}

// Objects put back by Undo return to the tab indexes they had: each takes its stored
// place and the others close up around them in their present order.
void RestoreTabOrder(TRForm* form, const TRPasteContext& paste) {
    std::vector<IObject*> restored, others;
    for (int i = 0; i < paste.count; ++i)
        if (IOBJAllowTab(paste.objects[i])) restored.push_back(paste.objects[i]);
    for (int i = 0; i < form->objectCount; ++i)
        if (IOBJAllowTab(form->objects[i]) &&
            std::find(restored.begin(), restored.end(), form->objects[i]) == restored.end())
            others.push_back(form->objects[i]);
    auto byIndex = [](IObject* a, IObject* b) { return a->tabIndex < b->tabIndex; };
    std::stable_sort(restored.begin(), restored.end(), byIndex);
    std::stable_sort(others.begin(), others.end(), byIndex);
    size_t r = 0, o = 0;
    for (size_t slot = 0; slot < restored.size() + others.size(); ++slot) {
        bool takeRestored = r < restored.size() && (restored[r]->tabIndex <= slot || o == others.size());
        (takeRestored ? restored[r++] : others[o++])->tabIndex = uint16_t(slot);
    }
}

bool UndoBelongsTo(TRForm* form, TRFile* undo) {
    uint32_t identity = 0;
    return FileReadU32(undo, &identity) && identity == FormIdentity(form);
}

int UndoObjects(TRForm* form) {
    TRFile* undo = ICLIPOpenTempFile(form->undoFile, FALSE);
    if (!IsFile(undo)) return 0;
    int result = UndoBelongsTo(form, undo) ? ICLIPPasteObjects(undo, form, TRUE) : 0;
    Close(undo);
    if (result == 1) TRClearUndoBuffer(form, form->undoFile);
    return result;
}

}  // namespace

// A paste from the clipboard: the engine's records when the marker is ours, else an OLE
// object; another program's block under the private name is refused.
int ICLIPPasteFromClipboard(TRForm* form) {
    if (!IsClipboardFormatAvailable(ObjectFormat()) && !IsClipboardFormatAvailable(MenuFormat()))
        return ICLIPPasteObjects(nullptr, form, FALSE);
    if (!MarkerIsOurs(form->surface)) return TRE_BADVALUE;
    TRFile* file = ICLIPOpenTempFile(form->instanceRecord->clipboardFile, FALSE);
    int result = ICLIPPasteObjects(file, form, FALSE);
    Close(file);
    return result;
}

namespace {

// The menu bar's share of the commands while it is selected.
int MenuCommand(TRForm* form, UINT command) {
    switch (command) {
    case kCopy: return ICLIPCopyMenu(form->menuBar, -1, 4);
    case kCut: return ICLIPCopyMenu(form->menuBar, -1, 4 | 1);
    case kPaste: return ICLIPPasteMenu(form->menuBar, -1, 8 | 2);
    default: return 0;
    }
}

void RunModeCommand(UINT command) {
    HWND focus = GetFocus();
    UINT message = command == kCopy ? WM_COPY : command == kCut || command == kDelete ? WM_CUT
                 : command == kPaste ? WM_PASTE : command == kUndo ? WM_UNDO : 0;
    if (focus && message) SendMessageA(focus, message, 0, 0);
}

bool UndoAvailable(TRForm* form) {
    TRFile* undo = ICLIPOpenTempFile(form->undoFile, FALSE);
    if (!IsFile(undo)) return false;
    bool ours = UndoBelongsTo(form, undo);
    Close(undo);
    return ours;
}

// Target 0 names the tool window the person works in: the script editor or the property
// window when it has the focus or is the active window. A click on the host's menu bar
// takes the focus to the host's own window, no window of the engine, which leaves the
// instance's active kind alone: the tool window of that kind stays the target, so Edit >
// Cut picked from that menu cuts the text selected there, while that window is shown.
// Otherwise the objects (or the menu bar).
UINT EditTarget(TRForm* form, UINT target) {
    if (target != kTargetFind) return target;
    SCRIPTWINDOW* editor = ScriptEditorEditTarget(form, kTargetScriptEditor);
    INFOWINDOW* window = PropertyWindowEditTarget(form, kTargetPropertyWindow);
    if (editor && ToolWindowHoldsUser(editor->frame)) return kTargetScriptEditor;
    if (window && ToolWindowHoldsUser(window->frame)) return kTargetPropertyWindow;
    UINT last = form->instanceRecord ? form->instanceRecord->activeKind : 0;
    if (last == kTargetScriptEditor && editor && IsWindowVisible(editor->frame)) return last;
    if (last == kTargetPropertyWindow && window && IsWindowVisible(window->frame)) return last;
    return kTargetFind;
}

}  // namespace

bool ToolWindowHoldsUser(HWND frame) {
    HWND focus = GetFocus();
    return (focus && (focus == frame || IsChild(frame, focus))) || GetActiveWindow() == frame;
}

extern "C" {

TRFile* ICLIPOpenTempFile(char* name, BOOL create) {
    if (create && !name[0]) {
        // A private place: the user's temporary folder, never the current directory.
        char folder[MAX_PATH];
        DWORD length = GetTempPathA(sizeof folder, folder);
        if (length == 0 || length >= sizeof folder || !GetTempFileNameA(folder, "trc", 0, name)) {
            name[0] = 0;
            return reinterpret_cast<TRFile*>(UINT_PTR(0xFFFF));
        }
    }
    if (!name[0]) return reinterpret_cast<TRFile*>(UINT_PTR(0xFFFF));
    return create ? TRFileCreate(0, 0, name) : TRFileOpen(0, 0, name);
}

int ICLIPCloseTempFile(TRFile* file) { return TRFileClose(file); }

int TRClearUndoBuffer(void* formArgument, char* name) {
    (void)formArgument;
    TRFile* file = ICLIPOpenTempFile(name, TRUE);
    if (!IsFile(file)) return int(reinterpret_cast<UINT_PTR>(file));
    FileWriteU32(file, 0);
    return TRFileClose(file);
}

int ICLIPGetSelectionOrigin(void* formArgument, int* left, int* top) {
    auto* form = static_cast<TRForm*>(formArgument);
    int count = 0;
    *left = *top = 0;
    if (!form->anchor) return 0;
    *left = form->anchor->rect.left;
    *top = form->anchor->rect.top;
    for (int i = 1; i < form->objectCount; ++i) {
        IObject* object = form->objects[i];
        if (!(object->flags & OBJ_SELECTED)) continue;
        ++count;
        if (object->rect.left < *left) *left = object->rect.left;
        if (object->rect.top < *top) *top = object->rect.top;
    }
    return count;
}

int ICLIPCopySelection(TRFile* file, void* formArgument, BOOL undo) {
    auto* form = static_cast<TRForm*>(formArgument);
    int left = 0, top = 0;
    if (ICLIPGetSelectionOrigin(form, &left, &top) == 0) return 0;
    if (undo && !FileWriteU32(file, ContainerIdentity(WindowParent(form->anchor)))) return 0;
    if (!FileWriteU32(file, uint32_t(left)) || !FileWriteU32(file, uint32_t(top))) return 0;
    if (!WriteSelectedRecords(file, form)) return 0;
    if (undo) return 1;
    TREmptyClipboard(form->surface);
    int same = 0;
    if (IDSGNGetSelectionStatus(form, &same) == 1 && form->anchor) {
        TRSendControlMsg(form->anchor, 0x100C, 0, 0);
        // An OLE control puts its own data on the clipboard.
        if (IsOleContainerClass(form->anchor->cls)) return 1;
    }
    TRClipboardSetPrivateData(form, ObjectFormat(), nullptr);
    return 1;
}

int ICLIPPasteObjects(TRFile* file, void* formArgument, BOOL undo) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!undo && !IsClipboardFormatAvailable(ObjectFormat()) && !IsClipboardFormatAvailable(MenuFormat()))
        return form ? PasteOleObject(form) : 1;
    if (!IsFile(file)) return 0;
    PasteList list;
    TRPasteContext& paste = list.paste;
    paste.mode = undo ? kPasteModeUndo : kPasteModePaste;
    paste.container = PasteTarget(form);
    uint32_t left = 0, top = 0;
    if (undo) {
        uint32_t containerIdentity = 0;
        if (!FileReadU32(file, &containerIdentity)) return 0;
        paste.container = ContainerOfIdentity(form, containerIdentity);
        if (!paste.container) return 0;   // the container is gone: nothing to put back into
    }
    if (!FileReadU32(file, &left) || !FileReadU32(file, &top)) return undo ? 0 : TRE_LOADFAILED;
    // The group's top-left corner comes to the container's origin.
    paste.dx = -int32_t(left);
    paste.dy = -int32_t(top);
    HCURSOR cursor = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    int result = ReadPasted(file, form, paste);
    SetCursor(cursor);
    if (result != 1) return result;
    if (!undo) RenumberPasted(paste);
    else RestoreTabOrder(form, paste);
    ShowPasted(form, paste);
    if (undo) InvalidateRect(form->surface, nullptr, TRUE);
    IDSGNSetModifyFlag(form, TRUE);
    TRInternalCallback(form->instance, form, 402, 0);
    return 1;
}

int ICLIPProcessClipboard(void* formArgument, UINT command, UINT target) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!FormIsDesign(form)) {
        RunModeCommand(command);
        return 0;
    }
    int done = 0;
    target = EditTarget(form, target);
    if (SCRIPTWINDOW* editor = ScriptEditorEditTarget(form, target))
        if (ScriptEditorEditCommand(editor, command, &done)) return done;
    if (INFOWINDOW* window = PropertyWindowEditTarget(form, target))
        if (PropertyWindowEditCommand(window, command, &done)) return done;
    if (target == 0 || target == 2 || target == 3) target = MenuBarSelected(form) ? 4 : 1;
    if (target == 4) return MenuCommand(form, command);
    switch (command) {
    case kCopy: return CopyObjects(form);
    case kCut: return CutObjects(form);
    case kPaste: return ICLIPPasteFromClipboard(form);
    case kPasteSpecial: return TRProcessPasteSpecial(form, form->instanceRecord->clipboardFile);
    case kUndo: return UndoObjects(form);
    case kEmptyClipboard: return TREmptyClipboard(form->surface);
    case kDelete: return DeleteObjects(form);
    case kRedo: return 0;
    default: return int(target);
    }
}

int ICLIPGetClipboardState(void* formArgument, UINT command, UINT kind) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!FormIsDesign(form)) {
        HWND focus = GetFocus();
        return focus && IsChild(form->surface, focus) ? 1 : 0;
    }
    kind = EditTarget(form, kind);
    if (SCRIPTWINDOW* editor = ScriptEditorEditTarget(form, kind)) return ScriptEditorEditState(editor, command);
    if (INFOWINDOW* window = PropertyWindowEditTarget(form, kind)) {
        int state = PropertyWindowEditState(window, command);
        if (state >= 0) return state;
    }
    int count = MenuBarSelected(form) ? 1 : form->selectedCount;
    switch (command) {
    case kCopy: case kCut: case kDelete: return count >= 1;
    case kPaste:
        if (IsClipboardFormatAvailable(ObjectFormat())) return MenuBarSelected(form) ? 0 : 1;
        return IsClipboardFormatAvailable(MenuFormat()) ? 1 : 0;
    case kUndo: return UndoAvailable(form) ? 1 : 0;
    case kPasteSpecial: return TRGetPasteSpecialState(form);
    default: return 0;
    }
}

int TREmptyClipboard(HWND window) {
    if (!window || !KvOpenClipboard(window)) return 0;
    EmptyClipboard();
    CloseClipboard();
    return 1;
}

UINT TRClipboardRegisterFormat(const char* name) { return RegisterClipboardFormatA(name); }

int TRClipboardIsFormatAvailable(UINT format) { return IsClipboardFormatAvailable(format); }

int TRClipboardSetPrivateData(void* formArgument, UINT format, HGLOBAL block) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (format != ObjectFormat() && format != MenuFormat()) return 0;
    if (!KvOpenClipboard(form->surface)) return 0;
    bool made = false;
    if (!block) {
        const char* name = format == ObjectFormat() ? kObjectFormatName : kMenuFormatName;
        SIZE_T size = strlen(name) + 1;
        block = GlobalAlloc(GMEM_MOVEABLE, size);
        if (void* bytes = block ? GlobalLock(block) : nullptr) {
            memcpy(bytes, name, size);
            GlobalUnlock(block);
            made = true;
        }
    }
    bool set = block && SetClipboardData(format, block) != nullptr;
    CloseClipboard();
    if (!set && made) GlobalFree(block);
    return set ? 1 : 0;
}

}  // extern "C"
