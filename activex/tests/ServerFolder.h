// The folder the tests run KVOLE from: the delivered libraries, the probe component
// library and a kv.ini whose class map names them, made once per test process (KVOLE
// keeps the loader it found beside itself for the life of the process). Child processes
// (regsvr32, reg, cscript) run with their output captured.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <string>
#include "LoaderFixture.h"

namespace kvoletest {

class ServerFolder {
public:
    static ServerFolder& Get() {
        static ServerFolder folder;
        return folder;
    }
    std::string Path(const std::string& file) const { return folder_.Path(file); }
    std::string Server() const { return Path("KVOLE.dll"); }
    // The library loaded in this process from the folder (what COM loads too, once registered).
    HMODULE Module() {
        if (!module_) module_ = LoadLibraryA(Server().c_str());
        return module_;
    }
    template <class Function>
    Function* Entry(const char* name) {
        HMODULE module = Module();
        return module ? reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
    }
    void Write(const std::string& file, const std::string& text) {
        std::ofstream(Path(file), std::ios::binary) << text;
    }

private:
    ServerFolder()
        : folder_({"KVCORE.dll", "KVRES.dll", "kvcommui.dll", "KVTIMER.dll", "kvolevar.dll", "KVOLE.dll",
                   "KvOleProbe.dll", "KV.dll", "KvForm.dll", "KvLang.dll", "kvvb.dll", "KVDEPSTG.dll", "KVSTORE.dll",
                   "KVCNTRL.KVX", "kvtable.dll", "kvcolumn.dll", "kvzelvar.dll"}) {
        std::ifstream in(DEFAULT_INI_FIXTURE, std::ios::binary);
        std::string ini(std::istreambuf_iterator<char>(in), {});
        ini.insert(ini.find('\n') + 1, "OleProbe=KvOleProbe\r\n");
        folder_.WriteIni(ini);
    }
    LoaderFolder folder_;
    HMODULE module_ = nullptr;
};

struct ProcessResult {
    DWORD exitCode = ~0u;
    std::string output;   // stdout and stderr, CR LF turned into LF
};

// Runs a command line to its end. A child that does not end within a minute is ended and
// reported, so a hang fails the test instead of stopping the run.
inline ProcessResult RunProcess(const std::string& commandLine) {
    ProcessResult result;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The session's own desktop, not the one the test runner may give this process: a
    // child that connects to a private desktop cannot start that desktop's shell here.
    char desktop[] = "WinSta0\\Default";
    startup.lpDesktop = desktop;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::string line = commandLine;
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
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

// regsvr32 run silently on the folder's KVOLE.dll; /u unregisters.
inline ProcessResult Regsvr32(bool unregister = false) {
    return RunProcess(std::string("regsvr32.exe /s ") + (unregister ? "/u " : "") + "\"" +
                      ServerFolder::Get().Server() + "\"");
}

}
