// A test host of the forms engine: one engine instance with the test control module
// loaded, a host callback that records every host message, and a check that the engine's
// memory is back to where it started when the host shuts down.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "Engine.h"

struct HostMessage {
    UINT form, id;
    LPARAM p1, p2, p3;
};

struct RecordingHost {
    std::vector<HostMessage> messages;
    std::function<LPARAM(const HostMessage&)> answer;

    static RecordingHost*& Current() {
        static RecordingHost* host = nullptr;
        return host;
    }
    static LPARAM CALLBACK Callback(UINT, UINT form, UINT id, LPARAM p1, LPARAM p2, LPARAM p3) {
        RecordingHost* host = Current();
        if (!host) return 0;
        HostMessage message{form, id, p1, p2, p3};
        host->messages.push_back(message);
        return host->answer ? host->answer(message) : 0;
    }
    int Count(UINT id) const {
        int count = 0;
        for (const HostMessage& m : messages) count += m.id == id;
        return count;
    }
    const HostMessage* Last(UINT id) const {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
};

// "heaps (h) c:d, allocs (a) n:f reallocs r": the live heaps and live blocks.
inline std::pair<long, long> LiveTally() {
    long heaps = 0, created = 0, deleted = 0, blocks = 0;
    sscanf(MEMTally(), "heaps (%ld) %ld:%ld, allocs (%ld)", &heaps, &created, &deleted, &blocks);
    return {heaps, blocks};
}

// The lines of a list box window, in order.
inline std::vector<std::string> ListBoxLines(HWND list) {
    std::vector<std::string> lines;
    for (LRESULT i = 0, n = SendMessageA(list, LB_GETCOUNT, 0, 0); i < n; ++i) {
        char line[256] = "";
        SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
        lines.push_back(line);
    }
    return lines;
}

inline HMODULE EngineModuleHandle() { return GetModuleHandleA("KV.dll"); }

class EngineTest : public ::testing::Test {
protected:
    static constexpr UINT kFlags = TRF_EVENTS | TRF_DESIGN | TRF_RUN;

    void SetUp() override {
        start = LiveTally();
        RecordingHost::Current() = &host;
        ASSERT_EQ(TRCreate(&instance, nullptr, EngineModuleHandle(), kFlags), 0);
        ASSERT_EQ(TRRegisterCallback(instance, &RecordingHost::Callback, 77), 0);
    }

    void TearDown() override {
        if (instance) {
            EXPECT_EQ(TRDestroy(instance), 0);
        }
        RecordingHost::Current() = nullptr;
        EXPECT_EQ(LiveTally(), start) << MEMTally();
    }

    void LoadControls() { ASSERT_EQ(TRRegisterModelFile(instance, "TESTCTL.KVX"), 0); }

    UINT NewForm(DWORD style = WS_OVERLAPPEDWINDOW) {
        UINT form = 0;
        EXPECT_EQ(TRCreateForm(instance, &form, "Form", style, nullptr, 0), 0);
        return form;
    }

    // A shown borderless form of the given size, as a user would see it.
    UINT ShownForm(int width, int height, int show = SW_SHOWNA) {
        UINT form = NewForm(WS_POPUP);
        TRMoveForm(instance, form, 0, 0, width, height);
        ShowWindow(Record(form)->container, show);
        return form;
    }

    TRForm* Record(UINT form) { return TRFormFromHandle(TRSystemFromHandle(instance), form); }

    HCTL Add(UINT form, const char* className, HCTL parent = nullptr) {
        HCTL object = nullptr;
        EXPECT_EQ(TRFormAddControl(instance, form, className, parent, &object), 0) << className;
        return object;
    }

    static void Place(HCTL object, int left, int top, int width, int height) {
        RECT r;
        GUISetRectSize(&r, left, top, width, height);
        IOBJSetPosition(object, &r);
    }

    static void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    RecordingHost host;
    UINT instance = 0;
    std::pair<long, long> start;
};
