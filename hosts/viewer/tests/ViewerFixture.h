// The viewer run inside the test process: the application object started as the
// program starts it, the sample project made by the examples' generator into a
// temporary folder, a pump for the message loop, and windows found as a user finds them.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "MainFrame.h"
#include "UserGestures.h"
#include "ProgramFolder.h"
#include "ViewerApp.h"
#include "ViewerDocument.h"
#include "kv/Form.h"
#include "WaitingCall.h"
#include "kv/Remote.h"

namespace viewertest {

// The libraries of the program folder that the process holds now (the test itself aside).
inline std::vector<std::string> LoadedComponentLibraries() {
    const std::string folder = ProgramFolder();
    std::vector<std::string> names;
    HMODULE modules[1024];
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) return names;
    for (DWORD i = 0; i < needed / sizeof(HMODULE) && i < 1024; ++i) {
        char path[MAX_PATH * 4] = "";
        GetModuleFileNameA(modules[i], path, sizeof path);
        std::string file(path);
        size_t slash = file.find_last_of('\\');
        if (slash == std::string::npos || lstrcmpiA(file.substr(0, slash).c_str(), folder.c_str()) != 0) continue;
        std::string name = file.substr(slash + 1);
        if (name.size() > 4 && lstrcmpiA(name.c_str() + name.size() - 4, ".exe") != 0) names.push_back(name);
    }
    return names;
}

inline std::string WindowText(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}


// Runs make-addressbook.exe into a fresh temporary folder; answers the folder.
inline std::string MakeSampleProject(const char* kind = "running") {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "kvviewer-" + kind + "-" + std::to_string(GetCurrentProcessId());
    std::string command = "\"" + ProgramFolder() + "\\make-addressbook.exe\" \"" + folder + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return "";
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == 0 ? folder : "";
}

inline void RemoveSampleProject(const std::string& folder) {
    for (const char* file : {"AddressBook.kvd", "AddressBook.kvp", "Copy.kvd", "AddressBook.db", "AddressBook.txt"})
        DeleteFileA((folder + "\\" + file).c_str());
    RemoveDirectoryA(folder.c_str());
}

// Presses a button of the first top-level window of this process with that class and
// caption (a message box or a common dialog) once it appears, from a watcher thread.
class Watcher {
public:
    // action gets the window; it answers whether it dealt with it.
    Watcher(const char* className, std::function<bool(HWND)> action) : className_(className), action_(std::move(action)) {
        thread_ = std::thread([this] { Watch(); });
    }
    ~Watcher() { Stop(); }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool Done() const { return done_; }
    // The static texts of the window dealt with (a message box's message).
    std::string Text() const {
        std::lock_guard<std::mutex> hold(lock_);
        return text_;
    }
    // The texts of every window met, in order, a line each.
    std::string Texts() const {
        std::lock_guard<std::mutex> hold(lock_);
        return texts_;
    }

private:
    void Watch() {
        DWORD until = GetTickCount() + 60000;   // ends only a watcher whose window never comes
        while (!stop_ && !done_ && GetTickCount() < until) {
            HWND found = nullptr;
            DWORD process = GetCurrentProcessId();
            for (HWND window = FindWindowExA(nullptr, nullptr, className_.c_str(), nullptr); window;
                 window = FindWindowExA(nullptr, window, className_.c_str(), nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == process && IsWindowVisible(window)) found = window;
            }
            if (found) {
                char text[1024] = "";
                for (HWND child = GetWindow(found, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                    char part[512] = "", kind[32] = "";
                    GetClassNameA(child, kind, sizeof kind);
                    GetWindowTextA(child, part, sizeof part);
                    if (lstrcmpiA(kind, "Static") == 0 && lstrlenA(text) + lstrlenA(part) < int(sizeof text)) lstrcatA(text, part);
                }
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    text_ = text;
                    if (std::find(met_.begin(), met_.end(), found) == met_.end()) {
                        met_.push_back(found);
                        texts_ += std::string(text) + "\n";
                    }
                }
                if (action_(found)) done_ = true;
            }
            Sleep(20);
        }
    }
    std::string className_;
    std::function<bool(HWND)> action_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, done_{false};
    mutable std::mutex lock_;
    std::string text_, texts_;
    std::vector<HWND> met_;
};

struct ViewerTest : ::testing::Test {
    static std::string sampleFolder;
    std::unique_ptr<viewer::ViewerApp> app;

    static void SetUpTestSuite() { sampleFolder = MakeSampleProject(); }
    static void TearDownTestSuite() {
        if (!sampleFolder.empty()) RemoveSampleProject(sampleFolder);
    }
    void SetUp() override {
        ASSERT_FALSE(sampleFolder.empty()) << "the sample project could not be made";
        app = std::make_unique<viewer::ViewerApp>();
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
    }

    static std::string Sample(const char* extension = ".kvd") { return sampleFolder + "\\AddressBook" + extension; }

    // Unattended unless asked: nobody answers a security question in a test that does
    // not watch for it, so a refused action is refused without a box.
    bool Start(const std::string& project, bool unattended = true) {
        viewer::ViewerCommandLine line;
        line.projectPath = project;
        line.unattended = unattended;
        if (!app->InitInstance(line)) return false;
        Pump(50);
        return true;
    }

    HWND Frame() const { return app->MainWindow(); }
    viewer::ViewerDocument* Document() const { return app->Document(); }

    std::string FrameTitle() const {
        char text[256] = "";
        GetWindowTextA(Frame(), text, sizeof text);
        return text;
    }

    Form* ShownForm() const {
        Instance* instance = Document() ? Document()->ShownInstance() : nullptr;
        KvComponent* implementation = nullptr;
        if (!instance || instance->GetImplementation(&implementation) != KvOk) return nullptr;
        implementation->Release();
        return static_cast<Form*>(implementation);
    }

    // The window of a control of the shown form, found by the control's name through
    // the forms engine the form runs on.
    HWND ControlWindow(const char* name) const;
    // The run-time menu of the shown form, as its engine reports it.
    HMENU RunMenu() const;

    // Closes the frame as the user does and runs the loop until it is gone.
    bool CloseFrame() {
        HWND frame = Frame();
        if (!frame) return true;
        PostMessageA(frame, WM_CLOSE, 0, 0);
        return PumpUntil([frame] { return !IsWindow(frame); });
    }
};

}  // namespace viewertest
