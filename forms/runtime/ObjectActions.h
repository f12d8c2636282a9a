// What the object tree's action callback does with the run copy (RunCopy.cpp); its
// records of form files are written by IDSGNWriteRecord (kv.h).
#pragma once
#include "Engine.h"

// The run copy of one design object, made inside the run copy of its container while the
// form runs on a run copy; null otherwise or when it cannot be made.
HCTL IDSGNDuplicateObject(TRForm* form, HCTL design);
