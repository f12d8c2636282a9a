// The picture dialog driven as a user would: the test finds the open dialog from a
// watcher thread, types a file name and presses OK (or Cancel).
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include "Cursors.h"
#include "PictureFixtures.h"
#include "Pictures.h"

extern "C" __declspec(dllimport) int IOBJGetGraphicFileName(UINT instance, char* buffer, UINT size, int kind);

namespace {

struct DialogFinder {
    DWORD process = GetCurrentProcessId();
    HWND found = nullptr;
    static BOOL CALLBACK Visit(HWND window, LPARAM context) {
        auto* finder = reinterpret_cast<DialogFinder*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // The dialog made from the engine's template: its file-name edit and preview frame.
        // Its controls exist before its initialisation has run, which would put back its
        // own file name; a modal dialog shows only once that is done.
        if (owner == finder->process && IsWindowVisible(window) && GetDlgItem(window, 1152) && GetDlgItem(window, 140)) {
            finder->found = window;
            return FALSE;
        }
        return TRUE;
    }
};

// Waits for the dialog, then types `name` (when given) and presses the button.
std::thread Answer(std::string name, int button, std::atomic<bool>* sawPreviewFrame) {
    return std::thread([name, button, sawPreviewFrame] {
        // The limit only ends a watcher whose dialog never comes: under load a dialog can
        // take long to show, and one left open would keep the test waiting.
        for (DWORD started = GetTickCount(); GetTickCount() - started < 60000;) {
            DialogFinder finder;
            EnumWindows(DialogFinder::Visit, reinterpret_cast<LPARAM>(&finder));
            if (finder.found) {
                *sawPreviewFrame = true;
                if (!name.empty()) SetDlgItemTextA(finder.found, 1152, name.c_str());
                PostMessageA(finder.found, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(finder.found, button)));
                return;
            }
            Sleep(20);
        }
    });
}

TEST(PictureDialog, ChoosingAFileAnswersItsPathAndCancelAnswersOne) {
    std::string path = TempPath("kv_dialog.bmp");
    WriteAll(path, EightBitBmp(0));
    std::atomic<bool> saw{false};
    std::thread user = Answer(path, IDOK, &saw);
    char chosen[MAX_PATH] = "";
    int result = IOBJGetGraphicFileName(0, chosen, sizeof chosen, 0);
    user.join();
    EXPECT_TRUE(saw) << "the dialog with the engine's template and its preview frame";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(lstrcmpiA(chosen, path.c_str()), 0) << chosen;

    std::thread cancel = Answer("", IDCANCEL, &saw);
    EXPECT_EQ(IOBJGetGraphicFileName(0, chosen, sizeof chosen, 1), 1);
    cancel.join();
    DeleteFileA(path.c_str());
}

TEST(Cursors, CursorFilesGiveTopDownMasksAndTravelThroughTheDvcBlock) {
    std::string path = TempPath("kv_cursor.cur");
    WriteAll(path, CursorFile(2));
    auto* cursor = static_cast<TRCursor*>(IOBJLoadCursorFile(path.c_str()));
    ASSERT_TRUE(cursor);
    EXPECT_TRUE(cursor->handle);
    EXPECT_EQ(cursor->hotX, 5u);
    EXPECT_EQ(cursor->hotY, 7u);
    EXPECT_EQ(cursor->xorMask[0], 0xFF);    // top row, first 8 pixels
    EXPECT_EQ(cursor->xorMask[124], 0x00);  // bottom row
    EXPECT_EQ(cursor->andMask[0], 0x0F);    // the file's last row is the top one

    std::string block = TempPath("kv_cursor.dvc");
    TRFile* file = TRFileCreate(0, 0, block.c_str());
    ASSERT_EQ(IOBJWriteCursor(file, cursor), 0);
    ASSERT_EQ(IOBJWriteCursor(file, nullptr), 0);
    TRFileClose(file);
    file = TRFileOpen(0, 0, block.c_str());
    void *back = nullptr, *none = reinterpret_cast<void*>(1);
    ASSERT_EQ(IOBJReadCursor(file, &back), 0);
    ASSERT_EQ(IOBJReadCursor(file, &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(TRFileSeek(file, 0, 1), TRFileSeek(file, 0, 2));  // the empty block is the marker only
    TRFileClose(file);
    auto* copy = static_cast<TRCursor*>(back);
    ASSERT_TRUE(copy);
    EXPECT_EQ(memcmp(copy->andMask, cursor->andMask, 128), 0);
    EXPECT_EQ(memcmp(copy->xorMask, cursor->xorMask, 128), 0);
    EXPECT_EQ(copy->hotY, 7u);
    IOBJDeleteCursor(copy);
    // A copy through the export has masks and a handle of its own; null copies as null.
    void* exported = reinterpret_cast<void*>(1);
    ASSERT_EQ(TRCopyCursor(&exported, cursor), 0);
    copy = static_cast<TRCursor*>(exported);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->handle, cursor->handle);
    EXPECT_TRUE(copy->handle);
    EXPECT_EQ(memcmp(copy->andMask, cursor->andMask, 128), 0);
    EXPECT_EQ(memcmp(copy->xorMask, cursor->xorMask, 128), 0);
    EXPECT_EQ(copy->hotX, 5u);
    IOBJDeleteCursor(copy);
    ASSERT_EQ(TRCopyCursor(&exported, nullptr), 0);
    EXPECT_EQ(exported, nullptr);
    IOBJDeleteCursor(cursor);

    // An icon file loaded as a cursor takes the hot spot (16, 16).
    WriteAll(path, CursorFile(1));
    cursor = static_cast<TRCursor*>(IOBJLoadCursorFile(path.c_str()));
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotX, 16u);
    IOBJDeleteCursor(cursor);
    // A block that states another size than 32 x 32 is refused.
    Bytes bad = {0x52, 0x52, 12, 0, 0, 0, 0, 0, 64, 0, 64, 0, 0, 0};
    bad.resize(bad.size() + 256);
    WriteAll(block, bad);
    file = TRFileOpen(0, 0, block.c_str());
    EXPECT_EQ(IOBJReadCursor(file, &back), -1);
    EXPECT_EQ(back, nullptr);
    TRFileClose(file);
    DeleteFileA(path.c_str());
    DeleteFileA(block.c_str());
}

}  // namespace
