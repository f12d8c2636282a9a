// The engine's callbacks into the form library. The instance callback finds the
// FormManager through instance attribute 112 and the Form through form attribute 39.
#include "FormCallbacks.h"
#include <string>
#include "ComponentName.h"
#include "wrappers/Control.h"
#include "kv/Language.h"
#include "FormImpl.h"
#include "FormManagerImpl.h"
#include "FormLibrary.h"
#include "HostFiles.h"

namespace formcomp {
namespace {

FormManagerImpl* ManagerOf(UINT instance) {
    LPARAM value = 0;
    if (!instance || TRAttrGet(instance, 112, &value) != 0) return nullptr;
    return reinterpret_cast<FormManagerImpl*>(value);
}

// Engine form modes 2 design, 3 run, 4 debug as run states.
uint32_t RunStateOfMode(LPARAM mode) {
    switch (mode) {
    case 3: return RunStateRunning;
    case 4: return RunStateDebug;
    default: return RunStateDesign;
    }
}

bool IsFrameOfInstance(UINT instance, HWND window) {
    for (UINT handle = TRGetFirstForm(instance); handle; handle = TRGetNextForm(instance, handle))
        if (FormImpl* form = FormOfEngineForm(instance, handle)) {
            HWND frame = nullptr;
            form->GetFrameWindow(&frame);
            if (frame == window) return true;
        }
    return false;
}

// Messages about the form's own file: its description's stream.
bool HostFileMessage(FormImpl* form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3, LPARAM* answer) {
    switch (id) {
    case 13: case 21: *answer = form ? OpenHostFile(form->Description()) : 0; return true;
    case 14: *answer = CloseHostFile(p1); return true;
    case 15: *answer = ReadHostFile(p1, reinterpret_cast<void*>(p2), p3); return true;
    case 16: *answer = WriteHostFile(p1, reinterpret_cast<const void*>(p2), p3); return true;
    case 20: *answer = SeekHostFile(p1, p2, p3); return true;
    default: return false;
    }
}

LPARAM FormMessage(FormImpl* form, FormManagerImpl* manager, UINT id, LPARAM p1, LPARAM p2, LPARAM p3) {
    switch (id) {
    case 2: form->SetModified(1); return 1;
    case 3: return form->GetFrameRect(reinterpret_cast<RECT*>(p1)) == KvOk ? 1 : 0;
    case 5: form->SetFrameText(reinterpret_cast<const char*>(p1)); return 1;
    case 6: {
        HWND frame = nullptr;
        form->GetFrameWindow(&frame);
        return reinterpret_cast<LPARAM>(frame);
    }
    case 17: form->OnRunMenuChanged(); return 0;
    case 18:
        form->OnModeChanged(UINT(p1), RunStateOfMode(p2));
        if (manager && RunStateOfMode(p2) == RunStateDesign) manager->FormBackInDesign();
        return 0;
    case 24:
        if (!form->ConfirmScriptEdit()) return 1;
        return manager && manager->ToolWindowOpening(0) == KvFail ? 1 : 0;
    case 26: {
        if (!manager) return 0;
        LPARAM mode = 0;
        TRFormAttrGet(form->EngineInstance(), form->EngineForm(), 3, &mode);
        if (mode == 2) {
            if (!manager->IsRunning()) form->DesignActivate(0);
            return 0;
        }
        Form* active = manager->ActiveRunForm();
        if (active == form) return 0;
        if (active) static_cast<FormImpl*>(active)->FireFormEvent(Vocabulary(Word::Deactivate));
        form->FireFormEvent(Vocabulary(Word::Activate));
        manager->SetActiveRunForm(form);
        return 0;
    }
    case 27: form->OnControlRenamed(reinterpret_cast<HCTL>(p1), reinterpret_cast<const char*>(p2)); return 0;
    case 28: form->RemoveControlComponent(reinterpret_cast<HCTL>(p1)); return 0;
    case 29:
        form->AddControlComponent(reinterpret_cast<HCTL>(p1));
        if (manager) manager->ResetPaletteTools();
        return 0;
    case 42: form->AddControlComponent(reinterpret_cast<HCTL>(p2)); return 0;
    case 30: form->OnEngineFormClosing(); return 0;
    case 53:
        if (form->SetModified(1) == KvOk) form->ForgetCompiledModule();
        return 0;
    case 54: return form->MessageBox(reinterpret_cast<const char*>(p1), reinterpret_cast<const char*>(p2), UINT(p3));
    case 66: return 0;
    case 69:
        if (!p1) {
            form->SetShowState(1);
            return 1;
        }
        form->ShowModalForForm(UINT(p2));
        return 1;
    case 70: form->SetShowState(0); return 0;
    case 83: TRFormAttrSet(form->EngineInstance(), form->EngineForm(), 13, 17); return 0;
    case 90: form->SelectHelp(p1 == 10 ? 900202 : int32_t(p1)); return 0;
    case 92: form->ReportOleControlError(reinterpret_cast<const char*>(p3)); return 0;
    case 93: form->OnScriptError(); return 0;
    case 97:
        return form->BindScriptName(reinterpret_cast<const char*>(p1), reinterpret_cast<void**>(p2),
                                    reinterpret_cast<UINT_PTR*>(p3));
    case 98: form->GetScriptClass(reinterpret_cast<UINT_PTR*>(p1)); return 0;
    default: return 0;
    }
}

LPARAM ManagerMessage(FormManagerImpl* manager, UINT instance, UINT form, UINT id, LPARAM p1, LPARAM p2) {
    switch (id) {
    case 22: manager->ToolWindowClosed(0); return 0;
    case 23: manager->ToolWindowClosed(1); return 0;
    case 32: manager->OnRunError(form, 2, 0); return 0;
    case 33: return manager->OnRunError(form, 1, int16_t(p1));
    case 40: manager->OnClassRegistered(reinterpret_cast<TRClass*>(p1)); return 0;
    case 47: return manager->OnClassUnregistered(reinterpret_cast<TRClass*>(p1));
    case 49: return manager->ShowRunError(form, reinterpret_cast<const char*>(p1));
    case 89: return manager->ReportRunErrorOnModeSwitch() == KvFail ? 1 : 0;
    case 91: return manager->GetLanguageHostKind();
    case 50: case 52: manager->DialogHelp(p1, id == 50); return 0;
    case 82: manager->SelectToolWindowHelp(p1); return 0;
    case 95: manager->EventProcStarting(form, reinterpret_cast<const char*>(p1), reinterpret_cast<const char*>(p2)); return 0;
    case 96: manager->EventProcEnded(form, reinterpret_cast<const char*>(p1), reinterpret_cast<const char*>(p2)); return 0;
    default: return 0;
    }
}

// The engine moved a control's client data to another control (the control was made
// anew): a wrapper held there now stands for the new control.
void MoveClientData(HCTL from, HCTL to) {
    if (!from || !to) return;
    LPARAM data = TRControlGetClientData(from);
    TRControlSetClientData(to, data);
    if (data) reinterpret_cast<Control*>(data)->SetControlHandle(to);
}

// An error the engine reports to the host: one task-modal box without owner, captioned
// with the engine's text of the error. The control-module errors name their file or class
// in `detail`; a form file that cannot be read passes the form's run-in-place flag there,
// so the box names the form instead. A form read for an open whose caller reports the
// failure records the error for that caller: the user sees one box, naming the cause.
void ShowEngineError(FormImpl* form, UINT error, LPARAM detail) {
    constexpr UINT FormFileUnreadable = 1002;
    if (error == FormFileUnreadable && form && form->ReadingStoredForm()) {
        form->ReportUnreadableForm();
        return;
    }
    char caption[1024] = "";
    TRErrorString(error, caption, sizeof caption);
    std::string text;
    if (error != FormFileUnreadable) text = detail ? reinterpret_cast<const char*>(detail) : "";
    else if (form) text = NameOf(form->Description());
    ShowMessageText(text.c_str(), caption, MB_OK);
}

}  // namespace

LPARAM CALLBACK FormSystemCallback(UINT instance, UINT formHandle, UINT id, LPARAM p1, LPARAM p2, LPARAM p3) {
    id &= 0xFFFF;
    if (id < 1 || id > 98) return 0;
    FormManagerImpl* manager = ManagerOf(instance);
    FormImpl* form = FormOfEngineForm(instance, formHandle);
    LPARAM answer = 0;
    if (HostFileMessage(form, id, p1, p2, p3, &answer)) return answer;
    switch (id) {
    case 51: MoveClientData(reinterpret_cast<HCTL>(p1), reinterpret_cast<HCTL>(p2)); return 0;
    case 63: case 64: return 1;
    case 66: {
        FormImpl* target = FormOfEngineForm(instance, UINT(p1));
        return target && target->StartFromDesign() == KvOk ? 0 : 1;
    }
    case 67: return p1 ? 1 : 0;
    case 68: {
        if (!p1) return 0;
        if (FormImpl* target = FormOfEngineForm(instance, UINT(p1))) target->RequestUnload();
        return 1;
    }
    case 54: if (!form) return 1; break;
    case 87: return IsFrameOfInstance(instance, reinterpret_cast<HWND>(p1)) ? 1 : 0;
    case 34:
        // The debugger stopped in the form: the property window and the script editor show
        // it as it stands now.
        TRInfoReset(instance, formHandle, nullptr);
        TRScriptReset(instance, formHandle, nullptr, -1);
        return 0;
    case 19: ShowEngineError(form, UINT(p1), p2); return 0;
    case 78: {
        // The form's OLE container object, with a reference the engine form keeps.
        auto* out = reinterpret_cast<IUnknown**>(p1);
        if (!out) return 0;
        *out = nullptr;
        if (form) form->GetContainerObject(out);
        return 0;
    }
    case 9: case 22: case 23: case 32: case 33: case 40: case 47: case 49: case 50: case 52: case 82: case 89: case 91:
    case 95: case 96:
        if (id == 32 || id == 33)
            if (form) form->RefreshHostWindowService();
        if (id == 9 && form) TRFormAttrSet(instance, formHandle, 13, 17);
        if (id == 9 && manager) manager->ResetPaletteTools();
        if (id == 9) return 1;
        return manager ? ManagerMessage(manager, instance, formHandle, id, p1, p2) : 0;
    }
    return form ? FormMessage(form, manager, id, p1, p2, p3) : 0;
}

// Only the form's own object reports its property changes to the Form.
LRESULT CALLBACK FormPropertyCallback(HCTL control, UINT, WPARAM index, LPARAM value) {
    TRClass* cls = TRGetControlModel32(control);
    const PROPINFO* property = cls ? TRGetProperty(cls, UINT(index)) : nullptr;
    if (!property || !property->name) return 0;
    UINT instance = TRGetTRFromObject(control);
    for (UINT handle = TRGetFirstForm(instance); handle; handle = TRGetNextForm(instance, handle)) {
        if (TRGetFormControl(instance, handle) != control) continue;
        FormImpl* form = FormOfEngineForm(instance, handle);
        return form && form->OnPropertyChanged(property->name, value) != KvOk ? 1 : 0;
    }
    return 0;
}

LRESULT CALLBACK FormEventCallback(HCTL control, UINT eventIndex, void** parameters) {
    if (FormImpl* form = FormOfEngineForm(TRGetTRFromObject(control), TRControlGetForm(control)))
        form->OnControlEvent(control, eventIndex, parameters);
    return 0;
}

}  // namespace formcomp
