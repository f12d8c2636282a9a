// The test host of the OLE container control: an engine instance with KVOLECT.KVX loaded,
// the test's OLE servers registered, a shown form, and controls inserted through the Insert
// Object dialog as a user inserts them.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "EngineFixture.h"
#include "InsertDialogDriver.h"
#include "PictureFixtures.h"
#include "TestServers.h"
#include "TypeLibrary.h"

extern "C" {
__declspec(dllimport) int IDSGNSaveToFile(void* form, const char* path, UINT flags);
__declspec(dllimport) int IDSGNSaveDocfile(void* form, const char* path);
__declspec(dllimport) int TRFormLoadFile(UINT instance, UINT form, const char* path);
}

enum : int { kCreateNew = 2100, kCreateControl = 2101 };
enum : UINT { kLoadStatus = 0x1031, kReload = 0x1032, kHostLoadFailed = 92, kPrintHostMessage = 54,
              kEventHostMessage = 95, kEventDoneHostMessage = 96 };
// Form modes: run in place, run on a copy of the design form, design.
enum : UINT { kRunInPlace = 43, kRunOnCopy = 3, kDesign = 2 };

// A property's value as the engine reads it (16-bit values in the low word).
inline LPARAM Get(HCTL control, UINT index) {
    LPARAM value = 0;
    TRGetControlProperty(control, index, &value);
    return value;
}

inline std::string Text(HCTL control, UINT index) {
    LPARAM value = 0;
    TRGetControlProperty(control, index, &value);
    std::string text = value ? TRDerefHsz(reinterpret_cast<TRHSZ>(value)) : "";
    if (value) TRDestroyHsz(reinterpret_cast<TRHSZ>(value));
    return text;
}

class OleContainerTest : public EngineTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartTestServers()); }
    static void TearDownTestSuite() { StopTestServers(); }

    void SetUp() override {
        EngineTest::SetUp();
        Servers() = ServerState();
        ASSERT_EQ(TRRegisterModelFile(instance, "KVOLECT.KVX"), 0);
        form = ShownForm(300, 200, SW_SHOW);
    }
    void TearDown() override {
        host.answer = nullptr;
        TRDeleteForm(instance, form);
        for (const std::string& path : paths) DeleteFileA(path.c_str());
        EngineTest::TearDown();
        EXPECT_EQ(Servers().liveObjects, 0) << "every object the container made is released";
    }

    // A new OLE container control whose object the user picks in the Insert Object dialog.
    HCTL Insert(int source, const char* className, UINT target = 0) {
        InsertDialogDriver driver(source, className);
        HCTL control = Add(target ? target : form, "KVOleCT");
        EXPECT_TRUE(driver.sawDialog());
        EXPECT_TRUE(driver.foundClass()) << className;
        if (control) Place(control, 10, 10, 60, 40);
        return control;
    }

    // The colour at the middle of the control, drawn by its paint message into a bitmap.
    static COLORREF DrawnColour(HCTL control) {
        HDC screen = GetDC(nullptr);
        HDC dc = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 60, 40);
        HGDIOBJ previous = SelectObject(dc, bitmap);
        RECT all = {0, 0, 60, 40};
        FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        TRSendControlMsg(control, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        COLORREF colour = GetPixel(dc, 30, 20);
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return colour;
    }

    static int PropertyIndex(HCTL control, const char* name) {
        int index = -1;
        return IOBJFindPropertyByName(control, name, &index) ? index : -1;
    }

    // From now on the host records what it hears of the forms' events, before (95) and
    // after (96) their procedures run, with the object's and the event's names, and what
    // their procedures Print (54).
    void ListenToForms() {
        host.answer = [this](const HostMessage& m) -> LPARAM {
            if (m.id == kEventHostMessage || m.id == kEventDoneHostMessage)
                told.push_back(std::to_string(m.id) + " " + reinterpret_cast<const char*>(m.p1) + "_" +
                               reinterpret_cast<const char*>(m.p2));
            if (m.id == kPrintHostMessage) printed.push_back(reinterpret_cast<const char*>(m.p1));
            return 0;
        };
    }

    // Switches a form to run mode (in place or on a copy), or back to design mode.
    void SetMode(UINT target, UINT mode) {
        told.clear();
        printed.clear();
        ASSERT_EQ(TRFormAttrSet(instance, target, 3, LPARAM(mode)), 0) << mode;
        ASSERT_TRUE(mode == kDesign || Record(target)->mode == kModeRun) << mode;
    }

    std::string Path(const char* name) {
        paths.push_back(TempPath(name));
        return paths.back();
    }

    UINT form = 0;
    std::vector<std::string> paths;
    std::vector<std::string> told, printed;
};

