// Compile and run-time errors of a form's module: the form's error list and the line
// marks of the event scripts (a growable byte of mark bits per script line).
#include <cstdio>
#include <cstring>
#include <vector>
#include "ScriptBridge.h"

namespace {

constexpr int kErrorEntries = kMaxErrors - 1;

// A line mask: the row count, then one byte of mark bits per row.
struct LineMask {
    uint32_t rows;
    uint8_t bits[1];
};

UINT MaskBytes(uint32_t rows) { return UINT(offsetof(LineMask, bits) + (rows ? rows : 1)); }

LineMask* GrowMask(TRForm* form, SCRIPTENTRY& entry, uint32_t rows) {
    auto* mask = static_cast<LineMask*>(entry.lineMask);
    if (mask && mask->rows >= rows) return mask;
    auto* grown = static_cast<LineMask*>(mask ? MEMReAlloc(mask, MaskBytes(rows)) : MEMAlloc(form->heap, MaskBytes(rows)));
    if (!grown) return mask;
    uint32_t had = mask ? grown->rows : 0;
    memset(grown->bits + had, 0, rows - had);
    grown->rows = rows;
    entry.lineMask = grown;
    return grown;
}

uint8_t OrRows(const LineMask* mask) {
    uint8_t any = 0;
    for (uint32_t i = 0; mask && i < mask->rows; ++i) any |= mask->bits[i];
    return any;
}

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
    auto* mask = static_cast<LineMask*>(entry.lineMask);
    if (!mask) return;
    for (uint32_t i = 0; i < mask->rows; ++i) mask->bits[i] &= uint8_t(~bits);
    entry.anyMark = OrRows(mask);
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
    snprintf(buffer, sizeof buffer, "[%d] %s", line, text ? text : "");
    IObject* formObject = FormObject(form);
    UINT first = formObject && formObject->scripts ? UINT(formObject->scripts[0].firstLine) : 0;
    Record(form, FormString(form, buffer), first, uint16_t(number));
    return 0;
}

int IDSGNAddRunError(TRForm* form, int line, const char* text) {
    if (!form) return 0;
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
    auto* mask = static_cast<const LineMask*>(entry.lineMask);
    std::vector<int> rows;
    for (uint32_t i = 0; mask && i < mask->rows; ++i)
        if (mask->bits[i] & bits) rows.push_back(int(i));
    return rows;
}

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
    LineMask* mask = GrowMask(object->form, entry, uint32_t(line) + 1);
    if (!mask || mask->rows <= uint32_t(line)) return 0;
    entry.markChanged = 1;
    uint8_t& row = mask->bits[line];
    if (mode == 0) row |= uint8_t(bits);
    else if (mode == 1) row &= uint8_t(~bits);
    else row = (row & bits) ? uint8_t(row & ~bits) : uint8_t(row | bits);
    entry.anyMark = OrRows(mask);
    return 0;
}

UINT IOBJGetLineMarks(HCTL object, const char* eventName, int line) {
    int index = object && object->scripts && eventName ? IOBJGetEventNumber(object, eventName) : -1;
    if (index < 0 || line < 0) return 0;
    auto* mask = static_cast<const LineMask*>(object->scripts[index].lineMask);
    return mask && uint32_t(line) < mask->rows ? mask->bits[line] : 0;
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
