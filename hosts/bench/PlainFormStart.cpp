// The yardstick of the viewer's start-up: a plain Win32 program that shows a form of the
// same controls as the sample's start form (labels, edits, buttons, a list and the menu),
// waits until its messages are handled and renders it into a PNG file the way the viewer
// does. Usage: plain_form_start FILE.png
#include <windows.h>
#include <cstdio>
#include <string>
#include "Snapshot.h"

namespace {

// One child window of the form; x and y are pixels from the top left of the form's client area.
struct PlainControl {
    const char* windowClass;
    const char* text;
    DWORD style;
    int x, y, width, height;
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The list ends at 80 + 150 = 230, level with the About button's 204 + 26, and the buttons start
// 10 pixels right of the list's edge at 286.
const PlainControl kControls[] = {
    {"STATIC", "&Name:", kChild, 12, 14, 60, 20},
    {"EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, 12, 200, 22},
    {"STATIC", "&Phone:", kChild, 12, 44, 60, 20},
    {"EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 80, 42, 200, 22},
    {"BUTTON", "&Add", kChild | WS_TABSTOP | BS_PUSHBUTTON, 296, 12, 90, 26},
    {"BUTTON", "&Remove", kChild | WS_TABSTOP | BS_PUSHBUTTON, 296, 44, 90, 26},
    {"LISTBOX", "", kChild | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 12, 80, 274, 150},
    {"BUTTON", "&Copy", kChild | WS_TABSTOP | BS_PUSHBUTTON, 296, 80, 90, 26},
    {"BUTTON", "&Export", kChild | WS_TABSTOP | BS_PUSHBUTTON, 296, 112, 90, 26},
    {"BUTTON", "A&bout...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 296, 204, 90, 26},
    {"STATIC", "No entries yet", kChild, 12, 240, 274, 20},
};

// With MF_POPUP the id argument carries the submenu's handle. The bar then owns the three popups,
// and the window owns the bar, so destroying the window frees them all.
HMENU MakeMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu(), edit = CreatePopupMenu(), help = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 11, "E&xit");
    AppendMenuA(edit, MF_STRING, 21, "&Copy\tCtrl+C");
    AppendMenuA(help, MF_STRING, 31, "&About...");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    return bar;
}

// Handles messages until none has come for a few rounds of 10 ms.
void HandleWaitingMessages() {
    MSG message;
    // Three empty looks in a row, about 30 ms, end the wait. The cap on rounds ends it too when
    // messages keep arriving in between.
    for (int quiet = 0, round = 0; quiet < 3 && round < 100; ++round) {
        // This look leaves the message in the queue, so the inner loop still gets it.
        if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            ++quiet;
            Sleep(10);
            continue;
        }
        quiet = 0;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    HINSTANCE module = GetModuleHandleA(nullptr);
    WNDCLASSA form = {};
    // The default procedure is enough, since main ends the program itself and does not wait for a
    // quit message.
    form.lpfnWndProc = DefWindowProcA;
    form.hInstance = module;
    form.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A class brush given as a system colour is the colour's index plus one.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = "PlainForm";
    if (!RegisterClassA(&form)) return 1;
    HWND window = CreateWindowExA(0, "PlainForm", "Address Book", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  410, 330, nullptr, MakeMenu(), module, nullptr);
    if (!window) return 1;
    // Controls draw in the old system font until they are sent another. A stock font need not be
    // deleted.
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    for (const PlainControl& c : kControls) {
        HWND control = CreateWindowExA(0, c.windowClass, c.text, c.style, c.x, c.y, c.width, c.height, window,
                                       nullptr, module, nullptr);
        if (!control) return 1;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    ShowWindow(window, SW_SHOWNORMAL);
    // This paints the form itself at once; the controls get their paint messages through the
    // queue, so the messages are handled before the picture is taken.
    UpdateWindow(window);
    HandleWaitingMessages();
    std::string error;
    bool written = viewer::RenderWindowToPng(window, argv[1], &error);
    if (!written) std::fprintf(stderr, "Rendering into %s failed: %s\n", argv[1], error.c_str());
    DestroyWindow(window);
    // A failed rendering has to show in the exit status, because the benchmark that starts this
    // program rejects a run whose status is not 0.
    return written ? 0 : 1;
}
