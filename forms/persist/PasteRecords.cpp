// Object records pasted into a form that already has its objects: the designer's
// clipboard and undo files and the control record files. A pasted object gets its stored
// name only when that is free, the next tab index, and, when pasted straight into the
// paste's container, the paste's offset; the caller z-orders and selects what came.
#include <algorithm>
#include "PasteRecords.h"

namespace {

enum RecordRead { kNoRecord, kBadRecord, kFormRecord, kEndRecord, kObjectRecord };

// One record into the form. Nothing left at all (not even a header's first word) is told
// apart from a header that breaks off, which is damage.
RecordRead PasteOne(TRFILEARG file, TRForm* form, TRPasteContext& paste, IObject** made) {
    uint16_t length = 0, type = 0, version = 0, check = 0;
    if (!FileReadU16(file, &length)) return kNoRecord;
    if (length > 6 || !FileReadU16(file, &type) || !FileReadU16(file, &version) || !FileReadU16(file, &check) ||
        check != kRecordCheck)
        return kBadRecord;
    if (type == kRecordForm) return kFormRecord;
    if (type == kRecordEnd) return kEndRecord;
    if ((type & 0xFF00) != kRecordObject) {
        MessageBoxA(form->surface, "Bad record header", "Invalid record", MB_OK | MB_ICONSTOP | MB_TASKMODAL);
        return kBadRecord;
    }
    FormIoState state;
    state.paste = &paste;
    int before = paste.count;
    IObject* object = ReadObjectBody(file, form, state);
    if (!object) {
        // A record that breaks off leaves nothing half made behind.
        while (paste.count > before) IOBJDelete(paste.objects[--paste.count]);
        return kBadRecord;
    }
    FinishReadObject(object);
    *made = object;
    return kObjectRecord;
}

bool Inside(IObject* object, bool (*chosen)(IObject*, IObject*), IObject* root) {
    for (IObject* up = object; up; up = up->container)
        if (chosen(up, root)) return true;
    return false;
}

bool IsSelected(IObject* object, IObject*) { return (object->flags & OBJ_SELECTED) != 0; }
bool IsRoot(IObject* object, IObject* root) { return object == root; }

// The objects of the form in file order (parents first) that the predicate picks, each
// as an object record.
bool WriteChosen(TRFILEARG file, TRForm* form, bool (*chosen)(IObject*, IObject*), IObject* root) {
    IObject** order = nullptr;
    int count = FormObjectsInFileOrder(form, &order);
    bool ok = count > 0;
    FormIoState state;
    for (int i = 1; ok && i < count; ++i) {
        IObject* object = order[i];
        if (ObjectClassIndex(object) == kClassMenuBar || !Inside(object, chosen, root)) continue;
        ok = WriteRecordHeader(file, uint16_t(kRecordObject + (ObjectClassIndex(object) & 0xFF))) == 0 &&
             WriteObjectBody(file, object, true, state);
    }
    MEMFree(order);
    return ok;
}

}  // namespace

bool WriteSelectedRecords(TRFILEARG file, TRForm* form) {
    return WriteChosen(file, form, IsSelected, nullptr) && WriteRecordHeader(file, kRecordEnd) == 0;
}

bool PasteRecords(TRFILEARG file, TRForm* form, TRPasteContext& paste, bool endRecordRequired) {
    RecordRead read;
    IObject* made = nullptr;
    while ((read = PasteOne(file, form, paste, &made)) == kObjectRecord) {}
    bool ok = read == kEndRecord || (read == kNoRecord && !endRecordRequired);
    if (!ok) DiscardPasted(form, paste);
    return ok;
}

void DiscardPasted(TRForm* form, TRPasteContext& paste) {
    while (paste.count > 0) {
        IObject* object = paste.objects[--paste.count];
        // A container taken back takes its contents along: an object no longer in the
        // form is gone already, and only its address may be compared, never read.
        if (std::find(form->objects, form->objects + form->objectCount, object) != form->objects + form->objectCount)
            IOBJDelete(object);
    }
}

void RenumberPasted(TRPasteContext& paste) {
    for (int i = 0; i < paste.count; ++i) IOBJAssignNewId(paste.objects[i]);
    for (int i = 0; i < paste.count; ++i) {
        IObject* parent = paste.objects[i]->parent;
        paste.objects[i]->containerId = parent ? parent->objectId : -1;
    }
}

extern "C" {

INT_PTR IDSGNPasteRecord(void* file, void* formArgument, TRPasteContext* paste) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form || !paste || !FormObject(form)) return -1;
    IObject* made = nullptr;
    switch (PasteOne(file, form, *paste, &made)) {
    case kFormRecord: return 0;
    case kEndRecord: return 1;
    case kObjectRecord: return INT_PTR(made);
    default: return -1;
    }
}

// The object and everything inside it, parents first, with no end record.
int IDSGNWriteControlToFile(void* formArgument, HCTL object, void* file) {
    auto* form = static_cast<TRForm*>(formArgument);
    if (!form || !object || object->form != form || object == FormObject(form)) return -1;
    bool ok = FileWriteU16(file, 0) && FileWriteU16(file, 0) && WriteChosen(file, form, IsRoot, object);
    return ok ? 0 : -1;
}

HCTL IDSGNReadControlsFromFile(void* formArgument, HCTL container, void* file) {
    auto* form = static_cast<TRForm*>(formArgument);
    uint16_t dx = 0, dy = 0;
    if (!form || !FormObject(form) || !FileReadU16(file, &dx) || !FileReadU16(file, &dy)) return nullptr;
    TRPasteContext paste = {1, int16_t(dx), int16_t(dy), container ? container : FormObject(form), nullptr, 0, 0};
    UINT wasLoading = form->loading;
    form->loading = 1;
    bool ok = PasteRecords(file, form, paste, false);
    form->loading = wasLoading;
    HCTL last = ok && paste.count ? paste.objects[paste.count - 1] : nullptr;
    if (last) {
        RenumberPasted(paste);
        IOBJBringToTopInOrder(paste.objects, paste.count);
        if (form->mode == kModeDesign)
            for (int i = 0; i < paste.count; ++i) TRInternalCallback(form->instance, form, 414, LPARAM(paste.objects[i]));
    }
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
