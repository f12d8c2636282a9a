// Pasted object records: written for the selection (or one object) and read back into a
// form as new objects, inside the target container or inside containers pasted with them.
#include <algorithm>
#include "PasteRecords.h"

namespace {

bool Inside(IObject* object, bool (*chosen)(IObject*, IObject*), IObject* root) {
    for (IObject* up = object; up; up = up->container)
        if (chosen(up, root)) return true;
    return false;
}

bool IsSelected(IObject* object, IObject*) { return (object->flags & OBJ_SELECTED) != 0; }
bool IsRoot(IObject* object, IObject* root) { return object == root; }

// The objects of the form in file order (parents first) that the predicate picks.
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
    return ok && WriteRecordHeader(file, kRecordEnd) == 0;
}

IObject* WindowParent(IObject* object) { return object->container ? object->container : FormObject(object->form); }

// A saved name that another object of the form (or another form) already has gives way
// to a fresh default name.
void KeepNameUnique(TRForm* form, IObject* object) {
    char saved[kTextSize];
    MEMCopyStringN(saved, object->name ? object->name : "", sizeof saved);
    FormStringReplace(form, &object->name, "");
    if (saved[0] && IDSGNIsNameUnique(form, saved)) {
        FormStringReplace(form, &object->name, saved);
        return;
    }
    char fresh[300];
    IDSGNGetUniqueName(form, object->cls->model.defaultName, fresh);
    FormStringReplace(form, &object->name, fresh);
}

}  // namespace

IObject* PasteContainer(const PasteContext& context, int savedId) {
    for (IObject* object : context.created)
        if (object->objectId == savedId) return object;
    return context.target;
}

int IDSGNPasteRecord(TRFILEARG file, TRForm* form, PasteContext& context) {
    // Nothing left at all ends the records; a header that breaks off is damage.
    uint16_t length = 0, type = 0, version = 0, check = 0;
    if (!FileReadU16(file, &length)) return kPasteNoRecord;
    if (length > 6 || !FileReadU16(file, &type) || !FileReadU16(file, &version) || !FileReadU16(file, &check) ||
        check != kRecordCheck)
        return kPasteBad;
    if (type == kRecordForm) return kPasteFormRecord;
    if (type == kRecordEnd) return kPasteEndRecord;
    if ((type & 0xFF00) != kRecordObject) {
        DebugOutput(kTraceFormat, "Invalid record: Bad record header");
        return kPasteBad;
    }
    FormIoState state;
    state.paste = &context;
    int before = form->objectCount;
    IObject* object = ReadObjectBody(file, form, state);
    // A record that breaks off after its object was begun leaves that object behind.
    if (!object && form->objectCount > before) context.created.push_back(form->objects[form->objectCount - 1]);
    if (!object) return kPasteBad;
    context.created.push_back(object);
    FinishReadObject(object);
    KeepNameUnique(form, object);
    // The saved tab place may be another object's by now: the object joins the end.
    if (IOBJAllowTab(object)) IOBJSetNewTabIndex(form, object);
    if (context.mode == kModePaste && WindowParent(object) == context.target && (context.left || context.top))
        OffsetRect(&object->rect, -context.left, -context.top);
    return kPasteObject;
}

bool WriteSelectedRecords(TRFILEARG file, TRForm* form) { return WriteChosen(file, form, IsSelected, nullptr); }

bool WriteObjectRecords(TRFILEARG file, IObject* object) { return WriteChosen(file, object->form, IsRoot, object); }

void DiscardPasted(TRForm* form, PasteContext& context) {
    for (auto it = context.created.rbegin(); it != context.created.rend(); ++it) {
        IObject* object = *it;
        bool live = std::find(form->objects, form->objects + form->objectCount, object) != form->objects + form->objectCount;
        if (live) IOBJDeleteObject(object);
    }
    context.created.clear();
}
