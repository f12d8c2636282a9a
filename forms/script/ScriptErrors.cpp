// Compile and run-time errors of a form's module: the form's error list and the line
// marks of the event scripts (a growable byte of mark bits per script line).
#include <cstdio>
#include <cstring>
#include <vector>
#include "ScriptBridge.h"
#include "../designer/LineMasks.h"

namespace {

// Turns compile and run-time errors into entries of the form's error list and, where a module line
// falls inside an event script, into a mark bit on that script line. IDSGNAddError and
// IDSGNAddRunError look up the object, event and offset behind a line, then use Record and
// IOBJMarkLine. An entry's anyMark is recomputed after its line mask changes.
constexpr int kErrorEntries = kMaxErrors - 1;

// Takes ownership of text: it is stored until FreeFormErrors releases it, or freed here when the
// list is full, so callers must not use it afterwards. A null text adds no entry.
void Record(TRForm* form, char* text, UINT line, uint16_t number) {
    if (form->errorCount >= kErrorEntries || !text) {
        MEMFree(text);
        return;
    }
    form->errorTexts[form->errorCount] = text;
    form->errorLines[form->errorCount] = line;
    form->errorNumbers[form->errorCount] = number;
    ++form->errorCount;
}

void ClearEntryMarks(SCRIPTENTRY& entry, UINT bits) {
    MASKClearMarks(entry.lineMask, uint8_t(bits));
    entry.anyMark = MASKOrRows(entry.lineMask);
}

void ClearObjectMarks(IObject* object, UINT bits) {
    for (UINT e = 0; object && object->scripts && e < IOBJGetEventCount(object); ++e)
        ClearEntryMarks(object->scripts[e], bits);
}

}  // namespace

int IDSGNAddError(TRForm* form, int number, int line, const char* text) {
    if (!form) return 0;
    HCTL object = nullptr;
    const char* eventName = nullptr;
    int offset = 0;
    if (IDSGNGetSubEventFromLine(form, line, &object, &eventName, &offset) == 0 && object) {
        IOBJMarkLine(object, eventName, offset, 2, 0);
        Record(form, FormString(form, text), UINT(line), uint16_t(number));
        return 0;
    }
    char buffer[300];
    // No event script holds this line, so its number goes into the text, as in "[12] message", and
    // the entry points at the start of the form's first script, or at 0 without one.
    snprintf(buffer, sizeof buffer, "[%d] %s", line, text ? text : "");
    IObject* formObject = FormObject(form);
    UINT first = formObject && formObject->scripts ? UINT(formObject->scripts[0].firstLine) : 0;
    Record(form, FormString(form, buffer), first, uint16_t(number));
    return 0;
}

int IDSGNAddRunError(TRForm* form, int line, const char* text) {
    if (!form) return 0;
    // Recorded before the lookup, so an error outside the event scripts still keeps its module
    // line; only the mark depends on finding a script.
    Record(form, FormString(form, text), UINT(line), 0);
    HCTL object = nullptr;
    const char* eventName = nullptr;
    int offset = 0;
    if (IDSGNGetSubEventFromLine(form, line, &object, &eventName, &offset) == 0 && object)
        IOBJMarkLine(object, eventName, offset, 8, 0);
    return 0;
}

int IDSGNClearMarks(TRForm* form, UINT bits) {
    for (int i = 0; i < form->objectCount; ++i) ClearObjectMarks(form->objects[i], bits);
    ClearObjectMarks(form->menuBar, bits);
    return 0;
}

void FreeFormErrors(TRForm* form) {
    for (int i = 0; i < form->errorCount; ++i) MEMFree(form->errorTexts[i]);
    form->errorCount = 0;
}

std::vector<int> MarkedRows(const SCRIPTENTRY& entry, UINT bits) {
    std::vector<int> rows;
    for (int i = 0; i < MASKRows(entry.lineMask); ++i)
        if (MASKGet(entry.lineMask, i) & bits) rows.push_back(i);
    return rows;
}

// A number outside 1 to 0xFFFF leaves the buffer untouched, while a string that cannot be loaded
// leaves it empty.
bool TRErrorString(int number, char* buffer, int size) {
    if (number <= 0 || number > 0xFFFF) return false;
    buffer[0] = 0;
    return LoadStringA(EngineModule(), UINT(number), buffer, size) > 0;
}

extern "C" {

int IOBJMarkLine(HCTL object, const char* eventName, int line, UINT bits, int mode) {
    if (!object->scripts) return 0xFFFF;
    int index = eventName ? IOBJGetEventNumber(object, eventName) : -1;
    if (index < 0) return -113;
    if (mode < 0 || mode > 2) return -115;
    if (line < 0) return 0;
    SCRIPTENTRY& entry = object->scripts[index];
    uint8_t row = MASKGet(entry.lineMask, line);
    // Mode 0 sets the bits, 1 clears them and 2 toggles them as a group: with bits 0x03 a row of
    // 0x01 becomes 0x00, since one shared bit clears both, and 0x00 becomes 0x03.
    if (mode == 0) row |= uint8_t(bits);
    else if (mode == 1) row &= uint8_t(~bits);
    else row = (row & bits) ? uint8_t(row & ~bits) : uint8_t(row | bits);
    if (!MASKSet(object->form->heap, &entry.lineMask, line, row)) return 0;
    entry.markChanged = 1;
    entry.anyMark = MASKOrRows(entry.lineMask);
    return 0;
}

UINT IOBJGetLineMarks(HCTL object, const char* eventName, int line) {
    int index = object && object->scripts && eventName ? IOBJGetEventNumber(object, eventName) : -1;
    if (index < 0 || line < 0) return 0;
    return MASKGet(object->scripts[index].lineMask, line);
}

int IOBJSetScriptRange(HCTL object, const char* eventName, int first, int last) {
    if (!object->scripts) return -1;
    int index = IOBJGetEventNumber(object, eventName);
    if (index < 0) return -1;
    object->scripts[index].firstLine = first;
    object->scripts[index].lastLine = last;
    return 0;
}

}  // extern "C"
