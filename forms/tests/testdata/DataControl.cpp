// A data-control module for the engine's tests, written against the exported interface
// only: one data-control class, the entry that lists the data controls of a form, and
// the entry that hears of bound controls' focus changes (kept for the tests to read).
#include <windows.h>
#include <cstring>
#include <vector>
#include "kv.h"

namespace {

struct FocusReport {
    HCTL object;
    int action;
};
std::vector<FocusReport> g_reports;

LRESULT CALLBACK DataProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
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

}  // extern "C"
