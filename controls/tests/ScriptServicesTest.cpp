// The services a script calls by name: loading a cursor or a picture file, and pictures
// through the clipboard.
#include "BaseForm.h"
#include "Cursors.h"
#include "PictureFixtures.h"
#include "Pictures.h"

namespace {

int g_context;  // the script language's handle: any non-null pointer

// Both sizes start at zero, so a lookup that writes nothing yields {0, 0} and fails the comparison
// with {8, 4}.
std::pair<int, int> Extent(HPIC handle) {
    int width = 0, height = 0;
    IOBJGetPictureExtent(TRPictureFromHandle(handle), &width, &height);
    return {width, height};
}

}  // namespace

// The dot counts among the four characters, so ".JPEG" is cut to ".JPE". A dot in a directory name
// does not count: "C:\a.b\readme" has no extension, while "trailing." gives the dot alone.
TEST(FileExtension, IsTheLastDotsTextOfTheFileNameAtMostFourCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"arrow.cur", ".cur"}, {"C:\\a.b\\photo.JPEG", ".JPE"}, {"C:\\a.b\\readme", ""},
        {"noextension", ""},   {"trailing.", "."},               {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        // Five bytes hold four characters and the terminator. The "xxxx" filling makes the empty
        // results meaningful, because the function has to write the terminator itself.
        char extension[5] = "xxxx";
        IOBJGetFileExtension(name, extension);
        EXPECT_STREQ(extension, expected) << name;
    }
}

// Each refusal returns null or 0: a null context, a bitmap's name given to the cursor loader, a
// missing file and an empty name.
TEST(ScriptLoaders, CursorsComeOnlyFromCursorAndIconFiles) {
    std::string icon = TempPath("kv_loader.ico"), bitmap = TempPath("kv_loader.bmp");
    WriteAll(icon, IconFile());
    WriteAll(bitmap, EightBitBmp(0));
    auto* cursor = static_cast<TRCursor*>(TRLoadCursor(&g_context, icon.c_str()));
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor->handle, nullptr);
    EXPECT_EQ(cursor->hotX, 16u);  // an icon's hot spot is its middle
    IOBJDeleteCursor(cursor);
    EXPECT_EQ(TRLoadCursor(nullptr, icon.c_str()), nullptr);
    EXPECT_EQ(TRLoadCursor(&g_context, bitmap.c_str()), nullptr);  // not opened: the name decides
    EXPECT_EQ(TRLoadCursor(&g_context, TempPath("kv_missing.cur").c_str()), nullptr);
    EXPECT_EQ(TRLoadCursor(&g_context, ""), nullptr);

    // The file refused as a cursor loads here as an 8 by 4 picture, which shows that the refusal
    // was not caused by a damaged or absent file.
    HPIC picture = TRLoadPicture(&g_context, bitmap.c_str());
    ASSERT_NE(picture, 0);
    EXPECT_EQ(Extent(picture), std::make_pair(8, 4));
    TRPictureRelease(picture);
    EXPECT_EQ(TRLoadPicture(nullptr, bitmap.c_str()), 0);
    DeleteFileA(icon.c_str());
    DeleteFileA(bitmap.c_str());
}

// The steps build on each other through the one system clipboard: text first, then a bitmap that
// replaces it, then a metafile.
TEST_F(BaseForm, PicturesGoOntoTheClipboardAndComeBackInTheirFormats) {
    HCTL picture = AddAt("KVPicture", 10, 10, 50, 50);
    std::string path = TempPath("kv_clip.bmp");
    WriteAll(path, EightBitBmp(0));
    HPIC bitmap = TRLoadPicture(&g_context, path.c_str());
    ASSERT_NE(bitmap, 0);

    // Text on the clipboard is no picture; a text format leaves the clipboard alone.
    ASSERT_EQ(ClipSetText(picture, "words"), 1);
    // Text is present at this point, yet asking for it as a picture gives 0, as does asking for a
    // bitmap that is not there.
    EXPECT_EQ(ClipGetData(picture, CF_TEXT), 0);
    EXPECT_EQ(ClipGetData(picture, CF_BITMAP), 0);
    EXPECT_EQ(ClipSetData(picture, bitmap, CF_TEXT), 0);
    EXPECT_EQ(ClipGetFormat(picture, CF_TEXT), 1);

    // Format 0 leaves the choice to the call, and the result is then read back as CF_BITMAP. The
    // casts give the braced list a single element type, which the range loop needs.
    for (UINT format : {UINT(CF_BITMAP), UINT(CF_DIB), 0u}) {
        EXPECT_EQ(ClipSetData(picture, bitmap, format), 1) << format;
        EXPECT_EQ(ClipGetFormat(picture, CF_TEXT), 0) << format;  // the picture replaced the text
        HPIC back = ClipGetData(picture, format ? format : CF_BITMAP);
        ASSERT_NE(back, 0) << format;
        EXPECT_EQ(Extent(back), std::make_pair(8, 4)) << format;
        TRPictureRelease(back);
    }
    // A metafile only from a metafile picture.
    EXPECT_EQ(ClipSetData(picture, bitmap, CF_METAFILEPICT), 0);
    // With no file name the metafile is kept in memory. CloseMetaFile ends the recording and turns
    // the device context into the handle stored in the record, so dc must not be used afterwards.
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    TRPicture record = {};
    record.kind = 3;
    record.mapMode = MM_ANISOTROPIC;
    record.xExtent = record.yExtent = 10;
    record.metafile = CloseMetaFile(dc);
    HPIC metafile = TRPictureAlloc(&record);
    EXPECT_EQ(ClipSetData(picture, metafile, CF_METAFILEPICT), 1);
    // The picture read back has a handle of its own, released separately from the one that was put
    // on the clipboard.
    HPIC back = ClipGetData(picture, CF_METAFILEPICT);
    ASSERT_NE(back, 0);
    EXPECT_EQ(TRPictureFromHandle(back)->kind, 3u);
    TRPictureRelease(back);
    TRPictureRelease(metafile);
    TRPictureRelease(bitmap);
    EXPECT_EQ(ClipGetData(nullptr, CF_BITMAP), 0);
    // The clipboard outlives the test and is shared with other programs, so the metafile is not
    // left on it.
    ClipEmpty(picture);
    DeleteFileA(path.c_str());
}
