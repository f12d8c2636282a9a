// Pictures of every kind loaded from files, measured, placed and drawn; DIBs with gaps
// and bad headers; cursor blocks; the GDI tally.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "Cursors.h"
#include "PictureFixtures.h"
#include "Pictures.h"
#include "Tally.h"

namespace {


// Loads bitmap, metafile and icon files as pictures, draws them on an off-screen surface and reads
// single pixels back; further tests cover refused headers, placement, the tally of GDI objects and
// the font cache. A load returns a 16-bit handle, or 0 if the file is refused, and the handle
// leads to the picture until it is released. The picture tests that need files write them to the
// temporary folder and delete them again. Tally checks compare with counts read at the start,
// since other objects may already be alive.
TEST(Pictures, BitmapFileLoadsHonouringTheBitsOffsetAndDrawsStretched) {
    std::string path = TempPath("kv_picture.bmp");
    WriteAll(path, EightBitBmp(10));
    uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
    ASSERT_NE(handle, 0);
    TRPicture* p = TRPictureFromHandle(handle);
    EXPECT_EQ(p->kind, 1u);
    ASSERT_TRUE(p->palette);
    int width = 0, height = 0;
    IOBJGetPictureExtent(p, &width, &height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 4);
    Surface surface(40, 20);
    RECT frame = {0, 0, 40, 20};
    ASSERT_EQ(IOBJRenderPicture(nullptr, handle, surface.dc, &frame, nullptr, TRUE, 0), 1);
    // The picture is 8 by 4 and is stretched to 40 by 20, five pixels for each of its own. So x =
    // 5 falls in its column 1, in the red half, and x = 35 in column 7, in the blue half.
    EXPECT_EQ(surface.At(5, 10), RGB(255, 0, 0));
    EXPECT_EQ(surface.At(35, 10), RGB(0, 0, 255));
    // Unstretched, the picture covers its own 8 by 4 pixels at the top left, no more.
    Surface own(20, 10);
    // Read before drawing, to have a colour to compare with outside the picture.
    COLORREF background = own.At(15, 8);
    RECT ownFrame = {0, 0, 20, 10};
    ASSERT_EQ(IOBJRenderPicture(nullptr, handle, own.dc, &ownFrame, nullptr, FALSE, 0), 1);
    EXPECT_EQ(own.At(0, 0), RGB(255, 0, 0));
    // Column 3 is the last red one and column 4 the first blue one; column 8 and row 4 are the
    // first outside the picture.
    EXPECT_EQ(own.At(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(own.At(4, 0), RGB(0, 0, 255));
    EXPECT_EQ(own.At(7, 3), RGB(0, 0, 255));
    EXPECT_EQ(own.At(8, 2), background);
    EXPECT_EQ(own.At(1, 4), background);
    // The same name with a lower-case extension loads too; other kinds of file don't.
    std::string lower = TempPath("kv_picture2.bmp"), gif = TempPath("kv_picture.gif");
    WriteAll(lower, EightBitBmp(0));
    // The content is a valid bitmap, so it is the extension alone that gets this file refused.
    WriteAll(gif, EightBitBmp(0));
    uint16_t second = IOBJPICTURELoadPicture(lower.c_str());
    EXPECT_NE(second, 0);
    EXPECT_EQ(IOBJPICTURELoadPicture(gif.c_str()), 0);
    TRPictureRelease(second);
    TRPictureRelease(handle);
    // A released handle no longer leads to a picture, so the pointer p must not be used from here
    // on.
    EXPECT_EQ(TRPictureFromHandle(handle), nullptr);
    for (const std::string& file : {path, lower, gif}) DeleteFileA(file.c_str());
}

// Each case spoils one field of an otherwise good file, so a refusal can only come from that
// field.
TEST(Pictures, DibsWithImpossibleHeadersAreRefused) {
    std::string path = TempPath("kv_bad.bmp");
    struct Case {
        size_t offset;
        uint32_t value;
        const char* what;
    };
    // Offsets count from the start of the file: the file header takes 14 bytes, and the info
    // header's fields follow. The last case changes the bits offset, at byte 10 of the file
    // header: 20 would lie inside the headers, which end at 14 + 40 = 54.
    const Case cases[] = {{14 + 32, 100000, "colour count beyond the bit count"},
                          {14 + 4, 0x7FFFFFFF, "width"},
                          {14 + 16, 1, "compressed"},
                          {10, 20, "bits offset inside the header"}};
    for (const Case& c : cases) {
        Bytes bytes = EightBitBmp(0);
        // Copied byte by byte because offsets such as 46 or 18 are not multiples of four.
        memcpy(&bytes[c.offset], &c.value, 4);
        WriteAll(path, bytes);
        EXPECT_EQ(IOBJReadDIBFile(path.c_str()), nullptr) << c.what;
    }
    Bytes cut = EightBitBmp(0);
    // The headers still promise every row, but the last three bytes of the pixels are missing.
    cut.resize(cut.size() - 3);
    WriteAll(path, cut);
    EXPECT_EQ(IOBJReadDIBFile(path.c_str()), nullptr) << "short bits";
    DeleteFileA(path.c_str());
}

TEST(Pictures, PlacingFollowsTheNineAlignments) {
    // The picture is 10 by 10, and its left and top, 2 and 3, serve as margins from whichever edge
    // it is aligned to.
    RECT frame = {0, 0, 100, 50}, picture = {2, 3, 12, 13}, out;
    // The numbers run down the columns: 0 is top left, 2 bottom left, 4 the centre, 6 top right
    // and 8 bottom right. For 8, the left is 100 - 10 - 2 = 88 and the top 50 - 10 - 3 = 37; for
    // 4, the margins drop out and (100 - 10) / 2 gives 45. The value 9, past the nine, puts the
    // picture at the frame's corner without margins.
    const struct {
        int alignment;
        RECT expected;
    } cases[] = {{0, {2, 3, 12, 13}}, {4, {45, 20, 55, 30}}, {8, {88, 37, 98, 47}}, {2, {2, 37, 12, 47}},
                 {6, {88, 3, 98, 13}}, {9, {0, 0, 10, 10}}};
    for (const auto& c : cases) {
        IOBJPlacePicture(&out, &frame, &picture, c.alignment);
        EXPECT_TRUE(EqualRect(&out, &c.expected)) << c.alignment << ": " << out.left << "," << out.top;
    }
}

TEST(Pictures, MetafileFileWithPlaceableHeaderLoadsAndPlays) {
    Bytes file = RedWmfFile();
    std::string path = TempPath("kv_picture.wmf");
    WriteAll(path, file);
    uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
    ASSERT_NE(handle, 0);
    TRPicture* p = TRPictureFromHandle(handle);
    EXPECT_EQ(p->kind, 3u);
    EXPECT_EQ(p->xExtent, 2540);  // one inch across, in hundredths of a millimetre
    // Half an inch high, so the picture is twice as wide as high; drawing it stretched into a
    // square frame ignores that shape.
    EXPECT_EQ(p->yExtent, 1270);
    Surface surface(30, 30);
    RECT frame = {0, 0, 30, 30};
    ASSERT_EQ(IOBJRenderPicture(nullptr, handle, surface.dc, &frame, nullptr, TRUE, 0), 1);
    EXPECT_EQ(surface.At(15, 15), RGB(255, 0, 0));
    TRPictureRelease(handle);
    DeleteFileA(path.c_str());
}

TEST(Pictures, IconFileLoadsAs32By32Icon) {
    Bytes file = IconFile();
    // An icon file starts with a directory header of 6 bytes and one entry of 16 for its single
    // image, 22 together; the rest is the image.
    const size_t imageSize = file.size() - 22;
    std::string path = TempPath("kv_picture.ico");
    WriteAll(path, file);
    uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
    ASSERT_NE(handle, 0);
    TRPicture* p = TRPictureFromHandle(handle);
    EXPECT_EQ(p->kind, 4u);
    EXPECT_EQ(p->iconImageSize, imageSize);
    int width = 0, height = 0;
    IOBJGetPictureExtent(p, &width, &height);
    EXPECT_EQ(width, 32);
    Surface surface(40, 40);
    RECT frame = {0, 0, 40, 40};
    ASSERT_EQ(IOBJRenderPicture(nullptr, handle, surface.dc, &frame, nullptr, FALSE, 0), 1);
    EXPECT_EQ(surface.At(10, 10), RGB(255, 0, 0));
    // The frame is 40 by 40 but the icon covers only 32 by 32 when it is not stretched, so this
    // point keeps the surface's white.
    EXPECT_EQ(surface.At(35, 35), RGB(255, 255, 255));
    TRPictureRelease(handle);
    // An icon whose image is cut short is no picture.
    file.resize(file.size() - 100);
    // The directory entry still gives the full size, so the image would end 100 bytes past the end
    // of the file.
    WriteAll(path, file);
    EXPECT_EQ(IOBJPICTURELoadPicture(path.c_str()), 0);
    DeleteFileA(path.c_str());
}

TEST(Tally, CountsCreatedAndDeletedObjects) {
    long live[4], created[4], deleted[4];
    auto read = [&](long* l, long* c, long* d) {
        // The text has three groups of four numbers, each in the order brush, pen, bitmap, font:
        // the live counts in brackets, then the created and, after the colon, the deleted ones.
        sscanf(GUITally(), "Brush,Pen,Bitmap,Font (%ld) (%ld) (%ld) (%ld) %ld,%ld,%ld,%ld : %ld,%ld,%ld,%ld", &l[0], &l[1],
               &l[2], &l[3], &c[0], &c[1], &c[2], &c[3], &d[0], &d[1], &d[2], &d[3]);
    };
    read(live, created, deleted);
    HBRUSH brush = GUICreateBrush(0x80000005);
    ASSERT_TRUE(brush);
    LOGBRUSH info;
    GetObjectA(brush, sizeof info, &info);
    // COLOR_WINDOW is 5, so the value 0x80000005 was taken as the number of a system colour and
    // not as an RGB value.
    EXPECT_EQ(info.lbColor, GetSysColor(COLOR_WINDOW));
    HPEN pen = GUICreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    long l2[4], c2[4], d2[4];
    read(l2, c2, d2);
    EXPECT_EQ(l2[0], live[0] + 1);
    EXPECT_EQ(c2[1], created[1] + 1);
    GUIDeleteBrush(brush);
    GUIDeletePen(pen);
    // A null brush is not counted; otherwise the live count below would be one less than at the
    // start.
    GUIDeleteBrush(nullptr);
    read(l2, c2, d2);
    EXPECT_EQ(l2[0], live[0]);
    EXPECT_EQ(d2[1], deleted[1] + 1);
}

}  // namespace

#include "Fonts.h"

namespace {

// A screen font takes character set and pitch from the screen's family of its name; a
// family only the printer has leaves them to the screen's font mapper.
TEST(Fonts, FontsTakeWhatTheScreensFamilySays) {
    // Both entries carry the same character set and pitch. The results can therefore differ only
    // because the second face is listed as the printer's.
    const TRFontListEntry list[] = {{TRUETYPE_FONTTYPE, 0, SYMBOL_CHARSET, FIXED_PITCH | FF_MODERN, "Screen Face"},
                                    {DEVICE_FONTTYPE, 1, SYMBOL_CHARSET, FIXED_PITCH | FF_MODERN, "Printer Face"}};
    TRFontCache* cache = IFONTCreateCache();
    IFONTUseFontList(cache, list, 2);
    const struct {
        const char* name;
        BYTE charSet, pitchAndFamily;
    } cases[] = {
        {"screen face", SYMBOL_CHARSET, FIXED_PITCH | FF_MODERN},
        {"Printer Face", DEFAULT_CHARSET, 0},
        {"Nowhere Face", DEFAULT_CHARSET, 0},
    };
    for (const auto& c : cases) {
        LOGFONTA logfont;
        // GetObjectA returns the LOGFONT the font was asked for, not the face Windows chose for
        // it, so none of these faces has to be installed.
        ASSERT_TRUE(GetObjectA(IFONTCreateFont(cache, c.name, 8, 0), sizeof logfont, &logfont)) << c.name;
        EXPECT_EQ(logfont.lfCharSet, c.charSet) << c.name;
        EXPECT_EQ(logfont.lfPitchAndFamily, c.pitchAndFamily) << c.name;
    }
    IFONTDestroyCache(cache);
}

TEST(Fonts, CachedFontsAreSharedAndDeletedWithTheirLastUse) {
    HDC screen = GetDC(nullptr);
    int perInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    // At 96 dots per inch, 7 points are 7 * 96 / 72 = 9.33 pixels, which gives 9. The minus sign
    // makes it a character height, without the internal leading. At other resolutions the number
    // differs, hence the condition.
    if (perInch == 96) EXPECT_EQ(IFONTHeight(7), -9);
    // Size 0 has a fixed answer and is checked at any resolution.
    EXPECT_EQ(IFONTHeight(0), -8);
    long before = 0, created = 0;
    // %*ld reads a number without storing it, which leaves the live count of fonts and the created
    // one.
    sscanf(GUITally(), "Brush,Pen,Bitmap,Font (%*ld) (%*ld) (%*ld) (%ld) %*ld,%*ld,%*ld,%ld", &before, &created);
    TRFontCache* cache = IFONTCreateCache();
    HFONT first = IFONTCreateFont(cache, "MS Sans Serif", 8, 0x01);
    ASSERT_TRUE(first);
    // Face names are compared without regard to case. The second request returns the same handle
    // and adds a use, so first now has to be deleted twice.
    EXPECT_EQ(IFONTCreateFont(cache, "ms sans serif", 8, 0x01), first);
    HFONT other = IFONTCreateFont(cache, "MS Sans Serif", 8, 0x02);
    EXPECT_NE(other, first);
    LOGFONTA logfont;
    GetObjectA(other, sizeof logfont, &logfont);
    EXPECT_TRUE(logfont.lfItalic);
    EXPECT_EQ(logfont.lfHeight, IFONTHeight(8));
    long live = 0;
    GUIDeleteFont(first, cache);
    sscanf(GUITally(), "Brush,Pen,Bitmap,Font (%*ld) (%*ld) (%*ld) (%ld)", &live);
    // Two fonts are alive, first and other: the deletion took away a use and not the GDI object.
    EXPECT_EQ(live, before + 2) << "one use of the shared font is left";
    GUIDeleteFont(first, cache);
    GUIDeleteFont(first, cache);  // a font no longer cached is ignored
    sscanf(GUITally(), "Brush,Pen,Bitmap,Font (%*ld) (%*ld) (%*ld) (%ld)", &live);
    EXPECT_EQ(live, before + 1);
    // Deletes other as well, which nobody gave back, so the live count returns to where it
    // started.
    IFONTDestroyCache(cache);
    sscanf(GUITally(), "Brush,Pen,Bitmap,Font (%*ld) (%*ld) (%*ld) (%ld)", &live);
    EXPECT_EQ(live, before);
}

}  // namespace
