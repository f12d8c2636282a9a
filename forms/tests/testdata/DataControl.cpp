// A data-control module for the engine's tests, written against the exported interface
// only: one data-control class, the entry that lists the data controls of a form, and
// the entry that hears of bound controls' focus changes (kept for the tests to read).
// Its controls share one record set of a single field, "Name": they move the current
// record (0x102F), hand out bookmarks and field values (0x102C) and log what they were
// asked for.
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "kv.h"

namespace {

struct FocusReport {
    HCTL object;
    int action;
};
std::vector<FocusReport> g_reports;

std::vector<std::string> g_records;
int g_current = 0;
std::vector<uint16_t> g_methods;  // the actions of 0x102F, oldest first

HLSTR NewBookmark(int record) {
    int32_t index = record;
    return TRCreateHlstr(&index, sizeof index);
}

// The record a bookmark names; -1 for a bookmark of nothing here.
int RecordOf(HLSTR bookmark) {
    UINT length = 0;
    const char* bytes = bookmark ? TRDerefHlstrLen(bookmark, &length) : nullptr;
    int32_t index = -1;
    if (bytes && length == sizeof index) memcpy(&index, bytes, sizeof index);
    return index >= 0 && index < int(g_records.size()) ? index : -1;
}

LRESULT Method(TRBindingBlock* block) {
    g_methods.push_back(block->action);
    int last = int(g_records.size()) - 1;
    switch (block->action) {
    case 0x40: g_current = 0; return 0;
    case 0x41: g_current = g_current < last ? g_current + 1 : last; return 0;
    case 0x42: g_current = g_current > 0 ? g_current - 1 : 0; return 0;
    case 0x43: g_current = last; return 0;
    case 18: {
        int record = RecordOf(block->bookmark);
        if (record < 0) return 1;
        g_current = record;
        return 0;
    }
    default: return 1;
    }
}

LRESULT Request(TRBindingBlock* block) {
    if (block->action == 18) {
        int record = block->number == LPARAM(0x80000000) ? 0
                     : block->number == 1                 ? RecordOf(block->bookmark) + 1
                                                          : g_current;
        if (record < 0 || record >= int(g_records.size())) {
            block->status |= 4;
            block->bookmarkValue = nullptr;
            return 0;
        }
        block->bookmarkValue = NewBookmark(record);
        return 0;
    }
    const char* field = block->fieldName ? TRDerefHsz(block->fieldName) : "";
    if (block->action != 0 || _stricmp(field, "Name") != 0) return 1;
    int record = block->bookmark ? RecordOf(block->bookmark) : g_current;
    if (record < 0) return 1;
    block->value = TRCreateHsz(nullptr, g_records[size_t(record)].c_str());
    return 0;
}

LRESULT CALLBACK DataProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* block = reinterpret_cast<TRBindingBlock*>(lParam);
    if (message == 0x102F && block) return Method(block);
    if (message == 0x102C && block) return Request(block);
    return TRDefControlProc(object, window, message, wParam, lParam);
}

const TRLISTENTRY kProperties[] = {TR_STDENTRY(0), 0};
const TRLISTENTRY kEvents[] = {0};
const MODEL kModel = {0x300, 0, DataProc, 0, 0, 0, 1, "data", "KVTestData", nullptr, kProperties, kEvents, 0, 0, 0, 1};

bool IsDataControl(HCTL object) { return strcmp(TRGetControlModel32(object)->model.className, "KVTestData") == 0; }

}  // namespace

extern "C" {

BOOL WINAPI VBINITCC(USHORT, BOOL) { return TRRegisterModel(nullptr, &kModel); }

// 4098: the first data control of the object's form; 4099: the one after the given one.
HCTL WINAPI DataControl_GetDataControl(HCTL object, UINT code) {
    HCTL candidate = TRGetControl(object, code);
    while (candidate && !IsDataControl(candidate)) candidate = TRGetControl(candidate, 4099);
    return candidate;
}

LRESULT WINAPI BoundControl_Action(HCTL object, int, int action) {
    g_reports.push_back({object, action});
    return 0;
}

// The focus reports so far: objects and actions (1 gained, 2 lost), oldest first.
int TestDataReports(HCTL* objects, int* actions, int size) {
    int count = 0;
    for (const FocusReport& report : g_reports)
        if (count < size) objects[count] = report.object, actions[count++] = report.action;
    return int(g_reports.size());
}
void TestDataClearReports(void) { g_reports.clear(); }

// A new record set (`count` texts), positioned at its first record, with an empty log.
void TestDataSetRecords(const char* const* texts, int count) {
    g_records.assign(texts, texts + count);
    g_current = 0;
    g_methods.clear();
}
int TestDataCurrentRecord(void) { return g_current; }
// The 0x102F actions so far, oldest first.
int TestDataMethods(uint16_t* actions, int size) {
    int count = 0;
    for (uint16_t action : g_methods)
        if (count < size) actions[count++] = action;
    return int(g_methods.size());
}

}  // extern "C"
