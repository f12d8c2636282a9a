/*
 * Reports a failed internal check in a system-modal box: Yes lets the program run on, while No
 * either breaks into the debugger or ends the process, depending on the first letter of a string
 * resource.
 */
#include "Assertion.h"
#include <windows.h>
#include <cstdio>
#include "EngineLibrary.h"
#include "ResourceText.h"

namespace {
constexpr UINT kDebuggerAnswerId = 310;
constexpr UINT kAssertionStyle = MB_YESNO | MB_ICONSTOP | MB_SYSTEMMODAL;   // 0x1014
constexpr UINT kDeadExitCode = 0xDEAD;
}

void AssertionFailed(const char* expression, const char* file, int32_t line) {
    char text[512];
    snprintf(text, sizeof text, "%s   Line %d -  !( %s )", file, static_cast<int>(line), expression);
    ShowAssertionBox(text);
}

int ShowAssertionBox(const char* text) {
    int answer = MessageBoxA(nullptr, text, "ZEL Assertion Failure - Want to Continue?", kAssertionStyle);
    // A box that could not be shown returns 0 and so counts as Yes.
    if (answer != IDNO) return 0;
    char debugAnswer[8] = "";
    LoadResourceText(engine::Library().module, kDebuggerAnswerId, debugAnswer, sizeof debugAnswer);
    if (debugAnswer[0] == 'y' || debugAnswer[0] == 'Y') {
        DebugBreak();
        return 0;
    }
    FatalExit(kDeadExitCode);
    return 0;
}
