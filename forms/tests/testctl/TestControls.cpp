// A small control module for the engine's tests: a push button superclassing the system
// button, a container frame, a graphical shape, a control invisible at run time and a
// plain label. Frames, shapes and labels paint solid colours so a rendered form shows
// where they lie.
#include <windows.h>
#include <cstring>
#include <vector>
#include "kv.h"

namespace {

int g_termCount = 0;
int g_lastVersion = 0, g_lastRunFlag = -1;
std::vector<UINT> g_messages;  // control messages (0x1000 and up) the controls received

void FillClient(HWND window, HDC given, COLORREF colour) {
    PAINTSTRUCT ps;
    HDC dc = given ? given : BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (!given) EndPaint(window, &ps);
}

LRESULT Painting(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam, COLORREF colour) {
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        FillClient(window, reinterpret_cast<HDC>(wParam), colour);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    if (message >= 0x1000 && message < 0x2000) g_messages.push_back(message);
    return TRDefControlProc(object, window, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= 0x1000 && message < 0x2000) g_messages.push_back(message);
    return TRDefControlProc(object, window, message, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK FrameProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Painting(object, window, message, wParam, lParam, RGB(0, 0, 255));
}

LRESULT CALLBACK LabelProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Painting(object, window, message, wParam, lParam, RGB(0, 255, 0));
}

LRESULT CALLBACK ShapeProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == 0x1014) {
        FillClient(window, reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
        return 0;
    }
    return Painting(object, window, message, wParam, lParam, RGB(255, 0, 0));
}

LRESULT CALLBACK TimerProc(HCTL object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ButtonProc(object, window, message, wParam, lParam);
}

const PROPINFO kValue = {"Value", 0x00002203, 0, 0, 5, nullptr, 0};
const PROPINFO kNameless = {nullptr, 0x3, 0, 0, 0, nullptr, 0};
const PROPINFO kStyle = {"Style", 0x00002206, 4, 0, 1, "0 - Flat\0" "1 - Raised\0", 1};

const TRLISTENTRY kButtonProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), TR_STDENTRY(10), TR_STDENTRY(28),
                                         reinterpret_cast<TRLISTENTRY>(&kValue), TR_NOENTRY,
                                         reinterpret_cast<TRLISTENTRY>(&kNameless), 0};
const TRLISTENTRY kButtonEvents[] = {TR_STDENTRY(0), TR_STDENTRY(9), TR_STDENTRY(11), TR_STDENTRY(4),
                                     TR_STDENTRY(8), TR_STDENTRY(19), 0};
const TRLISTENTRY kFrameProperties[] = {TR_STDENTRY(0), TR_STDENTRY(12), TR_STDENTRY(43), TR_STDENTRY(38),
                                        reinterpret_cast<TRLISTENTRY>(&kStyle), 0};
const TRLISTENTRY kFrameEvents[] = {TR_STDENTRY(0), TR_STDENTRY(1), 0};
const TRLISTENTRY kPlainProperties[] = {TR_STDENTRY(0), TR_STDENTRY(10), 0};
const TRLISTENTRY kNoEvents[] = {0};

const MODEL kModels[] = {
    {0x300, MODEL_FOCUS, ButtonProc, 0, WS_TABSTOP | BS_PUSHBUTTON, 0, 1, "button", "KVTestButton", "button",
     kButtonProperties, kButtonEvents, 1, 0, 4, 1},
    {0x300, MODEL_CONTAINER, FrameProc, 0, 0, 8, 2, "frame", "KVTestFrame", nullptr, kFrameProperties, kFrameEvents,
     0, 0, 0, 1},
    {0x300, MODEL_GRAPHICAL, ShapeProc, 0, 0, 0, 3, "shape", "KVTestShape", "", kPlainProperties, kNoEvents, 0, 0, 0,
     1},
    {0x300, MODEL_INVISIBLE | MODEL_LOADMSG | MODEL_INITMSG, TimerProc, 0, 0, 0, 4, "timer", "KVTestTimer", nullptr,
     kPlainProperties, kNoEvents, 0, 0, 0, 1},
    {0x300, 0, LabelProc, 0, 0, 0, 5, "label", "TestLabel", nullptr, kPlainProperties, kFrameEvents, 0, 0, 0, 1},
};

const uint16_t kFlashTypes[] = {1};
const METHODINFO kButtonMethods[] = {
    {"Flash", 1, 1, kFlashTypes, 0, 0, "TESTCTL.KVX", "TestFlash", 0},
    {nullptr, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

extern "C" {

BOOL WINAPI VBINITCC(USHORT version, BOOL runtime) {
    g_lastVersion = version;
    g_lastRunFlag = runtime;
    int registered = 0;
    for (const MODEL& model : kModels) registered += TRRegisterModel(nullptr, &model);
    return registered;
}

void WINAPI VBTERMCC(void) { ++g_termCount; }

const METHODINFO* WINAPI TRGETMETHODS(TRClass* cls) {
    return strcmp(cls->model.className, "KVTestButton") == 0 ? kButtonMethods : nullptr;
}

int TestControlsTermCount(void) { return g_termCount; }
int TestControlsLastInit(int* version) {
    *version = g_lastVersion;
    return g_lastRunFlag;
}
int TestControlsMessages(UINT* buffer, int size) {
    int count = 0;
    for (UINT message : g_messages)
        if (count < size) buffer[count++] = message;
    return int(g_messages.size());
}
void TestControlsClearMessages(void) { g_messages.clear(); }

}  // extern "C"
