// Whole-record copies and String stores that reuse the target's String blocks.
#pragma once
#include <cstdint>
#include <vector>
#include "Machine.h"

using RecordCopyPlan = LoadedModule::RecordCopyPlan;

// The copy plan of every type record of `types`, in its order: read once per module, so a
// copy reads no type record.
std::vector<RecordCopyPlan> PlanRecordCopies(const image::ModuleImage& types);

// A plain record (`plan`, its type's) copied over another value of its type: each String's
// text is written into the target's own block, which the heap keeps while the new text
// suits its size, instead of the target's Strings being freed and the source's copied into
// new blocks. False, nothing changed, for any other record or a String either side does
// not plainly own. A String memory fails for keeps its old text and the failure is raised
// on the sink; a source String whose text the engine cannot have made raises 51 there,
// with nothing changed.
bool CopyPlainRecord(zelThread* t, const RecordCopyPlan& plan, uint8_t* target, const uint8_t* source);

// `d = text` written into d's own block, without the heap lock, when d plainly owns a sound
// block of the size the new text would take (the heap would keep it on a resize): the
// bytes after the text read zero, as after that resize. False, d unchanged, otherwise;
// AssignStringDescr then stores.
bool RewriteInOwnBlock(zelThread* t, ZEL_STRING_DESCR* d, const char* text, uint16_t length);
