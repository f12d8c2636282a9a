// The plug-in in the test browser, beside the environment it starts: the environment's
// server registered under the ProgID the plug-in looks for (kvapplic-register), the
// sample project made once per process, and the windows of a shown form found as a user
// sees them.
#pragma once
#include <gtest/gtest.h>
#include "LoopbackServer.h"
#include <atomic>
#include <functional>
#include <thread>
#include <string>
#include <vector>
#include "ChildProcess.h"
#include "HostStart.h"
#include "MessagePump.h"
#include "ProgramFolder.h"
#include "TestBrowser.h"
#include "kv/KvFactory.h"
#include "kv/Project.h"
#include "kv/ProjectCache.h"

namespace npelvnxtest {

using npbrowser::TestBrowser;

inline std::string PluginPath() { return ProgramFolder() + "\\NPELVNX.dll"; }

inline bool RegisterServer(bool on) {
    std::string command = "\"" + ProgramFolder() + "\\kvapplic-register.exe\"" + (on ? "" : " /u");
    return RunProcess(command).exitCode == 0;
}

// Whether the environment is started in this process: its loader library is loaded.
inline bool EnvironmentLoaded() { return GetModuleHandleA("KVLOADER.dll") != nullptr; }

// The running environment's project cache, with a reference (null when not started).
inline ProjectCache* RunningEnvironment() {
    HMODULE loader = GetModuleHandleA("KVLOADER.dll");
    auto entry = loader ? reinterpret_cast<KvFactory* (*)(const char*)>(GetProcAddress(loader, "GetDllFactory")) : nullptr;
    KvFactory* factory = entry ? entry(nullptr) : nullptr;
    KvObject* cache = nullptr;
    if (!factory || factory->GetService(ServiceCache, &cache) != KvOk) return nullptr;
    return static_cast<ProjectCache*>(cache);
}

inline std::string TextOf(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline std::string ClassOf(HWND window) {
    char name[128] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The descendants of a window that the predicate picks, top to bottom on the screen.
inline std::vector<HWND> FindDescendants(HWND root, const std::function<bool(HWND)>& pick) {
    struct Search {
        const std::function<bool(HWND)>* pick;
        std::vector<HWND> found;
    } search{&pick, {}};
    EnumChildWindows(
        root,
        [](HWND window, LPARAM data) {
            auto* state = reinterpret_cast<Search*>(data);
            if ((*state->pick)(window)) state->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    std::stable_sort(search.found.begin(), search.found.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return search.found;
}

inline HWND FindByText(HWND root, const std::string& text) {
    auto found = FindDescendants(root, [&text](HWND window) { return TextOf(window) == text; });
    return found.empty() ? nullptr : found.front();
}

inline std::string ReadWhole(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

inline bool WriteWhole(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
    CloseHandle(file);
    return ok;
}

// Answers the first message box of this process with OK, from a helper thread, and keeps
// its text.
struct AnyMessageBox {
    std::atomic<bool> stop{false}, answered{false};
    std::string text;
    std::thread watcher;
    AnyMessageBox() {
        watcher = std::thread([this] {
            while (!stop) {
                DWORD self = GetCurrentProcessId();
                for (HWND box = FindWindowExA(nullptr, nullptr, "#32770", nullptr); box;
                     box = FindWindowExA(nullptr, box, "#32770", nullptr)) {
                    DWORD owner = 0;
                    GetWindowThreadProcessId(box, &owner);
                    if (owner != self || !IsWindowVisible(box)) continue;
                    char line[1024] = "";
                    GetDlgItemTextA(box, 0xFFFF, line, sizeof line);
                    if (!*line) continue;
                    text = line;
                    answered = true;
                    // Pressed until gone: a press that comes while the box is still being
                    // set up can be lost.
                    while (!stop && IsWindow(box)) {
                        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                        Sleep(20);
                    }
                    return;
                }
                Sleep(10);
            }
        });
    }
    ~AnyMessageBox() { Stop(); }
    bool Answered() const { return answered; }
    // Ends the watch; the text is safe to read afterwards.
    void Stop() {
        stop = true;
        if (watcher.joinable()) watcher.join();
    }
};

struct PluginTest : ::testing::Test {
    static std::string sampleFolder;
    std::unique_ptr<TestBrowser> browser;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::string Sample(const char* name = "AddressBook.kvd") { return sampleFolder + "\\" + name; }
    static std::string SampleUrl(const char* name = "AddressBook.kvd") { return npbrowser::FileUrlOf(Sample(name)); }

    // An embed of the sample's Main form in a new page.
    TestBrowser::Embed* EmbedSample(TestBrowser::Page* page, const std::string& src, RECT place = {10, 10, 430, 300}) {
        return browser->AddEmbed(page, place, {{"SRC", src}, {"form", "Main"}, {"width", "420"}});
    }
    // The shown form's frame: the child window the plug-in placed in the instance's window.
    static HWND ShownFrame(const TestBrowser::Embed* embed) {
        for (HWND child = GetWindow(embed->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (IsWindowVisible(child)) return child;
        return nullptr;
    }
    // The description of the form the sample's project shows by default, with a reference.
    static KvComponent* MainFormDescription(ProjectCache* cache, const char* project = "AddressBook");
    // Closes every page and waits until the environment has gone.
    bool CloseAllAndUnload() {
        browser->CloseAllPages();
        PumpUntil([] { return !EnvironmentLoaded(); });
        return !EnvironmentLoaded();
    }
};

}  // namespace npelvnxtest
