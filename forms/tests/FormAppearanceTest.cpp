// What a user sees of a form's pictures and cursors: the Picture on the surface (once or
// tiled), the Icon of a minimised frame, the DragIcon and DragOverCursor during a drag of
// a form that runs on a copy, and nothing left behind once the objects and form are gone.
#include <cstdio>
#include "EngineFixture.h"
#include "Cursors.h"
#include "Graphics.h"
#include "PictureFixtures.h"
#include "Pictures.h"
#include "PixelImage.h"
#include "Tally.h"

namespace {

enum { kFormPicture = 13, kFormTiled = 18, kFormIcon = 22 };
enum { kCursor = TR_STDPROPERTY(11), kDragMode = TR_STDPROPERTY(21), kDragIcon = TR_STDPROPERTY(22),
       kDragOverCursor = TR_STDPROPERTY(44) };

HCURSOR HandleOf(void* record) { return record ? static_cast<TRCursor*>(record)->handle : nullptr; }

bool Alive(HCURSOR cursor) {
    ICONINFO info{};
    if (!cursor || !GetIconInfo(cursor, &info)) return false;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
}

// Live GDI objects the engine made, and live pictures.
struct Tallies {
    long brushes = 0, pens = 0, bitmaps = 0, fonts = 0, pictures = 0;
    bool operator==(const Tallies& o) const {
        return brushes == o.brushes && pens == o.pens && bitmaps == o.bitmaps && fonts == o.fonts &&
               pictures == o.pictures;
    }
};

Tallies Now() {
    Tallies t;
    sscanf(GUITally(), "Brush,Pen,Bitmap,Font (%ld) (%ld) (%ld) (%ld)", &t.brushes, &t.pens, &t.bitmaps, &t.fonts);
    long slots = 0;
    sscanf(VBXTally(), "Pics: %ld (%ld)", &slots, &t.pictures);
    return t;
}

class FormAppearance : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadControls();
        WriteAll(bitmapPath, EightBitBmp(0));   // 8 by 4: the left half red, the right half blue
        WriteAll(iconPath, IconFile());         // 32 by 32 red
        WriteAll(cursorPath, CursorFile(2));
    }
    void TearDown() override {
        for (const std::string& path : {bitmapPath, iconPath, cursorPath}) DeleteFileA(path.c_str());
        EngineTest::TearDown();
    }
    void* Cursor() { return IOBJLoadCursorFile(cursorPath.c_str()); }
    // The surface painted into an image of its size.
    COLORREF SurfaceAt(UINT form, PixelImage& image, int x, int y) {
        SendMessageA(Record(form)->surface, WM_PAINT, WPARAM(image.dc), 0);
        return image.At(x, y);
    }
    std::string bitmapPath = TempPath("kv_look.bmp"), iconPath = TempPath("kv_look.ico"),
                cursorPath = TempPath("kv_look.cur");
};

}  // namespace

TEST_F(FormAppearance, ThePictureLiesOnTheSurfaceOnceOrTiled) {
    UINT form = ShownForm(120, 80);
    HCTL formObject = TRGetFormControl(instance, form);
    PixelImage plain(120, 80);
    COLORREF background = SurfaceAt(form, plain, 60, 40);
    ASSERT_EQ(TRSetControlProperty(formObject, kFormPicture, IOBJPICTURELoadPicture(bitmapPath.c_str())), 0);
    struct Case {
        int tiled;
        POINT point;
        COLORREF colour;
    } cases[] = {
        {0, {1, 1}, RGB(255, 0, 0)}, {0, {6, 2}, RGB(0, 0, 255)}, {0, {10, 1}, background}, {0, {1, 6}, background},
        // Tiles lie side by side: they step by the bitmap's 8 and 4 (a step of 7 would
        // make 11 blue and 14 red).
        {1, {9, 1}, RGB(255, 0, 0)}, {1, {12, 5}, RGB(0, 0, 255)}, {1, {113, 77}, RGB(255, 0, 0)},
        {1, {11, 1}, RGB(255, 0, 0)}, {1, {14, 6}, RGB(0, 0, 255)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(TRSetControlProperty(formObject, kFormTiled, c.tiled), 0);
        PixelImage image(120, 80);
        EXPECT_EQ(SurfaceAt(form, image, c.point.x, c.point.y), c.colour)
            << "tiled " << c.tiled << " at " << c.point.x << "," << c.point.y;
    }
    // Clipped to the client area: nothing lands beyond it.
    PixelImage wide(200, 120);
    EXPECT_EQ(SurfaceAt(form, wide, 150, 100), RGB(0, 0, 0));
    TRDeleteForm(instance, form);
}

TEST_F(FormAppearance, AMinimisedFrameShowsTheFormsIcon) {
    UINT form = ShownForm(120, 80);
    HCTL formObject = TRGetFormControl(instance, form);
    HWND frame = Record(form)->container;
    HICON classIcon = reinterpret_cast<HICON>(SendMessageA(frame, WM_QUERYDRAGICON, 0, 0));
    uint16_t icon = IOBJPICTURELoadPicture(iconPath.c_str());
    ASSERT_EQ(TRSetControlProperty(formObject, kFormIcon, icon), 0);
    HICON formIcon = TRPictureFromHandle(icon)->icon;
    ASSERT_NE(formIcon, nullptr);
    ShowWindow(frame, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(frame, WM_QUERYDRAGICON, 0, 0)), formIcon);
    LPARAM attribute = 0;
    EXPECT_EQ(TRFormAttrGet(instance, form, 28, &attribute), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(attribute), formIcon);
    ASSERT_EQ(TRSetControlProperty(formObject, kFormIcon, 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(frame, WM_QUERYDRAGICON, 0, 0)), classIcon);
    TRDeleteForm(instance, form);
}

// The whole life of a form with a Picture, an Icon and cursors: designed, run on a copy,
// an object dragged over another, the objects and the form deleted.
TEST_F(FormAppearance, PicturesAndCursorsAreShownWhereTheyBelongAndFreedAtTheEnd) {
    Tallies start = Now();
    UINT form = ShownForm(300, 200);
    HCTL formObject = TRGetFormControl(instance, form);
    ASSERT_EQ(TRSetControlProperty(formObject, kFormPicture, IOBJPICTURELoadPicture(bitmapPath.c_str())), 0);
    ASSERT_EQ(TRSetControlProperty(formObject, kFormIcon, IOBJPICTURELoadPicture(iconPath.c_str())), 0);
    HCTL source = Add(form, "KVTestMemo"), target = Add(form, "KVTestMemo");
    ASSERT_TRUE(source && target);
    Place(source, 20, 20, 60, 30);
    Place(target, 150, 20, 60, 30);
    ASSERT_EQ(TRSetControlProperty(source, kDragMode, 1), 0);
    ASSERT_EQ(TRSetControlProperty(source, kDragIcon, LPARAM(Cursor())), 0);
    ASSERT_EQ(TRSetControlProperty(target, kDragOverCursor, LPARAM(Cursor())), 0);
    ASSERT_EQ(TRSetControlProperty(target, kCursor, LPARAM(Cursor())), 0);
    std::vector<HCURSOR> designed = {HandleOf(source->dragCursor), HandleOf(target->dragOverCursor),
                                     HandleOf(target->mousePointer)};
    SetWindowPos(Record(form)->container, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 3), 0);   // on a copy
    ASSERT_EQ(Record(form)->mode, UINT(kModeRun));
    HCTL runSource = IDSGNFindObjectByName(Record(form), IOBJGetName(source));
    HCTL runTarget = IDSGNFindObjectByName(Record(form), IOBJGetName(target));
    ASSERT_TRUE(runSource && runTarget);
    ASSERT_NE(runSource, source);
    PixelImage image(300, 200);
    EXPECT_EQ(SurfaceAt(form, image, 1, 1), RGB(255, 0, 0));   // the copy shows the Picture too

    auto pointAt = [](HCTL object, int x, int y) {
        POINT point = {x, y};
        ClientToScreen(object->window, &point);
        SetCursorPos(point.x, point.y);
    };
    pointAt(runSource, 5, 5);
    SendMessageA(runSource->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(Record(form)->dragInProgress, 1u);
    EXPECT_EQ(GetCursor(), HandleOf(runSource->dragCursor));   // the dragged object's DragIcon
    HWND captured = GetCapture() ? GetCapture() : runSource->window;
    pointAt(runTarget, 10, 10);
    SendMessageA(captured, WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_EQ(GetCursor(), HandleOf(runTarget->dragOverCursor));   // the target's DragOverCursor
    POINT bare = {120, 150};
    ClientToScreen(Record(form)->surface, &bare);
    SetCursorPos(bare.x, bare.y);
    SendMessageA(captured, WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_EQ(GetCursor(), HandleOf(runSource->dragCursor));   // over the bare form: the DragIcon again
    SendMessageA(captured, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(Record(form)->dragInProgress, 0u);
    std::vector<HCURSOR> copies = {HandleOf(runSource->dragCursor), HandleOf(runTarget->dragOverCursor),
                                   HandleOf(runTarget->mousePointer)};
    for (size_t i = 0; i < copies.size(); ++i) EXPECT_NE(copies[i], designed[i]);

    ASSERT_EQ(TRFormAttrSet(instance, form, 3, 2), 0);
    for (HCURSOR copy : copies) EXPECT_FALSE(Alive(copy));
    for (HCURSOR cursor : designed) EXPECT_TRUE(Alive(cursor));
    EXPECT_EQ(TRFormDeleteControl(source), 0);
    EXPECT_EQ(TRFormDeleteControl(target), 0);
    for (HCURSOR cursor : designed) EXPECT_FALSE(Alive(cursor));
    TRDeleteForm(instance, form);
    EXPECT_EQ(Now(), start) << GUITally() << " " << VBXTally();
}
