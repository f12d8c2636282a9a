// An instance's paint resources and borders, tiled and transparent drawing, and picture
// copies and conversions (metafile snapshots among them), checked by the pixels they draw.
#include <cstring>
#include "EngineFixture.h"
#include "Fonts.h"
#include "PaintInfo.h"
#include "PictureFixtures.h"
#include "Pictures.h"
#include "Tally.h"

namespace {

// Row has a letter for each of these four colours; white, the untouched ground of a Surface, shows
// as a dot.
const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// A bitmap of w x h in `fill`, with the rectangle `spot` in `mark`.
HBITMAP MakeBitmap(int w, int h, COLORREF fill, RECT spot, COLORREF mark) {
    // The bitmap is made compatible with the screen's DC, not the memory DC: a new memory DC holds
    // a monochrome bitmap, and a bitmap compatible with it would lose the colours.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH back = CreateSolidBrush(fill), front = CreateSolidBrush(mark);
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, back);
    // FillRect leaves out the right and bottom edges, so a spot of {0, 0, 1, 10} is a single
    // column and {2, 2, 4, 4} a block of 2 x 2.
    FillRect(dc, &spot, front);
    DeleteObject(back);
    DeleteObject(front);
    // The bitmap has to leave this DC before it is returned, since a bitmap can be selected into
    // only one DC at a time. The caller owns it and deletes it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// Turns the pixels from `from` up to but not including `to` into one letter each, so a failed
// comparison prints the picture itself. A colour outside the four known ones becomes '?', and a
// blended or wrong pixel cannot pass for one of them.
std::string Row(const Surface& s, int y, int from, int to) {
    std::string row;
    for (int x = from; x < to; ++x) {
        COLORREF c = s.At(x, y);
        row += c == kRed ? 'R' : c == kGreen ? 'G' : c == kBlue ? 'B' : c == kWhite ? '.' : '?';
    }
    return row;
}

class PaintInfoTest : public EngineTest {
protected:
    TRPaintInfo* Paint() { return TRInstancePaintInfo(instance); }
};

TEST_F(PaintInfoTest, ResourcesFollowTheSystemColoursAndTheSettings) {
    TRPaintInfo* paint = Paint();
    ASSERT_TRUE(paint);
    LOGBRUSH brush;
    ASSERT_TRUE(GetObjectA(paint->brushes[kBrushFace], sizeof brush, &brush));
    EXPECT_EQ(brush.lbColor, GetSysColor(COLOR_BTNFACE));
    ASSERT_TRUE(GetObjectA(paint->brushes[kBrushRed], sizeof brush, &brush));
    // A COLORREF holds red in its lowest byte, so 0x0000FF is red, not blue.
    EXPECT_EQ(brush.lbColor, 0x0000FFu);
    LOGPEN pen;
    ASSERT_TRUE(GetObjectA(paint->pens[kPenShadow], sizeof pen, &pen));
    EXPECT_EQ(pen.lopnColor, GetSysColor(COLOR_BTNSHADOW));
    // The normal fonts: the settings' size in points, bold and regular.
    LOGFONTA font;
    ASSERT_TRUE(GetObjectA(paint->boldFont, sizeof font, &font));
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    EXPECT_EQ(font.lfHeight, IFONTHeight(7));
    // Installed families, sorted by name without case.
    ASSERT_GT(paint->fontCount, 0);
    for (int i = 1; i < paint->fontCount; ++i)
        EXPECT_LE(lstrcmpiA(paint->fontList[i - 1].face, paint->fontList[i].face), 0) << i;
    // 48 fixed colours, then 16 custom ones.
    ASSERT_EQ(paint->colourCount, 64);
    EXPECT_EQ(paint->colours[0], 0xFFFFFFu);
    EXPECT_EQ(paint->colours[33], 0x000000u);
    EXPECT_EQ(paint->colours[47], 0x400040u);
    EXPECT_EQ(paint->colours[52], 0xC0C0C0u);
    EXPECT_EQ(paint->colours[61], 0x3F3F3Fu);

    // A private settings file: a custom colour "255" is red; colours changed by the
    // instance are written back, unchanged ones are not.
    std::string ini = TempPath("kv_paint.ini");
    DeleteFileA(ini.c_str());
    WritePrivateProfileStringA("CustomColors", "CustomColor3", "255", ini.c_str());
    TRInstance* record = TRSystemFromHandle(instance);
    char saved[256];
    // The instance's settings path is kept here and put back at the end. In between, the paint
    // resources read and write the test's own file.
    memcpy(saved, record->iniFile, sizeof saved);
    MEMCopyStringN(record->iniFile, ini.c_str(), sizeof record->iniFile);
    // The path is swapped before this call because ending the paint resources writes changed
    // colours to whatever file the record names, and starting them reads the colours from it.
    IWNDPAINTTerm(instance, paint);
    ASSERT_EQ(IWNDPAINTInit(instance, paint, nullptr), 0);
    EXPECT_EQ(paint->colours[51], 0x0000FFu);
    // Changes one colour in memory only; the next call is what writes it. 0x123456 is 1193046 in
    // decimal, the form in which the file keeps it.
    paint->colours[52] = 0x123456;
    IWNDPAINTTerm(instance, paint);
    char value[32];
    GetPrivateProfileStringA("CustomColors", "CustomColor4", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "1193046");
    // CustomColor0 was neither in the file nor changed, so the key must still be absent and the
    // lookup gives the default passed in.
    GetPrivateProfileStringA("CustomColors", "CustomColor0", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "");
    // Put the process-wide custom colours back for the other tests.
    WritePrivateProfileStringA("CustomColors", "CustomColor3", "13619151", ini.c_str());
    WritePrivateProfileStringA("CustomColors", "CustomColor4", "12632256", ini.c_str());
    // The resources were ended above, so they have to be started again to leave the instance with
    // live ones. This start also loads the two values just written: 13619151 is 0xCFCFCF and
    // 12632256 is 0xC0C0C0.
    ASSERT_EQ(IWNDPAINTInit(instance, paint, nullptr), 0);
    EXPECT_EQ(paint->colours[51], 0xCFCFCFu);
    memcpy(record->iniFile, saved, sizeof saved);
    DeleteFileA(ini.c_str());
}

// The instance starts with the screen's families: the default printer is not reached
// until the full list is wanted.
TEST_F(PaintInfoTest, ThePrintersFamiliesJoinTheListOnlyWhenItIsWantedInFull) {
    TRPaintInfo* paint = Paint();
    ASSERT_TRUE(paint && paint->normalFont);
    EXPECT_FALSE(paint->printerFamiliesListed);
    int screenFamilies = paint->fontCount;
    int all = GUIListPrinterFamilies(paint);
    EXPECT_TRUE(paint->printerFamiliesListed);
    // Equal counts are allowed, because a machine may have no printer, or one whose families are
    // all in the screen's list already.
    EXPECT_GE(all, screenFamilies);
    EXPECT_EQ(all, paint->fontCount);
    // The order by name has to hold over the joined list, so families cannot simply be appended to
    // the end.
    for (int i = 1; i < paint->fontCount; ++i)
        EXPECT_LE(lstrcmpiA(paint->fontList[i - 1].face, paint->fontList[i].face), 0) << i;
    // A second call must not add the same families again.
    EXPECT_EQ(GUIListPrinterFamilies(paint), all) << "listed once";
}

TEST_F(PaintInfoTest, BordersDrawTheirEdgesInTheirPens) {
    TRPaintInfo* paint = Paint();
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT),
             face = GetSysColor(COLOR_BTNFACE), black = RGB(0, 0, 0);
    // Each row gives a style and the colours expected on its four edges, then one pixel further in
    // at the top and at the right. White there means the line is one pixel wide, as in style 3.
    // Style 6 has the same outer edges but a second line inside them, black at the top and the
    // face colour at the right. Style 4 leaves all the sampled points white.
    const struct {
        int style;
        COLORREF top, left, bottom, right, innerTop, innerRight;
    } cases[] = {
        {1, black, black, black, black, kWhite, kWhite},
        {2, light, light, black, black, kWhite, kWhite},
        {3, shadow, shadow, light, light, kWhite, kWhite},
        {6, shadow, shadow, light, light, black, face},
        {4, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite},
    };
    for (const auto& c : cases) {
        Surface surface(20, 20);
        // The border is drawn into the DC of the paint record, which only borrows it. The field is
        // cleared after the call because the surface goes out of scope at the end of each round.
        paint->dc = surface.dc;
        RECT rect = {2, 2, 18, 18};
        IWNDPAINTBorder(paint, &rect, c.style);
        paint->dc = nullptr;
        // The rectangle runs from 2 to 18 with its far edges left out, so its edge pixels are at 2
        // and 17. Sampling at 10, halfway along, keeps away from the corners, where two pens meet.
        EXPECT_EQ(surface.At(10, 2), c.top) << c.style;
        EXPECT_EQ(surface.At(2, 10), c.left) << c.style;
        EXPECT_EQ(surface.At(10, 17), c.bottom) << c.style;
        EXPECT_EQ(surface.At(17, 10), c.right) << c.style;
        EXPECT_EQ(surface.At(10, 3), c.innerTop) << c.style;
        EXPECT_EQ(surface.At(16, 10), c.innerRight) << c.style;
        EXPECT_EQ(surface.At(10, 10), kWhite) << c.style;
        // The pixel just outside the corner at (2, 2) shows that the border stays within its
        // rectangle.
        EXPECT_EQ(surface.At(1, 1), kWhite) << c.style;
    }
}

TEST(Drawing, TilesOfBitmapsAndDibsLieSideBySide) {
    // A 10 x 10 picture whose first column is red, the rest green.
    HBITMAP bitmap = MakeBitmap(10, 10, kGreen, {0, 0, 1, 10}, kRed);
    // `own` has no width or height, which makes the picture keep its own 10 x 10 size. `tile` is
    // the area to fill, and its 20 columns take two copies.
    RECT own = {0, 0, 0, 0}, tile = {0, 0, 20, 10};
    // The surface is larger than the tiled area, so a copy too many would show in the last ten
    // columns or below row 9.
    Surface bitmaps(30, 12);
    ASSERT_EQ(IOBJDrawBitmap(bitmaps.dc, bitmap, &own, SRCCOPY, nullptr, 0, FALSE, &tile), 1);
    EXPECT_EQ(Row(bitmaps, 5, 0, 30), "RGGGGGGGGGRGGGGGGGGG..........");  // copies at x 0 and 10
    EXPECT_EQ(Row(bitmaps, 10, 0, 4), "....");  // one row of copies covers the 10 rows

    // The caller owns the DIB as a global memory block and frees it with GlobalFree, apart from
    // the bitmap it was made from.
    HGLOBAL dib = IOBJBitmapToDIB(bitmap, 24, nullptr);
    ASSERT_TRUE(dib);
    Surface dibs(30, 12);
    ASSERT_EQ(IOBJDrawDIB(dibs.dc, dib, &own, nullptr, 0, FALSE, &tile), 1);
    EXPECT_EQ(Row(dibs, 5, 0, 30), "RGGGGGGGGGRGGGGGGGGG..........");  // copies at x 0 and 10
    // Exact drawing copies from the source column without stretching.
    Surface exact(12, 12);
    // Only the corner (1, 1) counts here. The ten columns land on x 1 to 10, which leaves one
    // white pixel on each side of the twelve.
    RECT at = {1, 1, 0, 0};
    ASSERT_EQ(IOBJDrawDIB(exact.dc, dib, &at, nullptr, 0, TRUE, nullptr), 1);
    EXPECT_EQ(Row(exact, 5, 0, 12), ".RGGGGGGGGG.");
    GlobalFree(dib);
    DeleteObject(bitmap);
}

TEST(Drawing, APictureRenderedWithAClipTilesOverIt) {
    std::string path = TempPath("kv_tile.bmp");
    WriteAll(path, EightBitBmp(0));  // 8 x 4, left half red, right half blue
    uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
    ASSERT_NE(handle, 0);
    Surface surface(24, 10);
    // The clip chooses the copies but does not cut them. The copy that starts at x 16 runs on to
    // 23, past the clip's 20, and the one at y 4 runs on to 7, past its 6. Row 8 is therefore the
    // first empty one.
    RECT frame = {0, 0, 24, 10}, clip = {0, 0, 20, 6};
    ASSERT_EQ(IOBJRenderPicture(nullptr, handle, surface.dc, &frame, &clip, FALSE, 0), 1);
    // Copies of the bitmap's own 8 x 4 pixels side by side, from x 0, 8 and 16 and y 0 and 4:
    // every copy that starts inside the clip.
    EXPECT_EQ(Row(surface, 1, 0, 24), "RRRRBBBBRRRRBBBBRRRRBBBB");
    EXPECT_EQ(Row(surface, 4, 0, 24), "RRRRBBBBRRRRBBBBRRRRBBBB");
    EXPECT_EQ(Row(surface, 8, 0, 4), "....");
    TRPictureRelease(handle);
    DeleteFileA(path.c_str());
}

TEST(Drawing, TransparentColourLeavesTheBackgroundVisible) {
    // Magenta has no letter in Row, so a pixel that was copied instead of left out would show as
    // '?'.
    const COLORREF magenta = RGB(255, 0, 255);
    HBITMAP bitmap = MakeBitmap(6, 6, magenta, {2, 2, 4, 4}, kGreen);
    Surface surface(10, 10);
    HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all = {0, 0, 10, 10};
    FillRect(surface.dc, &all, blue);
    DeleteObject(blue);
    // The bitmap is placed at (2, 2), so its green block at 2 to 3 lands on 4 to 5 in both
    // directions. Rows 2 and 6 cross only its magenta part and must stay blue.
    ASSERT_EQ(IOBJDrawTransparent(surface.dc, bitmap, magenta, 2, 2), 1);
    EXPECT_EQ(Row(surface, 2, 0, 10), "BBBBBBBBBB");
    EXPECT_EQ(Row(surface, 4, 0, 10), "BBBBGGBBBB");
    EXPECT_EQ(Row(surface, 5, 0, 10), "BBBBGGBBBB");
    EXPECT_EQ(Row(surface, 6, 0, 10), "BBBBBBBBBB");
    DeleteObject(bitmap);
}

// Goes through a file because the loader takes a path. The file can be deleted at once, as the
// tests go on drawing from the handle afterwards. The handle is 0 when the load fails, otherwise
// the caller releases it.
uint16_t LoadFile(const char* name, const Bytes& bytes) {
    std::string path = TempPath(name);
    WriteAll(path, bytes);
    uint16_t handle = IOBJPICTURELoadPicture(path.c_str());
    DeleteFileA(path.c_str());
    return handle;
}

// Draws the picture on a fresh white surface whose whole area is the frame, without a clip, and
// returns one row of it as letters. Two pictures can then be compared by what they show rather
// than by how they are stored.
std::string DrawnRow(uint16_t handle, int width, int height, int y) {
    Surface surface(width, height);
    RECT frame = {0, 0, width, height};
    IOBJRenderPicture(nullptr, handle, surface.dc, &frame, nullptr, FALSE, 0);
    return Row(surface, y, 0, width);
}

TEST(Conversion, MetafileSnapshotsAreBitmapsAndDibsOfItsMeasuredSize) {
    uint16_t metafile = LoadFile("kv_snap.wmf", RedWmfFile());
    ASSERT_NE(metafile, 0);
    int width = 0, height = 0;
    IOBJMetaExtent(TRPictureFromHandle(metafile), &width, &height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    // The first argument is the kind wanted: 1 gives a bitmap and 2 a DIB, as the kinds checked
    // below confirm.
    uint16_t dib = IOBJConvertPicture(2, metafile), bitmap = IOBJConvertPicture(1, metafile);
    ASSERT_NE(dib, 0);
    ASSERT_NE(bitmap, 0);
    TRPictureRelease(metafile);  // the snapshots share nothing with their source
    EXPECT_EQ(TRPictureFromHandle(dib)->kind, 2u);
    EXPECT_EQ(TRPictureFromHandle(bitmap)->kind, 1u);
    for (uint16_t snapshot : {dib, bitmap}) {
        int w = 0, h = 0;
        IOBJGetPictureExtent(TRPictureFromHandle(snapshot), &w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        // The surface is two pixels larger than the snapshot each way. The two dots at the end
        // show that it is drawn at its own size and not stretched to the frame.
        EXPECT_EQ(DrawnRow(snapshot, width + 2, height + 2, height / 2), std::string(size_t(width), 'R') + "..");
    }
#ifdef KV_SNAPSHOT_PATH
    // The DIB as a .BMP file for the outside reader's check.
    EXPECT_EQ(IOBJWriteDIBFile(KV_SNAPSHOT_PATH, TRPictureFromHandle(dib)->dib), 1);
#endif
    TRPictureRelease(dib);
    TRPictureRelease(bitmap);
}

TEST(Conversion, CopiesOfEveryKindOwnTheirResources) {
    uint16_t sources[] = {LoadFile("kv_copy.bmp", EightBitBmp(0)), LoadFile("kv_copy.wmf", RedWmfFile()),
                          LoadFile("kv_copy.ico", IconFile()), 0};
    // The fourth source is still 0 at this point, so only the three loaded ones are checked.
    for (uint16_t source : {sources[0], sources[1], sources[2]}) ASSERT_NE(source, 0);
    // This has to come before the loop, which releases sources[0] in its first round.
    sources[3] = IOBJConvertPicture(2, sources[0]);  // a DIB picture made from the bitmap
    ASSERT_NE(sources[3], 0);
    for (uint16_t source : sources) {
        const TRPicture* p = TRPictureFromHandle(source);
        std::string before = DrawnRow(source, 40, 40, 1);
        // Without a red pixel the later comparison could pass on two blank rows.
        EXPECT_NE(before.find('R'), std::string::npos) << p->kind;
        // Kind -1 asks for a copy in the source's own kind.
        uint16_t copy = IOBJConvertPicture(-1, source);
        ASSERT_NE(copy, 0) << p->kind;
        const TRPicture* c = TRPictureFromHandle(copy);
        EXPECT_EQ(c->kind, p->kind);
        switch (p->kind) {
        case 1: EXPECT_NE(c->bitmap, p->bitmap); break;
        case 2: EXPECT_NE(c->dib, p->dib); break;
        case 3: EXPECT_NE(c->metafile, p->metafile); break;
        case 4:
            EXPECT_NE(c->iconImage, p->iconImage);
            // The sizes must agree before the bytes are compared, or memcmp could read past the
            // shorter image.
            ASSERT_EQ(c->iconImageSize, p->iconImageSize);
            EXPECT_EQ(memcmp(c->iconImage, p->iconImage, p->iconImageSize), 0);
            break;
        }
        // The source goes before its copy is drawn, so a resource shared by the two would be gone
        // by then and the rows would differ.
        TRPictureRelease(source);
        EXPECT_EQ(DrawnRow(copy, 40, 40, 1), before) << p->kind;
        TRPictureRelease(copy);
    }
    // Kinds with nothing to convert from give an empty picture of the asked kind; a free
    // handle gives none.
    uint16_t icon = LoadFile("kv_copy.ico", IconFile());
    uint16_t empty = IOBJConvertPicture(3, icon);
    // The handle is valid although the picture holds nothing, so a caller has to look at the
    // metafile itself to see that the conversion brought none.
    ASSERT_NE(empty, 0);
    EXPECT_EQ(TRPictureFromHandle(empty)->kind, 3u);
    EXPECT_EQ(TRPictureFromHandle(empty)->metafile, nullptr);
    TRPictureRelease(empty);
    TRPictureRelease(icon);
    EXPECT_EQ(IOBJConvertPicture(-1, icon), 0);
}

TEST(Conversion, MetafileExtentsMeasureAndTurnIntoTwips) {
    HDC screen = GetDC(nullptr);
    int perInch = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    TRPicture p = {};
    // 1440 twips are one inch, so the width in pixels must equal the screen's pixels per inch, 96
    // on a screen of 96.
    p.kind = 3, p.mapMode = MM_TWIPS, p.xExtent = 1440, p.yExtent = 720;
    int width = -1, height = -1;
    IOBJMetaExtent(&p, &width, &height);
    EXPECT_EQ(width, perInch);
    p.mapMode = MM_ANISOTROPIC, p.xExtent = 0;
    width = height = -1;
    IOBJMetaExtent(&p, &width, &height);
    EXPECT_EQ(width, -1);  // no extent: the caller's values stay
    // In MM_TEXT the extents are pixels. Two inches' worth, 192 on a screen of 96 per inch, become
    // 2 x 1440 = 2880 twips.
    p.mapMode = MM_TEXT, p.xExtent = perInch * 2, p.yExtent = perInch;
    IOBJMetaToTwips(&p);
    EXPECT_EQ(p.mapMode, MM_TWIPS);
    EXPECT_EQ(p.xExtent, 2880);
    EXPECT_EQ(p.yExtent, 1440);
    // A second call must leave an extent alone that is already in twips, or it would be scaled
    // twice.
    IOBJMetaToTwips(&p);
    EXPECT_EQ(p.xExtent, 2880);
}

TEST(Conversion, ColourListsCarryTheColoursBetweenDibsAndPalettes) {
    std::string path = TempPath("kv_colours.bmp");
    WriteAll(path, EightBitBmp(0));  // colour table: black, red, blue
    HGLOBAL dib = IOBJReadDIBFile(path.c_str());
    DeleteFileA(path.c_str());
    ASSERT_TRUE(dib);
    UINT count = 0;
    COLORREF* colours = IOBJGetDIBColors(dib, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(colours[1], kRed);
    EXPECT_EQ(colours[2], kBlue);
    // The list ends with 0xFFFFFFFF, which `count` does not include. RGB leaves the top byte zero,
    // so none of its colours can be taken for the end.
    EXPECT_EQ(colours[3], 0xFFFFFFFFu);
    HPALETTE palette = IOBJCreatePaletteFromColors(colours), copy = IOBJCopyPalette(palette);
    ASSERT_TRUE(copy);
    PALETTEENTRY entry;
    ASSERT_EQ(GetPaletteEntries(copy, 2, 1, &entry), 1u);
    EXPECT_EQ(RGB(entry.peRed, entry.peGreen, entry.peBlue), kBlue);
    // Only palettes of 2, 16 or 256 entries give a list back.
    EXPECT_EQ(IOBJPaletteToColors(copy), nullptr);
    COLORREF two[] = {kRed, kGreen, 0xFFFFFFFF};
    HPALETTE pair = IOBJCreatePaletteFromColors(two);
    COLORREF* back = IOBJPaletteToColors(pair);
    ASSERT_TRUE(back);
    EXPECT_EQ(back[1], kGreen);
    COLORREF* duplicate = IOBJCopyColorTable(back);
    EXPECT_EQ(duplicate[0], kRed);
    EXPECT_EQ(duplicate[2], 0xFFFFFFFFu);
    // `two + 2` points at the end mark itself, so the list holds no colours and no palette is
    // made.
    EXPECT_EQ(IOBJCreatePaletteFromColors(two + 2), nullptr);  // an empty list
    // Each list is a block of its own, the duplicate included, and is freed separately.
    for (COLORREF* list : {colours, back, duplicate}) IOBJFreeColors(list);
    for (HPALETTE p : {palette, copy, pair}) GUIDeletePalette(p);
    // The header of a DIB and of a new one.
    BITMAPINFOHEADER info;
    ASSERT_EQ(IOBJDIBInfo(dib, &info), 1);
    // 8 pixels at 8 bits make rows of 8 bytes, which need no padding; 4 rows give 32.
    EXPECT_EQ(info.biSizeImage, 32u);
    EXPECT_EQ(info.biClrUsed, 3u);
    GlobalFree(dib);
    // The bit count asked for is raised to a supported one, and the image size follows from that
    // for 10 x 3 pixels. Asking for 3 gives 4 bits: 40 bits are 5 bytes, padded to 8 a row. Asking
    // for 16 gives 24 bits: 30 bytes, padded to 32.
    const struct {
        UINT bits, normalised, image;
    } cases[] = {{0, 1, 4 * 3}, {3, 4, 8 * 3}, {7, 8, 12 * 3}, {16, 24, 32 * 3}};  // rows padded to 4 bytes
    for (const auto& c : cases) {
        IOBJInitDIBHeader(&info, 10, 3, c.bits);
        EXPECT_EQ(info.biBitCount, c.normalised) << c.bits;
        EXPECT_EQ(info.biSizeImage, c.image) << c.bits;
    }
    EXPECT_FALSE(IOBJFileExists(""));
    EXPECT_FALSE(IOBJFileExists("Z:\\no\\such\\file.bmp"));
}

}  // namespace
