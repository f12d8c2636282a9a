// elvane-own-desktop.exe NAME PROGRAM [ARGUMENTS...]
//
// Runs a program on a desktop of its own, waits for it and answers its exit status. The
// desktop is named by the caller and made when the program's first thread connects to
// it; every process the program starts inherits it. Windows of other desktops are out of
// reach of FindWindow, EnumWindows, hooks and input, so tests that show modal boxes and
// press them can run side by side without seeing each other's windows.
//
// The program's command line is the rest of this program's own, passed on as it stands,
// so its quoting survives. Standard handles are inherited.
#include <windows.h>
#include <cwchar>
#include <string>

namespace {

// Skips one argument of a command line, as the C run time splits it: a run of characters
// up to white space, where a double quote toggles quoting. Backslash escapes do not matter
// here: the arguments skipped are this program's path and the desktop's name.
const wchar_t* SkipArgument(const wchar_t* line) {
    while (*line == L' ' || *line == L'\t') ++line;
    bool quoted = false;
    for (; *line; ++line) {
        if (*line == L'"') quoted = !quoted;
        else if (!quoted && (*line == L' ' || *line == L'\t')) break;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fwprintf(stderr, L"usage: elvane-own-desktop NAME PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    std::wstring desktop = std::wstring(L"WinSta0\\") + argv[1];
    std::wstring command = SkipArgument(SkipArgument(GetCommandLineW()));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop.data();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        fwprintf(stderr, L"elvane-own-desktop: cannot start %ls (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
