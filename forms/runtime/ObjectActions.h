// What the object tree's action callback does with the form file and the run copy
// (ObjectRecords.cpp, RunCopy.cpp).
#pragma once
#include "Engine.h"

// One record of the flat form file: an object's record with its scripts, the form
// record's header (object null) or the end record (both null); 0 or -1.
int IDSGNWriteRecord(void* file, TRForm* form, HCTL object);
// The run copy of one design object, made inside the run copy of its container while the
// form runs on a run copy; null otherwise or when it cannot be made.
HCTL IDSGNDuplicateObject(TRForm* form, HCTL design);
