#include "UnattendedBoxes.h"
#include <string>

namespace viewer {
namespace {
// The viewer has one user-interface thread; the boxes of the environment and the
// project's forms and scripts come up on it.
thread_local HHOOK hook = nullptr;
thread_local bool seen = false;

// A message box's own text is the static control with this identifier.
constexpr int kBoxTextId = 0xFFFF;

std::string TextOf(HWND window) {
    char text[2048] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool IsDialog(HWND window) {
    char kind[16] = "";
    GetClassNameA(window, kind, sizeof kind);
    return lstrcmpA(kind, "#32770") == 0;
}

// A box's text; for another dialog its static texts, one after the other.
std::string ShownText(HWND dialog, bool* isBox) {
    if (HWND text = GetDlgItem(dialog, kBoxTextId)) {
        *isBox = true;
        return TextOf(text);
    }
    *isBox = false;
    std::string shown;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char kind[16] = "";
        GetClassNameA(child, kind, sizeof kind);
        std::string part = lstrcmpiA(kind, "Static") == 0 ? TextOf(child) : "";
        if (part.empty()) continue;
        if (!shown.empty()) shown += ' ';
        shown += part;
    }
    return shown;
}

void WriteError(const std::string& line) {
    HANDLE out = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (out && out != INVALID_HANDLE_VALUE) WriteFile(out, line.data(), DWORD(line.size()), &written, nullptr);
}

// Answers the dialog once it has set itself up (its texts are in place then); the answer
// waits in the queue for the dialog's own loop.
void Answer(HWND dialog) {
    bool isBox = false;
    std::string text = ShownText(dialog, &isBox);
    WriteError(TextOf(dialog) + ": " + text + "\n");
    seen = true;
    LRESULT defaultButton = isBox ? SendMessageA(dialog, DM_GETDEFID, 0, 0) : 0;
    WORD answer = HIWORD(defaultButton) == DC_HASDEFID ? LOWORD(defaultButton) : (isBox ? IDOK : IDCANCEL);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
}

LRESULT CALLBACK OnMessageHandled(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto& call = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (call.message == WM_INITDIALOG && IsDialog(call.hwnd)) Answer(call.hwnd);
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}
}  // namespace

bool StartUnattendedBoxes() {
    seen = false;
    if (!hook) hook = SetWindowsHookExA(WH_CALLWNDPROCRET, OnMessageHandled, nullptr, GetCurrentThreadId());
    return hook != nullptr;
}

void StopUnattendedBoxes() {
    if (hook) UnhookWindowsHookEx(hook);
    hook = nullptr;
}

bool UnattendedBoxSeen() { return seen; }

}  // namespace viewer
