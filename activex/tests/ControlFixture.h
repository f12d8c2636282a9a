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
#include "BoxAnswerer.h"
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
