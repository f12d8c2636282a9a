// Object records read into a form that already has its objects: the designer's paste
// and undo, and the control record files of hosts.
#pragma once
#include <vector>
#include "FormRecords.h"

enum PasteMode : uint8_t { kModePaste = 1, kModeUndo = 2 };

struct PasteContext {
    uint8_t mode = kModePaste;
    int32_t left = 0, top = 0;      // subtracted from the pasted group's top-level rectangles (paste only)
    IObject* target = nullptr;      // the container of the group's top-level objects (the form object for the form)
    std::vector<IObject*> created;  // in record order
};

// The container a pasted record names by its saved id: one pasted before it, else the target.
IObject* PasteContainer(const PasteContext& context, int savedId);

enum PasteRecordResult {
    kPasteNoRecord = -2, kPasteBad = -1, kPasteFormRecord = 0, kPasteEndRecord = 1, kPasteObject = 2
};
// Reads one record: kPasteNoRecord when not even a record header is left, kPasteBad for a
// record of an unknown type or one that breaks off. An object record creates the object in
// the form and appends it to the context's list; its saved name stays only when unique.
int IDSGNPasteRecord(TRFILEARG file, TRForm* form, PasteContext& context);

// The selected objects of the form and everything inside them, parents first, each as an
// object record with its scripts, then the end record.
bool WriteSelectedRecords(TRFILEARG file, TRForm* form);
// One object and everything inside it, as WriteSelectedRecords writes them.
bool WriteObjectRecords(TRFILEARG file, IObject* object);

// Takes back every object the context created (the newest first), leaving the form as it was.
void DiscardPasted(TRForm* form, PasteContext& context);
