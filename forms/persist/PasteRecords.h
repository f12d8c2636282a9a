// Object records read into a form that already has its objects: the designer's paste
// and undo, and the control record files of hosts. The exported entry points
// (IDSGNPasteRecord, IDSGNWriteControlToFile, IDSGNReadControlsFromFile and the host-file
// forms) are declared in kv.h; these are the engine's own uses of the same records.
#pragma once
#include "FormRecords.h"

// The selected objects of the form and everything inside them, parents first, each as an
// object record with its scripts, then the end record.
bool WriteSelectedRecords(TRFILEARG file, TRForm* form);

// Records after the header until the end record (or, when `endRecordRequired` is false,
// until the file's end) pasted into the form through `paste`. A form record, a record of
// an unknown type or one that breaks off takes back everything pasted so far (the form is
// left as it was) and answers false.
bool PasteRecords(TRFILEARG file, TRForm* form, TRPasteContext& paste, bool endRecordRequired);

// Takes back every object the paste made into `form` (the newest first) and forgets them.
void DiscardPasted(TRForm* form, TRPasteContext& paste);

// Pasted objects take ids after the form's largest, and their containers' new ids.
void RenumberPasted(TRPasteContext& paste);
