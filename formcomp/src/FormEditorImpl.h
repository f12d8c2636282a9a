// The FormEditor component: holds the Form it edits (and the Instance the environment made
// for it), forwards to it, and relays the form's events to its own sinks.
#pragma once
#include "kv/FormEditor.h"
#include "kv/Form.h"
#include "kv/Instance.h"

namespace formcomp {

// Declares an editor whose operations take one of three routes: calls on the held form, writes to
// numbered engine attributes through FormAttribute and Align, or requests to the shared
// FormManager through ManagerCommand and ScriptEditorCommand. ExecuteCommand chooses among these
// routes from a single command number. A form has to arrive through Edit, Open or OpenDescription
// before the form-bound operations do anything but fail.
class FormImpl;

class FormEditorImpl : public FormEditor {
public:
    FormEditorImpl() = default;
    ~FormEditorImpl() override;

    // An editor for a form that is already open (the FormManager's CreateFormEditor).
    void Edit(Form* form);

    KvStatus Invoke(int16_t member, int16_t kind, KvPtrList* params, void* result) override;   // 14
    KvStatus Connect(int16_t eventId, KvComponent* sink, int16_t cookie) override;            // 15
    KvStatus Disconnect(int16_t eventId, KvComponent* sink, int16_t cookie) override;         // 17

    KvStatus Open(HWND parent, int32_t mode) override;
    KvStatus SetParent(HWND window) override;
    KvStatus GetFrameWindow(HWND* out) override;
    KvStatus SetShowState(int16_t show) override;
    KvStatus SelectHelp(int32_t context) override;
    KvStatus OpenDescription(CompDesc* description, KvComponent* projectDesc) override;
    KvStatus TranslateAccelerator(MSG* message) override;
    KvStatus Save(uint32_t flags) override;
    KvStatus Reserved35() override;
    KvStatus ExecuteCommand(int32_t command) override;
    // This slot, 39 and 71 report success without doing anything, while 38 refuses; none of them
    // looks at the form.
    KvStatus Reserved37() override { return KvOk; }
    KvStatus Reserved38(intptr_t) override { return KvFail; }
    KvStatus Reserved39() override { return KvOk; }
    KvStatus Print(KvPtrList* list) override;

    KvStatus AlignLefts() override { return Align(21); }
    KvStatus AlignRights() override { return Align(22); }
    KvStatus AlignTops() override { return Align(23); }
    KvStatus AlignBottoms() override { return Align(24); }
    // The three sizing codes do not follow declaration order. ExecuteCommand reads the same codes
    // from kAlignmentOfCommand, where command 29 gives index 9 and so 27, the code for equal
    // width; a change here must be made there too.
    KvStatus MakeSameHeight() override { return Align(28); }
    KvStatus MakeSameWidth() override { return Align(27); }
    KvStatus MakeSameSize() override { return Align(29); }
    KvStatus SpaceVertically() override { return Align(25); }
    KvStatus SpaceHorizontally() override { return Align(26); }
    KvStatus StackVertically() override { return Align(30); }
    KvStatus StackHorizontally() override { return Align(31); }
    // Writes the same attribute and value as ClearMarks, but returns the engine's refusal where
    // ClearMarks answers KvOk.
    KvStatus ClearErrorMarks() override { return FormAttribute(24, 0); }
    // The editing operations from here to PasteSpecial share attribute 26 and differ in the value
    // alone. Redo's 44 is such a value, not the printing attribute 44.
    KvStatus Cut() override { return FormAttribute(26, 27); }
    KvStatus Copy() override { return FormAttribute(26, 26); }
    KvStatus Paste() override { return FormAttribute(26, 28); }
    KvStatus Undo() override { return FormAttribute(26, 30); }
    KvStatus Redo() override { return FormAttribute(26, 44); }
    KvStatus PasteSpecial() override { return FormAttribute(26, 29); }
    KvStatus Run(int16_t show, HWND parent) override;
    KvStatus Debug(HWND parent) override;
    KvStatus StopRun(int16_t ignored) override;
    KvStatus DebugAsCopy(int16_t ignored) override;
    KvStatus ResumeScript1() override;
    KvStatus ResumeScript4() override;
    KvStatus ResumeScript2() override;
    KvStatus SetSnapToGrid(int16_t flag) override;
    KvStatus SetShowGrid(int16_t flag) override;
    KvStatus SetGridSize(int16_t width, int16_t height) override;
    KvStatus RefreshScriptMethods() override;
    KvStatus SetFormActive(int16_t flag) override;
    KvStatus Reserved71(intptr_t) override { return KvOk; }
    KvStatus ClearMarks() override;
    KvStatus GridSettings(intptr_t ignored) override;
    KvStatus PrintForm() override;
    KvStatus DesignActivate(int16_t selectHelp) override;
    KvStatus SnapSelectionToGrid() override;
    KvStatus BringToFront() override;
    KvStatus SendToBack() override;
    KvStatus Delete() override;
    KvStatus GetForm(Form** out) override;

private:
    FormImpl* Impl() const;
    // Form attribute `id` := value on the edited form: 0 accepted, -1 refused or no form.
    KvStatus FormAttribute(UINT id, LPARAM value);
    // The designer's alignment code: the engine's own answer.
    KvStatus Align(int code);
    KvStatus TakeInstance(KvComponent* made);
    KvObject* Environment() const;
    // This and ScriptEditorCommand fetch the manager anew and release it before returning, so the
    // editor keeps no reference to it.
    KvStatus ManagerCommand(int32_t command);
    KvStatus ScriptEditorCommand(int32_t command);

    // An owned reference, gained by Edit's AddRef or handed over by GetImplementation; null until
    // a form arrives.
    Form* form_ = nullptr;
    // Owned, and set by TakeInstance alone. It stays null in an editor that got its form only
    // through Edit, and Open then skips activation.
    Instance* instance_ = nullptr;
};

}  // namespace formcomp
