// The form object's fields as control modules and hosts reach them by export: the form's
// font (which the surface carries, since the form object has no window of its own), its
// drag mode, its window decorations, and the small form services of the method tables.
#include "Engine.h"
#include "PaintInfo.h"

namespace {

// The form object's font belongs on the surface, where its text is drawn.
void GiveSurfaceFont(HCTL object) {
    if (object->form->surface && object->font) IWNDSetFont(object->form->surface, object->font);
}

}  // namespace

extern "C" {

void IOBJChangeFORMFont(HCTL object) {
    IOBJChangeFont(object);
    GiveSurfaceFont(object);
}

void IOBJSetFORMFontName(HCTL object, const char* name) {
    IOBJSetFontName(object, name);
    GiveSurfaceFont(object);
}

void IOBJSetFORMFontSize(HCTL object, UINT size) {
    IOBJSetFontSize(object, size);
    GiveSurfaceFont(object);
}

void IOBJSetFORMFontStyle(HCTL object, BOOL on, UINT bits) {
    IOBJSetFontStyle(object, on, bits);
    GiveSurfaceFont(object);
}

void IOBJSetFORMDragMode(HCTL object, int mode) { object->dragMode = uint8_t(mode); }
int IOBJGetFORMDragMode(HCTL object) { return object->dragMode; }

// The Icon property goes through the form's property handler, which owns the picture.
void IOBJSetFORMIcon(HCTL, LPARAM) {}
int IOBJGetFORMIcon(HCTL) { return 0; }

void IOBJSetFORMMax(HCTL object, UINT value) { object->maxButton = value; }
int IOBJGetFORMMax(HCTL object) { return LOWORD(object->maxButton); }
void IOBJSetFORMMin(HCTL object, UINT value) { object->minButton = value; }
int IOBJGetFORMMin(HCTL object) { return LOWORD(object->minButton); }
void IOBJSetFORMHasCaption(HCTL object, UINT value) { object->hasCaption = value; }
int IOBJGetFORMHasCaption(HCTL object) { return LOWORD(object->hasCaption); }
void IOBJSetFORMSysmenu(HCTL object, UINT value) { object->sysMenu = value; }
int IOBJGetFORMSysmenu(HCTL object) { return LOWORD(object->sysMenu); }

// Fires nothing: it only brings the form's surface up to date when the object and the
// event name are known.
int FORMEvent(HCTL formObject, const char* objectName, const char* eventName) {
    if (!formObject || !objectName || !eventName) return 0;
    HCTL object = IDSGNFindObjectByName(formObject->form, objectName);
    if (!object) return 0;
    if (IOBJFindStdEventByName(eventName) || IOBJGetEventNumber(object, eventName) >= 0)
        UpdateWindow(formObject->form->surface);
    return 0;
}

int FORMRun(HCTL, const char* caption) {
    MessageBoxA(nullptr, "Run No longer implemented", caption ? caption : "", MB_TASKMODAL | MB_OK);
    return 0;
}

TRList* FORMCreateList(void* formArgument) {
    auto* form = static_cast<TRForm*>(formArgument);
    return form ? LISTCreate(form->heap) : nullptr;
}

}  // extern "C"
