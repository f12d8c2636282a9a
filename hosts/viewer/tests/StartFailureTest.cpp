// The viewer program started where no environment is beside it: it says that the
// engine cannot be found and ends.
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include "ProgramFolder.h"

namespace {

// Goes through EnumWindows as its LPARAM: process is filled in beforehand, and box stays null
// until a match is found.
struct BoxSeen {
    DWORD process;
    HWND box;
};

// "#32770" is the window class of Windows dialogs, message boxes included. Returning FALSE ends
// the enumeration at the first match.
BOOL CALLBACK FindBoxOf(HWND window, LPARAM argument) {
    auto* seen = reinterpret_cast<BoxSeen*>(argument);
    char kind[32] = "";
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    GetClassNameA(window, kind, sizeof kind);
    if (owner == seen->process && lstrcmpA(kind, "#32770") == 0 && IsWindowVisible(window)) {
        seen->box = window;
        return FALSE;
    }
    return TRUE;
}

// Joins the captions of the box's direct Static children with no separator, so the button's
// caption stays out of the result.
std::string StaticTexts(HWND box) {
    std::string text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char kind[32] = "", part[512] = "";
        GetClassNameA(child, kind, sizeof kind);
        GetWindowTextA(child, part, sizeof part);
        if (lstrcmpiA(kind, "Static") == 0) text += part;
    }
    return text;
}
}  // namespace

TEST(ViewerStart, WithoutTheLoaderLibraryBesideItTheViewerSaysSoAndEnds) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::string folder = std::string(temp) + "kvviewer-alone-" + std::to_string(GetCurrentProcessId());
    const std::string program = folder + "\\KVVIEWER.exe";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((ProgramFolder() + "\\KVVIEWER.exe").c_str(), program.c_str(), FALSE));

    std::string command = "\"" + program + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The viewer starts in the temp folder because the library search also covers the current
    // directory, which could otherwise supply what the copy lacks.
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, temp, &startup, &process));
    BoxSeen seen{process.dwProcessId, nullptr};
    // Looks every 50 ms for up to 20 seconds, since the box appears some time after CreateProcessA
    // returns.
    for (DWORD until = GetTickCount() + 20000; !seen.box && GetTickCount() < until;) {
        Sleep(50);
        EnumWindows(FindBoxOf, reinterpret_cast<LPARAM>(&seen));
    }
    std::string text = seen.box ? StaticTexts(seen.box) : "";
    // Acts as a press of OK; posting returns without waiting for the other process to handle it.
    if (seen.box) PostMessageA(seen.box, WM_COMMAND, IDOK, 0);
    DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    // A viewer that does not end is stopped, so that none outlives the test.
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    DeleteFileA(program.c_str());
    RemoveDirectoryA(folder.c_str());

    // The checks follow the cleanup because a failing ASSERT_NE leaves the test at once.
    ASSERT_NE(seen.box, nullptr);
    EXPECT_EQ(text, "The Elvane Viewer cannot load because the Component Engine could not be found.");
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    EXPECT_EQ(code, 1u);
}
