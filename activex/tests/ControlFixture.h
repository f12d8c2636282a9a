// What the project control's tests share: the sample project made by the examples'
// generator, streams holding bytes, a watcher that answers the message boxes the control
// shows (and keeps their texts), the message pump, and windows found by their text.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <ole2.h>
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "DispatchHelpers.h"
#include "TestContainer.h"
#include "UserGestures.h"

namespace kvoletest {

inline std::string TestProgramFolder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\'));
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The sample project (.kvd image), made once per test process into a folder of its own.
class SampleProject {
public:
    static SampleProject& Get() {
        static SampleProject sample;
        return sample;
    }
    std::string Path() const { return folder_ + "\\AddressBook.kvd"; }
    const std::string& Image() const { return image_; }

private:
    SampleProject() {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder_ = std::string(temp) + "kvole-sample-" + std::to_string(GetCurrentProcessId());
        ProcessResult made = RunProcess("\"" + TestProgramFolder() + "\\make-addressbook.exe\" \"" + folder_ + "\"");
        if (made.exitCode == 0) image_ = ReadFileBytes(Path());
    }
    ~SampleProject() {
        for (const char* file : {"AddressBook.kvd", "AddressBook.kvp"}) DeleteFileA((folder_ + "\\" + file).c_str());
        RemoveDirectoryA(folder_.c_str());
    }
    std::string folder_;
    std::string image_;
};

// A stream on memory holding the bytes, positioned at its start.
inline IStream* StreamOf(const std::string& bytes) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
    ULONG written = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    return stream;
}

inline std::string StreamBytes(IStream* stream) {
    STATSTG stat = {};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    stream->Seek({}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    if (!bytes.empty()) stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}

inline void Pump(DWORD milliseconds = 0) {
    DWORD until = GetTickCount() + milliseconds;
    MSG message;
    do {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (milliseconds) Sleep(5);
    } while (GetTickCount() < until);
}

// Pumps until the condition holds; the limit only ends a test whose condition never comes.
template <class Condition>
bool PumpUntil(Condition condition, DWORD milliseconds = 30000) {
    DWORD until = GetTickCount() + milliseconds;
    while (!condition()) {
        if (GetTickCount() > until) return false;
        Pump(10);
    }
    return true;
}

// The first descendant window of `parent` whose text is `text`.
inline HWND ChildWithText(HWND parent, const char* text) {
    struct Search {
        const char* text;
        HWND found;
    } search = {text, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            char buffer[256] = "";
            GetWindowTextA(child, buffer, sizeof buffer);
            if (lstrcmpA(buffer, s->text) == 0) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::string TextOf(HWND window) {
    char buffer[512] = "";
    GetWindowTextA(window, buffer, sizeof buffer);
    return buffer;
}

// Answers every message box of this process with OK from a thread of its own and keeps
// the texts they showed.
class BoxAnswerer {
public:
    BoxAnswerer() : thread_([this] { Watch(); }) {}
    ~BoxAnswerer() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> hold(lock_);
        return texts_;
    }

private:
    void Watch() {
        while (!stop_) {
            EnumWindows(
                [](HWND window, LPARAM data) -> BOOL {
                    DWORD process = 0;
                    GetWindowThreadProcessId(window, &process);
                    char className[64] = "";
                    GetClassNameA(window, className, sizeof className);
                    if (process != GetCurrentProcessId() || lstrcmpA(className, "#32770") != 0 || !IsWindowVisible(window))
                        return TRUE;
                    auto* self = reinterpret_cast<BoxAnswerer*>(data);
                    std::string text;
                    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                        char childClass[32] = "";
                        GetClassNameA(child, childClass, sizeof childClass);
                        if (lstrcmpiA(childClass, "Static") == 0) text += TextOf(child);
                    }
                    {
                        std::lock_guard<std::mutex> hold(self->lock_);
                        self->texts_.push_back(text);
                    }
                    PostMessageA(window, WM_COMMAND, IDOK, 0);
                    PostMessageA(window, WM_CLOSE, 0, 0);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(this));
            Sleep(50);
        }
    }
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> texts_;
    std::thread thread_;
};

// A test with OLE started and a new project control asked for IOleObject.
struct ControlTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_EQ(NewObject(kvole::CLSID_KvOle, IID_IOleObject, reinterpret_cast<void**>(&control)), S_OK);
    }
    void TearDown() override {
        if (control) {
            control->Close(OLECLOSE_NOSAVE);
            control->SetClientSite(nullptr);
            EXPECT_EQ(control->Release(), 0u) << "the control is gone with the test's reference";
        }
        Pump();
        OleUninitialize();
    }
    template <class Interface>
    Interface* As(REFIID riid) {
        Interface* answer = nullptr;
        EXPECT_EQ(control->QueryInterface(riid, reinterpret_cast<void**>(&answer)), S_OK);
        return answer;
    }
    IOleObject* control = nullptr;
};

}
