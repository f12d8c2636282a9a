// Object records pasted into a form that already has its objects: the designer's
// clipboard and undo files and the control record files. A pasted object gets its stored
// name only when that is free, the next tab index, and, when pasted straight into the
// paste's container, the paste's offset; the caller z-orders and selects what came.
#include "FormRecords.h"

namespace {

// The control record file's reading: records until the end record or the file's end.
HCTL PasteAll(TRFILEARG file, TRForm* form, TRPasteContext& paste) {
    for (;;) {
        INT_PTR answer = IDSGNPasteRecord(file, form, &paste);
        if (answer == 0 || answer == 1 || answer == -1) break;
        if (form->mode == kModeDesign)
            TRInternalCallback(form->instance, form, 414, LPARAM(answer));
    }
    // Pasted objects take ids of their own, and their children follow the new ids.
    for (int i = 0; i < paste.count; ++i) IOBJAssignNewId(paste.objects[i]);
    for (int i = 0; i < paste.count; ++i)
        if (IObject* parent = paste.objects[i]->parent) paste.objects[i]->containerId = parent->objectId;
    for (int i = 0; i < paste.count; ++i)
        if (paste.objects[i]->window)
            SetWindowPos(paste.objects[i]->window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return paste.count ? paste.objects[paste.count - 1] : nullptr;
}

}  // namespace

extern "C" {

INT_PTR IDSGNPasteRecord(void* file, void* formArgument, TRPasteContext* paste) {
    auto* form = static_cast<TRForm*>(formArgument);
    uint16_t type = 0;
    if (!form || !paste || !FormObject(form) || ReadRecordHeader(file, &type) != 0) return -1;
    if (type == kRecordForm) return 0;
    if (type == kRecordEnd) return 1;
    if ((type & 0xFF00) != kRecordObject) {
        MessageBoxA(form->surface, "Bad record header", "Invalid record", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        return -1;
    }
    FormIoState state;
    state.paste = paste;
    int before = paste->count;
    IObject* object = ReadObjectBody(file, form, state);
    if (!object) {
        // A record that breaks off leaves nothing half made behind.
        while (paste->count > before) IOBJDelete(paste->objects[--paste->count]);
        return -1;
    }
    FinishReadObject(object);
    return INT_PTR(object);
}

int IDSGNWriteControlToFile(void* formArgument, HCTL object, void* file) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form || !object || object == FormObject(form)) return -1;
    FormIoState state;
    bool ok = FileWriteU16(file, 0) && FileWriteU16(file, 0) &&
              WriteRecordHeader(file, uint16_t(kRecordObject + (ObjectClassIndex(object) & 0xFF))) == 0 &&
              WriteObjectBody(file, object, true, state);
    return ok ? 0 : -1;
}

HCTL IDSGNReadControlsFromFile(void* formArgument, HCTL container, void* file) {
    auto* form = static_cast<TRForm*>(formArgument);
    uint16_t dx = 0, dy = 0;
    if (!form || !FormObject(form) || !FileReadU16(file, &dx) || !FileReadU16(file, &dy)) return nullptr;
    TRPasteContext paste = {1, int16_t(dx), int16_t(dy), container ? container : FormObject(form), nullptr, 0, 0};
    form->loading = 1;
    HCTL last = PasteAll(file, form, paste);
    form->loading = 0;
    MEMFree(paste.objects);
    return last;
}

int TRWriteControlToFile(UINT instance, UINT formHandle, HCTL object, LPARAM hostFile) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    TRFile* file = form ? TRFileWrapHost(instance, hostFile) : nullptr;
    if (!file) return -1;
    int result = IDSGNWriteControlToFile(form, object, file);
    TRFileUnwrap(file);
    return result;
}

HCTL TRReadControlFromFile(UINT instance, UINT formHandle, LPARAM hostFile, UINT) {
    TRForm* form = TRFormFromHandle(TRSystemFromHandle(instance), formHandle);
    TRFile* file = form ? TRFileWrapHost(instance, hostFile) : nullptr;
    if (!file) return nullptr;
    HCTL last = IDSGNReadControlsFromFile(form, nullptr, file);
    TRFileUnwrap(file);
    return last;
}

}  // extern "C"
