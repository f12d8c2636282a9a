// Adding, deleting and querying the controls of a form through its handles.
#include <cstring>
#include "Engine.h"

int IMENUAddMenuBar(TRForm* form, HCTL* out);   // the menu designer

namespace {

TRForm* LookUp(UINT handle, UINT formHandle, int* error) {
    TRInstance* instance = TRSystemFromHandle(handle);
    TRForm* form = TRFormFromHandle(instance, formHandle);
    *error = !instance ? TRE_BADINSTANCE : !form ? TRE_BADFORM : TRE_OK;
    return form;
}

// Creates the object's window under its parent and finishes it; the object is taken back
// when either step fails.
int FinishControl(TRForm* form, IObject* object, IObject* parent, HCTL* out) {
    HWND parentWindow = parent && parent != FormObject(form) ? parent->window : form->surface;
    IOBJCreateWindow(object, object->cls->model.className, object->name, parentWindow);
    if (!object->window) {
        IDSGNDiscardNewObject(form);
        return 0xFFFF;
    }
    if (IDSGNFinishNewObject(form, object) != 0) {
        IOBJDelete(object);
        TRInternalCallback(form->instance, form, 417, reinterpret_cast<LPARAM>(object));
        TRArmNewObjects(form->instanceRecord, 0);
        return 0xFFFF;
    }
    SetWindowPos(object->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    IOBJEnumChildren(object->parent);
    EnableWindow(object->window, TRUE);
    TRInternalCallback(form->instance, form, 414, reinterpret_cast<LPARAM>(object));
    *out = object;
    return 0;
}

}  // namespace

extern "C" {

int TRFormAddControl(UINT handle, UINT formHandle, const char* className, HCTL parent, HCTL* out) {
    *out = nullptr;
    int error;
    TRForm* form = LookUp(handle, formHandle, &error);
    if (!form) return error;
    UINT classIndex = TRIndexFromClass(handle, className);
    if (!classIndex) return -1;
    if (className && strcmp(className, "TRMenuBar") == 0) return IMENUAddMenuBar(form, out);
    IObject* object = IDSGNBeginNewObject(form, classIndex, parent);
    if (!object) return 0xFFFF;
    return FinishControl(form, object, parent, out);
}

// The OLE container control comes with the OLE control module, which this build lacks.
int TRFormAddKVOCX(UINT handle, UINT formHandle, LPARAM, LPARAM, HCTL parent, HCTL* out) {
    return TRFormAddControl(handle, formHandle, "KVOleCT", parent, out);
}

// The host hears of the deletion as of one the designer made, so that it drops what it
// keeps for the control (it only compares the freed record).
int TRFormDeleteControl(HCTL object) {
    if (!object || !FormIsDesign(object->form)) return TRE_WRONGMODE;
    TRForm* form = object->form;
    int result = IOBJDelete(object);
    TRInternalCallback(form->instance, form, 417, reinterpret_cast<LPARAM>(object));
    return result;
}

int TRFormGetSelectedControl(UINT handle, UINT formHandle, HCTL* object, int* count) {
    *object = nullptr;
    *count = 0;
    int error;
    TRForm* form = LookUp(handle, formHandle, &error);
    if (!form) return 0;
    *count = form->selectedCount;
    if (form->selectedCount > 1) {
        *object = reinterpret_cast<HCTL>(INT_PTR(-1));
    } else if (form->selectedCount == 1) {
        *object = IDSGNGetSelected(form);
        if (!*object && form->menuBar && (form->menuBar->flags & OBJ_SELECTED)) *object = form->menuBar;
    } else {
        *object = FormObject(form);
        *count = 1;
    }
    return 0;
}

}  // extern "C"
