// Forms: creation, teardown, opening, moving and enumeration.
#include <cstring>
#include <string>
#include "Engine.h"
#include "kvmacro.h"
#include "../designer/Designer.h"

namespace {

constexpr int kFormTableStep = 128;

// Slot 0 is never handed out, so 0 can mean failure here and "no form" to callers. With a capacity
// of 128 and slots 1 to 127 taken, the table grows to 256 and slot 128 is returned.
int FirstFreeFormSlot(TRInstance* instance) {
    for (int slot = 1; slot < instance->formCapacity; ++slot)
        if (!instance->forms[slot]) return slot;
    auto** grown = static_cast<TRForm**>(
        MEMReAlloc(instance->forms, UINT((instance->formCapacity + kFormTableStep) * sizeof(TRForm*))));
    if (!grown) return 0;
    // A null entry marks a free slot and the loops over the table follow any other value as a
    // form, so the added part must be cleared before the new capacity is published.
    memset(grown + instance->formCapacity, 0, kFormTableStep * sizeof(TRForm*));
    instance->forms = grown;
    int slot = instance->formCapacity;
    instance->formCapacity += kFormTableStep;
    return slot;
}

// The record itself is allocated from form->heap, so the heap handle is copied out first and the
// heap is deleted last, after everything that still reads the record.
void FreeFormRecord(TRForm* form) {
    UINT_PTR heap = form->heap;
    GUIFlushBrushCache();
    IDSGNReleaseFormFileData(form);
    IMENUReleaseDesignMenu(form);
    MEMFree(form->objects);
    if (form->objectHeap) HeapDestroy(form->objectHeap);
    MEMFree(form);
    MEMDeleteHeap(heap);
}

// Creates both windows of a form; false when either cannot be made.
bool CreateFormWindows(TRForm* form, const char* caption, DWORD style, HWND parent) {
    HINSTANCE module = GUIGetInstance();
    // The container starts hidden and without size even when the caller's style asks for
    // WS_VISIBLE; TRCreateForm arranges it once the form is complete.
    form->container = CreateWindowExA(0, "TRContainer", caption ? caption : "",
                                      style & ~(WS_VISIBLE | WS_CLIPCHILDREN), 0, 0, 0, 0, parent, nullptr, module,
                                      nullptr);
    if (!form->container) return false;
    // Both windows carry the form record in their first extra slot. Teardown sets these slots to
    // zero before the record is freed, so that late messages find no stale pointer.
    SetWindowLongPtrA(form->container, 0, reinterpret_cast<LONG_PTR>(form));
    form->surface = CreateWindowExA(0, "GuiWindow", caption ? caption : "",
                                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                    form->container, nullptr, module, nullptr);
    // The container stays set in the record when the surface fails; TRCreateForm uses that to
    // decide what it has to destroy.
    if (!form->surface) return false;
    SetWindowLongPtrA(form->surface, 0, reinterpret_cast<LONG_PTR>(form));
    return true;
}

bool CreateBuiltinObjects(TRForm* form) {
    // The form object must be the first one begun, because FormObject takes objects[0] for it.
    // Failing to make it fails the whole form, whereas a form without a menu bar object is
    // accepted.
    IObject* formObject = IDSGNBeginNewObject(form, kClassForm, nullptr);
    if (!formObject) return false;
    // The form object has no window of its own and borrows the surface.
    formObject->window = form->surface;
    IDSGNFinishNewObject(form, formObject);
    if (IObject* menuBar = IDSGNBeginNewObject(form, kClassMenuBar, nullptr)) {
        // Menu events reach the script procedures named after the menu object.
        if (!MEMStringOrEmpty(menuBar->name)[0]) FormStringReplace(form, &menuBar->name, menuBar->cls->model.defaultName);
        IDSGNFinishNewObject(form, menuBar);
    }
    return true;
}

void DeleteAllAndClose(TRForm* form) {
    TRInstance* instance = form->instanceRecord;
    // The host's callback 400 comes before the objects are deleted in design mode and after it
    // otherwise. Keep the two orders apart: a host handling it sees the objects still present only
    // in design mode.
    if (form->mode == kModeDesign) {
        form->loading = 1;
        SetWindowLongPtrA(form->container, 0, 0);
        TRInternalCallback(instance->handle, form, 400, 0);
        IDSGNDeleteAllObjects(form);
        if (form->designerCursor) DestroyCursor(form->designerCursor);
    } else {
        form->shownByScript = 1;
        form->loading = 1;
        SetWindowLongPtrA(form->container, 0, 0);
        IDSGNDeleteAllObjects(form);
        TRInternalCallback(instance->handle, form, 400, 0);
    }
    SetWindowLongPtrA(form->surface, 0, 0);
    form->loading = 0;
}

}  // namespace

IObject* FormObject(TRForm* form) { return form && form->objectCount > 0 ? form->objects[0] : nullptr; }
BOOL FormIsDesign(TRForm* form) { return form && form->mode == kModeDesign; }

// The copy lives in the form's own heap. Null text is stored as an empty string, and a null result
// means the allocation failed.
char* FormString(TRForm* form, const char* text) {
    if (!text) text = "";
    size_t length = strlen(text);
    auto* copy = static_cast<char*>(MEMAlloc(form->heap, UINT(length + 1)));
    if (copy) memcpy(copy, text, length + 1);
    return copy;
}

// The copy is made before the old string is freed, so text may point into the field being
// replaced, and a failed allocation leaves the old value in place.
void FormStringReplace(TRForm* form, char** field, const char* text) {
    char* copy = FormString(form, text);
    if (!copy) return;
    MEMFree(*field);
    *field = copy;
}

// The surface's WM_DESTROY: the form record goes, unless a stopped script still holds it.
void FORMTearDown(TRForm* form) {
    // Only a running form with a stopped script postpones its teardown. It is marked, given resume
    // command 999 and left allocated; all other cases go on to free the record below.
    if (form->mode == kModeRun) {
        form->destroying = 1;
        if (form->stopped) {
            form->destroyedWhileStopped = 1;
            form->stopped = 0;
            form->resumeCommand = 999;
            return;
        }
    }
    // With a run copy both surfaces are bound to the form: the copy goes first, and the
    // surface not yet destroyed forgets the form, which is freed below.
    form->closing = 1;
    IDSGNCancelGesture(form);
    IDSGNLoadDesignForm(form);
    SetWindowLongPtrA(form->surface, 0, 0);
    // These interface references are held by the record, so they are released while it still
    // exists.
    for (IUnknown** held : {&form->keptStorage[0], &form->keptStorage[1], &form->hostInterface})
        if (*held) (*held)->Release(), *held = nullptr;
    DeleteAllAndClose(form);
    // From here on the objects are gone but the record is still valid; FreeFormRecord must stay
    // the last call, since nothing may read the form after it.
    SCRIPTDestroyForm(form);
    for (int i = 0; i < form->errorCount; ++i) MEMFree(form->errorTexts[i]);
    MEMFree(form->componentDescription);
    MEMFree(form->objectFile);
    FreeFormRecord(form);
}

HWND FORMGetFrameWindow(TRForm* form) {
    // The host is asked for the frame window through message 6; an answer of zero means that the
    // container serves as the frame.
    auto frame = reinterpret_cast<HWND>(TRRaiseMessageWide(form->instance, form, 6, 0, 0, 0));
    return frame ? frame : form->container;
}

// Arming or disarming drops each form's placing cursor, so the handles and the bare
// surface show their own cursors again.
void TRArmNewObjects(TRInstance* instance, UINT classIndex) {
    // All forms of the instance are armed alike, so the next object can be placed on whichever
    // form the user picks. A class index of 0 disarms them.
    for (int slot = 1; slot < instance->formCapacity; ++slot)
        if (TRForm* form = instance->forms[slot]) {
            IDSGNStartNewObject(form, classIndex);
            IMENUArm(form, classIndex);
        }
}

extern "C" {

// The slot in the instance's form table doubles as the form's handle. The output handle stays 0
// until everything has succeeded, so a caller never receives the handle of a half-built form.
int TRCreateForm(UINT handle, UINT* formHandle, const char* caption, DWORD style, HWND parent, LPARAM clientData) {
    DebugOutput(0x0008, "Creating a TR form");
    *formHandle = 0;
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance) return TRE_BADINSTANCE;
    int slot = FirstFreeFormSlot(instance);
    UINT_PTR heap = 0;
    MEMCreateHeap(&heap);
    auto* form = slot ? static_cast<TRForm*>(MEMAlloc(heap, sizeof(TRForm))) : nullptr;
    HANDLE objectHeap = form ? HeapCreate(0, 1000, 0) : nullptr;
    // One test covers three failures: without a slot there is no record, and without a record no
    // object heap is made, so objectHeap is null in each case.
    if (!objectHeap) {
        DebugOutput(0x4000, "Form Creation Heap allocation failure");
        MEMFree(form);
        MEMDeleteHeap(heap);
        return -1;
    }
    form->objectHeap = objectHeap;
    form->handle = UINT(slot);
    // The result is not checked here but together with the windows and the built-in objects below,
    // so that one cleanup path serves them all.
    form->objects = static_cast<IObject**>(MEMAlloc(heap, 4 * sizeof(IObject*)));
    form->objectCapacity = 4;
    form->instance = handle;
    form->instanceRecord = instance;
    form->heap = heap;
    form->signature = kFormSignature;
    form->module = GUIGetInstance();
    form->mode = kModeDesign;
    form->pointerMode = 2;
    strcpy(form->name, "BLANK");
    form->gridWidth = 12;
    form->gridHeight = 18;
    form->compileNeeded = 1;
    form->clientData = clientData;
    // The flag stays set while the windows and the built-in objects are made, and is cleared only
    // when the form is complete.
    form->loading = 1;
    form->parent = parent;
    form->componentDescription = static_cast<char*>(MEMAlloc(heap, 8));
    instance->forms[slot] = form;
    SCRIPTCreateForm(form);
    if (!form->objects || !CreateFormWindows(form, caption, style, parent) || !CreateBuiltinObjects(form)) {
        DebugOutput(0x4000, "Form Creation Heap allocation failure");
        // Whether the surface exists decides who frees the record. Freeing it here as well after
        // the surface's teardown would free it twice.
        if (form->surface) {
            DestroyWindow(form->container);  // the surface's teardown frees the form
        } else {
            if (form->container) DestroyWindow(form->container);
            FreeFormRecord(form);
        }
        // Only the local slot number is used here, since the form record is already gone.
        instance->forms[slot] = nullptr;
        return -1;
    }
    form->menuVisible = 1;
    form->loading = 0;
    FORMArrangeContainer(form);
    form->objectFile = FormString(form, "");
    DebugOutput(0x0008, "Creation successfull");
    *formHandle = UINT(slot);
    return TRE_OK;
}

int TRDeleteForm(UINT handle, UINT formHandle) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    // A handle that finds no form counts as already deleted and returns success.
    if (!form) return TRE_OK;
    // The undo file has to go first: destroying the container also destroys the surface, whose
    // teardown can free the record that holds the file name.
    if (form->undoFile[0]) DeleteFileA(form->undoFile);
    DestroyWindow(form->container);
    DebugOutput(0x0008, "Destroyed a TR form");
    return TRE_OK;
}

// A form opened from a file lives in a frame of its own; a file that cannot be read
// takes the frame and the form down again and leaves both outputs cleared.
int TROpenForm(UINT handle, const char* fileName, UINT* formHandle, HWND* window) {
    *formHandle = 0;
    *window = nullptr;
    // An unknown instance gives 0xFFFF, while a missing name, a window failure and an unreadable
    // file all give 1.
    if (!TRSystemFromHandle(handle)) return 0xFFFF;
    if (!fileName || !fileName[0]) return 1;
    HWND frame = CreateWindowExA(0, "TROpenForm", "", WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GUIGetInstance(),
                                 nullptr);
    if (!frame) return 1;
    // The frame keeps the instance handle in its first extra slot and the form handle in the
    // second, which is filled only once the form exists.
    SetWindowLongPtrA(frame, 0, LONG_PTR(handle));
    UINT form = 0;
    // The form's container is a child of the frame, so destroying the frame later takes the
    // container, the surface and the form with it.
    if (TRCreateForm(handle, &form, "", WS_CHILD | WS_VISIBLE, frame, 0) != TRE_OK) {
        DestroyWindow(frame);
        return 1;
    }
    SetWindowLongPtrA(frame, sizeof(LONG_PTR), LONG_PTR(form));
    if (IDSGNLoad(TRFormFromHandle(TRSystemFromHandle(handle), form), fileName, nullptr) != 0) {
        DebugOutput(0x8000, "form file cannot be opened: %s", fileName);
        DestroyWindow(frame);
        return 1;
    }
    *formHandle = form;
    *window = frame;
    return TRE_OK;
}

int TRMoveForm(UINT handle, UINT formHandle, int x, int y, int width, int height) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    // The lookup yields null for a bad instance as well as for a bad form, so the instance is
    // looked up again to choose the error code.
    if (!form) return TRSystemFromHandle(handle) ? TRE_BADFORM : TRE_BADINSTANCE;
    // The position is kept in the form object, in formRect and in the container window, and all
    // three must change together. formRect holds edges, not sizes: x 10 with width 200 gives a
    // right edge of 210.
    if (IObject* formObject = FormObject(form)) {
        formObject->left = x;
        formObject->top = y;
        formObject->width = width;
        formObject->height = height;
    }
    SetRect(&form->formRect, x, y, x + width, y + height);
    MoveWindow(form->container, x, y, width, height, TRUE);
    return TRE_OK;
}

// Since slot 0 is never used, starting after it covers the whole table.
UINT TRGetFirstForm(UINT handle) { return TRGetNextForm(handle, 0); }

UINT TRGetNextForm(UINT handle, UINT formHandle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    if (!instance || formHandle + 1 >= UINT(instance->formCapacity)) return 0;
    // Gaps left by deleted forms are skipped. With forms in slots 2 and 5, the handles 0, 2 and 5
    // give 2, 5 and 0, where 0 ends the enumeration.
    for (UINT slot = formHandle + 1; slot < UINT(instance->formCapacity); ++slot)
        if (instance->forms[slot]) return slot;
    return 0;
}

UINT TRGetActiveForm(UINT handle) {
    TRInstance* instance = TRSystemFromHandle(handle);
    return instance && instance->currentForm ? instance->currentForm->handle : 0;
}

int TRIsFormActive(UINT handle, UINT formHandle) {
    UINT active = TRGetActiveForm(handle);
    // The test for a nonzero handle keeps form handle 0 from matching when no form is active.
    return active && active == formHandle ? 1 : 0;
}

HCTL TRGetFormControl(UINT handle, UINT formHandle) {
    return FormObject(TRFormFromHandle(TRSystemFromHandle(handle), formHandle));
}

UINT TRGetTRFromObject(HCTL object) {
    return object && object->form ? object->form->instance : 0;
}

UINT TRControlGetForm(HCTL object) {
    if (!object || !object->form) return 0;
    TRInstance* instance = object->form->instanceRecord;
    // The handle is found by searching the table for the record, so a form that is not entered
    // there gives 0.
    for (int slot = 1; slot < instance->formCapacity; ++slot)
        if (instance->forms[slot] == object->form) return UINT(slot);
    return 0;
}

// The return value is 0 either way; an unknown form simply reports a count of 0.
int TRFormGetMacroErrorCount(UINT handle, UINT formHandle, uint16_t* count) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    *count = form ? uint16_t(form->errorCount) : 0;
    return 0;
}

int TRFormGetMacroErrorInfo(UINT handle, UINT formHandle, int index, uint16_t* number, char* buffer, UINT size) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    // The index counts from 0. When it is out of range the outputs are left untouched, so callers
    // must check the result before reading them.
    if (!form || index < 0 || index >= form->errorCount) return 0xFFFF;
    *number = form->errorNumbers[index];
    MEMCopyStringN(buffer, form->errorTexts[index], size);
    return 0;
}

int TRFormGetMacroErrorPlace(UINT handle, UINT formHandle, int index, char* procedure, UINT size, int* line) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    if (!form || index < 0 || index >= form->errorCount) return 0xFFFF;
    HCTL object = nullptr;
    const char* eventName = nullptr;
    int offset = 0;
    // The stored line number is translated back to an object, an event and an offset within that
    // event's script.
    const int outside = IDSGNGetSubEventFromLine(form, int(form->errorLines[index]), &object, &eventName, &offset);
    const char* objectName = object ? IOBJGetName(object) : nullptr;
    // The name is built as object_event, with an empty part for whichever is not found, so with
    // neither of them it is a lone underscore.
    std::string name = std::string(objectName ? objectName : "") + "_" + (eventName ? eventName : "");
    MEMCopyStringN(procedure, name.c_str(), size);
    *line = offset + 1;
    return outside ? 1 : 0;
}

// A run-time error reported by the host has no number; the list keeps at most 31.
int TRAddRunError(UINT handle, UINT formHandle, int line, const char* text) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    // Further errors are dropped without notice, and the result is 0 in that case too.
    if (!form || form->errorCount >= kMaxErrors - 1) return 0;
    // The list keeps its own copy of the text, which is freed when the form next starts to run or
    // is torn down.
    form->errorTexts[form->errorCount] = FormString(form, text);
    form->errorLines[form->errorCount] = UINT(line);
    form->errorNumbers[form->errorCount] = 0;
    ++form->errorCount;
    return 0;
}

int TRSetFormMacroClassHandle(UINT handle, UINT formHandle, UINT_PTR scriptClass) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(handle), formHandle);
    if (form) form->scriptClass = scriptClass;
    return 0;
}

}  // extern "C"
