// The script list of an object record: one entry per event with a script, then u16 0.
#include <cstring>
#include "FormRecords.h"

void EnsureScriptTable(IObject* object) {
    if (object->scripts) return;
    UINT count = IOBJGetEventCount(object);
    if (count) object->scripts = static_cast<SCRIPTENTRY*>(MEMAlloc(object->form->heap, UINT(count * sizeof(SCRIPTENTRY))));
}

bool WriteScriptList(TRFILEARG file, IObject* object) {
    UINT count = IOBJGetEventCount(object);
    for (UINT e = 0; object->scripts && e < count; ++e) {
        const SCRIPTENTRY& entry = object->scripts[e];
        if (!entry.text || !entry.text[0]) continue;
        bool ok = FileWriteU16(file, kScriptTag) && TRFileWriteString(file, IOBJGetEventName(object, e)) >= 0 &&
                  TRFileWriteString(file, entry.text) >= 0 && FileWriteU16(file, uint16_t(entry.firstLine)) &&
                  FileWriteU16(file, uint16_t(entry.lastLine));
        if (!ok) return false;
    }
    return FileWriteU16(file, 0);
}

namespace {

// Scripts of OLE container controls wait for their events, known only after the
// control's own data is loaded; others go straight to their event.
bool TakeScript(IObject* object, const char* eventName, const char* text, UINT staged, uint16_t first, uint16_t last) {
    if (IsOleContainerClass(object->cls)) {
        if (IOBJSetScriptByName(object, eventName, text, int(staged)) != 0) return false;
        object->stagedScripts[staged].firstLine = first;
        object->stagedScripts[staged].lastLine = last;
        return true;
    }
    int index = IOBJGetEventNumber(object, eventName);
    if (index < 0) return true;  // an event the class no longer has: its script is dropped
    IOBJSetScript(object, eventName, text, FALSE);
    if (object->scripts) {
        object->scripts[index].firstLine = first;
        object->scripts[index].lastLine = last;
    }
    return true;
}

}  // namespace

bool ReadScriptList(TRFILEARG file, IObject* object, int version) {
    for (UINT staged = 0;; ++staged) {
        uint16_t tag = 0;
        if (!FileReadU16(file, &tag)) return false;
        if (tag == 0) return true;
        char eventName[kEventNameSize];
        char* text = nullptr;
        uint16_t first = 0, last = 0;
        bool ok = TRFileReadString(file, eventName, sizeof eventName) >= 0 && TRFileReadStringPtr(file, &text) == 0 &&
                  (version < kFirstLineRangeVersion || (FileReadU16(file, &first) && FileReadU16(file, &last)));
        if (ok) {
            if (strcmp(eventName, "declare") == 0) strcpy(eventName, "Common");
            ok = TakeScript(object, eventName, text, staged, first, last);
        }
        MEMFree(text);
        if (!ok) return false;
    }
}
