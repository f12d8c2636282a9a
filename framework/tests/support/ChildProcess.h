// Runs a child process (regsvr32, reg, cscript, a helper program) to its end with its
// output captured, as the tests that drive the system from outside do.
#pragma once
#include <windows.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

struct ProcessResult {
    DWORD exitCode = ~0u;
    std::string output;   // stdout and stderr, CR LF turned into LF
};

// Starts a command line with its stdout and stderr going to a pipe whose read end is
// given back; false (nothing to close) when the pipe or the process cannot be made.
inline bool StartCapturedProcess(const std::string& commandLine, PROCESS_INFORMATION* process, HANDLE* readEnd) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    *readEnd = nullptr;
    if (!CreatePipe(readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(*readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The session's own desktop, not the one the test runner may give this process: a
    // child that connects to a private desktop cannot start that desktop's shell here.
    char desktop[] = "WinSta0\\Default";
    startup.lpDesktop = desktop;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &startup, process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(*readEnd);
        *readEnd = nullptr;
    }
    return started != FALSE;
}

// Runs a command line to its end. A child that does not end within a minute is ended and
// reported, so a hang fails the test instead of stopping the run.
inline ProcessResult RunProcess(const std::string& commandLine) {
    ProcessResult result;
    PROCESS_INFORMATION process = {};
    HANDLE readEnd = nullptr;
    if (!StartCapturedProcess(commandLine, &process, &readEnd)) {
        result.output = "cannot start: " + commandLine;
        return result;
    }
    // The pipe is read while the child runs and drained once it has ended. Reading until
    // the pipe closes would wait for every process that inherited its write end (a helper
    // the child started may outlive it), not for the child.
    ULONGLONG deadline = GetTickCount64() + 60000;
    bool ended = false;
    for (;;) {
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[4096];
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0) break;
            result.output.append(buffer, read);
        }
        if (ended) break;
        ended = WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0;
        if (!ended && GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 1);
            result.output += "\n(ended: did not finish)";
            break;
        }
    }
    CloseHandle(readEnd);
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::string clean;
    for (char c : result.output)
        if (c != '\r') clean += c;
    result.output = clean;
    return result;
}

// The non-empty lines of a child's output.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}
