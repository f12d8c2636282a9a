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

// How a new object is finished: as a plain control, or as an OLE container control built
// from an OLE data object.
struct Finish {
    IDataObject* data;
    WORD word;
    bool ole;
};

// Creates the object's window under its parent and finishes it; the object is taken back
// when either step fails.
int MakeControl(TRForm* form, IObject* object, IObject* parent, const Finish& finish) {
    HWND parentWindow = parent && parent != FormObject(form) ? parent->window : form->surface;
    IOBJCreateWindow(object, object->cls->model.className, object->name, parentWindow);
    if (!object->window) {
        IDSGNDiscardNewObject(form);
        return 0xFFFF;
    }
    LRESULT answer = finish.ole ? IDSGNFinishNewOleObject(form, object, finish.data, finish.word)
                                : IDSGNFinishNewObject(form, object);
    if (answer != 0) {
        IOBJDelete(object);
        TRInternalCallback(form->instance, form, 417, reinterpret_cast<LPARAM>(object));
        TRArmNewObjects(form->instanceRecord, 0);
        return 0xFFFF;
    }
    SetWindowPos(object->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    IOBJEnumChildren(object->parent);
    EnableWindow(object->window, TRUE);
    return 0;
}

int FinishControl(TRForm* form, IObject* object, IObject* parent, const Finish& finish, HCTL* out) {
    if (int failed = MakeControl(form, object, parent, finish)) return failed;
    TRInternalCallback(form->instance, form, 414, reinterpret_cast<LPARAM>(object));
    *out = object;
    return 0;
}

int AddControl(UINT handle, UINT formHandle, const char* className, HCTL parent, const Finish& finish, HCTL* out) {
    *out = nullptr;
    int error;
    TRForm* form = LookUp(handle, formHandle, &error);
    if (!form) return error;
    UINT classIndex = TRIndexFromClass(handle, className);
    if (!classIndex) return -1;
    if (!finish.ole && className && strcmp(className, "TRMenuBar") == 0) return IMENUAddMenuBar(form, out);
    IObject* object = IDSGNBeginNewObject(form, classIndex, parent);
    if (!object) return 0xFFFF;
    return FinishControl(form, object, parent, finish, out);
}

}  // namespace

int IDSGNMakeNewControl(TRForm* form, IObject* object, IObject* parent) {
    return MakeControl(form, object, parent, Finish{nullptr, 0, false});
}

extern "C" {

int TRFormAddControl(UINT handle, UINT formHandle, const char* className, HCTL parent, HCTL* out) {
    return AddControl(handle, formHandle, className, parent, Finish{nullptr, 0, false}, out);
}

// `first` is the OLE data object the control is built from, `second` the word handed on
// with it (1 links to the data's source).
int TRFormAddKVOCX(UINT handle, UINT formHandle, LPARAM first, LPARAM second, HCTL parent, HCTL* out) {
    Finish finish{reinterpret_cast<IDataObject*>(first), WORD(second), true};
    return AddControl(handle, formHandle, "KVOleCT", parent, finish, out);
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
