// A form of the base controls run by the forms engine as a host runs it, for a person's
// mouse and keys on an X server (controls/tests/x11/drive_controls_x11.py drives it): a
// push button bound to the test data control ("Next"), a push button with an access key
// ("&Say") and a menu whose entries have the accelerators Ctrl+K and F5; every one has a
// Basic procedure that prints its name.
//
// The log file gets, one line each: where the buttons' centres are on the screen
// ("place NAME X Y"), "running" once the form runs, every text the procedures print,
// "record N" whenever the data control's current record changes, and "closed" when the
// form has been closed. Usage: controls-session LOGFILE
#include <windows.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include "Engine.h"
#include "Menu.h"

namespace {

FILE* g_log = nullptr;

void Log(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vfprintf(g_log, format, arguments);
    va_end(arguments);
    fputc('\n', g_log);
    fflush(g_log);
}

template <typename T> T DataExport(const char* name) {
    return reinterpret_cast<T>(GetProcAddress(GetModuleHandleA("TRDATA.VBX"), name));
}

LPARAM CALLBACK Host(UINT, UINT, UINT id, LPARAM p1, LPARAM, LPARAM) {
    if (id == 54 && p1) Log("%s", reinterpret_cast<const char*>(p1));  // Print
    if (id == 30) PostQuitMessage(0);                                   // the form closes
    return 0;
}

struct Control {
    const char* className;
    const char* name;
    const char* caption;
    int left, top, width, height;
};

const Control kControls[] = {
    {"KVTestData", "Data1", nullptr, 300, 10, 40, 20},
    {"KVPushButton", "NextButton", "Next", 20, 20, 120, 32},
    {"KVPushButton", "SayButton", "&Say", 20, 70, 120, 32},
    {"KVLabel", "Label1", "Records", 20, 120, 200, 20},
};

struct Script {
    const char* object;
    const char* event;
    const char* text;
};

const Script kScripts[] = {
    {"NextButton", "Click", "Print \"NextButton_Click\""},
    {"SayButton", "Click", "Print \"SayButton_Click\""},
    {"menubar", "MenuSelect", "Print \"Menu\" & Str(MenuId)"},
};

HCTL Named(TRForm* form, const char* name) { return IDSGNFindObjectByName(form, name); }

int SetEntryProperty(HCTL menu, UINT property, int id, LPARAM value) {
    TRArrayValue block = {value, 1, 2, id};
    return TRSetControlProperty(menu, property, LPARAM(&block));
}

// File [Mark Ctrl+K, Refresh F5]: ids 2 and 3.
bool BuildMenu(UINT instance, UINT form) {
    HCTL menu = nullptr;
    return TRBrowseMenuControl(instance, form, &menu) == 0 && TRMenuAppend(menu, 1, 1, "&File", 1) == 0 &&
           TRMenuAppend(menu, 1, 2, "&Mark\\tCtrl+K", 2) == 0 && TRMenuAppend(menu, 1, 3, "&Refresh\\tF5", 2) == 0 &&
           SetEntryProperty(menu, kAccelChar, 2, LPARAM("K")) == 0 && SetEntryProperty(menu, kAccelState, 2, 2) == 0 &&
           SetEntryProperty(menu, kAccelChar, 3, LPARAM("F5")) == 0;
}

bool BuildForm(UINT instance, UINT form) {
    TRForm* record = TRFormFromHandle(TRSystemFromHandle(instance), form);
    IOBJSetName(TRGetFormControl(instance, form), "Main");
    for (const Control& c : kControls) {
        HCTL object = nullptr;
        if (TRFormAddControl(instance, form, c.className, nullptr, &object) != 0 || !object) return false;
        IOBJSetName(object, c.name);
        RECT place;
        GUISetRectSize(&place, c.left, c.top, c.width, c.height);
        IOBJSetPosition(object, &place);
        if (c.caption) TRSetControlProperty(object, TR_STDPROPERTY(12), LPARAM(c.caption));
    }
    // Next moves the data control to its next record (DataAction 6).
    HCTL next = Named(record, "NextButton");
    if (TRSetControlProperty(next, TR_STDPROPERTY(40), LPARAM("Data1")) != 0 || TRSetControlProperty(next, 35, 6) != 0)
        return false;
    if (!BuildMenu(instance, form)) return false;
    for (const Script& s : kScripts) {
        HCTL object = strcmp(s.object, "menubar") == 0 ? record->menuBar : Named(record, s.object);
        if (!object || IOBJSetScript(object, s.event, s.text, FALSE) != 0) return false;
    }
    return true;
}

void LogPlace(TRForm* form, const char* name) {
    HCTL object = Named(form, name);
    RECT client;
    GetClientRect(object->window, &client);
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(object->window, &centre);
    Log("place %s %ld %ld", name, long(centre.x), long(centre.y));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !(g_log = fopen(argv[1], "w"))) return 2;
    UINT instance = 0, form = 0;
    if (TRCreate(&instance, nullptr, GetModuleHandleA("KV.dll"), TRF_EVENTS | TRF_DESIGN | TRF_RUN) != 0 ||
        TRRegisterCallback(instance, Host, 0) != 0)
        return 1;
    // The form declares its objects to its script module itself: this host gives them no
    // script classes.
    TRObjectSetFlags(instance, TRF_DECLAREOBJECTS, TRF_DECLAREOBJECTS);
    if (TRRegisterModelFile(instance, "KVCNTRL.KVX") != 0 || TRRegisterModelFile(instance, "TRDATA.VBX") != 0) return 1;
    const char* const records[] = {"Apple", "Banana", "Cherry", "Damson"};
    DataExport<void (*)(const char* const*, int)>("TestDataSetRecords")(records, 4);
    auto currentRecord = DataExport<int (*)()>("TestDataCurrentRecord");
    if (TRCreateForm(instance, &form, "Main", WS_OVERLAPPEDWINDOW, nullptr, 0) != 0 || !BuildForm(instance, form)) return 1;
    TRForm* record = TRFormFromHandle(TRSystemFromHandle(instance), form);
    TRMoveForm(instance, form, 40, 40, 400, 220);
    ShowWindow(record->container, SW_SHOW);
    SetForegroundWindow(record->container);
    if (TRFormAttrSet(instance, form, 3, 3) != 0 || record->mode != kModeRun) return 1;
    SetWindowTextA(record->container, "Controls Session");
    UpdateWindow(record->container);
    LogPlace(record, "NextButton");
    LogPlace(record, "SayButton");
    Log("running");

    int shown = currentRecord();
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        if (int now = currentRecord(); now != shown) {
            Log("record %d", now);
            shown = now;
        }
    }
    Log("closed");
    TRDestroy(instance);
    fclose(g_log);
    return 0;
}
