// Pictures and cursors a script loads live as long as a script reference holds them.
// Wine counts no GDI or USER objects per process, so the forms engine's own tallies
// tell what is alive: its live pictures, and its memory blocks (a picture's record and
// a cursor record are one each).
#include <cstdio>
#include "FormLibraryFixture.h"
#include "PictureFixtures.h"
#include "ValueStore.h"

namespace {

struct ScriptPictures : FormLibraryClasses {
    void SetUp() override {
        FormLibraryClasses::SetUp();
        forms = GetModuleHandleA("KV.dll");
        ASSERT_NE(forms, nullptr);
        WriteAll(bitmap, EightBitBmp(0));
        WriteAll(icon, IconFile());
    }
    void TearDown() override {
        kvlang::ClearAllValues();
        FormLibraryClasses::TearDown();
        DeleteFileA(bitmap.c_str());
        DeleteFileA(icon.c_str());
    }
    // The pictures alive in the engine ("Pics: made (alive) ...").
    long LivePictures() {
        long made = 0, alive = -1;
        sscanf(Tally("VBXTally"), "Pics: %ld (%ld)", &made, &alive);
        return alive;
    }
    // The engine's memory blocks alive ("heaps (n) a:b, allocs (alive) ...").
    long LiveBlocks() {
        long heaps = 0, created = 0, deleted = 0, alive = -1;
        sscanf(Tally("MEMTally"), "heaps (%ld) %ld:%ld, allocs (%ld)", &heaps, &created, &deleted, &alive);
        return alive;
    }
    const char* Tally(const char* entry) {
        auto tally = reinterpret_cast<const char* (*)()>(reinterpret_cast<void*>(GetProcAddress(forms, entry)));
        return tally ? tally() : "";
    }
    std::string Files() { return "    bmp = \"" + bitmap + "\": ico = \"" + icon + "\"\r\n"; }

    HMODULE forms = nullptr;
    std::string bitmap = TempPath("kvlang_picture.bmp");
    std::string icon = TempPath("kvlang_cursor.ico");
};

}  // namespace

// Loading again into the same variable lets the previous picture and cursor go; one kept
// by a second variable (and by the value store) outlives the first, and the last
// reference that goes frees it.
TEST_F(ScriptPictures, TheLastScriptReferenceFreesThePictureAndTheCursor) {
    long pictures = LivePictures(), blocks = LiveBlocks();
    ASSERT_GE(pictures, 0);
    ASSERT_GE(blocks, 0);
    ScriptRun load = Run("Sub Start(app As Application)\r\n"
                         "    Dim p As Object, c As Object, q As Object, d As Object\r\n" +
                         Files() +
                         "    For i = 1 To 25\r\n"
                         "        Set p = app.LoadPicture(bmp)\r\n"
                         "        Set c = app.LoadCursor(ico)\r\n"
                         "    Next\r\n"
                         "    Set q = p: Set d = c\r\n"
                         "    Set p = Nothing: Set c = Nothing\r\n"
                         "    Print q Is Nothing; d Is Nothing\r\n"
                         "    app.SetValue \"picture\", q\r\n"
                         "    app.SetValue \"cursor\", d\r\n"
                         "End Sub\r\n");
    ASSERT_EQ(load.status, 0) << load.errorCode << " " << load.errorText << g_compileMessages;
    EXPECT_EQ(load.printed, std::vector<std::string>{" 0  0 "});
    EXPECT_EQ(LivePictures(), pictures + 1) << "only the stored picture is alive";
    EXPECT_EQ(LiveBlocks(), blocks + 2) << "only the stored picture's and cursor's records are alive";

    ScriptRun release = Run("Sub Start(app As Application)\r\n"
                            "    Dim q As Object, d As Object\r\n"
                            "    Set q = app.GetValue(\"picture\")\r\n"
                            "    Set d = app.GetValue(\"cursor\")\r\n"
                            "    app.SetValue \"picture\", Nothing\r\n"
                            "    app.SetValue \"cursor\", Nothing\r\n"
                            "    Print q Is Nothing; d Is Nothing\r\n"
                            "End Sub\r\n");
    ASSERT_EQ(release.status, 0) << release.errorCode << " " << release.errorText << g_compileMessages;
    EXPECT_EQ(release.printed, std::vector<std::string>{" 0  0 "});
    EXPECT_EQ(LivePictures(), pictures);
    EXPECT_EQ(LiveBlocks(), blocks);
}
